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
};

enum class ShareBound {
    Need,  // by its need, beside the others'
    Least, // raised to the least it can be given
    Most,  // no more than it can use
};

struct Share {
    std::uint64_t Bytes = 0;
    ShareBound Bound = ShareBound::Need;
};

// Each film's share of `budget` bytes: the rest of it, and its video a part of what is left in
// proportion to what its video needs over its length (by its length alone where `byLength`), each
// held between its bounds. Nothing where the films' least come to more than the budget.
std::optional<std::vector<Share>> ShareBudget(std::span<const FilmCost> films, std::uint64_t budget, bool byLength = false);

} // namespace lumeto::fit
