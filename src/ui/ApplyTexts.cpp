// SPDX-License-Identifier: MIT
#include "ApplyTexts.h"

#include "FormView.h"
#include "Layout.h"
#include "core/Calculator.h"
#include "core/IntText.h"

#include <string>

namespace lumeto {

int ItemIndex(std::span<const char* const> items, std::string_view text)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (SameText(items[i], text))
            return static_cast<int>(i);
    return -1;
}

int LanguageIndex(std::string_view text) { return ItemIndex(mainwindow::Languages, text); }

void ApplyTexts(FormView& form, std::span<const TextEntry> texts, int language, CalculatorState* state)
{
    if (language < 0 || language >= LanguageCount)
        return;
    for (const TextEntry& e : texts) {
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
            form.SetText(e.Object, text);
            break;
        case TextRole::VersionLine:
            form.SetText(e.Object, std::string(text) + std::string(VersionText) + " - " + std::string(ContactAddress));
            break;
        case TextRole::Hint:
            form.SetHint(e.Object, text);
            break;
        case TextRole::AccessibleName:
            form.SetAccessibleName(e.Object, text);
            break;
        }
    }
}

} // namespace lumeto
