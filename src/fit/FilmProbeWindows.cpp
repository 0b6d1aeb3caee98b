// SPDX-License-Identifier: MIT
// The Windows program links no FFmpeg library: every film is read through ffprobe.exe.
#include "fit/FilmProbe.h"
#include "fit/Services.h"

namespace lumeto::fit {

FilmFacts ProbeFilm(const std::string& path, bool streams, const std::string& ffmpeg, const CancelToken* cancel)
{
    return ProbeFilmByFfprobe(path, streams, ffmpeg, cancel);
}

PacketTally CountPackets(const std::string& path, const std::string& ffmpeg) { return CountPacketsByFfprobe(path, ffmpeg); }

} // namespace lumeto::fit
