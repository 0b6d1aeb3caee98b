// SPDX-License-Identifier: MIT
#include "FakeViews.h"

#include "core/IntText.h"

#include <stdexcept>

namespace lumeto::test {
namespace {

template <typename Binding, typename Target>
void RunBound(std::span<const Binding> bindings, std::string_view control, Target& target)
{
    for (const Binding& b : bindings)
        if (b.Control == control)
            (target.*b.Run)();
}

template <std::size_t N>
void Build(FakeControls& form, const ControlGeometry (&layout)[N])
{
    form.Controls[""].Type = ControlKind::Label; // the window: its caption only
    for (const ControlGeometry& g : layout)
        form.Controls[std::string(g.Name)].Type = KindOf(g.Name);
}

std::string ListText(const FakeControl& c)
{
    return c.ItemIndex >= 0 && c.ItemIndex < static_cast<int>(c.Items.size()) ? c.Items[c.ItemIndex] : std::string();
}

WindowRect Outer(const FakeControls& f)
{
    return {f.FrameRect.Left, f.FrameRect.Top, f.Width + f.FrameLeft + f.FrameRight, f.Height + f.FrameTop + f.FrameBottom};
}

} // namespace

FakeControl& FakeControls::At(std::string_view name)
{
    const auto it = Controls.find(name);
    if (it == Controls.end())
        throw std::logic_error("no control " + std::string(name));
    return it->second;
}

const FakeControl& FakeControls::At(std::string_view name) const { return const_cast<FakeControls*>(this)->At(name); }

FakeMainWindow::FakeMainWindow(RegistryFactory registry) : Logic(*this, *this, std::move(registry))
{
    Build(Form, mainwindow::Layout);
    for (const mainwindow::CdPreset& p : mainwindow::CdPresets)
        Form.Controls[std::string(p.Item)].Type = ControlKind::Button;
    Form.Width = mainwindow::ClientWidth;
    Form.Height = mainwindow::ClientHeight;
    Form.FrameRect = {mainwindow::DesignLeft, mainwindow::DesignTop, 0, 0};
    Form.At("ComboBox2").Items.assign(mainwindow::AudioRates.begin(), mainwindow::AudioRates.end());
    Form.At("ComboBox1").Items.assign(mainwindow::Languages.begin(), mainwindow::Languages.end());
}

void FakeMainWindow::Show() { Logic.FormActivate(); }

void FakeMainWindow::Type(std::string_view edit, std::string_view text)
{
    Form.Focused = std::string(edit);
    FakeControl& c = Form.At(edit);
    // Every keystroke is a change: type it one character at a time after clearing.
    if (!c.Text.empty()) {
        c.Text.clear();
        Changes.emplace_back(edit);
        RunBound<Binding>(ChangeHandlers, edit, Logic);
    }
    for (char ch : text) {
        c.Text += ch;
        Changes.emplace_back(edit);
        RunBound<Binding>(ChangeHandlers, edit, Logic);
    }
}

void FakeMainWindow::Leave(std::string_view edit) { RunBound<Binding>(ExitHandlers, edit, Logic); }

void FakeMainWindow::Click(std::string_view control)
{
    FakeControl& c = Form.At(control);
    if (!c.Enabled)
        return;
    if (control == "Button2") {
        Logic.Button2Click(PressedBy::Pointer);
        return;
    }
    if (c.Type == ControlKind::Radio && c.Checked)
        return; // a click on the checked one runs nothing
    if (c.Type == ControlKind::Radio || c.Type == ControlKind::Check) {
        SetChecked(control, c.Type == ControlKind::Radio ? true : !c.Checked);
        return;
    }
    RunBound<Binding>(ClickHandlers, control, Logic);
}

void FakeMainWindow::Pick(std::string_view list, std::string_view entry)
{
    FakeControl& c = Form.At(list);
    for (std::size_t i = 0; i < c.Items.size(); ++i)
        if (c.Items[i] == entry)
            c.ItemIndex = static_cast<int>(i);
    RunBound<Binding>(PickHandlers, list, Logic);
}

std::string FakeMainWindow::Text(std::string_view control) const
{
    const FakeControl& c = Form.At(control);
    return c.Type == ControlKind::List ? ListText(c) : c.Text;
}

void FakeMainWindow::SetText(std::string_view control, std::string_view text)
{
    FakeControl& c = Form.At(control);
    if (c.Text == text)
        return;
    c.Text = std::string(text);
    if (c.Type == ControlKind::Edit) {
        Changes.emplace_back(control);
        RunBound<Binding>(ChangeHandlers, control, Logic);
    }
}

void FakeMainWindow::SetHint(std::string_view control, std::string_view hint) { Form.At(control).Hint = std::string(hint); }

bool FakeMainWindow::Checked(std::string_view control) const { return Form.At(control).Checked; }

void FakeMainWindow::SetChecked(std::string_view control, bool checked)
{
    FakeControl& c = Form.At(control);
    if (c.Checked == checked)
        return;
    if (c.Type == ControlKind::Radio) {
        if (!checked) {
            c.Checked = false;
            return;
        }
        for (const mainwindow::ModeButton& b : mainwindow::ModeButtons)
            Form.At(b.Name).Checked = false;
    }
    c.Checked = checked;
    RunBound<Binding>(ClickHandlers, control, Logic);
}

bool FakeMainWindow::Enabled(std::string_view control) const { return Form.At(control).Enabled; }
void FakeMainWindow::SetEnabled(std::string_view control, bool enabled) { Form.At(control).Enabled = enabled; }
void FakeMainWindow::SetItemIndex(std::string_view list, int index) { Form.At(list).ItemIndex = index; }
void FakeMainWindow::SetFocus(std::string_view control) { Form.Focused = std::string(control); }
WindowRect FakeMainWindow::Frame() const { return Outer(Form); }

WindowRect FakeMainWindow::Bounds(std::string_view control) const
{
    const ControlGeometry g = GeometryOf(mainwindow::Layout, control);
    return {g.Left, g.Top, g.Width, g.Height};
}

void FakeMainWindow::MoveFrameTo(int left, int top)
{
    if (Placeable)
        Form.FrameRect = {left, top, 0, 0};
}

std::unique_ptr<TuningDialogView> FakeMainWindow::CreateTuningDialog(TForm2& handlers)
{
    return std::make_unique<FakeDialog>(*this, handlers);
}

FakeDialog::FakeDialog(FakeMainWindow& main, TForm2& handlers) : Main(main), Handlers(handlers)
{
    Build(Form, tuningdialog::Layout);
    Form.Width = tuningdialog::ClientWidth;
    Form.Height = tuningdialog::ClientHeight;
    Form.FrameRect = {tuningdialog::DesignLeft, tuningdialog::DesignTop, 0, 0};
    Form.At("").Text = "Form2";
    Form.At("Edit1").Text = "0";
}

void FakeDialog::Type(std::string_view edit, std::string_view text)
{
    Form.Focused = std::string(edit);
    Form.At(edit).Text = std::string(text);
}

void FakeDialog::Leave(std::string_view edit) { RunBound<DialogBinding>(DialogExitHandlers, edit, Handlers); }
void FakeDialog::Click(std::string_view button) { RunBound<DialogBinding>(DialogClickHandlers, button, Handlers); }
std::string FakeDialog::Text(std::string_view control) const { return Form.At(control).Text; }
void FakeDialog::SetText(std::string_view control, std::string_view text) { Form.At(control).Text = std::string(text); }
void FakeDialog::SetHint(std::string_view control, std::string_view hint) { Form.At(control).Hint = std::string(hint); }
bool FakeDialog::Enabled(std::string_view control) const { return Form.At(control).Enabled; }
void FakeDialog::SetEnabled(std::string_view control, bool enabled) { Form.At(control).Enabled = enabled; }
void FakeDialog::SetFocus(std::string_view control) { Form.Focused = std::string(control); }
WindowRect FakeDialog::Frame() const { return Outer(Form); }

WindowRect FakeDialog::Bounds(std::string_view control) const
{
    const ControlGeometry g = GeometryOf(tuningdialog::Layout, control);
    return {g.Left, g.Top, g.Width, g.Height};
}
void FakeDialog::MoveFrameTo(int left, int top) { Form.FrameRect = {left, top, 0, 0}; }

void FakeDialog::ShowModal()
{
    Open = true;
    if (Main.InDialog)
        Main.InDialog(*this);
    // A user who did nothing closes the dialog as a close request would: Abort.
    if (Open)
        Click("Button2");
}

namespace {

class MemoryStore : public Registry {
public:
    explicit MemoryStore(std::shared_ptr<MemoryKey> key) : key_(std::move(key)) {}
    bool KeyExists(std::string_view) override { return key_->Exists; }
    bool OpenKeyReadOnly(std::string_view) override { return open_ = key_->Exists; }
    bool OpenKey(std::string_view, bool canCreate) override
    {
        if (canCreate)
            key_->Exists = true;
        return open_ = key_->Exists;
    }
    bool ValueExists(std::string_view name) override { return open_ && key_->Values.contains(std::string(name)); }
    RegDataType GetDataType(std::string_view name) override { return key_->Values.at(std::string(name)).first; }
    std::int32_t ReadInteger(std::string_view name) override
    {
        return TextToInt(key_->Values.at(std::string(name)).second);
    }
    std::string ReadString(std::string_view name) override { return key_->Values.at(std::string(name)).second; }
    void WriteInteger(std::string_view name, std::int32_t value) override
    {
        Write(name, RegDataType::Integer, IntToText(value));
    }
    void WriteString(std::string_view name, std::string_view value) override
    {
        Write(name, RegDataType::String, std::string(value));
    }
    bool DeleteKey(std::string_view) override
    {
        key_->Exists = false;
        key_->Values.clear();
        return true;
    }
    void CloseKey() override { open_ = false; }

private:
    void Write(std::string_view name, RegDataType type, std::string text)
    {
        if (!open_ || key_->FailWrites)
            throw ERegistryException(SetDataError(name));
        key_->Values[std::string(name)] = {type, std::move(text)};
    }
    std::shared_ptr<MemoryKey> key_;
    bool open_ = false;
};

} // namespace

RegistryFactory MemoryRegistry(std::shared_ptr<MemoryKey> key)
{
    return [key] { return std::make_unique<MemoryStore>(key); };
}

} // namespace lumeto::test
