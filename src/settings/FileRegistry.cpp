// SPDX-License-Identifier: MIT
#include "settings/FileRegistry.h"

#include "core/Calculator.h"
#include "core/IntText.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumeto {
namespace {

constexpr std::string_view Root = "HKEY_CURRENT_USER\\";

std::string SystemReason(int error) { return std::strerror(error); }

bool IsUnder(std::string_view path, std::string_view key)
{
    return SameText(path, key) ||
           (path.size() > key.size() && path[key.size()] == '\\' && SameText(path.substr(0, key.size()), key));
}

} // namespace

std::string DefaultSettingsFile()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.config";
    }
    // The key's path below "software", as folders and a file.
    std::string key(SettingsKeyPath.substr(SettingsKeyPath.find('\\') + 1));
    std::replace(key.begin(), key.end(), '\\', '/');
    return base + "/" + key + ".reg";
}

std::string CorruptFileMessage(const std::string& file, const RegParseError& error)
{
    return "The settings file " + file + " cannot be read: line " + std::to_string(error.Line) + ": " + error.What +
           ".\nLumeto starts with its default settings. The file is kept as " + file +
           ".bad when the settings are next saved.";
}

FileRegistry::FileRegistry(std::string file, std::string keyPath)
    : file_(std::move(file)), keyPath_(std::move(keyPath))
{
}

FileRegistry::Load FileRegistry::LoadFile()
{
    if (loaded_)
        return *loaded_;
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        const int error = errno;
        problem_ = SystemReason(error);
        return *(loaded_ = error == ENOENT || error == ENOTDIR ? Load::Missing : Load::Unreadable);
    }
    // Read no more than one byte past the limit: enough for the parser to refuse it. A typical
    // file is a few hundred bytes, so the buffer grows with what is read rather than being
    // made (and paged in) at the limit's size.
    std::string bytes;
    char chunk[4096];
    while (bytes.size() <= RegFileLimit && in) {
        const std::size_t want = std::min(sizeof chunk, RegFileLimit + 1 - bytes.size());
        in.read(chunk, static_cast<std::streamsize>(want));
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        problem_ = "read error";
        return *(loaded_ = Load::Unreadable);
    }
    RegParseError error;
    auto doc = ParseRegFile(bytes, error);
    if (!doc) {
        problem_ = CorruptFileMessage(file_, error);
        return *(loaded_ = Load::Corrupt);
    }
    doc_ = std::move(*doc);
    return *(loaded_ = Load::Loaded);
}

FileRegistry::Load FileRegistry::LoadFileOrRaise()
{
    const Load load = LoadFile();
    if (load == Load::Corrupt)
        throw ERegistryException(problem_);
    return load;
}

std::string FileRegistry::SectionPath(std::string_view path) const { return std::string(Root) + std::string(path); }

bool FileRegistry::IsOurKey(std::string_view path) const { return SameText(path, keyPath_); }

bool FileRegistry::KeyExists(std::string_view path)
{
    if (!IsOurKey(path) || LoadFileOrRaise() != Load::Loaded)
        return false;
    const std::string key = SectionPath(path);
    for (const RegSection& s : doc_.Sections)
        if (IsUnder(s.Path, key))
            return true;
    return false;
}

bool FileRegistry::OpenKeyReadOnly(std::string_view path)
{
    CloseKey();
    if (!IsOurKey(path) || LoadFileOrRaise() != Load::Loaded || !doc_.Find(SectionPath(path)))
        return false;
    open_ = SectionPath(path);
    writable_ = false;
    return true;
}

bool FileRegistry::OpenKey(std::string_view path, bool canCreate)
{
    CloseKey();
    openError_.clear();
    if (!IsOurKey(path)) {
        openError_ = "not the settings key";
        return false;
    }
    switch (LoadFile()) {
    case Load::Unreadable:
        openError_ = problem_;
        return false;
    case Load::Corrupt:
        // Written over from scratch, the unreadable file set aside first.
        doc_ = {};
        corrupt_ = true;
        break;
    case Load::Missing:
    case Load::Loaded:
        break;
    }
    const std::string section = SectionPath(path);
    if (!doc_.Find(section)) {
        if (!canCreate)
            return false;
        doc_.Sections.push_back({section, {}});
    }
    open_ = section;
    writable_ = true;
    return true;
}

const RegValue* FileRegistry::Current(std::string_view name)
{
    if (!open_)
        return nullptr;
    RegSection* s = doc_.Find(*open_);
    return s ? s->Find(name) : nullptr;
}

bool FileRegistry::ValueExists(std::string_view name) { return Current(name) != nullptr; }

RegDataType FileRegistry::GetDataType(std::string_view name)
{
    const RegValue* v = Current(name);
    if (v && v->Type == RegDword)
        return RegDataType::Integer;
    if (v && v->Type == RegSz)
        return RegDataType::String;
    return RegDataType::Other;
}

std::int32_t FileRegistry::ReadInteger(std::string_view name)
{
    const RegValue* v = Current(name);
    if (!v || v->Type != RegDword || v->Bytes.size() != 4)
        throw ERegistryException(GetDataError(name));
    return static_cast<std::int32_t>(DwordValue(v->Bytes));
}

std::string FileRegistry::ReadString(std::string_view name)
{
    const RegValue* v = Current(name);
    if (!v || v->Type != RegSz)
        throw ERegistryException(GetDataError(name));
    return v->Form == RegValue::Form::Quoted ? v->Text : Utf16LeToUtf8(v->Bytes);
}

void FileRegistry::Write(RegValue value)
{
    if (!open_ || !writable_) {
        std::string message = SetDataError(value.Name);
        if (!openError_.empty())
            message += ": " + openError_;
        throw ERegistryException(message);
    }
    const std::string name = value.Name;
    RegSection* s = doc_.Find(*open_);
    if (RegValue* existing = s->Find(name)) {
        value.Name = existing->Name; // the registry keeps a name's first spelling
        *existing = std::move(value);
    } else {
        s->Values.push_back(std::move(value));
    }
    SaveFile(WriteRegFile(doc_), name);
    loaded_ = Load::Loaded;
}

void FileRegistry::WriteInteger(std::string_view name, std::int32_t value)
{
    Write(RegValue::Integer(std::string(name), value));
}

void FileRegistry::WriteString(std::string_view name, std::string_view value)
{
    Write(RegValue::String(std::string(name), std::string(value)));
}

void FileRegistry::SaveFile(const std::string& contents, std::string_view valueName)
{
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& reason) {
        throw ERegistryException(SetDataError(valueName) + ": " + reason);
    };
    const fs::path target(file_);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        fail(ec.message());

    if (corrupt_) {
        // Never destroy what the user may still want: the unreadable file goes aside, whole.
        if (std::rename(file_.c_str(), (file_ + ".bad").c_str()) != 0 && errno != ENOENT)
            fail(SystemReason(errno));
        corrupt_ = false;
    }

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

bool FileRegistry::DeleteKey(std::string_view path)
{
    CloseKey();
    if (!IsOurKey(path))
        return false;
    const Load load = LoadFile();
    if (load == Load::Missing || load == Load::Unreadable)
        return false;
    // What stays is kept apart until it is on disk: a key that could not be deleted is still there.
    RegDocument kept = load == Load::Corrupt ? RegDocument{} : doc_;
    const std::string key = SectionPath(path);
    std::erase_if(kept.Sections, [&](const RegSection& s) { return IsUnder(s.Path, key); });
    if (kept.Sections.empty()) {
        // Nothing readable or nothing else to keep: removing the settings removes the file.
        if (std::remove(file_.c_str()) != 0)
            return false;
        loaded_ = Load::Missing;
    } else {
        try {
            SaveFile(WriteRegFile(kept), keyPath_);
        } catch (const ERegistryException&) {
            return false;
        }
    }
    doc_ = std::move(kept);
    return true;
}

void FileRegistry::CloseKey()
{
    open_.reset();
    writable_ = false;
}

} // namespace lumeto
