// SPDX-License-Identifier: MIT
#pragma once

#include "Languages.h"

#include <span>
#include <string_view>

namespace lumeto {

class FormView;
struct CalculatorState;

// Index of `text` among a list's entries, whole text, case ignored; -1 if none.
int ItemIndex(std::span<const char* const> items, std::string_view text);

// Index of `text` among the language list's entries, whole text, case ignored; -1 if none.
int LanguageIndex(std::string_view text);

// Writes one language column into the window's controls (and the state's texts, when given);
// an index that names no language writes nothing.
void ApplyTexts(FormView& form, std::span<const TextEntry> texts, int language, CalculatorState* state);

} // namespace lumeto
