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

// A text value of a window's own, beside the seven (the fit window's choices): by its name in
// the key, with its value.
struct NamedText {
    std::string_view Name;
    std::string Value;
};

// Reads each that is stored as a string into its Value; the others keep theirs. On a store
// error the message is shown; returns false then.
bool LoadNamedTexts(const RegistryFactory& registry, std::span<NamedText> texts, SettingsUi& ui);

// Writes them, the key's other values as they were; false (after showing why) when a write failed.
bool SaveNamedTexts(const RegistryFactory& registry, std::span<const NamedText> texts, SettingsUi& ui);

// Asks, removes the key and ends the program; nothing happens unless the answer is Yes.
void RemoveSettings(const RegistryFactory& registry, const CalculatorState& state, SettingsUi& ui);

} // namespace lumeto
