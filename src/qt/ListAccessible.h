// SPDX-License-Identifier: MIT
#pragma once

namespace lumeto {

// On Linux Qt names a drop-down list by its current entry, so a screen reader announces "128,
// combo box" and never what the list is for. Lumeto's lists are named like its edits: by their
// caption, or by the name the language tables give them; the entry is the list's value.
void InstallListAccessibility();

} // namespace lumeto
