// SPDX-License-Identifier: MIT
#include "Unit1.h"

#include "ApplyTexts.h"
#include "Layout.h"
#include "Unit2.h"
#include "core/IntText.h"

namespace lumeto {
namespace {

using namespace mainwindow;

} // namespace

Handler FindHandler(std::span<const Binding> bindings, std::string_view control)
{
    for (const Binding& b : bindings)
        if (b.Control == control)
            return b.Run;
    return nullptr;
}

TForm1::TForm1(MainWindowView& view, SettingsUi& ui, RegistryFactory registry)
    : view_(view), ui_(ui), registry_(std::move(registry))
{
}

void TForm1::PlaceWindow()
{
    const WindowRect frame = view_.Frame();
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
    LoadSettings(registry_, state_, AudioRates, Languages, ui_);
    storedLeft_ = state_.PosX;
    storedTop_ = state_.PosY;

    PlaceWindow();
    view_.SetText("Edit1", IntToText(state_.LengthMin));
    view_.SetItemIndex("ComboBox2", ItemIndex(AudioRates, state_.StoredAudioText));
    ComboBox2Change();
    view_.SetText("Edit3", IntToText(state_.SizeMB));
    // Each radio click rewrites Mode, so the first matching bit decides.
    if (state_.Mode & ModeNewOnePass)
        view_.SetChecked("RadioButton7", true);
    if (state_.Mode & ModeMultiPass)
        view_.SetChecked("RadioButton8", true);
    view_.SetChecked("CheckBox1", (state_.Mode & (ModeNewOnePass | ModeMultiPass)) != 0);
    if (state_.Mode & ModeOnePass)
        view_.SetChecked("RadioButton9", true);
    if (state_.Mode & ModeTwoPass)
        view_.SetChecked("RadioButton10", true);
    view_.SetItemIndex("ComboBox1", ItemIndex(Languages, state_.StoredLanguage));
    ComboBox1Change();
}

void TForm1::Recalculate()
{
    const ResultTexts texts = FormatResult(ComputeVideoBitrate(state_), state_);
    view_.SetText("Label5", texts.Bps);
    view_.SetText("Label7", texts.Kbps);
}

void TForm1::Edit1Change()
{
    FieldChanged(LengthField(state_), view_.Text("Edit1"));
    Recalculate();
}

void TForm1::Edit1Exit() { view_.SetText("Edit1", FieldLeft(LengthField(state_), view_.Text("Edit1"))); }

void TForm1::Edit3Change()
{
    FieldChanged(SizeField(state_), view_.Text("Edit3"));
    Recalculate();
}

void TForm1::Edit3Exit() { view_.SetText("Edit3", FieldLeft(SizeField(state_), view_.Text("Edit3"))); }

void TForm1::ComboBox2Change()
{
    SelectAudio(state_, view_.Text("ComboBox2"));
    Recalculate();
}

void TForm1::ComboBox1Change() { ApplyLanguage(); }

void TForm1::ApplyLanguage()
{
    ApplyTexts(view_, MainWindowTexts(), LanguageIndex(view_.Text("ComboBox1")), &state_);
    Recalculate();
}

void TForm1::RadioButton7Click()
{
    SelectMode(state_, ModeNewOnePass);
    Recalculate();
}

void TForm1::RadioButton8Click()
{
    SelectMode(state_, ModeMultiPass);
    Recalculate();
}

void TForm1::RadioButton9Click()
{
    SelectMode(state_, ModeOnePass);
    Recalculate();
}

void TForm1::RadioButton10Click()
{
    SelectMode(state_, ModeTwoPass);
    Recalculate();
}

void TForm1::CheckBox1Click()
{
    const bool profiles = view_.Checked("CheckBox1");
    view_.SetEnabled("RadioButton9", !profiles);
    view_.SetEnabled("RadioButton10", !profiles);
    if (profiles && (view_.Checked("RadioButton9") || view_.Checked("RadioButton10"))) {
        view_.SetChecked(state_.LastProfileMode == ModeNewOnePass ? "RadioButton7" : "RadioButton8", true);
        Recalculate();
    }
}

void TForm1::Button2MouseMove(int x, int y)
{
    state_.PosX = x;
    state_.PosY = y;
}

void TForm1::Button2Click(PressedBy by)
{
    // A click opens the menu at the pointer; a key, below the button, since a pointer position
    // from earlier has nothing to do with it.
    const WindowRect button = view_.Bounds("Button2");
    const int x = by == PressedBy::Pointer ? state_.PosX : 0;
    const int y = by == PressedBy::Pointer ? state_.PosY : button.Height;
    const WindowRect frame = view_.Frame();
    const int border = (frame.Width - view_.ClientWidth()) / 2;
    view_.PopupCdMenu(frame.Left + border + button.Left + x,
                      frame.Top + frame.Height - view_.ClientHeight() - border + button.Top + y);
}

void TForm1::N1x74min1Click() { view_.SetText("Edit3", CdPresets[0].SizeText); }
void TForm1::N1x80min1Click() { view_.SetText("Edit3", CdPresets[1].SizeText); }
void TForm1::N2x74min1Click() { view_.SetText("Edit3", CdPresets[2].SizeText); }
void TForm1::N2x80min1Click() { view_.SetText("Edit3", CdPresets[3].SizeText); }

void TForm1::Button1Click()
{
    // Where the program cannot place its window it cannot tell where it is either (Wayland
    // reports a made-up place): what was stored stays.
    const WindowRect frame = view_.Frame();
    const bool known = view_.CanPlaceWindows();
    const WindowSnapshot window{known ? frame.Left : storedLeft_, known ? frame.Top : storedTop_,
                                view_.Text("ComboBox2"), view_.Text("ComboBox1")};
    if (SaveSettings(registry_, state_, window, ui_))
        ui_.EndProgram();
}

void TForm1::Button3Click() { RemoveSettings(registry_, state_, ui_); }

void TForm1::Button4Click() { OpenTuning(*this); }

void TForm1::SetModeFromRadioButtons()
{
    for (const ModeButton& b : ModeButtons)
        if (view_.Checked(b.Name)) {
            state_.Mode = b.Mode;
            return;
        }
}

} // namespace lumeto
