// SPDX-License-Identifier: MIT
#include "settings/TextRegistry.h"

#include "core/Calculator.h"
#include "core/IntText.h"

#include <algorithm>
#include <utility>

namespace lumeto {
namespace {

// Answers the registry calls out of one parsed document in which a section stands for a key. The
// text is read and parsed by the first call that needs it, and the outcome stays in loaded_, so
// later calls work on doc_ in memory. A key has to be opened before values are read or written:
// open_ names the section to look in, and writable_ decides whether Write may change it. A change
// goes into doc_ first, then the whole document is handed to the subclass, after each write or
// once in Commit.
constexpr std::string_view Root = "HKEY_CURRENT_USER\\";

// True for the key itself and for a path below it. The backslash test keeps siblings out: for the
// key "A\B", the path "A\B\C" is under it, but "A\BC" is not, because a 'C' follows the prefix.
bool IsUnder(std::string_view path, std::string_view key)
{
    return SameText(path, key) ||
           (path.size() > key.size() && path[key.size()] == '\\' && SameText(path.substr(0, key.size()), key));
}

} // namespace

std::string SettingsFileName()
{
    // Drops the part up to the first backslash, so "A\B\C" ends as "B/C.reg". Without a backslash,
    // find returns npos and npos + 1 wraps to 0, which keeps the whole path.
    std::string key(SettingsKeyPath.substr(SettingsKeyPath.find('\\') + 1));
    std::replace(key.begin(), key.end(), '\\', '/');
    return key + ".reg";
}

std::string CorruptFileMessage(const std::string& file, const RegParseError& error)
{
    return "The settings file " + file + " cannot be read: line " + std::to_string(error.Line) + ": " + error.What +
           ".\nLumeto starts with its default settings. The file is kept as " + file +
           ".bad when the settings are next saved.";
}

TextRegistry::TextRegistry(std::string keyPath, Writes writes) : keyPath_(std::move(keyPath)), writes_(writes) {}

TextRegistry::Load TextRegistry::LoadText()
{
    // Failures are remembered too, so one accessor does not ask the store again after a missing or
    // unreadable text.
    if (loaded_)
        return *loaded_;
    std::string text;
    switch (ReadText(text, problem_)) {
    case Found::Missing:
        return *(loaded_ = Load::Missing);
    case Found::Unreadable:
        return *(loaded_ = Load::Unreadable);
    case Found::Text:
        break;
    }
    RegParseError error;
    auto doc = ParseRegFile(text, error);
    if (!doc) {
        problem_ = UnreadableMessage(error);
        return *(loaded_ = Load::Corrupt);
    }
    doc_ = std::move(*doc);
    return *(loaded_ = Load::Loaded);
}

TextRegistry::Load TextRegistry::LoadTextOrRaise()
{
    const Load load = LoadText();
    // Only a corrupt text raises. Missing and unreadable go back to the caller, which answers
    // false, and a load then keeps the defaults.
    if (load == Load::Corrupt)
        throw ERegistryException(problem_);
    return load;
}

std::string TextRegistry::SectionPath(std::string_view path) const { return std::string(Root) + std::string(path); }

bool TextRegistry::IsOurKey(std::string_view path) const { return SameText(path, keyPath_); }

bool TextRegistry::KeyExists(std::string_view path)
{
    if (!IsOurKey(path) || LoadTextOrRaise() != Load::Loaded)
        return false;
    const std::string key = SectionPath(path);
    // A section below the key is enough here, while opening the key read-only needs the section of
    // the key itself.
    return std::any_of(doc_.Sections.begin(), doc_.Sections.end(),
                       [&](const RegSection& s) { return IsUnder(s.Path, key); });
}

bool TextRegistry::OpenKeyReadOnly(std::string_view path)
{
    CloseKey();
    if (!IsOurKey(path) || LoadTextOrRaise() != Load::Loaded || !doc_.Find(SectionPath(path)))
        return false;
    open_ = SectionPath(path);
    writable_ = false;
    return true;
}

bool TextRegistry::OpenKey(std::string_view path, bool canCreate)
{
    CloseKey();
    openError_.clear();
    if (!IsOurKey(path)) {
        openError_ = "not the settings key";
        return false;
    }
    // Uses LoadText and not LoadTextOrRaise, because a corrupt text must not stop a save that is
    // going to replace it.
    switch (LoadText()) {
    case Load::Unreadable:
        openError_ = problem_;
        return false;
    case Load::Corrupt:
        // Written over from scratch, the unreadable text set aside first.
        doc_ = {};
        // Opening alone sets nothing aside; Store acts on this flag just before it first replaces
        // the text.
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
        // The new section exists only in memory until a write or Commit stores the document.
        doc_.Sections.push_back({section, {}});
    }
    open_ = section;
    writable_ = true;
    return true;
}

// The pointer leads into doc_, so use it before the document is changed again. Null means no open
// key, no such section or no such value.
const RegValue* TextRegistry::Current(std::string_view name)
{
    if (!open_)
        return nullptr;
    RegSection* s = doc_.Find(*open_);
    return s ? s->Find(name) : nullptr;
}

bool TextRegistry::ValueExists(std::string_view name) { return Current(name) != nullptr; }

RegDataType TextRegistry::GetDataType(std::string_view name)
{
    const RegValue* v = Current(name);
    if (v && v->Type == RegDword)
        return RegDataType::Integer;
    if (v && v->Type == RegSz)
        return RegDataType::String;
    return RegDataType::Other;
}

std::int32_t TextRegistry::ReadInteger(std::string_view name)
{
    const RegValue* v = Current(name);
    // The length is checked as well, because GetDataType goes by the type alone and would call a
    // DWORD with too few bytes an Integer.
    if (!v || v->Type != RegDword || v->Bytes.size() != 4)
        throw ERegistryException(GetDataError(name));
    return static_cast<std::int32_t>(DwordValue(v->Bytes));
}

std::string TextRegistry::ReadString(std::string_view name)
{
    const RegValue* v = Current(name);
    if (!v || v->Type != RegSz)
        throw ERegistryException(GetDataError(name));
    // A quoted value already holds its text; in another form the string is still raw UTF-16LE
    // bytes and is decoded here.
    return v->Form == RegValue::Form::Quoted ? v->Text : Utf16LeToUtf8(v->Bytes);
}

void TextRegistry::Write(RegValue value)
{
    // SaveSettings does not look at the result of OpenKey, so the reason kept in openError_
    // reaches the user through the first write.
    if (!open_ || !writable_) {
        std::string message = SetDataError(value.Name);
        if (!openError_.empty())
            message += ": " + openError_;
        throw ERegistryException(message);
    }
    // Copied because value is moved from below, while the name is still needed for the error text
    // or for unsaved_.
    const std::string name = value.Name;
    RegSection* s = doc_.Find(*open_);
    if (RegValue* existing = s->Find(name)) {
        value.Name = existing->Name; // the registry keeps a name's first spelling
        *existing = std::move(value);
    } else {
        s->Values.push_back(std::move(value));
    }
    if (writes_ == Writes::Each) {
        Store(doc_, name);
        loaded_ = Load::Loaded;
    } else if (!unsaved_) {
        unsaved_ = name;
    }
}

void TextRegistry::WriteInteger(std::string_view name, std::int32_t value)
{
    Write(RegValue::Integer(std::string(name), value));
}

void TextRegistry::WriteString(std::string_view name, std::string_view value)
{
    Write(RegValue::String(std::string(name), std::string(value)));
}

void TextRegistry::Commit()
{
    // With Writes::Each, unsaved_ is never set, so Commit returns here.
    if (!unsaved_)
        return;
    // A failed commit loses nothing stored: the writes count as not made.
    const std::string name = *std::exchange(unsaved_, std::nullopt);
    Store(doc_, name);
    loaded_ = Load::Loaded;
}

void TextRegistry::Store(const RegDocument& doc, std::string_view valueName)
{
    try {
        if (corrupt_) {
            // Never destroy what the user may still want: the unreadable text goes aside, whole.
            SetAsideUnreadable();
            // Cleared only once the old text has been set aside. If that step raises, the text is
            // not replaced and the flag still stands for the next attempt.
            corrupt_ = false;
        }
        ReplaceText(WriteRegFile(doc));
    } catch (const StoreFailure& e) {
        // Callers such as SaveSettings catch ERegistryException, so the store's own exception type
        // must not get past this point.
        throw ERegistryException(SetDataError(valueName) + ": " + e.what());
    }
}

bool TextRegistry::DeleteKey(std::string_view path)
{
    CloseKey();
    // Forgets writes that were not committed, so that a later Commit does not store them after the
    // deletion.
    unsaved_.reset();
    if (!IsOurKey(path))
        return false;
    // Does not raise on a corrupt text, so settings that cannot be parsed can still be removed.
    const Load load = LoadText();
    if (load == Load::Missing || load == Load::Unreadable)
        return false;
    // What stays is kept apart until it is stored: a key that could not be deleted is still there.
    RegDocument kept = load == Load::Corrupt ? RegDocument{} : doc_;
    const std::string key = SectionPath(path);
    std::erase_if(kept.Sections, [&](const RegSection& s) { return IsUnder(s.Path, key); });
    if (kept.Sections.empty()) {
        // Nothing readable or nothing else to keep: removing the settings removes the text.
        if (!RemoveText())
            return false;
        loaded_ = Load::Missing;
    } else {
        try {
            ReplaceText(WriteRegFile(kept));
        } catch (const StoreFailure&) {
            return false;
        }
    }
    doc_ = std::move(kept);
    return true;
}

void TextRegistry::CloseKey()
{
    // doc_ and loaded_ are left alone, so opening the key again does not read the text a second
    // time.
    open_.reset();
    writable_ = false;
}

} // namespace lumeto
