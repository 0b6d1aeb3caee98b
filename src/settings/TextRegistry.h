// SPDX-License-Identifier: MIT
#pragma once
// The registry layer over one registry export text: the settings key and its values are
// sections of the text, read once for each settings operation and written back whole. Where
// the text is kept (a file, a browser's storage) is the subclass's part.

#include "settings/RegFile.h"
#include "settings/Registry.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace lumeto {

// Why the store could not keep the text: the system's own reason, for the message.
class StoreFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TextRegistry : public Registry {
public:
    // Whether each write reaches the store at once, or the operation's writes go in one at Commit.
    enum class Writes { Each, AtCommit };

    bool KeyExists(std::string_view path) override;
    bool OpenKeyReadOnly(std::string_view path) override;
    bool OpenKey(std::string_view path, bool canCreate) override;
    bool ValueExists(std::string_view name) override;
    RegDataType GetDataType(std::string_view name) override;
    std::int32_t ReadInteger(std::string_view name) override;
    std::string ReadString(std::string_view name) override;
    void WriteInteger(std::string_view name, std::int32_t value) override;
    void WriteString(std::string_view name, std::string_view value) override;
    void Commit() override;
    bool DeleteKey(std::string_view path) override;
    void CloseKey() override;

protected:
    enum class Found { Missing, Unreadable, Text };

    TextRegistry(std::string keyPath, Writes writes);

    // The stored text (no more than one byte past RegFileLimit is needed), or why there is none.
    virtual Found ReadText(std::string& text, std::string& problem) = 0;
    // Replaces the whole text in one step; raises StoreFailure.
    virtual void ReplaceText(const std::string& text) = 0;
    // Keeps a text that is not the format aside, whole, before it is written over; raises StoreFailure.
    virtual void SetAsideUnreadable() = 0;
    // Removes the text; false when it stays.
    virtual bool RemoveText() = 0;
    // The message for a stored text that is not the format.
    virtual std::string UnreadableMessage(const RegParseError& error) const = 0;

private:
    enum class Load { Missing, Unreadable, Corrupt, Loaded };
    // The text as this accessor first read it into doc_, and as it has written it since.
    // `problem_` says why it could not be read or is not the format.
    Load LoadText();
    // A text that is not the format is reported by every look at the key.
    Load LoadTextOrRaise();
    std::string SectionPath(std::string_view path) const;
    bool IsOurKey(std::string_view path) const;
    const RegValue* Current(std::string_view name);
    void Write(RegValue value);
    // The document into the store, named after the value that is being written.
    void Store(const RegDocument& doc, std::string_view valueName);

    std::string keyPath_;
    Writes writes_;
    std::optional<Load> loaded_;
    std::string problem_;
    RegDocument doc_;
    std::optional<std::string> open_; // section path of the open key
    bool writable_ = false;
    bool corrupt_ = false;            // the stored text is not the format: kept aside before replacing
    std::string openError_;           // why the key could not be opened for writing
    std::optional<std::string> unsaved_; // the first value written since the last commit
};

// The settings key's path below "software" as folders and a file: Pardovi/Lumeto.reg.
std::string SettingsFileName();

// The message for a settings file (or a stored text standing for one) that is not the format.
std::string CorruptFileMessage(const std::string& file, const RegParseError& error);

} // namespace lumeto
