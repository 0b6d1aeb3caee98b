// SPDX-License-Identifier: MIT
#pragma once
// The registry layer on Windows: the per-user registry through the Win32 API.

#include "settings/Registry.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace lumeto {

// Owns at most one open registry key, which the value methods work on and the destructor closes.
// Copying is deleted because two objects with the same handle would both close it. Commit keeps
// its empty default, since each write goes straight to the registry.
class WinRegistry : public Registry {
public:
    WinRegistry() = default;
    ~WinRegistry() override;
    WinRegistry(const WinRegistry&) = delete;
    WinRegistry& operator=(const WinRegistry&) = delete;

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

private:
    // Both writes end here; size counts bytes, not characters.
    void Set(std::string_view name, DWORD type, const BYTE* data, DWORD size);

    // Null while no key is open; the methods that take a value name check this first.
    HKEY key_ = nullptr;
};

} // namespace lumeto
#endif
