// SPDX-License-Identifier: MIT
#include "settings/TestStore.h"

#include "core/Calculator.h"
#include "core/Utf.h"

#ifdef _WIN32
#include "settings/WinRegistry.h"
#else
#include "settings/FileRegistry.h"
#include "settings/RegFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#endif

namespace lumeto::test {

// Gives tests a store they can fill and inspect without going through the code under test. One
// class has two bodies: on Windows it uses the real registry under HKEY_CURRENT_USER, elsewhere a
// .reg file in a temporary folder. Values pass as a registry type number and raw bytes, and a text
// is UTF-16LE with a closing zero, so "90" is 39 00 30 00 00 00. Seeding and reading bypass the
// Registry that Factory makes, but reach the same key or file. Nothing is cached, so a call sees
// what was written before it.
RawValue RawString(const std::string& ascii)
{
    RawValue v{1, {}};
    for (char c : ascii) {
        v.Bytes.push_back(static_cast<std::uint8_t>(c));
        v.Bytes.push_back(0);
    }
    v.Bytes.push_back(0);
    v.Bytes.push_back(0);
    return v;
}

// Shifts the bytes out low one first, whatever the machine's own order: 95 gives 5f 00 00 00.
RawValue RawDword(std::uint32_t x)
{
    return {4, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x >> 16),
                static_cast<std::uint8_t>(x >> 24)}};
}

#ifdef _WIN32

namespace {
const std::wstring Key = Widen(SettingsKeyPath);
}

// Clears on the way in too, since this is one fixed key of the current user and a run that broke
// off may have left values there. Whatever the key held before is gone, and two stores cannot be
// in use at once.
TestStore::TestStore() { Clear(); }
TestStore::~TestStore() { Clear(); }

RegistryFactory TestStore::Factory() const
{
    return [] { return std::unique_ptr<Registry>(std::make_unique<WinRegistry>()); };
}

void TestStore::Seed(const std::string& name, const RawValue& value)
{
    HKEY key = nullptr;
    // Opens the key if it exists and creates it otherwise, so further seeds add to the same key.
    RegCreateKeyExW(HKEY_CURRENT_USER, Key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExW(key, Widen(name).c_str(), 0, value.Type, value.Bytes.data(), static_cast<DWORD>(value.Bytes.size()));
    RegCloseKey(key);
}

std::optional<RawValue> TestStore::Read(const std::string& name) const
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0, size = 0;
    std::optional<RawValue> out;
    // The first query has no buffer and only asks for type and size; the second fills a buffer of
    // that size.
    if (RegQueryValueExW(key, Widen(name).c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        RawValue v{type, std::vector<std::uint8_t>(size)};
        RegQueryValueExW(key, Widen(name).c_str(), nullptr, &type, v.Bytes.data(), &size);
        out = v;
    }
    RegCloseKey(key);
    return out;
}

bool TestStore::KeyExists() const
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void TestStore::SeedSubkey(const std::string& subkey)
{
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, (Key + L"\\" + Widen(subkey)).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &key, nullptr);
    const std::wstring text = L"kept";
    // The size is in bytes and includes the closing zero: "kept" is (4 + 1) * 2 = 10.
    RegSetValueExW(key, L"Note", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * 2));
    RegCloseKey(key);
}

bool TestStore::SubkeyExists(const std::string& subkey) const
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (Key + L"\\" + Widen(subkey)).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Takes the subkeys along. The result is ignored because the key is often not there.
void TestStore::Clear() { RegDeleteTreeW(HKEY_CURRENT_USER, Key.c_str()); }

#else

namespace {

// A .reg file spells out the root key, which the registry API takes as a handle.
const std::string Section = "HKEY_CURRENT_USER\\" + std::string(SettingsKeyPath);

// A missing file and one that does not parse both give an empty document, so the first Seed can
// start from nothing.
RegDocument LoadDoc(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::stringstream ss;
    ss << in.rdbuf();
    RegParseError error;
    auto doc = ParseRegFile(ss.str(), error);
    return doc ? *doc : RegDocument{};
}

void SaveDoc(const std::string& file, const RegDocument& doc)
{
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // next call reads it.
    std::ofstream(file, std::ios::binary) << WriteRegFile(doc);
}

} // namespace

TestStore::TestStore()
{
    // mkdtemp writes the unique name over the six X, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/lumeto-store-XXXXXX";
    location_ = mkdtemp(pattern);
}

TestStore::~TestStore() { std::filesystem::remove_all(location_); }

RegistryFactory TestStore::Factory() const
{
    // The path is copied into the factory, which therefore does not refer to this object; the
    // folder still goes when the store does.
    const std::string file = location_ + "/Pardovi/Lumeto.reg";
    return [file] { return std::unique_ptr<Registry>(std::make_unique<FileRegistry>(file, std::string(SettingsKeyPath))); };
}

void TestStore::Seed(const std::string& name, const RawValue& value)
{
    const std::string file = location_ + "/Pardovi/Lumeto.reg";
    RegDocument doc = LoadDoc(file);
    if (!doc.Find(Section))
        doc.Sections.push_back({Section, {}});
    RegValue v;
    v.Name = name;
    v.Type = value.Type;
    v.Form = RegValue::Form::Hex;
    v.Bytes = value.Bytes;
    // A dword line can hold only exactly four bytes; a type 4 value of another length stays in hex
    // form.
    if (value.Type == 4 && value.Bytes.size() == 4) {
        v.Form = RegValue::Form::Dword;
    } else if (value.Type == 1) {
        v.Form = RegValue::Form::Quoted;
        // Undoes RawString: takes the low byte of each pair up to the first zero, so it suits
        // ASCII only.
        for (std::size_t i = 0; i + 1 < value.Bytes.size() && value.Bytes[i]; i += 2)
            v.Text += static_cast<char>(value.Bytes[i]);
        v.Bytes.clear();
    }
    // Looked up only now, because the push_back above may move the sections and leave an earlier
    // pointer dangling.
    RegSection* s = doc.Find(Section);
    if (RegValue* old = s->Find(name))
        *old = v;
    else
        s->Values.push_back(v);
    SaveDoc(file, doc);
}

std::optional<RawValue> TestStore::Read(const std::string& name) const
{
    RegDocument doc = LoadDoc(location_ + "/Pardovi/Lumeto.reg");
    RegSection* s = doc.Find(Section);
    RegValue* v = s ? s->Find(name) : nullptr;
    if (!v)
        return std::nullopt;
    // A quoted value carries text and no bytes; turning it back into UTF-16 lets tests expect the
    // same bytes on both platforms.
    if (v->Form == RegValue::Form::Quoted)
        return RawString(v->Text);
    return RawValue{v->Type, v->Bytes};
}

// Goes by the file, not by a section in it: an empty file left after a removal would still count
// as a key.
bool TestStore::KeyExists() const { return std::filesystem::exists(location_ + "/Pardovi/Lumeto.reg"); }

void TestStore::SeedSubkey(const std::string& subkey)
{
    const std::string file = location_ + "/Pardovi/Lumeto.reg";
    RegDocument doc = LoadDoc(file);
    // Appends without looking for an existing section, so it is meant to be called once for a
    // subkey.
    doc.Sections.push_back({Section + "\\" + subkey, {RegValue::String("Note", "kept")}});
    SaveDoc(file, doc);
}

bool TestStore::SubkeyExists(const std::string& subkey) const
{
    RegDocument doc = LoadDoc(location_ + "/Pardovi/Lumeto.reg");
    return doc.Find(Section + "\\" + subkey) != nullptr;
}

// Leaves the temporary folder itself, so the store can be seeded again.
void TestStore::Clear() { std::filesystem::remove_all(location_ + "/Pardovi"); }

#endif

} // namespace lumeto::test
