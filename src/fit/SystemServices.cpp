// SPDX-License-Identifier: MIT
#include "fit/FfmpegEncoder.h"
#include "fit/FilmProbe.h"
#include "fit/Services.h"
#include "platform/FileProbe.h"

namespace lumeto::fit {

Services SystemServices()
{
    return {ProbeFilmLength, [](const std::string& path, const std::string& ffmpeg, const CancelToken* cancel) {
                return ProbeFilm(path, true, ffmpeg, cancel);
            },
            ReadableFileSize, [](const std::string& path, const std::string& ffmpeg) { return ProbeFilm(path, false, ffmpeg); },
            FfmpegEncoder};
}

} // namespace lumeto::fit
