// SPDX-License-Identifier: MIT
#include "ui/FakeViews.h"

#include "core/IntText.h"

namespace lumeto::test {

template <typename Id>
FakeControls<Id>::FakeControls(const WindowTable<Id>& table) : Table(table)
{
    const ControlRow<Id>& window = table.Window();
    FrameRect = {window.At.Left, window.At.Top, 0, 0};
    Width = window.At.Width;
    Height = window.At.Height;
    for (const ControlRow<Id>& row : table.Rows) {
        FakeControl& c = (*this)[row.Control];
        c.Kind = row.Kind;
        c.Text = std::string(row.Text);
        c.Items.assign(row.Items.begin(), row.Items.end());
    }
}

template <typename Id>
Rect FakeControls<Id>::Outer() const
{
    return {FrameRect.Left, FrameRect.Top, Width + FrameLeft + FrameRight, Height + FrameTop + FrameBottom};
}

template <typename Id>
Rect FakeControls<Id>::Bounds(Id id) const
{
    const Rect p = Table.ClientPlace(id);
    return {p.Left, p.Top, p.Width, p.Height};
}

template struct FakeControls<mainwindow::Control>;
template struct FakeControls<tuningdialog::Control>;

FakeMainWindow::FakeMainWindow(RegistryFactory registry) : Logic(*this, *this, std::move(registry)) {}

void FakeMainWindow::Show() { Dispatch(Logic, C::Form1, Event::Activate); }

void FakeMainWindow::Type(C edit, std::string_view text)
{
    Form.Focused = edit;
    FakeControl& c = Form[edit];
    // Every keystroke is a change: type it one character at a time after clearing.
    if (!c.Text.empty()) {
        c.Text.clear();
        Changes.push_back(edit);
        Dispatch(Logic, edit, Event::Change);
    }
    for (char ch : text) {
        c.Text += ch;
        Changes.push_back(edit);
        Dispatch(Logic, edit, Event::Change);
    }
}

void FakeMainWindow::Leave(C edit) { Dispatch(Logic, edit, Event::Exit); }

void FakeMainWindow::Click(C control)
{
    FakeControl& c = Form[control];
    if (!c.Enabled)
        return;
    if (c.Kind == ControlKind::Radio && c.Checked)
        return; // a click on the checked one runs nothing
    if (c.Kind == ControlKind::Radio || c.Kind == ControlKind::Check) {
        SetChecked(control, c.Kind == ControlKind::Radio ? true : !c.Checked);
        return;
    }
    Press = PressedBy::Pointer;
    Dispatch(Logic, control, Event::Click);
}

void FakeMainWindow::Pick(C list, std::string_view entry)
{
    FakeControl& c = Form[list];
    for (std::size_t i = 0; i < c.Items.size(); ++i)
        if (c.Items[i] == entry)
            c.ItemIndex = static_cast<int>(i);
    Dispatch(Logic, list, Event::Pick);
}

std::string FakeMainWindow::Text(C control) const
{
    const FakeControl& c = Form[control];
    if (c.Kind != ControlKind::List)
        return c.Text;
    return c.ItemIndex >= 0 && c.ItemIndex < static_cast<int>(c.Items.size()) ? c.Items[c.ItemIndex] : std::string();
}

void FakeMainWindow::SetText(C control, std::string_view text)
{
    FakeControl& c = Form[control];
    if (c.Text == text)
        return;
    c.Text = std::string(text);
    if (c.Kind == ControlKind::Edit) {
        Changes.push_back(control);
        Dispatch(Logic, control, Event::Change);
    }
}

void FakeMainWindow::SetChecked(C control, bool checked)
{
    FakeControl& c = Form[control];
    if (c.Checked == checked)
        return;
    if (c.Kind == ControlKind::Radio) {
        if (!checked) {
            c.Checked = false;
            return;
        }
        for (const mainwindow::ModeButton& b : mainwindow::ModeButtons)
            Form[b.Button].Checked = false;
    }
    c.Checked = checked;
    Dispatch(Logic, control, Event::Click);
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

FakeDialog::FakeDialog(FakeMainWindow& main, TForm2& handlers) : Main(main), Handlers(handlers) {}

void FakeDialog::Type(C edit, std::string_view text)
{
    Form.Focused = edit;
    Form[edit].Text = std::string(text);
}

void FakeDialog::Leave(C edit) { Dispatch(Handlers, edit, Event::Exit); }
void FakeDialog::Click(C button) { Dispatch(Handlers, button, Event::Click); }
void FakeDialog::Drop(std::span<const std::string> paths)
{
    const std::vector<DroppedItem> items = LocalDroppedItems(paths);
    Dispatch(Handlers, C::Form2, FileDrop{items});
}

void FakeDialog::Drop(std::span<const DroppedItem> items) { Dispatch(Handlers, C::Form2, FileDrop{items}); }

void FakeDialog::ShowModal()
{
    Open = true;
    if (Main.InDialog)
        Main.InDialog(*this);
    // A user who did nothing closes the dialog as a close request would.
    if (Open)
        Dispatch(Handlers, C::Form2, Event::Close);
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
