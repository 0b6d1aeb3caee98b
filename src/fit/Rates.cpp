// SPDX-License-Identifier: MIT
#include "fit/Rates.h"

#include <cstdio>

#include "core/IntText.h"

#include <charconv>

namespace lumeto::fit {

std::string Fixed(double value, int decimals)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, r.ptr);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

std::string PercentText(double overhead)
{
    const std::string digits = Fixed(overhead * 100, 4);
    return (digits[0] == '-' ? digits : "+" + digits) + " %";
}

std::string AudioText(const Film& film)
{
    std::string text;
    for (std::int32_t a : film.AudioKbps)
        text += (text.empty() ? "" : "+") + IntToText(a);
    return text;
}

FilmBudget Budget(const Film& film, std::uint64_t bytes)
{
    return {.Seconds = film.Length.Seconds(),
            .SizeBytes = static_cast<long double>(bytes),
            .AudioBps = film.AudioBps(),
            .ExtraBytes = static_cast<long double>(film.ExtraBytes()),
            .Overhead = film.Overhead};
}

// Found by halving: the rate only grows with the size, and past 2^53 bytes a byte more no longer
// moves it at all.
std::optional<std::uint64_t> SmallestHolding(const Film& film)
{
    const auto holds = [&](std::uint64_t bytes) { return DisplayedBps(VideoBitrate(Budget(film, bytes))).has_value(); };
    std::uint64_t low = 0, high = std::uint64_t{1} << 62;
    if (!holds(high))
        return std::nullopt;
    while (low < high) {
        const std::uint64_t mid = low + (high - low) / 2;
        if (holds(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

std::optional<Answer> AnswerFor(const Film& film, std::uint64_t bytes)
{
    const double x = VideoBitrate(Budget(film, bytes));
    const auto shown = DisplayedBps(x);
    if (!shown)
        return std::nullopt;
    return Answer{x, *shown, TruncatedKbps(x)};
}

std::string RateLine(const Film& film, std::uint64_t bytes, const Answer& a)
{
    return IntToText(a.ShownBps) + " bps  " + IntToText(a.Kbps) + " kbps  (" + SecondsText(film.Length) + " s, " +
           std::to_string(bytes) + " bytes, audio " + AudioText(film) + " kbit/s, extra " +
           std::to_string(film.ExtraBytes()) + " bytes, overhead " + PercentText(film.Overhead) + ")";
}

std::string NamesOf(const std::vector<std::string_view>& names, std::string_view last)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == names.size() ? last : ", ") + std::string(names[i]);
    return text;
}

std::string Kbps(std::int64_t bps) { return Fixed(static_cast<double>(bps) / 1000, 3); }

std::string MinutesAndSeconds(double seconds)
{
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace lumeto::fit
