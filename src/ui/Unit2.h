// SPDX-License-Identifier: MIT
#pragma once
// The tuning dialog's handlers and the tuning run, written once for every toolkit.

#include "FormView.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lumeto {

class TForm1;
struct CalculatorState;

class TForm2 {
public:
    explicit TForm2(TForm1& main);
    ~TForm2();

    void Edit2Exit();
    void Edit1Exit();
    void Button1Click(); // Tune
    void Button2Click(); // Abort
    // Files dropped on the dialog (paths as ReadableFileSize takes them): one readable file
    // gives the size field its size in bytes, as if typed and left; anything else changes
    // nothing. Returns whether the drop was taken.
    bool FilesDropped(std::span<const std::string> files);

    TuningDialogView& View() { return *view_; }

private:
    friend void OpenTuning(TForm1& main);
    TForm1& main_;
    CalculatorState& state_;
    std::unique_ptr<TuningDialogView> view_;
};

// Whether a drop of `files` would be taken: exactly one regular file that can be opened.
bool IsDroppableFile(std::span<const std::string> files);

// The whole tuning run started by the main window's re-compressing button.
void OpenTuning(TForm1& main);

} // namespace lumeto

namespace lumeto {

// Which of the dialog's handlers each control's events run.
using DialogHandler = void (TForm2::*)();
struct DialogBinding {
    std::string_view Control;
    DialogHandler Run;
};
inline constexpr DialogBinding DialogExitHandlers[] = {{"Edit2", &TForm2::Edit2Exit}, {"Edit1", &TForm2::Edit1Exit}};
inline constexpr DialogBinding DialogClickHandlers[] = {{"Button1", &TForm2::Button1Click},
                                                        {"Button2", &TForm2::Button2Click}};

} // namespace lumeto
