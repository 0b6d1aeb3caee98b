// SPDX-License-Identifier: MIT
#include "settings/FileRegistry.h"

#include "platform/Places.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumeto {
namespace {

std::string SystemReason(int error) { return std::strerror(error); }

} // namespace

std::string DefaultSettingsFile() { return UserConfigFolder() + "/" + SettingsFileName(); }

FileRegistry::FileRegistry(std::string file, std::string keyPath)
    : TextRegistry(std::move(keyPath), Writes::Each), file_(std::move(file))
{
}

TextRegistry::Found FileRegistry::ReadText(std::string& text, std::string& problem)
{
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        const int error = errno;
        problem = SystemReason(error);
        return error == ENOENT || error == ENOTDIR ? Found::Missing : Found::Unreadable;
    }
    // Read no more than one byte past the limit: enough for the parser to refuse it. A typical
    // file is a few hundred bytes, so the buffer grows with what is read rather than being
    // made (and paged in) at the limit's size.
    char chunk[4096];
    while (text.size() <= RegFileLimit && in) {
        const std::size_t want = std::min(sizeof chunk, RegFileLimit + 1 - text.size());
        in.read(chunk, static_cast<std::streamsize>(want));
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        problem = "read error";
        return Found::Unreadable;
    }
    return Found::Text;
}

std::string FileRegistry::UnreadableMessage(const RegParseError& error) const
{
    return CorruptFileMessage(file_, error);
}

void FileRegistry::SetAsideUnreadable()
{
    if (std::rename(file_.c_str(), (file_ + ".bad").c_str()) != 0 && errno != ENOENT)
        throw StoreFailure(SystemReason(errno));
}

void FileRegistry::ReplaceText(const std::string& contents)
{
    namespace fs = std::filesystem;
    auto fail = [](const std::string& reason) { throw StoreFailure(reason); };
    const fs::path target(file_);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        fail(ec.message());

    mode_t mode = 0;
    struct stat old {};
    if (stat(file_.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    // mkstemp creates the name exclusively, so a link planted at the temporary name is never followed.
    std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        fail(SystemReason(errno));
    auto abandon = [&](int error) {
        close(fd);
        unlink(temp.c_str());
        fail(SystemReason(error));
    };
    for (std::size_t done = 0; done < contents.size();) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            abandon(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (fchmod(fd, mode) != 0 || fsync(fd) != 0)
        abandon(errno);
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        fail(SystemReason(error));
    }
    if (std::rename(temp.c_str(), file_.c_str()) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        fail(SystemReason(error));
    }
    // The rename itself reaches the disk only with the folder.
    if (const int dir = open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    RemoveStaleTemporaries(target);
}

void FileRegistry::RemoveStaleTemporaries(const std::filesystem::path& target)
{
    // A save killed between making its temporary file and the rename leaves the file behind.
    // One older than a minute belongs to no save still running: a second instance saving at
    // this moment keeps its own.
    namespace fs = std::filesystem;
    const std::string prefix = "." + target.filename().string() + ".";
    const auto stale = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(target.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix) || !entry.is_regular_file(ec))
            continue;
        if (entry.last_write_time(ec) < stale && !ec)
            fs::remove(entry.path(), ec);
    }
}

bool FileRegistry::RemoveText() { return std::remove(file_.c_str()) == 0; }

} // namespace lumeto
