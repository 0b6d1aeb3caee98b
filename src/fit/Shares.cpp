// SPDX-License-Identifier: MIT
#include "fit/Shares.h"

#include <algorithm>
#include <cmath>

namespace lumeto::fit {

std::optional<std::vector<Share>> ShareBudget(std::span<const FilmCost> films, std::uint64_t budget, bool byLength)
{
    const double total = static_cast<double>(budget);
    double least = 0;
    for (const FilmCost& f : films)
        least += std::max(f.LeastBytes, 0.0);
    if (least > total)
        return std::nullopt;
    // What a film's video would come to at one quality: the measure its share is in proportion to.
    const auto weight = [&](const FilmCost& f) { return std::max(0.0, (byLength ? 1.0 : f.NeedBps) * f.Seconds / 8); };
    const auto shareAt = [&](const FilmCost& f, double scale) {
        double bytes = f.OtherBytes + scale * weight(f);
        if (f.MostBytes > 0)
            bytes = std::min(bytes, f.MostBytes);
        return std::max(bytes, f.LeastBytes);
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
        s.Bound = f.MostBytes > 0 && free >= f.MostBytes ? ShareBound::Most
                  : free <= f.LeastBytes                 ? ShareBound::Least
                                                         : ShareBound::Need;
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
