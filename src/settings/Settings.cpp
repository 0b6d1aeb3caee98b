// SPDX-License-Identifier: MIT
#include "Settings.h"

#include "core/Calculator.h"
#include "core/IntText.h"

namespace lumeto {
namespace {

bool IsListItem(std::span<const char* const> items, std::string_view text)
{
    for (const char* item : items)
        if (SameText(item, text))
            return true;
    return false;
}

// Closes the key however the operation ends.
struct OpenKeyGuard {
    Registry& Reg;
    ~OpenKeyGuard() { Reg.CloseKey(); }
};

} // namespace

bool LoadSettings(const RegistryFactory& registry, CalculatorState& state, std::span<const char* const> audioItems,
                  std::span<const char* const> languageItems, SettingsUi& ui)
{
    const auto reg = registry();
    try {
        OpenKeyGuard close{*reg};
        if (!reg->KeyExists(SettingsKeyPath))
            return true;
        if (!reg->OpenKeyReadOnly(SettingsKeyPath))
            return true;
        const std::pair<const char*, std::int32_t*> integers[] = {
            {"WndPosX", &state.PosX},      {"WndPosY", &state.PosY}, {"Durata", &state.LengthMin},
            {"Dimensione", &state.SizeMB}, {"Modalita", &state.Mode},
        };
        // A value of another type is passed over: the default stands until the next save.
        for (const auto& [name, field] : integers)
            if (reg->ValueExists(name) && reg->GetDataType(name) == RegDataType::Integer)
                *field = reg->ReadInteger(name);
        if (reg->ValueExists("Audio") && reg->GetDataType("Audio") == RegDataType::String) {
            state.StoredAudioText = TrimControl(reg->ReadString("Audio"));
            if (!IsListItem(audioItems, state.StoredAudioText))
                state.StoredAudioText = "128";
        }
        if (reg->ValueExists("Lingua") && reg->GetDataType("Lingua") == RegDataType::String) {
            state.StoredLanguage = TrimControl(reg->ReadString("Lingua"));
            if (state.StoredLanguage.empty() || !IsListItem(languageItems, state.StoredLanguage))
                state.StoredLanguage = "Italiano";
        }
        return true;
    } catch (const ERegistryException& e) {
        ui.ShowMessage(e.what());
        return false;
    }
}

bool SaveSettings(const RegistryFactory& registry, const CalculatorState& state, const WindowSnapshot& window,
                  SettingsUi& ui)
{
    const auto reg = registry();
    try {
        OpenKeyGuard close{*reg};
        // A failed open shows up as the first write failing.
        reg->OpenKey(SettingsKeyPath, true);
        reg->WriteInteger("WndPosX", window.Left);
        reg->WriteInteger("WndPosY", window.Top);
        reg->WriteInteger("Durata", state.LengthMin);
        reg->WriteString("Audio", window.AudioText);
        reg->WriteInteger("Dimensione", state.SizeMB);
        reg->WriteInteger("Modalita", state.Mode);
        reg->WriteString("Lingua", window.LanguageText);
        return true;
    } catch (const ERegistryException& e) {
        ui.ShowMessage(e.what());
        return false;
    }
}

void RemoveSettings(const RegistryFactory& registry, const CalculatorState& state, SettingsUi& ui)
{
    if (!ui.Confirm(state.UninstallPrompt))
        return;
    try {
        const auto reg = registry();
        // A missing key is nothing to remove, not an error; a key that stays is one.
        if (!reg->DeleteKey(SettingsKeyPath) && reg->KeyExists(SettingsKeyPath)) {
            ui.ShowMessage("Failed to remove the settings key '" + std::string(SettingsKeyPath) + "'");
            return;
        }
    } catch (const ERegistryException& e) {
        ui.ShowMessage(e.what());
        return;
    }
    ui.EndProgram();
}

} // namespace lumeto
