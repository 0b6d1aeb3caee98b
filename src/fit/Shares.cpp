// SPDX-License-Identifier: MIT
#include "fit/Shares.h"

#include <algorithm>
#include <cmath>

namespace lumeto::fit {

std::optional<std::vector<Share>> ShareBudget(std::span<const FilmCost> films, std::uint64_t budget, ShareBy by)
{
    const double total = static_cast<double>(budget);
    // A film's bounds: the least it can be given and the most it can use, and, where `near`,
    // the bytes its score was measured between.
    const auto lowIn = [](const FilmCost& f, bool near) { return near ? std::max(f.LeastBytes, f.NearLow) : f.LeastBytes; };
    const auto highIn = [](const FilmCost& f, bool near) {
        double most = f.MostBytes > 0 ? f.MostBytes : INFINITY;
        if (near && f.NearHigh > 0)
            most = std::min(most, f.NearHigh);
        return most;
    };
    double least = 0, nearLow = 0, nearHigh = 0;
    for (const FilmCost& f : films) {
        least += std::max(f.LeastBytes, 0.0);
        nearLow += lowIn(f, true);
        nearHigh += highIn(f, true);
    }
    if (least > total)
        return std::nullopt;
    // Where the films are shared again among fewer, or with less than was, the bytes where their
    // scores were measured may not hold the budget: then they are left out.
    const bool near = by == ShareBy::Score && nearLow <= total && nearHigh >= total;
    const auto lowOf = [&](const FilmCost& f) { return lowIn(f, near); };
    const auto highOf = [&](const FilmCost& f) { return highIn(f, near); };
    // The measure a film's share is in proportion to: what its video would come to at one
    // quality; its length; or what a byte lifts its score's shortfall, squared, over its length:
    // the least sum of squares is where a byte lifts each film's shortfall, times the shortfall,
    // alike, its video in proportion to the two.
    const auto lift = [](const FilmCost& f) { return std::max(0.0, f.ScoreSlope) * std::max(0.0, f.ScoreShortfall); };
    double steepest = 0;
    for (const FilmCost& f : films)
        steepest = std::max(steepest, lift(f));
    const auto weight = [&](const FilmCost& f) {
        // A film whose score a byte does not lift is given bytes last, once the others have
        // all they can be given, so that the budget is spent.
        const double per = by == ShareBy::Length ? 1.0
                           : by == ShareBy::Score ? std::max(lift(f), steepest * 1e-9)
                                                  : f.NeedBps;
        return std::max(0.0, per * f.Seconds / 8);
    };
    const auto shareAt = [&](const FilmCost& f, double scale) {
        return std::max(std::min(f.OtherBytes + scale * weight(f), highOf(f)), lowOf(f));
    };
    const auto sumAt = [&](double scale) {
        double sum = 0;
        for (const FilmCost& f : films)
            sum += shareAt(f, scale);
        return sum;
    };
    // The scale that spends the budget: the sum only grows with it, so it is bisected; where
    // every film is at the most it can use before, they take no more.
    double low = 0, high = 1;
    while (sumAt(high) < total && high < 1e30)
        high *= 2;
    for (int i = 0; i < 200 && high - low > high * 1e-15; ++i) {
        const double middle = (low + high) / 2;
        (sumAt(middle) <= total ? low : high) = middle;
    }
    std::vector<Share> shares;
    std::uint64_t given = 0;
    for (const FilmCost& f : films) {
        const double free = f.OtherBytes + low * weight(f);
        Share s;
        s.Bytes = static_cast<std::uint64_t>(std::floor(shareAt(f, low)));
        const double lowest = lowOf(f), highest = highOf(f);
        s.Bound = f.MostBytes > 0 && free >= f.MostBytes ? ShareBound::Most
                  : free >= highest                      ? ShareBound::ScoredHigh
                  : free > lowest                        ? ShareBound::Need
                  : lowest > f.LeastBytes                ? ShareBound::ScoredLow
                                                         : ShareBound::Least;
        given += s.Bytes;
        shares.push_back(s);
    }
    // Never more than the budget, whatever the rounding did.
    for (std::size_t i = shares.size(); given > budget && i-- > 0;) {
        const std::uint64_t back = std::min(given - budget, shares[i].Bytes);
        shares[i].Bytes -= back;
        given -= back;
    }
    return shares;
}

} // namespace lumeto::fit
