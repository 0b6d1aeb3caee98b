// SPDX-License-Identifier: MIT
#pragma once
// fit's encodes by the FFmpeg program: the first pass once, its statistics read by every
// encode's second pass; progress on a terminal; a failure said in FFmpeg's own words.

#include "fit/FilmEncoder.h"

#include <iosfwd>
#include <memory>

namespace lumeto::fit {

struct FitPlan;
class Scratch;

std::unique_ptr<FilmEncoder> FfmpegEncoder(const FitPlan& plan, Scratch& scratch, std::ostream& err);

} // namespace lumeto::fit
