// SPDX-License-Identifier: MIT
#include "platform/FileProbe.h"

#include "core/Utf.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Written on the system's own calls rather than std::filesystem, which would more than double
// the size of the statically linked Windows program for these two questions.

namespace lumeto {

#ifdef _WIN32

std::optional<std::uint64_t> ReadableFileSize(const std::string& path)
{
    const std::optional<std::u16string> name = TryUtf8ToUtf16(path);
    if (path.empty() || !name)
        return std::nullopt;
    const std::wstring wide(name->begin(), name->end());
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    LARGE_INTEGER size{};
    const bool regular = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart >= 0;
    CloseHandle(file);
    if (!regular)
        return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

#else

std::optional<std::uint64_t> ReadableFileSize(const std::string& path)
{
    // Non-blocking, so that a named pipe does not hang the program before it is seen for what it is.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0;
    close(fd);
    if (!regular)
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

#endif

} // namespace lumeto
