// SPDX-License-Identifier: MIT
#pragma once
// A film's duration and streams as its container gives them: through FFmpeg's own library where
// the program can load it, else through the ffprobe program.

#include "core/Quantities.h"

#include <cstdint>
#include <string>

namespace lumeto::cli {

struct FilmFacts {
    FilmLength Length;
    int AudioStreams = 0;
    int SubtitleStreams = 0;
    // Every subtitle packet's bytes: what copying the subtitles adds to a film.
    std::uint64_t SubtitleBytes = 0;
};

// Raise EProbeError for a missing file, a file that is no film, a film with no video or no
// duration, or no way to read one. The streams are counted, and the subtitles measured, only
// where `streams` asks for them.
FilmFacts ProbeFilm(const std::string& path, bool streams);
inline FilmLength ProbeFilmLength(const std::string& path) { return ProbeFilm(path, false).Length; }

} // namespace lumeto::cli
