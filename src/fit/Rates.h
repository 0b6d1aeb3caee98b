// SPDX-License-Identifier: MIT
#pragma once
// A film as the commands see it, its rate for a size, and how the figures are written.

#include "core/Calculator.h"
#include "core/Quantities.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto::fit {

// A film as the commands read it from their options.
struct Film {
    FilmLength Length;
    std::vector<std::int32_t> AudioKbps;
    // Each extra's bytes, in the order given.
    std::vector<std::uint64_t> Extras;
    std::string ModeName; // empty for a given or tuned overhead
    double Overhead = 0.0;

    std::int64_t AudioKbpsTotal() const
    {
        std::int64_t sum = 0;
        for (std::int32_t a : AudioKbps)
            sum += a;
        return sum;
    }
    std::int64_t AudioBps() const { return AudioKbpsTotal() * 1000; }
    std::uint64_t ExtraBytes() const
    {
        std::uint64_t sum = 0;
        for (std::uint64_t e : Extras)
            sum += e;
        return sum;
    }
};


FilmBudget Budget(const Film& film, std::uint64_t bytes);

struct Answer {
    double Bps;
    std::int64_t ShownBps;
    std::int64_t Kbps;
};

// The rate the windows would show for the film at this size, or nothing where they show "-".
std::optional<Answer> AnswerFor(const Film& film, std::uint64_t bytes);

// The fewest bytes that leave the video a rate the windows would show; nothing if none does.
std::optional<std::uint64_t> SmallestHolding(const Film& film);

// Decimals as a reader wants them: fixed, at most `decimals` of them, no trailing zeros.
std::string Fixed(double value, int decimals);
// `text` with A to Z as a to z: a file's ending, whatever its case.
std::string Lower(std::string text);
// A rate in bit/s as kbit/s, to the bit: "1875", "336.32".
std::string Kbps(std::int64_t bps);
// A time left as minutes and seconds, rounded to the second: "2:05".
std::string MinutesAndSeconds(double seconds);

// "+0.8 %", "-2.0655 %".
std::string PercentText(double overhead);
// "128", "448+192".
std::string AudioText(const Film& film);
// "a, b or c"; "a, b and c" with `last` " and ".
std::string NamesOf(const std::vector<std::string_view>& names, std::string_view last = " or ");
// The line of one answer.
std::string RateLine(const Film& film, std::uint64_t bytes, const Answer& a);

} // namespace lumeto::fit
