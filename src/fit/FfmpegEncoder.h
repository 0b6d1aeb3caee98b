// SPDX-License-Identifier: MIT
#pragma once
// fit's encodes by the FFmpeg program: the first pass once, its statistics read by every
// encode's second pass; its progress told as it goes; a failure said in FFmpeg's own words.

#include "fit/FilmEncoder.h"
#include "fit/Progress.h"

#include <memory>

namespace lumeto {
class CancelToken;
}

namespace lumeto::fit {

struct FitPlan;
class Scratch;

// Where `cancel` is cancelled, the FFmpeg running is stopped and no other starts.
std::unique_ptr<FilmEncoder> FfmpegEncoder(const FitPlan& plan, Scratch& scratch, ProgressSink& progress, const CancelToken* cancel);

} // namespace lumeto::fit
