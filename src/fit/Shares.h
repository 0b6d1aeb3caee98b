// SPDX-License-Identifier: MIT
#pragma once
// One budget shared by several films: each film's video given bits by what it costs at one
// quality, so that they come out alike where they can; each film kept between the least it can
// be given and the most it can use, the rest going to the others.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumeto::fit {

struct FilmCost {
    double Seconds = 0;
    // Everything in it but the video, as planned.
    double OtherBytes = 0;
    // Its video's bit/s at one constant quality, as measured; the share by length takes every
    // film's as the same.
    double NeedBps = 0;
    // The fewest bytes it can be written in, and the most it can use; 0: no bound.
    double LeastBytes = 0;
    double MostBytes = 0;
    // What its SSIM gains for each doubling of its video's bytes about its share by need, and
    // what it falls short of a perfect 1 there, as scored on samples; the bytes it is held
    // between, where that holds; 0: not scored.
    double ScoreSlope = 0;
    double ScoreShortfall = 0;
    double NearLow = 0, NearHigh = 0;
};

// What a budget is shared by, beside each film's bounds.
enum class ShareBy {
    Need,   // its video's cost at one quality, over its length
    Length, // its length alone
    // What a byte buys its score, over its length and by how far the score falls short: each
    // film given bytes until one more lifts every film's shortfall, squared, as much (so that
    // the worst counts for the most, and a film no byte lifts takes nothing from the others),
    // within where its score was measured.
    Score,
};

enum class ShareBound {
    Need,  // by its need (or its score), beside the others'
    Least, // raised to the least it can be given
    Most,  // no more than it can use
    // Held where its score was measured: no lower, or no higher.
    ScoredLow,
    ScoredHigh,
};

struct Share {
    std::uint64_t Bytes = 0;
    ShareBound Bound = ShareBound::Need;
};

// Each film's share of `budget` bytes: the rest of it, and its video a part of what is left in
// proportion to what `by` weighs it at, each held between its bounds. Nothing where the films'
// least come to more than the budget.
std::optional<std::vector<Share>> ShareBudget(std::span<const FilmCost> films, std::uint64_t budget, ShareBy by = ShareBy::Need);

} // namespace lumeto::fit
