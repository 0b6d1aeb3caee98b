// SPDX-License-Identifier: MIT
#pragma once
// The registry layer on systems without a registry: the settings key lives in one registry
// export file, rewritten atomically on every write.

#include "settings/TextRegistry.h"

#include <filesystem>
#include <string>

namespace lumeto {

class FileRegistry : public TextRegistry {
public:
    // `file` stands for the key `keyPath`; its folder stands for the key above.
    FileRegistry(std::string file, std::string keyPath);

    const std::string& File() const { return file_; }

protected:
    Found ReadText(std::string& text, std::string& problem) override;
    // Through a temporary file in the same folder, flushed, then renamed over the old one.
    void ReplaceText(const std::string& text) override;
    void SetAsideUnreadable() override;
    bool RemoveText() override;
    std::string UnreadableMessage(const RegParseError& error) const override;

private:
    void RemoveStaleTemporaries(const std::filesystem::path& target);

    std::string file_;
};

// $XDG_CONFIG_HOME/Pardovi/Lumeto.reg, or $HOME/.config/... when that is unset or not absolute.
std::string DefaultSettingsFile();

} // namespace lumeto
