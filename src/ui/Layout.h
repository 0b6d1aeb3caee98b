// SPDX-License-Identifier: MIT
#pragma once
// The two windows' fixed layouts and list contents, shared by every front end.

#include <array>
#include <string_view>
#include <utility>

namespace lumeto {

// What a control is, told by its name's prefix as the control tables name them ("Edit1",
// "RadioButton7"); anything else, a menu item or the window itself, counts as a label here.
enum class ControlKind { Edit, Label, Button, Radio, Check, List, Group };

constexpr ControlKind KindOf(std::string_view name)
{
    constexpr std::pair<std::string_view, ControlKind> prefixes[] = {
        {"Edit", ControlKind::Edit},      {"Label", ControlKind::Label},   {"RadioButton", ControlKind::Radio},
        {"CheckBox", ControlKind::Check}, {"ComboBox", ControlKind::List}, {"GroupBox", ControlKind::Group},
        {"Button", ControlKind::Button},
    };
    for (const auto& [prefix, kind] : prefixes)
        if (name.starts_with(prefix))
            return kind;
    return ControlKind::Label;
}

struct ControlGeometry {
    std::string_view Name;
    int Left, Top, Width, Height; // within the control's parent
};

namespace mainwindow {

inline constexpr int ClientWidth = 392;
inline constexpr int ClientHeight = 248;
inline constexpr int DesignLeft = 200;
inline constexpr int DesignTop = 117;

inline constexpr std::array<const char*, 25> AudioRates = {
    "0",   "8",   "16",  "24",  "32",  "40",  "48",  "56",  "64",  "80",  "96",  "112", "128",
    "144", "160", "176", "192", "224", "256", "288", "320", "352", "384", "416", "448"};
inline constexpr std::array<const char*, 2> Languages = {"English", "Italiano"};

inline constexpr ControlGeometry Layout[] = {
    {"CheckBox1", 24, 14, 153, 25},   {"GroupBox3", 16, 40, 145, 121},  {"RadioButton7", 8, 24, 135, 17},
    {"RadioButton8", 8, 48, 113, 17}, {"RadioButton9", 8, 72, 121, 17}, {"RadioButton10", 8, 96, 121, 17},
    {"Label1", 176, 20, 65, 37},      {"Edit1", 336, 16, 41, 21},       {"Label2", 176, 52, 153, 37},
    {"ComboBox2", 320, 48, 57, 21},   {"Label3", 176, 84, 121, 37},     {"Edit3", 296, 80, 49, 21},
    {"Button2", 352, 80, 25, 21},     {"GroupBox1", 176, 112, 201, 81}, {"Label4", 8, 24, 65, 25},
    {"Label5", 72, 24, 121, 17},      {"Label6", 8, 48, 65, 25},        {"Label7", 72, 40, 121, 33},
    {"Button4", 40, 176, 89, 21},     {"Button3", 40, 208, 89, 21},     {"ComboBox1", 148, 208, 105, 21},
    {"Button1", 272, 208, 81, 21},    {"Label9", 16, 232, 361, 25},
};

// The mode buttons, in the order a tuning run reads them back, with the mode each selects.
struct ModeButton {
    std::string_view Name;
    int Mode;
};
inline constexpr ModeButton ModeButtons[] = {
    {"RadioButton7", 2}, {"RadioButton8", 1}, {"RadioButton9", 4}, {"RadioButton10", 8}};

struct CdPreset {
    std::string_view Item;
    std::string_view Caption;
    std::string_view SizeText;
};
inline constexpr CdPreset CdPresets[] = {
    {"N1x74min1", "1 x 74 min.", "650"},
    {"N1x80min1", "1 x 80 min.", "700"},
    {"N2x74min1", "2 x 74 min.", "1300"},
    {"N2x80min1", "2 x 80 min.", "1400"},
};

// Each field and the label that captions it; screen readers name the field after it.
inline constexpr std::pair<std::string_view, std::string_view> Captions[] = {
    {"Edit1", "Label1"}, {"ComboBox2", "Label2"}, {"Edit3", "Label3"}};

// Tab order: the check box, the modes, then the fields and buttons as laid out.
inline constexpr std::string_view TabOrder[] = {
    "CheckBox1", "RadioButton7", "RadioButton8", "RadioButton9", "RadioButton10", "Edit1", "ComboBox2",
    "Edit3",     "Button2",      "Button3",      "ComboBox1",    "Button1",       "Button4"};

} // namespace mainwindow

namespace tuningdialog {

inline constexpr int ClientWidth = 183;
inline constexpr int ClientHeight = 165;
inline constexpr int DesignLeft = 264;
inline constexpr int DesignTop = 108;

// The labels grow with their text from their corners; the other sizes are fixed.
inline constexpr ControlGeometry Layout[] = {
    {"Label1", 16, 16, 0, 0},      {"Label2", 16, 40, 0, 0},       {"Label3", 16, 64, 0, 0},
    {"Label4", 16, 88, 0, 0},      {"Edit2", 112, 64, 57, 21},     {"Edit1", 48, 112, 121, 21},
    {"Button1", 16, 140, 73, 21},  {"Button2", 96, 140, 73, 21},
};

inline constexpr std::string_view TabOrder[] = {"Edit2", "Edit1", "Button1", "Button2"};

inline constexpr std::pair<std::string_view, std::string_view> Captions[] = {{"Edit2", "Label3"}, {"Edit1", "Label4"}};

} // namespace tuningdialog

// The label that captions `field`, or nothing.
template <std::size_t N>
constexpr std::string_view CaptionOf(const std::pair<std::string_view, std::string_view> (&pairs)[N], std::string_view field)
{
    for (const auto& [input, label] : pairs)
        if (input == field)
            return label;
    return {};
}

// The control's place in a layout; a zero rectangle for a name the layout lacks.
template <std::size_t N>
constexpr ControlGeometry GeometryOf(const ControlGeometry (&layout)[N], std::string_view name)
{
    for (const ControlGeometry& g : layout)
        if (g.Name == name)
            return g;
    return {name, 0, 0, 0, 0};
}

} // namespace lumeto
