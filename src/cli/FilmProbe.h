// SPDX-License-Identifier: MIT
#pragma once
// A film's duration as its container gives it: through FFmpeg's own library where the program
// links it, else through the ffprobe program.

#include "core/Quantities.h"

#include <string>

namespace lumeto::cli {

// Raises EProbeError for a missing file, a file that is no film, a film with no duration, or no
// way to read one.
FilmLength ProbeFilmLength(const std::string& path);

} // namespace lumeto::cli
