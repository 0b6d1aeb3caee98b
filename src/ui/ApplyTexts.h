// SPDX-License-Identifier: MIT
#pragma once
// Writing a window's texts in a language, and finding list entries and languages by their text.

#include "ui/FormView.h"
#include "ui/Languages.h"
#include "core/Calculator.h"

#include <span>
#include <string>
#include <string_view>

namespace lumeto {

// Index of `text` among a list's entries, whole text, case ignored; -1 if none.
int ItemIndex(std::span<const char* const> items, std::string_view text);

// Index of `text` among the language list's entries, whole text, case ignored; -1 if none.
int LanguageIndex(std::string_view text);

// The version line's text after its caption.
std::string VersionLine(std::string_view caption);

// Writes one language column into the window's controls (and the state's texts, when given);
// an index that names no language writes nothing.
template <typename Id>
void ApplyTexts(FormView<Id>& form, std::span<const TextEntry<Id>> texts, int language, CalculatorState* state)
{
    if (language < 0 || language >= LanguageCount)
        return;
    for (const TextEntry<Id>& e : texts) {
        const char* text = e.Text[language];
        switch (e.Role) {
        case TextRole::UninstallPrompt:
            if (state) state->UninstallPrompt = text;
            break;
        case TextRole::BpsSuffix:
            if (state) state->BpsSuffix = text;
            break;
        case TextRole::KbpsSuffix:
            if (state) state->KbpsSuffix = text;
            break;
        case TextRole::Caption:
            form.SetText(e.Control, text);
            break;
        case TextRole::VersionLine:
            form.SetText(e.Control, VersionLine(text));
            break;
        case TextRole::Hint:
            form.SetHint(e.Control, text);
            break;
        case TextRole::AccessibleName:
            form.SetAccessibleName(e.Control, text);
            break;
        case TextRole::RestartCaption:
        case TextRole::OkAnswer:
        case TextRole::YesAnswer:
        case TextRole::NoAnswer:
        case TextRole::FitElsewhere:
            break;
        }
    }
    form.LanguageApplied(language);
}

// The text of one role of the control in a language; empty where the table has none.
template <typename Id>
std::string_view TextOf(std::span<const TextEntry<Id>> texts, Id control, TextRole role, int language)
{
    if (language < 0 || language >= LanguageCount)
        language = 0;
    for (const TextEntry<Id>& e : texts)
        if (e.Control == control && e.Role == role)
            return e.Text[language];
    return {};
}

} // namespace lumeto
