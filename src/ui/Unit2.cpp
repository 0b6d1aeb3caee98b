// SPDX-License-Identifier: MIT
#include "ui/Unit2.h"

#include "ui/ApplyTexts.h"
#include "ui/Unit1.h"
#include "core/Calculator.h"
#include "core/IntText.h"

#include <algorithm>

namespace lumeto {

using tuningdialog::Control;
using MainControl = mainwindow::Control;

TForm2::TForm2(TForm1& main) : main_(main), state_(main.State()), view_(main.View().CreateTuningDialog(*this)) {}

TForm2::~TForm2() = default;

void TForm2::Edit2Exit() { view_->SetText(Control::Edit2, IntToText(TextToIntDef(view_->Text(Control::Edit2), 0))); }

// The measured size goes through 64 bits so encodes above 2 GiB keep their size.
void TForm2::Edit1Exit() { view_->SetText(Control::Edit1, IntToText(TextToInt64Def(view_->Text(Control::Edit1), 0))); }

void TForm2::Button1Click()
{
    // A rate or a size of zero or below cannot come from a real encode.
    if (TextToIntDef(view_->Text(Control::Edit2), 0) <= 0) {
        view_->SetFocus(Control::Edit2);
        return;
    }
    if (TextToInt64Def(view_->Text(Control::Edit1), 0) <= 0) {
        view_->SetFocus(Control::Edit1);
        return;
    }
    MainWindowView& main = main_.View();
    const std::int32_t lengthMin = TextToInt(main.Text(MainControl::Edit1));
    const std::int32_t audioKbps = TextToInt(main.Text(MainControl::ComboBox2));
    const std::int32_t videoKbps = TextToInt(view_->Text(Control::Edit2));
    const double measuredBytes = TextToFloat(view_->Text(Control::Edit1));
    TuneOverhead(state_, lengthMin, audioKbps, videoKbps, measuredBytes);
    view_->Close();
}

void TForm2::Button2Click() { view_->Close(); }

namespace {

std::optional<std::uint64_t> DroppedFileSize(std::span<const DroppedItem> items)
{
    return items.size() == 1 ? items.front().Size : std::nullopt;
}

} // namespace

bool IsDroppableFile(std::span<const DroppedItem> items) { return DroppedFileSize(items).has_value(); }

bool AreDroppableFiles(std::span<const DroppedItem> items)
{
    return !items.empty() && std::all_of(items.begin(), items.end(), [](const DroppedItem& i) { return i.Size.has_value(); });
}

bool TForm2::FilesDropped(std::span<const DroppedItem> items)
{
    const std::optional<std::uint64_t> size = DroppedFileSize(items);
    if (!size || *size > static_cast<std::uint64_t>(INT64_MAX))
        return false;
    view_->SetText(Control::Edit1, IntToText(static_cast<std::int64_t>(*size)));
    Edit1Exit();
    return true;
}

void OpenTuning(TForm1& main)
{
    CalculatorState& state = main.State();
    MainWindowView& mainView = main.View();
    main.Recalculate();
    // Each run gets a fresh dialog, released when the run ends.
    TForm2 dialog(main);
    TuningDialogView& view = dialog.View();
    ApplyTexts(view, TuningDialogTexts(), LanguageIndex(mainView.Text(MainControl::ComboBox1)), nullptr);

    const Rect m = mainView.Frame();
    const Rect d = view.Frame();
    view.MoveFrameTo(m.Left + (m.Width - d.Width) / 2, m.Top + (m.Height - d.Height) / 2);

    view.SetText(Control::Label1, view.Text(Control::Label1) + mainView.Text(MainControl::Edit1));
    view.SetText(Control::Label2, view.Text(Control::Label2) + mainView.Text(MainControl::ComboBox2));
    // The suggested rate, also where the kbit/s line shows "-": a negative prefill tells the user
    // how far the audio alone overshoots the size (Tune refuses it).
    view.SetText(Control::Edit2, IntToText(TruncatedKbps(ComputeVideoBitrate(state))));
    view.SetFocus(Control::Edit2);

    view.ShowModal();

    main.Recalculate();
    main.SetModeFromRadioButtons();
}

} // namespace lumeto
