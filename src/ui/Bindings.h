// SPDX-License-Identifier: MIT
#pragma once
// Which handler an event of a window runs: one table per window, read by every front end and by
// the tests' fake controls alike. A front end turns what its toolkit reports into one of the
// inputs below and hands it to Dispatch; it wires no handler of its own.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumeto {

enum class Event {
    Activate, // the window first shown and active: the start-up sequence
    Change,   // an edit's text changed, by typing or by the program setting another text
    Exit,     // the focus left an edit for another control of the same window
    Pick,     // the user picked a list entry
    Click,    // a button pressed, a menu item chosen, a radio button or the check box changed
    Close,    // a close request from outside
    Escape,   // the Escape key pressed anywhere in the window
};

// The pointer moving over a control, at a point relative to its corner.
struct PointerMove {
    int X = 0;
    int Y = 0;
};

// One item dropped onto a window, as its front end learned it from its system: the item's name
// (a path on the desktop), and its size where it is a regular file that could be opened (none
// for a folder, or for what cannot be read). Handlers read these facts, never the file system.
struct DroppedItem {
    std::string Path;
    std::optional<std::uint64_t> Size;
};

struct FileDrop {
    std::span<const DroppedItem> Items;
};

// Whether a drop of `items` is one file: exactly one regular file that could be opened.
bool IsDroppableFile(std::span<const DroppedItem> items);
// Whether a drop of `items` is files: one or more, each a regular file that could be opened.
bool AreDroppableFiles(std::span<const DroppedItem> items);

// A drop of local paths, each looked up in the file system: what the desktop programs hand over.
std::vector<DroppedItem> LocalDroppedItems(std::span<const std::string> paths);

template <typename Form, typename Id>
struct Binding {
    Id Control;
    Event On;
    void (Form::*Run)();
};

template <typename Form, typename Id>
struct PointerBinding {
    Id Control;
    void (Form::*Run)(int x, int y);
};

// A window that takes dropped files. `Takes` says, while the files are still being dragged,
// whether `Run` would take them, so that the desktop shows the drop as possible or not.
template <typename Form, typename Id>
struct DropBinding {
    Id Control;
    bool (Form::*Run)(std::span<const DroppedItem> items);
    bool (*Takes)(std::span<const DroppedItem> items);
};

// Each window's handler class names its tables by specialising this: `Events`, a table of
// Binding, and where they are needed `Pointer` (PointerBinding) and `Drops` (DropBinding).
template <typename Form>
struct HandlerTables;

namespace bindings {

template <typename Form>
constexpr auto Find(typename Form::Control control, Event on) -> const Binding<Form, typename Form::Control>*
{
    for (const auto& b : HandlerTables<Form>::Events)
        if (b.Control == control && b.On == on)
            return &b;
    return nullptr;
}

template <typename Form>
constexpr auto Find(typename Form::Control control, PointerMove) -> const PointerBinding<Form, typename Form::Control>*
{
    if constexpr (requires { HandlerTables<Form>::Pointer; })
        for (const auto& b : HandlerTables<Form>::Pointer)
            if (b.Control == control)
                return &b;
    return nullptr;
}

template <typename Form>
constexpr auto Find(typename Form::Control control, FileDrop) -> const DropBinding<Form, typename Form::Control>*
{
    if constexpr (requires { HandlerTables<Form>::Drops; })
        for (const auto& b : HandlerTables<Form>::Drops)
            if (b.Control == control)
                return &b;
    return nullptr;
}

} // namespace bindings

template <typename Form>
constexpr bool HasHandler(typename Form::Control control, Event on)
{
    return bindings::Find<Form>(control, on) != nullptr;
}

template <typename Form>
constexpr bool FollowsPointer(typename Form::Control control)
{
    return bindings::Find<Form>(control, PointerMove{}) != nullptr;
}

template <typename Form>
constexpr bool TakesDrops(typename Form::Control control)
{
    return bindings::Find<Form>(control, FileDrop{}) != nullptr;
}

// Whether a drop of `items` onto the control would be taken, asked while they are dragged.
template <typename Form>
bool WouldTakeDrop(typename Form::Control control, std::span<const DroppedItem> items)
{
    const auto* b = bindings::Find<Form>(control, FileDrop{});
    return b && b->Takes(items);
}

// Runs the handler bound to the control's event, if there is one. True when one ran, and for a
// drop when its handler took the files.
template <typename Form>
bool Dispatch(Form& form, typename Form::Control control, Event on)
{
    const auto* b = bindings::Find<Form>(control, on);
    if (b)
        (form.*(b->Run))();
    return b != nullptr;
}

template <typename Form>
bool Dispatch(Form& form, typename Form::Control control, PointerMove at)
{
    const auto* b = bindings::Find<Form>(control, at);
    if (b)
        (form.*(b->Run))(at.X, at.Y);
    return b != nullptr;
}

template <typename Form>
bool Dispatch(Form& form, typename Form::Control control, FileDrop drop)
{
    const auto* b = bindings::Find<Form>(control, drop);
    return b && (form.*(b->Run))(drop.Items);
}

} // namespace lumeto
