// SPDX-License-Identifier: MIT
#pragma once
// The registry layer: the handful of per-user registry operations the settings need, with one
// backend for the real Windows registry and one for a registry export file elsewhere.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumeto {

class ERegistryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How the settings see a value's type: exactly a DWORD, exactly a plain string, or anything else.
enum class RegDataType { Integer, String, Other };

// One accessor works on one open key at a time; paths are relative to HKEY_CURRENT_USER.
class Registry {
public:
    virtual ~Registry() = default;

    // True when the key can be opened with full access.
    virtual bool KeyExists(std::string_view path) = 0;
    virtual bool OpenKeyReadOnly(std::string_view path) = 0;
    // Opens for writing, creating the key and the keys above it when canCreate.
    virtual bool OpenKey(std::string_view path, bool canCreate) = 0;
    virtual bool ValueExists(std::string_view name) = 0;
    virtual RegDataType GetDataType(std::string_view name) = 0;
    // Raise "Failed to get data for '%s'".
    virtual std::int32_t ReadInteger(std::string_view name) = 0;
    virtual std::string ReadString(std::string_view name) = 0;
    // Raise "Failed to set data for '%s'"; a write replaces a value of any type.
    virtual void WriteInteger(std::string_view name, std::int32_t value) = 0;
    virtual void WriteString(std::string_view name, std::string_view value) = 0;
    // Whatever this accessor wrote reaches the store, if it has not yet; raises like a write.
    // A store that takes a whole operation in one write takes it here.
    virtual void Commit() {}
    // Deletes the key with its values and subkeys; false when nothing could be deleted.
    virtual bool DeleteKey(std::string_view path) = 0;
    virtual void CloseKey() = 0;
};

// The backend of the platform the program was built for.
std::unique_ptr<Registry> CreateRegistry();

std::string GetDataError(std::string_view name);
std::string SetDataError(std::string_view name);

} // namespace lumeto
