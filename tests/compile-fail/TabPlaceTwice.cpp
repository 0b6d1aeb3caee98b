// SPDX-License-Identifier: MIT
// A window with two controls at one Tab place must not build.
#include "ui/ControlTable.h"

namespace {
using namespace lumeto;
enum class Control { Form, Edit, Button, Count };
constexpr ControlRow<Control> Table[] = {
    {.Control = Control::Form, .Name = "Form", .Kind = ControlKind::Window},
    {.Control = Control::Edit, .Name = "Edit", .Kind = ControlKind::Edit, .Tab = 0},
    {.Control = Control::Button, .Name = "Button", .Kind = ControlKind::Button, .Tab = 0},
};
static_assert(TabOrderIsComplete(Table), "the Tab places 0, 1, ... each once");
} // namespace
