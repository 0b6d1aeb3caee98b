// SPDX-License-Identifier: MIT
#pragma once
// The fit window, described once: a film made to fit its target with FFmpeg, from the windows.

#include "ui/ControlTable.h"

#include <array>

namespace lumeto::fitwindow {

enum class Control {
    FitForm, // the window itself
    FilmLabel,
    FilmEdit,
    FilmBrowse,
    OutputLabel,
    OutputEdit,
    OutputBrowse,
    TargetLabel,
    TargetEdit,
    TargetList,
    EachCheck,
    PictureLabel,
    PictureList,
    EncoderLabel,
    EncoderList,
    AudioLabel,
    AudioList,
    TrackLabel,
    TrackEdit,
    FromLabel,
    FromEdit,
    ToLabel,
    ToEdit,
    OnePassCheck,
    StartButton,
    CancelButton,
    ShowButton,
    CloseButton,
    FilmsList,
    Bar,
    StatusLabel,
    ResultLabel,
    LogBox,
    Count
};

// The words lumeto-cli takes for the same choices, so that what the window shows and what a
// script writes read alike.
inline constexpr std::array<const char*, 11> Pictures = {"auto", "best",  "source", "2160", "1440", "1080",
                                                         "720",  "576",   "480",    "360",  "240"};
inline constexpr std::array<const char*, 6> Encoders = {"auto", "libx264", "libx265", "libvpx-vp9", "libsvtav1", "libxvid"};
// From the budget, copied, none, then the rates of the main window's list.
inline constexpr std::array<const char*, 27> Audio = {
    "budget", "copy", "none", "8",   "16",  "24",  "32",  "40",  "48",  "56",  "64",  "80",  "96", "112",
    "128",    "144",  "160",  "176", "192", "224", "256", "288", "320", "352", "384", "416", "448"};

// The discs and services a target may name, as the table of named targets has them; picking one
// writes its name.
inline constexpr std::array<const char*, 11> Targets = {"cd74", "cd80",  "2cd74", "2cd80",   "dvd",     "dvd-dl",
                                                        "bd25", "bd50", "discord", "gmail", "telegram"};

namespace rows {
using enum Control;
using K = ControlKind;

inline constexpr ControlRow<Control> Table[] = {
    {.Control = FitForm, .Name = "FitForm", .Kind = K::Window, .At = {240, 140, 472, 572}},
    {.Control = FilmLabel, .Name = "FilmLabel", .Kind = K::Label, .At = {16, 16, 88, 17}},
    {.Control = FilmEdit, .Name = "FilmEdit", .Kind = K::Edit, .At = {108, 12, 268, 21}, .Caption = FilmLabel, .Tab = 0},
    {.Control = FilmBrowse, .Name = "FilmBrowse", .Kind = K::Button, .At = {384, 12, 72, 21}, .Tab = 1},
    {.Control = OutputLabel, .Name = "OutputLabel", .Kind = K::Label, .At = {16, 44, 88, 17}},
    {.Control = OutputEdit, .Name = "OutputEdit", .Kind = K::Edit, .At = {108, 40, 268, 21}, .Caption = OutputLabel,
     .Tab = 2},
    {.Control = OutputBrowse, .Name = "OutputBrowse", .Kind = K::Button, .At = {384, 40, 72, 21}, .Tab = 3},
    {.Control = TargetLabel, .Name = "TargetLabel", .Kind = K::Label, .At = {16, 72, 88, 17}},
    {.Control = TargetEdit, .Name = "TargetEdit", .Kind = K::Edit, .At = {108, 68, 88, 21}, .Caption = TargetLabel,
     .Tab = 4},
    {.Control = TargetList, .Name = "TargetList", .Kind = K::List, .At = {204, 68, 120, 21}, .Items = Targets, .Tab = 5},
    {.Control = EachCheck, .Name = "EachCheck", .Kind = K::Check, .At = {332, 68, 124, 21}, .Tab = 6},
    {.Control = PictureLabel, .Name = "PictureLabel", .Kind = K::Label, .At = {16, 100, 88, 17}},
    {.Control = PictureList, .Name = "PictureList", .Kind = K::List, .At = {108, 96, 88, 21}, .Items = Pictures,
     .Caption = PictureLabel, .Tab = 7},
    {.Control = EncoderLabel, .Name = "EncoderLabel", .Kind = K::Label, .At = {236, 100, 76, 17}},
    {.Control = EncoderList, .Name = "EncoderList", .Kind = K::List, .At = {316, 96, 140, 21}, .Items = Encoders,
     .Caption = EncoderLabel, .Tab = 8},
    {.Control = AudioLabel, .Name = "AudioLabel", .Kind = K::Label, .At = {16, 128, 88, 17}},
    {.Control = AudioList, .Name = "AudioList", .Kind = K::List, .At = {108, 124, 88, 21}, .Items = Audio,
     .Caption = AudioLabel, .Tab = 9},
    {.Control = TrackLabel, .Name = "TrackLabel", .Kind = K::Label, .At = {236, 128, 76, 17}},
    {.Control = TrackEdit, .Name = "TrackEdit", .Kind = K::Edit, .At = {316, 124, 40, 21}, .Caption = TrackLabel,
     .Tab = 10},
    {.Control = FromLabel, .Name = "FromLabel", .Kind = K::Label, .At = {16, 156, 88, 17}},
    {.Control = FromEdit, .Name = "FromEdit", .Kind = K::Edit, .At = {108, 152, 88, 21}, .Caption = FromLabel, .Tab = 11},
    {.Control = ToLabel, .Name = "ToLabel", .Kind = K::Label, .At = {236, 156, 76, 17}},
    {.Control = ToEdit, .Name = "ToEdit", .Kind = K::Edit, .At = {316, 152, 88, 21}, .Caption = ToLabel, .Tab = 12},
    {.Control = OnePassCheck, .Name = "OnePassCheck", .Kind = K::Check, .At = {108, 180, 200, 21}, .Tab = 13},
    {.Control = StartButton, .Name = "StartButton", .Kind = K::Button, .At = {16, 212, 84, 23}, .Tab = 14,
     .Default = true},
    {.Control = CancelButton, .Name = "CancelButton", .Kind = K::Button, .At = {108, 212, 84, 23}, .Tab = 15},
    {.Control = ShowButton, .Name = "ShowButton", .Kind = K::Button, .At = {236, 212, 128, 23}, .Tab = 16},
    {.Control = CloseButton, .Name = "CloseButton", .Kind = K::Button, .At = {372, 212, 84, 23}, .Tab = 17},
    {.Control = FilmsList, .Name = "FilmsList", .Kind = K::Bars, .At = {16, 244, 440, 80}, .Tab = 18},
    {.Control = Bar, .Name = "Bar", .Kind = K::Progress, .At = {16, 332, 440, 17}},
    {.Control = StatusLabel, .Name = "StatusLabel", .Kind = K::Label, .At = {16, 354, 440, 17}, .Announced = true},
    {.Control = ResultLabel, .Name = "ResultLabel", .Kind = K::Label, .At = {16, 374, 440, 34}, .WordWrap = true,
     .Announced = true},
    {.Control = LogBox, .Name = "LogBox", .Kind = K::Log, .At = {16, 412, 440, 148}, .Tab = 19},
};
static_assert(RowsFollowTheirIds(Table), "a row for every control, in the order of its ids");
static_assert(TabOrderIsComplete(Table), "the Tab places 0, 1, ... each once");

} // namespace rows

inline constexpr WindowTable<Control> Controls{rows::Table};

} // namespace lumeto::fitwindow
