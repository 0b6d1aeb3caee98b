// SPDX-License-Identifier: MIT
#pragma once
// What fit chooses of the film for its budget, before it encodes: the part, each audio track's
// rate, the frames a second and the picture.

#include "fit/FitPlan.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumeto::fit {

// The least bits per pixel of each frame at which an encoder's picture is worth its size: below
// it, fit's --scale auto steps down the ladder.
double ScaleFloor(std::string_view encoder);
// The heights --scale auto steps down.
inline constexpr int Ladder[] = {2160, 1440, 1080, 720, 540, 480, 360, 240};
// The picture of `height` lines with the source's display aspect, both even.
std::pair<int, int> SizeAt(const FilmFacts& facts, int height);
// The audio rate the budget gives one track of `channels`, of `shareBps`, at most its source's
// `sourceKbps` (0: not known); the channels written come back in `channelsOut`.
std::int32_t AudioKbpsFor(double shareBps, int channels, double sourceKbps, int& channelsOut);

// Whether FFmpeg's options after "--" set the picture's size, or (`fps`) its frames a second.
bool SetsPicture(const std::vector<std::string>& args, bool fps);

// What a stream of the film holds over the part fitted.
double PartBytes(const FitPlan& plan, const ByteTimeline& stream);

// Each fills its share of the plan from the options and the probed film, and raises EStatus
// for what cannot be.
void ChoosePart(FitPlan& plan, const FitOptions& o);
void ChooseAudio(FitPlan& plan, const FitOptions& o);
// At the rate the budget leaves the video at the source's frames a second.
void ChooseFrameRate(FitPlan& plan, const FitOptions& o, double fittedBps);
// At the plan's first rate.
void ChoosePicture(FitPlan& plan, const FitOptions& o);

} // namespace lumeto::fit
