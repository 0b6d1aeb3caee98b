// SPDX-License-Identifier: MIT
#pragma once
// Where the user's files of this program are kept, beside its settings, and the user's own
// targets in one of them.

#include "core/Quantities.h"

#include <string>
#include <vector>

namespace lumeto {

// The user's folder of program settings: $XDG_CONFIG_HOME (~/.config where it is unset or not
// absolute), %APPDATA% on Windows.
std::string UserConfigFolder();

// The user's own targets: Pardovi/Lumeto-targets.txt in that folder.
std::string OwnTargetsFile();

// The targets the file holds; none where there is no file. What it holds that is no target is
// said in `problems`, each with the file's name.
std::vector<OwnTarget> ReadOwnTargets(std::vector<std::string>* problems = nullptr);

} // namespace lumeto
