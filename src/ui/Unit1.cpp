// SPDX-License-Identifier: MIT
#include "ui/Unit1.h"

#include "ui/ApplyTexts.h"
#include "ui/Unit2.h"
#include "core/IntText.h"

#include <algorithm>

namespace lumeto {

using mainwindow::Control;

TForm1::TForm1(MainWindowView& view, SettingsUi& ui, RegistryFactory registry)
    : view_(view), ui_(ui), registry_(std::move(registry))
{
}

void TForm1::PlaceWindow()
{
    const Rect frame = view_.Frame();
    if (view_.ScreenWidth() < frame.Width + state_.PosX || state_.PosX < 0)
        state_.PosX = (view_.ScreenWidth() - frame.Width) / 2;
    if (view_.ScreenHeight() < frame.Height + state_.PosY || state_.PosY < 0)
        state_.PosY = (view_.ScreenHeight() - frame.Height) / 2;
    view_.MoveFrameTo(state_.PosX, state_.PosY);
}

void TForm1::FormActivate()
{
    SetStartupDefaults(state_);
    // A store error is shown and the defaults stand for what was not read; start-up goes on, so
    // the window never stays without its texts.
    LoadSettings(registry_, state_, {mainwindow::AudioRates, mainwindow::Languages}, ui_);
    storedLeft_ = state_.PosX;
    storedTop_ = state_.PosY;

    PlaceWindow();
    view_.SetText(Control::Edit1, IntToText(state_.LengthMin));
    view_.SetItemIndex(Control::ComboBox2, ItemIndex(mainwindow::AudioRates, state_.StoredAudioText));
    ComboBox2Change();
    view_.SetText(Control::Edit3, IntToText(state_.SizeMB));
    // Each radio click rewrites Mode, so the first matching bit decides.
    if (state_.Mode & ModeNewOnePass)
        view_.SetChecked(Control::RadioButton7, true);
    if (state_.Mode & ModeMultiPass)
        view_.SetChecked(Control::RadioButton8, true);
    view_.SetChecked(Control::CheckBox1, (state_.Mode & (ModeNewOnePass | ModeMultiPass)) != 0);
    if (state_.Mode & ModeOnePass)
        view_.SetChecked(Control::RadioButton9, true);
    if (state_.Mode & ModeTwoPass)
        view_.SetChecked(Control::RadioButton10, true);
    view_.SetItemIndex(Control::ComboBox1, ItemIndex(mainwindow::Languages, state_.StoredLanguage));
    ComboBox1Change();
}

void TForm1::Recalculate()
{
    const ResultTexts texts = FormatResult(ComputeVideoBitrate(state_), state_);
    view_.SetText(Control::Label5, texts.Bps);
    view_.SetText(Control::Label7, texts.Kbps);
}

void TForm1::Edit1Change()
{
    FieldChanged(LengthField(state_), view_.Text(Control::Edit1));
    Recalculate();
}

void TForm1::Edit1Exit() { view_.SetText(Control::Edit1, FieldLeft(LengthField(state_), view_.Text(Control::Edit1))); }

void TForm1::Edit3Change()
{
    FieldChanged(SizeField(state_), view_.Text(Control::Edit3));
    Recalculate();
}

void TForm1::Edit3Exit() { view_.SetText(Control::Edit3, FieldLeft(SizeField(state_), view_.Text(Control::Edit3))); }

void TForm1::ComboBox2Change()
{
    SelectAudio(state_, view_.Text(Control::ComboBox2));
    Recalculate();
}

void TForm1::ComboBox1Change() { ApplyLanguage(); }

void TForm1::ApplyLanguage()
{
    const int language = LanguageIndex(view_.Text(Control::ComboBox1));
    ApplyTexts(view_, MainWindowTexts(), language, &state_);
    if (language >= 0)
        view_.FitLanguage(language);
    Recalculate();
}

void TForm1::ModeButtonClick(Control button)
{
    for (const mainwindow::ModeButton& b : mainwindow::ModeButtons)
        if (b.Button == button)
            SelectMode(state_, b.Mode);
    Recalculate();
}

void TForm1::RadioButton7Click() { ModeButtonClick(Control::RadioButton7); }
void TForm1::RadioButton8Click() { ModeButtonClick(Control::RadioButton8); }
void TForm1::RadioButton9Click() { ModeButtonClick(Control::RadioButton9); }
void TForm1::RadioButton10Click() { ModeButtonClick(Control::RadioButton10); }

void TForm1::CheckBox1Click()
{
    const bool profiles = view_.Checked(Control::CheckBox1);
    view_.SetEnabled(Control::RadioButton9, !profiles);
    view_.SetEnabled(Control::RadioButton10, !profiles);
    if (profiles && (view_.Checked(Control::RadioButton9) || view_.Checked(Control::RadioButton10))) {
        view_.SetChecked(state_.LastProfileMode == ModeNewOnePass ? Control::RadioButton7 : Control::RadioButton8, true);
        Recalculate();
    }
}

void TForm1::Button2MouseMove(int x, int y)
{
    state_.PosX = x;
    state_.PosY = y;
}

void TForm1::Button2Click()
{
    // A click opens the menu at the pointer; a key, below the button, since a pointer position
    // from earlier has nothing to do with it.
    const Rect button = view_.Bounds(Control::Button2);
    const bool pointer = view_.LastPress() == PressedBy::Pointer;
    const int x = pointer ? state_.PosX : 0;
    const int y = pointer ? state_.PosY : button.Height;
    const Rect frame = view_.Frame();
    const int border = (frame.Width - view_.ClientWidth()) / 2;
    view_.PopupCdMenu(frame.Left + border + button.Left + x,
                      frame.Top + frame.Height - view_.ClientHeight() - border + button.Top + y);
}

void TForm1::CdPresetClick(Control item)
{
    for (const mainwindow::CdPreset& p : mainwindow::CdPresets)
        if (p.Item == item)
            view_.SetText(Control::Edit3, p.SizeText);
}

void TForm1::N1x74min1Click() { CdPresetClick(Control::N1x74min1); }
void TForm1::N1x80min1Click() { CdPresetClick(Control::N1x80min1); }
void TForm1::N2x74min1Click() { CdPresetClick(Control::N2x74min1); }
void TForm1::N2x80min1Click() { CdPresetClick(Control::N2x80min1); }

void TForm1::Button1Click()
{
    if (!view_.MayEnd())
        return;
    // Where the program cannot place its window it cannot tell where it is either (Wayland
    // reports a made-up place): what was stored stays.
    const Rect frame = view_.Frame();
    const bool known = view_.CanPlaceWindows();
    const WindowSnapshot window{known ? frame.Left : storedLeft_, known ? frame.Top : storedTop_,
                                view_.Text(Control::ComboBox2), view_.Text(Control::ComboBox1)};
    if (SaveSettings(registry_, state_, window, ui_))
        ui_.EndProgram();
}

void TForm1::Button3Click()
{
    if (view_.MayEnd())
        RemoveSettings(registry_, state_, ui_);
}

void TForm1::Button4Click() { OpenTuning(*this); }

FitStart TForm1::FitStartHere(std::vector<std::string> films) const
{
    const std::int32_t mode = state_.Mode;
    return {std::move(films), view_.Text(Control::Edit3), view_.Text(Control::ComboBox2),
            (mode & (ModeNewOnePass | ModeOnePass)) != 0 && (mode & (ModeMultiPass | ModeTwoPass)) == 0,
            std::max(0, LanguageIndex(view_.Text(Control::ComboBox1)))};
}

void TForm1::Button5Click() { view_.OpenFit(FitStartHere({})); }

bool TForm1::FilmDropped(std::span<const DroppedItem> items)
{
    if (!AreDroppableFiles(items))
        return false;
    std::vector<std::string> films;
    for (const DroppedItem& item : items)
        films.push_back(item.Path);
    view_.OpenFit(FitStartHere(std::move(films)));
    return true;
}

void TForm1::SetModeFromRadioButtons()
{
    for (const mainwindow::ModeButton& b : mainwindow::ModeButtons)
        if (view_.Checked(b.Button)) {
            state_.Mode = b.Mode;
            return;
        }
}

} // namespace lumeto
