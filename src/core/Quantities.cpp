// SPDX-License-Identifier: MIT
#include "core/Quantities.h"

#include "core/IntText.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace lumeto {
namespace {

constexpr std::uint64_t BytesPerMB = 1048576;
constexpr std::int64_t MicrosecondsPerSecond = 1000000;
constexpr std::uint64_t Sector = 2048;

// DVD and Blu-ray capacities in 2,048-byte sectors, the smaller of the two DVD formats where
// they differ, so that a film for "a DVD" fits a blank of either kind. A service's limit is
// taken at the smaller of its readings (MB as 1,000,000 bytes, not 1,048,576) where its own
// words leave it open, so that a file for it fits under either.
constexpr std::array<NamedTarget, 11> Targets = {{
    {"cd74", 650 * BytesPerMB, "a 74-minute CD (the windows' 650 MB)"},
    {"cd80", 700 * BytesPerMB, "an 80-minute CD (the windows' 700 MB)"},
    {"2cd74", 1300 * BytesPerMB, "two 74-minute CDs (the windows' 1300 MB)"},
    {"2cd80", 1400 * BytesPerMB, "two 80-minute CDs (the windows' 1400 MB)"},
    {"dvd", 2295104 * Sector, "a single-layer DVD+R (2,295,104 sectors)"},
    {"dvd-dl", 4171712 * Sector, "a dual-layer DVD-R (4,171,712 sectors)"},
    {"bd25", 12219392 * Sector, "a single-layer Blu-ray disc (12,219,392 sectors)"},
    {"bd50", 24438784 * Sector, "a dual-layer Blu-ray disc (24,438,784 sectors)"},
    {"discord", 10000000, "a file on Discord without Nitro (10 MB)", "2027-01-03",
     "https://cloudpaste-docs.pages.dev/en/guide/discord-storage-config"},
    {"gmail", 18000000, "a file sent with Gmail: 25 MB a message, which base64 makes about 18 MB of file",
     "2027-01-03", "https://filesize-org.pages.dev/limits/gmail, https://support.toast.net/kb/a115"},
    {"telegram", 2000000000, "a file sent on Telegram without Premium (2 GB)", "2027-01-03",
     "https://group-telegram.com"},
}};

struct Unit {
    std::string_view Name;
    std::uint64_t Bytes;
};
constexpr std::array<Unit, 9> Units = {{
    {"B", 1},
    {"kB", 1000},
    {"MB", 1000000},
    {"GB", 1000000000},
    {"TB", 1000000000000},
    {"KiB", 1024},
    {"MiB", 1024 * 1024},
    {"GiB", 1024 * 1024 * 1024},
    {"TiB", 1024ULL * 1024 * 1024 * 1024},
}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void Fail(std::string_view text, std::string_view why)
{
    throw EQuantityError("'" + std::string(text) + "': " + std::string(why));
}

// "123" or "123.456": the whole part and the fraction as digits, each at least one digit long.
struct Decimal {
    std::uint64_t Whole = 0;
    std::uint64_t Fraction = 0;
    int FractionDigits = 0;
};

std::optional<Decimal> ReadDecimal(std::string_view s, std::string_view original, int maxFractionDigits)
{
    const std::size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : s.substr(point + 1);
    if (whole.empty() || (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    Decimal d;
    for (char c : whole) {
        if (!IsDigit(c))
            return std::nullopt;
        if (d.Whole > (std::numeric_limits<std::uint64_t>::max() - 9) / 10)
            Fail(original, "the number is too large");
        d.Whole = d.Whole * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (static_cast<int>(fraction.size()) > maxFractionDigits)
        Fail(original, "at most " + std::to_string(maxFractionDigits) + " decimals");
    for (char c : fraction) {
        if (!IsDigit(c))
            return std::nullopt;
        d.Fraction = d.Fraction * 10 + static_cast<std::uint64_t>(c - '0');
    }
    d.FractionDigits = static_cast<int>(fraction.size());
    return d;
}

std::uint64_t Pow10(int n)
{
    std::uint64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// whole.fraction x scale, the part below one dropped, or nothing past 64 bits.
std::optional<std::uint64_t> Scaled(const Decimal& d, std::uint64_t scale)
{
    __extension__ using Wide = unsigned __int128;
    const Wide whole = static_cast<Wide>(d.Whole) * scale;
    const Wide part = static_cast<Wide>(d.Fraction) * scale / Pow10(d.FractionDigits);
    const Wide total = whole + part;
    if (total > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return static_cast<std::uint64_t>(total);
}

std::int64_t Microseconds(std::string_view original, const Decimal& seconds)
{
    const auto us = Scaled(seconds, MicrosecondsPerSecond);
    if (!us)
        Fail(original, "the length is too long");
    return static_cast<std::int64_t>(*us);
}

// Two digits below 60, as minutes and seconds are written after a colon.
std::optional<std::uint64_t> Sexagesimal(std::string_view s)
{
    if (s.size() != 2 || !IsDigit(s[0]) || !IsDigit(s[1]) || s[0] > '5')
        return std::nullopt;
    return static_cast<std::uint64_t>((s[0] - '0') * 10 + (s[1] - '0'));
}

std::int64_t AddChecked(std::string_view original, std::int64_t a, std::int64_t b)
{
    if (a > std::numeric_limits<std::int64_t>::max() - b)
        Fail(original, "the length is too long");
    return a + b;
}

std::int64_t MultiplyChecked(std::string_view original, std::uint64_t a, std::int64_t b)
{
    if (a > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / b))
        Fail(original, "the length is too long");
    return static_cast<std::int64_t>(a) * b;
}

// "m:ss[.f]" or "h:mm:ss[.f]".
FilmLength ParseClock(std::string_view text)
{
    std::array<std::string_view, 3> parts;
    std::size_t count = 0;
    std::string_view rest = text;
    while (true) {
        const std::size_t colon = rest.find(':');
        if (count == parts.size())
            Fail(text, "at most hours, minutes and seconds");
        parts[count++] = rest.substr(0, colon);
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    const std::string_view first = parts[0];
    const std::string_view last = parts[count - 1];
    if (first.empty() || first.find_first_not_of("0123456789") != std::string_view::npos)
        Fail(text, "the first field must be digits");
    const std::size_t point = last.find('.');
    const auto seconds = Sexagesimal(last.substr(0, point));
    if (!seconds)
        Fail(text, "the seconds must be two digits below 60");
    std::uint64_t fraction = 0;
    int fractionDigits = 0;
    if (point != std::string_view::npos) {
        const auto d = ReadDecimal("0" + std::string(last.substr(point)), text, 6);
        if (!d)
            Fail(text, "the decimals of a second must be digits");
        fraction = d->Fraction;
        fractionDigits = d->FractionDigits;
    }
    std::uint64_t leading = 0;
    for (char c : first) {
        if (leading > (std::numeric_limits<std::uint64_t>::max() - 9) / 10)
            Fail(text, "the length is too long");
        leading = leading * 10 + static_cast<std::uint64_t>(c - '0');
    }
    std::int64_t us = 0;
    if (count == 3) {
        const auto minutes = Sexagesimal(parts[1]);
        if (!minutes)
            Fail(text, "the minutes after the hours must be two digits below 60");
        us = AddChecked(text, MultiplyChecked(text, leading, 3600 * MicrosecondsPerSecond),
                        static_cast<std::int64_t>(*minutes) * 60 * MicrosecondsPerSecond);
    } else {
        us = MultiplyChecked(text, leading, 60 * MicrosecondsPerSecond);
    }
    us = AddChecked(text, us, static_cast<std::int64_t>(*seconds) * MicrosecondsPerSecond);
    us = AddChecked(text, us, static_cast<std::int64_t>(fraction * Pow10(6 - fractionDigits)));
    return {us};
}

std::optional<std::uint64_t> NamedBytes(std::string_view text, std::span<const OwnTarget> own)
{
    for (const OwnTarget& t : own)
        if (SameText(t.Name, text))
            return t.Bytes;
    for (const NamedTarget& t : Targets)
        if (SameText(t.Name, text))
            return t.Bytes;
    return std::nullopt;
}

// A decimal with a unit, "4.7GB" or "700 MB"; nothing when no unit ends the text.
std::optional<std::uint64_t> WithUnit(std::string_view text)
{
    for (const Unit& u : Units) {
        if (text.size() <= u.Name.size() || text.substr(text.size() - u.Name.size()) != u.Name)
            continue;
        std::string_view number = text.substr(0, text.size() - u.Name.size());
        if (number.back() == ' ')
            number.remove_suffix(1);
        // "1B" ends in "B" too: the longest unit that leaves a number wins.
        if (number.empty() || !IsDigit(number.back()))
            continue;
        if (number.front() == '-')
            Fail(text, "a size cannot be negative");
        const auto d = ReadDecimal(number, text, 18);
        if (!d)
            Fail(text, "the number before the unit must be digits, with a point for decimals");
        const auto bytes = Scaled(*d, u.Bytes);
        if (!bytes)
            Fail(text, "the size is too large");
        return bytes;
    }
    return std::nullopt;
}

} // namespace

FilmLength ParseLength(std::string_view text)
{
    if (const auto minutes = TryTextToInt(text)) {
        if (*minutes < 0)
            Fail(text, "a length cannot be negative");
        return {std::int64_t{*minutes} * 60 * MicrosecondsPerSecond};
    }
    if (text.find(':') != std::string_view::npos)
        return ParseClock(text);
    if (text.size() > 1 && text.back() == 's') {
        const auto d = ReadDecimal(text.substr(0, text.size() - 1), text, 6);
        if (!d)
            Fail(text, "the seconds must be digits, with a point for decimals");
        return {Microseconds(text, *d)};
    }
    Fail(text, "not a length");
}

std::string SecondsText(FilmLength length)
{
    const std::int64_t us = length.Microseconds;
    std::string text = IntToText(us / MicrosecondsPerSecond);
    std::int64_t fraction = us % MicrosecondsPerSecond;
    if (fraction < 0)
        fraction = -fraction;
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        digits.insert(0, 6 - digits.size(), '0');
        while (digits.back() == '0')
            digits.pop_back();
        text += '.' + digits;
    }
    return text;
}

std::span<const NamedTarget> NamedTargets() { return Targets; }

std::vector<OwnTarget> ParseOwnTargets(std::string_view text, std::vector<std::string>* problems)
{
    std::vector<OwnTarget> own;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const auto words = [&line]() {
            std::vector<std::string_view> w;
            std::size_t at = 0;
            while (at < line.size()) {
                while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
                    ++at;
                const std::size_t start = at;
                while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r')
                    ++at;
                if (at > start)
                    w.push_back(line.substr(start, at - start));
            }
            return w;
        }();
        if (words.empty())
            continue;
        const auto refuse = [&](const std::string& why) {
            if (problems)
                problems->push_back("line " + std::to_string(number) + ": " + why);
        };
        if (words.size() < 2) {
            refuse("a name and a size are wanted, \"" + std::string(words[0]) + "\" has no size");
            continue;
        }
        if (words[0].find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") !=
            std::string_view::npos) {
            refuse("\"" + std::string(words[0]) + "\" is no name: letters, digits, - _ and . only");
            continue;
        }
        try {
            const std::uint64_t bytes = ParseSize(words[1]);
            if (bytes == 0) {
                refuse("a target of 0 bytes holds nothing");
                continue;
            }
            std::string what;
            for (std::size_t i = 2; i < words.size(); ++i)
                what += (what.empty() ? "" : " ") + std::string(words[i]);
            own.push_back({std::string(words[0]), bytes, what});
        } catch (const EQuantityError& e) {
            refuse(e.what());
        }
    }
    return own;
}

std::uint64_t ParseSize(std::string_view text, std::span<const OwnTarget> own)
{
    if (const auto mb = TryTextToInt(text)) {
        if (*mb < 0)
            Fail(text, "a size cannot be negative");
        return static_cast<std::uint64_t>(*mb) * BytesPerMB;
    }
    return ParseBytes(text, own);
}

std::uint64_t ParseBytes(std::string_view text, std::span<const OwnTarget> own)
{
    if (const auto bytes = TryTextToInt64(text)) {
        if (*bytes < 0)
            Fail(text, "a size cannot be negative");
        return static_cast<std::uint64_t>(*bytes);
    }
    if (const auto named = NamedBytes(text, own))
        return *named;
    if (const auto bytes = WithUnit(text))
        return *bytes;
    Fail(text, "not a size");
}

double ParsePlainDecimal(std::string_view text)
{
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    const std::size_t point = body.find('.');
    if (body.empty() || body.find_first_not_of("0123456789.") != std::string_view::npos || point == 0 ||
        point + 1 == body.size() || (point != std::string_view::npos && body.find('.', point + 1) != std::string_view::npos))
        Fail(text, "not a decimal number");
    const double value = TextToFloat(body);
    return negative ? -value : value;
}

FilmLength ParseDecimalSeconds(std::string_view text)
{
    const auto d = ReadDecimal(text, text, 6);
    if (!d)
        Fail(text, "not a duration in seconds");
    return {Microseconds(text, *d)};
}

} // namespace lumeto
