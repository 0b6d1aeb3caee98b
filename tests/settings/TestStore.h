// SPDX-License-Identifier: MIT
#pragma once
// The settings key of the backend under test, with raw access for seeding values of any type
// and reading back exactly what was stored.

#include "settings/Registry.h"
#include "settings/Settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumeto::test {

struct RawValue {
    std::uint32_t Type = 0;
    std::vector<std::uint8_t> Bytes; // REG_SZ: UTF-16LE with its terminator, as the registry holds it
};

RawValue RawString(const std::string& ascii);
RawValue RawDword(std::uint32_t v);

class TestStore {
public:
    TestStore();  // starts with no key
    ~TestStore(); // removes the key

    RegistryFactory Factory() const;
    void Seed(const std::string& name, const RawValue& value);
    std::optional<RawValue> Read(const std::string& name) const;
    bool KeyExists() const;
    // Creates a subkey holding one string, to see that removal takes subkeys along.
    void SeedSubkey(const std::string& subkey);
    bool SubkeyExists(const std::string& subkey) const;
    void Clear();

private:
    std::string location_; // a folder (file backend) or nothing (registry)
};

// Records what the settings operations would show.
struct RecordingUi : SettingsUi {
    std::vector<std::string> Messages;
    std::vector<std::string> Questions;
    bool Answer = true;
    int Ended = 0;
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    bool Confirm(const std::string& q) override
    {
        Questions.push_back(q);
        return Answer;
    }
    void EndProgram() override { ++Ended; }
};

} // namespace lumeto::test
