// SPDX-License-Identifier: MIT
#pragma once
// The registry layer on systems without a registry: the settings key lives in one registry
// export file, rewritten atomically on every write.

#include "settings/RegFile.h"
#include "settings/Registry.h"

#include <filesystem>
#include <optional>
#include <string>

namespace lumeto {

class FileRegistry : public Registry {
public:
    // `file` stands for the key `keyPath`; its folder stands for the key above.
    FileRegistry(std::string file, std::string keyPath);

    bool KeyExists(std::string_view path) override;
    bool OpenKeyReadOnly(std::string_view path) override;
    bool OpenKey(std::string_view path, bool canCreate) override;
    bool ValueExists(std::string_view name) override;
    RegDataType GetDataType(std::string_view name) override;
    std::int32_t ReadInteger(std::string_view name) override;
    std::string ReadString(std::string_view name) override;
    void WriteInteger(std::string_view name, std::int32_t value) override;
    void WriteString(std::string_view name, std::string_view value) override;
    bool DeleteKey(std::string_view path) override;
    void CloseKey() override;

    const std::string& File() const { return file_; }

private:
    enum class Load { Missing, Unreadable, Corrupt, Loaded };
    // The file as this accessor first read it into doc_ (one read for each settings operation,
    // which makes an accessor of its own), and as it has written it since. `problem_` says why
    // it could not be read or is not the format.
    Load LoadFile();
    // A file that is not the format is reported by every look at the key.
    Load LoadFileOrRaise();
    std::string SectionPath(std::string_view path) const;
    bool IsOurKey(std::string_view path) const;
    const RegValue* Current(std::string_view name);
    void Write(RegValue value);
    // Replaces the file in one step; raises with the system's reason.
    void SaveFile(const std::string& contents, std::string_view valueName);
    void RemoveStaleTemporaries(const std::filesystem::path& target);

    std::string file_;
    std::string keyPath_;
    std::optional<Load> loaded_;
    std::string problem_;
    RegDocument doc_;
    std::optional<std::string> open_; // section path of the open key
    bool writable_ = false;
    bool corrupt_ = false;            // the file on disk is not the format: kept aside before replacing
    std::string openError_;           // why the key could not be opened for writing
};

// $XDG_CONFIG_HOME/Pardovi/Lumeto.reg, or $HOME/.config/... when that is unset or not absolute.
std::string DefaultSettingsFile();

// The message for a settings file that is not the format.
std::string CorruptFileMessage(const std::string& file, const RegParseError& error);

} // namespace lumeto
