// SPDX-License-Identifier: MIT
#pragma once
// The program's texts in both languages, compiled in. A language is its index in the
// language list: 0 English, 1 Italiano.

#include "ui/Form1Controls.h"
#include "ui/FitControls.h"
#include "ui/Form2Controls.h"

#include <span>

namespace lumeto {

inline constexpr int LanguageCount = 2;
static_assert(LanguageCount == mainwindow::Languages.size(), "a language list entry for every language of the texts");

enum class TextRole {
    Caption,         // caption of the control, or the window's
    Hint,            // tooltip of the named control
    AccessibleName,  // what a screen reader calls the named control, which has no caption
    VersionLine,     // caption of the named control, followed by the version and contact
    UninstallPrompt, // question asked before the settings are removed
    BpsSuffix,
    KbpsSuffix,
    // Where the program ends and its host stays (a page), the caption that starts it again.
    RestartCaption,
    // Where no system message box is there, the captions of its answers.
    OkAnswer,
    YesAnswer,
    NoAnswer,
    // Where this program makes no film fit (a page), what says where that is done.
    FitElsewhere,
};

// Each language's tag (BCP 47), for what a front end tells the system of the window's language.
inline constexpr const char* LanguageTags[LanguageCount] = {"en", "it"};

// The roles that are no control's text name the window as their control.
template <typename Id>
struct TextEntry {
    Id Control;
    TextRole Role;
    const char* Text[LanguageCount]; // UTF-8
};

// In the order the language switch writes them.
std::span<const TextEntry<mainwindow::Control>> MainWindowTexts();
std::span<const TextEntry<tuningdialog::Control>> TuningDialogTexts();
std::span<const TextEntry<fitwindow::Control>> FitWindowTexts();

} // namespace lumeto
