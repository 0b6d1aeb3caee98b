// SPDX-License-Identifier: MIT
#include "settings/Settings.h"

#include "core/Calculator.h"
#include "core/IntText.h"

namespace lumeto {
namespace {

// One stored value: its name, and the state field a load reads it into and a save writes it
// from (the window's place and list texts go through the same fields). An integer is a DWORD,
// a text a plain string. A text must be an entry of its list, or its start-up value stands.
struct StoredValue {
    std::string_view Name;
    std::int32_t CalculatorState::*Integer = nullptr;
    std::string CalculatorState::*Text = nullptr;
    std::span<const char* const> SettingsLists::*List = nullptr;
};

// In the order the key holds them.
constexpr StoredValue StoredValues[] = {
    {"WndPosX", &CalculatorState::PosX},
    {"WndPosY", &CalculatorState::PosY},
    {"Durata", &CalculatorState::LengthMin},
    {"Audio", nullptr, &CalculatorState::StoredAudioText, &SettingsLists::AudioRates},
    {"Dimensione", &CalculatorState::SizeMB},
    {"Modalita", &CalculatorState::Mode},
    {"Lingua", nullptr, &CalculatorState::StoredLanguage, &SettingsLists::Languages},
};

bool IsListItem(std::span<const char* const> items, std::string_view text)
{
    for (const char* item : items)
        if (SameText(item, text))
            return true;
    return false;
}

// A value of another type is passed over: the start-up value stands until the next save.
void Load(Registry& reg, const StoredValue& v, CalculatorState& state, const SettingsLists& lists)
{
    if (!reg.ValueExists(v.Name))
        return;
    const RegDataType type = reg.GetDataType(v.Name);
    if (v.Integer && type == RegDataType::Integer) {
        state.*v.Integer = reg.ReadInteger(v.Name);
    } else if (v.Text && type == RegDataType::String) {
        std::string text = TrimControl(reg.ReadString(v.Name));
        state.*v.Text = IsListItem(lists.*v.List, text) ? std::move(text) : StartupDefaults().*v.Text;
    }
}

// Closes the key however the operation ends.
struct OpenKeyGuard {
    Registry& Reg;
    ~OpenKeyGuard() { Reg.CloseKey(); }
};

} // namespace

bool LoadSettings(const RegistryFactory& registry, CalculatorState& state, const SettingsLists& lists, SettingsUi& ui)
{
    const auto reg = registry();
    try {
        OpenKeyGuard close{*reg};
        if (!reg->KeyExists(SettingsKeyPath))
            return true;
        if (!reg->OpenKeyReadOnly(SettingsKeyPath))
            return true;
        // The integers first, then the texts, as the key has always been read: where a read
        // fails, the values after it keep their defaults.
        for (const StoredValue& v : StoredValues)
            if (v.Integer)
                Load(*reg, v, state, lists);
        for (const StoredValue& v : StoredValues)
            if (v.Text)
                Load(*reg, v, state, lists);
        return true;
    } catch (const ERegistryException& e) {
        ui.ShowMessage(e.what());
        return false;
    }
}

bool SaveSettings(const RegistryFactory& registry, const CalculatorState& state, const WindowSnapshot& window,
                  SettingsUi& ui)
{
    CalculatorState saved = state;
    saved.PosX = window.Left;
    saved.PosY = window.Top;
    saved.StoredAudioText = window.AudioText;
    saved.StoredLanguage = window.LanguageText;
    const auto reg = registry();
    try {
        OpenKeyGuard close{*reg};
        // A failed open shows up as the first write failing.
        reg->OpenKey(SettingsKeyPath, true);
        for (const StoredValue& v : StoredValues) {
            if (v.Integer)
                reg->WriteInteger(v.Name, saved.*v.Integer);
            else
                reg->WriteString(v.Name, saved.*v.Text);
        }
        reg->Commit();
        return true;
    } catch (const ERegistryException& e) {
        ui.ShowMessage(e.what());
        return false;
    }
}

bool LoadNamedTexts(const RegistryFactory& registry, std::span<NamedText> texts, SettingsUi& ui)
{
    const auto reg = registry();
    try {
        OpenKeyGuard close{*reg};
        if (!reg->KeyExists(SettingsKeyPath) || !reg->OpenKeyReadOnly(SettingsKeyPath))
            return true;
        for (NamedText& t : texts)
            if (reg->ValueExists(t.Name) && reg->GetDataType(t.Name) == RegDataType::String)
                t.Value = TrimControl(reg->ReadString(t.Name));
        return true;
    } catch (const ERegistryException& e) {
        ui.ShowMessage(e.what());
        return false;
    }
}

bool SaveNamedTexts(const RegistryFactory& registry, std::span<const NamedText> texts, SettingsUi& ui)
{
    const auto reg = registry();
    try {
        OpenKeyGuard close{*reg};
        reg->OpenKey(SettingsKeyPath, true);
        for (const NamedText& t : texts)
            reg->WriteString(t.Name, t.Value);
        reg->Commit();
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
