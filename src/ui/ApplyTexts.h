#pragma once

#include "Languages.h"

#include <QString>

class QComboBox;
class QWidget;

namespace lumeto {

struct CalculatorState;

// Index of the combo box's current text among its items, whole text, case ignored; -1 if none.
int LanguageIndex(const QComboBox& languageList);

// Writes one language column into the widgets under `root` (and the state's texts).
void ApplyTexts(QWidget& root, std::span<const TextEntry> texts, int language, CalculatorState* state);

// An input control and the label that captions it, by objectName.
struct CaptionedBy {
    const char* Input;
    const char* Label;
};

// Screen readers name each input after its caption, in the language the caption shows now.
void NameInputsByCaptions(QWidget& root, std::span<const CaptionedBy> pairs);

} // namespace lumeto
