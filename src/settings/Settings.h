// SPDX-License-Identifier: MIT
#pragma once
// Loading, saving and removing the per-user settings. The window supplies what the user sees;
// nothing here shows anything itself.

#include "settings/Registry.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace lumeto {

struct CalculatorState;

class SettingsUi {
public:
    virtual ~SettingsUi() = default;
    // A store error: a plain box titled with the application title, OK only.
    virtual void ShowMessage(const std::string& text) = 0;
    // The uninstall question; true only for Yes.
    virtual bool Confirm(const std::string& question) = 0;
    virtual void EndProgram() = 0;
};

using RegistryFactory = std::function<std::unique_ptr<Registry>()>;

// What the window contributes to a save.
struct WindowSnapshot {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::string AudioText;
    std::string LanguageText;
};

// The entries a stored list text must be one of.
struct SettingsLists {
    std::span<const char* const> AudioRates;
    std::span<const char* const> Languages;
};

// Replaces the state's defaults with what is stored. On a store error the message is shown and
// the values not yet read keep their defaults; returns false then.
bool LoadSettings(const RegistryFactory& registry, CalculatorState& state, const SettingsLists& lists, SettingsUi& ui);

// Writes the seven values; false (after showing why) when a write failed.
bool SaveSettings(const RegistryFactory& registry, const CalculatorState& state, const WindowSnapshot& window,
                  SettingsUi& ui);

// Asks, removes the key and ends the program; nothing happens unless the answer is Yes.
void RemoveSettings(const RegistryFactory& registry, const CalculatorState& state, SettingsUi& ui);

} // namespace lumeto
