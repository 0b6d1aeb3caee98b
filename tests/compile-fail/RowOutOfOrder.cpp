// SPDX-License-Identifier: MIT
// A window whose table lists two rows the other way round must not build.
#include "ui/ControlTable.h"

namespace {
using namespace lumeto;
enum class Control { Form, Label, Edit, Count };
constexpr ControlRow<Control> Table[] = {
    {.Control = Control::Form, .Name = "Form", .Kind = ControlKind::Window},
    {.Control = Control::Edit, .Name = "Edit", .Kind = ControlKind::Edit, .Tab = 0},
    {.Control = Control::Label, .Name = "Label", .Kind = ControlKind::Label},
};
static_assert(RowsFollowTheirIds(Table), "a row for every control, in the order of its ids");
} // namespace
