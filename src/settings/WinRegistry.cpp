// SPDX-License-Identifier: MIT
#include "settings/WinRegistry.h"

#ifdef _WIN32
#include "core/Utf.h"

#include <vector>

namespace lumeto {
namespace {

// Carries out the registry calls through Win32 under HKEY_CURRENT_USER, widening paths and names
// on the way in and narrowing strings on the way out. The methods share one handle, key_: opening
// a key closes the previous one, and reads and writes without an open key raise. A write the
// system refuses is reported with the system's own reason, which is stripped of trailing line
// breaks, spaces and full stops so that it can close a message.
std::string SystemReason(LONG code)
{
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0,
                                   nullptr);
    std::string reason = n ? Narrow(std::wstring_view(buffer, n)) : "error " + std::to_string(code);
    if (buffer)
        LocalFree(buffer);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

} // namespace

WinRegistry::~WinRegistry() { CloseKey(); }

bool WinRegistry::KeyExists(std::string_view path)
{
    HKEY key = nullptr;
    // Uses a handle of its own and leaves key_ as it was. A key that is there but refuses full
    // access counts as absent, so LoadSettings keeps the defaults for it.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Widen(path).c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool WinRegistry::OpenKeyReadOnly(std::string_view path)
{
    CloseKey();
    return RegOpenKeyExW(HKEY_CURRENT_USER, Widen(path).c_str(), 0, KEY_READ, &key_) == ERROR_SUCCESS;
}

bool WinRegistry::OpenKey(std::string_view path, bool canCreate)
{
    CloseKey();
    const std::wstring p = Widen(path);
    LONG result = canCreate ? RegCreateKeyExW(HKEY_CURRENT_USER, p.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                              KEY_ALL_ACCESS, nullptr, &key_, nullptr)
                            : RegOpenKeyExW(HKEY_CURRENT_USER, p.c_str(), 0, KEY_ALL_ACCESS, &key_);
    // CloseKey and the value methods go by key_ alone, so it must be null after a failed open.
    if (result != ERROR_SUCCESS)
        key_ = nullptr;
    return result == ERROR_SUCCESS;
}

bool WinRegistry::ValueExists(std::string_view name)
{
    // With no type, data or size asked for, the query only tells whether the value is there.
    return key_ && RegQueryValueExW(key_, Widen(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

RegDataType WinRegistry::GetDataType(std::string_view name)
{
    DWORD type = REG_NONE;
    if (!key_ || RegQueryValueExW(key_, Widen(name).c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
        return RegDataType::Other;
    if (type == REG_DWORD)
        return RegDataType::Integer;
    if (type == REG_SZ)
        return RegDataType::String;
    // Other types, REG_EXPAND_SZ among them, end here, and a load passes over them.
    return RegDataType::Other;
}

std::int32_t WinRegistry::ReadInteger(std::string_view name)
{
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    // size goes in as the room available and comes back as the bytes stored, so a REG_DWORD value
    // holding only 2 bytes is refused.
    if (!key_ ||
        RegQueryValueExW(key_, Widen(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        throw ERegistryException(GetDataError(name));
    // Undoes the cast in WriteInteger: -8 is stored as 0xFFFFFFF8 and comes back as -8.
    return static_cast<std::int32_t>(value);
}

std::string WinRegistry::ReadString(std::string_view name)
{
    const std::wstring n = Widen(name);
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first query passes no buffer and only fetches the type and the size in bytes.
    if (!key_ || RegQueryValueExW(key_, n.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        throw ERegistryException(GetDataError(name));
    // The extra element also covers an odd byte count: 7 bytes give 7 / 2 + 1 = 4 elements, which
    // is 8 bytes of room.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key_, n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        throw ERegistryException(GetDataError(name));
    std::wstring_view text(buffer.data(), got / sizeof(wchar_t));
    // Stored strings usually carry their terminator; some writers leave it off.
    while (!text.empty() && text.back() == L'\0')
        text.remove_suffix(1);
    // A zero in the middle ends the text, so "ab", a zero and "cd" read as "ab".
    if (const auto nul = text.find(L'\0'); nul != std::wstring_view::npos)
        text = text.substr(0, nul);
    return Narrow(text);
}

void WinRegistry::Set(std::string_view name, DWORD type, const BYTE* data, DWORD size)
{
    if (!key_)
        throw ERegistryException(SetDataError(name));
    const LONG result = RegSetValueExW(key_, Widen(name).c_str(), 0, type, data, size);
    if (result != ERROR_SUCCESS)
        throw ERegistryException(SetDataError(name) + ": " + SystemReason(result));
}

void WinRegistry::WriteInteger(std::string_view name, std::int32_t value)
{
    const DWORD v = static_cast<DWORD>(value);
    Set(name, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

void WinRegistry::WriteString(std::string_view name, std::string_view value)
{
    const std::wstring w = Widen(value);
    // The size is in bytes and includes the terminator, as REG_SZ data should: "128" takes (3 + 1)
    // * 2 = 8 bytes.
    Set(name, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()), static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
}

bool WinRegistry::DeleteKey(std::string_view path)
{
    CloseKey();
    // Takes the subkeys along, which RegDeleteKeyW would refuse to do. A missing key also gives
    // false, and RemoveSettings tells the two cases apart with KeyExists.
    return RegDeleteTreeW(HKEY_CURRENT_USER, Widen(path).c_str()) == ERROR_SUCCESS;
}

void WinRegistry::CloseKey()
{
    if (key_) {
        RegCloseKey(key_);
        // Makes a second call harmless: the guard in LoadSettings closes the key, and the
        // destructor then calls CloseKey again.
        key_ = nullptr;
    }
}

} // namespace lumeto
#endif
