// SPDX-License-Identifier: MIT
#pragma once
// What the page is told of a window and of each control of its table: one JSON record each, with
// kinds and inputs by name, so that page.js holds no numbering of its own. Standard C++ alone:
// the benchmark's floor page is made from the same records on the host.

#include "ui/ControlTable.h"

#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace lumeto {

// What the page hands a window: which control, which input, and a point for a pointer move.
enum class WebInput { Activate, Change, Exit, Pick, Click, Close, PointerMove, Drop, Count };

inline constexpr std::array<std::string_view, static_cast<std::size_t>(WebInput::Count)> WebInputNames = {
    "Activate", "Change", "Exit", "Pick", "Click", "Close", "PointerMove", "Drop"};

constexpr std::string_view KindName(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Window: return "Window";
    case ControlKind::Check: return "Check";
    case ControlKind::Radio: return "Radio";
    case ControlKind::Group: return "Group";
    case ControlKind::Label: return "Label";
    case ControlKind::Edit: return "Edit";
    case ControlKind::List: return "List";
    case ControlKind::Button: return "Button";
    case ControlKind::Menu: return "Menu";
    case ControlKind::MenuItem: return "MenuItem";
    case ControlKind::Progress: return "Progress";
    case ControlKind::Log: return "Log";
    case ControlKind::Bars: return "Bars";
    }
    return "";
}

// A JSON object built field by field; texts are UTF-8 and stay so.
class JsonRecord {
public:
    JsonRecord& Text(std::string_view key, std::string_view value)
    {
        Key(key);
        Quote(value);
        return *this;
    }
    JsonRecord& Number(std::string_view key, long long value)
    {
        Key(key);
        text_ += std::to_string(value);
        return *this;
    }
    JsonRecord& Flag(std::string_view key, bool value)
    {
        Key(key);
        text_ += value ? "true" : "false";
        return *this;
    }
    JsonRecord& Texts(std::string_view key, std::span<const char* const> values)
    {
        Key(key);
        text_ += '[';
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i)
                text_ += ',';
            Quote(values[i]);
        }
        text_ += ']';
        return *this;
    }
    std::string Done() const { return text_ + '}'; }

private:
    void Key(std::string_view key)
    {
        text_ += text_.size() > 1 ? "," : "";
        Quote(key);
        text_ += ':';
    }
    void Quote(std::string_view s)
    {
        text_ += '"';
        for (const char c : s) {
            if (c == '"' || c == '\\') {
                text_ += '\\';
                text_ += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                text_ += escaped;
            } else {
                text_ += c;
            }
        }
        text_ += '"';
    }

    std::string text_ = "{";
};

// The inputs' numbering, as the page sends them back.
inline std::string WebInputsRecord()
{
    JsonRecord r;
    for (std::size_t i = 0; i < WebInputNames.size(); ++i)
        r.Number(WebInputNames[i], static_cast<long long>(i));
    return r.Done();
}

template <typename Id>
std::string WindowFacts(const WindowTable<Id>& table, bool isMain)
{
    const ControlRow<Id>& w = table.Window();
    return JsonRecord()
        .Text("name", w.Name)
        .Text("caption", w.Text)
        .Number("width", w.At.Width)
        .Number("height", w.At.Height)
        .Flag("main", isMain)
        .Done();
}

// One control: its row, with the name of the field it names where it is a caption (empty: none)
// and its text at creation (a caption in the window's first language, where the caller has one).
template <typename Id>
std::string ControlFacts(const WindowTable<Id>& table, const ControlRow<Id>& row, std::string_view text)
{
    Id field{};
    for (const ControlRow<Id>& other : table.Rows)
        if (other.Caption == row.Control && row.Control != Id{})
            field = other.Control;
    return JsonRecord()
        .Number("id", static_cast<long long>(IndexOf(row.Control)))
        .Text("kind", KindName(row.Kind))
        .Text("name", row.Name)
        .Number("parent", static_cast<long long>(IndexOf(row.Parent)))
        .Number("left", row.At.Left)
        .Number("top", row.At.Top)
        .Number("width", row.At.Width)
        .Number("height", row.At.Height)
        .Text("text", text)
        .Number("font", row.FontPixels)
        .Flag("wordWrap", row.WordWrap)
        .Flag("centred", row.Centred)
        .Flag("sizedToText", row.SizedToText)
        .Text("labelFor", field != Id{} ? table[field].Name : std::string_view())
        .Number("tab", row.Tab)
        .Texts("items", row.Items)
        .Number("opens", static_cast<long long>(IndexOf(row.Opens)))
        .Flag("announced", row.Announced)
        .Done();
}

} // namespace lumeto
