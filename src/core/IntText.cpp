// SPDX-License-Identifier: MIT
#include "core/IntText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <locale.h>
#include <stdlib.h>
#endif

namespace lumeto {
namespace {

int DigitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

// Parses digits into an unsigned magnitude, failing on an empty run, a stray character or
// a magnitude above `limit`.
std::optional<std::uint64_t> ParseDigits(std::string_view digits, int base, std::uint64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int d = DigitValue(c, base);
        if (d < 0)
            return std::nullopt;
        if (value > (limit - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base))
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    }
    return value;
}

template <typename Int>
std::optional<Int> TryParse(std::string_view text)
{
    using UInt = std::make_unsigned_t<Int>;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string_view rest = text.substr(i);

    std::size_t prefix = 0;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X'))
        prefix = 1;
    else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        prefix = 2;
    if (prefix != 0) {
        const auto v = ParseDigits(rest.substr(prefix), 16, std::numeric_limits<UInt>::max());
        if (!v)
            return std::nullopt;
        // Hex fills the bit pattern, so all F digits read as -1.
        return static_cast<Int>(static_cast<UInt>(*v));
    }

    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    const std::uint64_t maxPositive = static_cast<std::uint64_t>(std::numeric_limits<Int>::max());
    const auto v = ParseDigits(rest, 10, negative ? maxPositive + 1 : maxPositive);
    if (!v)
        return std::nullopt;
    if (negative)
        return static_cast<Int>(UInt{0} - static_cast<UInt>(*v));
    return static_cast<Int>(*v);
}

} // namespace

std::optional<std::int32_t> TryTextToInt(std::string_view text) { return TryParse<std::int32_t>(text); }
std::optional<std::int64_t> TryTextToInt64(std::string_view text) { return TryParse<std::int64_t>(text); }

std::int32_t TextToIntDef(std::string_view text, std::int32_t fallback)
{
    return TryTextToInt(text).value_or(fallback);
}

std::int64_t TextToInt64Def(std::string_view text, std::int64_t fallback)
{
    return TryTextToInt64(text).value_or(fallback);
}

std::int32_t TextToInt(std::string_view text)
{
    if (const auto v = TryTextToInt(text))
        return *v;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

namespace {

// A decimal number as C++'s own parser reads it, whatever the user's locale says of the point.
std::optional<double> ParseDecimal(std::string_view body)
{
    if (body.empty())
        return std::nullopt;
#if defined(__cpp_lib_to_chars)
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (ec != std::errc() || ptr != body.data() + body.size())
        return std::nullopt;
    return value;
#else
    // A library without the floating from_chars (Emscripten's): the C library's parse in the
    // classic locale. Only digits, a point, a sign and an exponent get that far, as from_chars
    // takes no hex and "inf" or "nan" fail the finiteness check anyway.
    if (body.find_first_not_of("0123456789.eE+-") != std::string_view::npos || body[0] == '+')
        return std::nullopt;
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string text(body);
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(text.c_str(), &end, classic);
    // Out of range either way is refused, as from_chars refuses it.
    if (end != text.c_str() + text.size() || errno == ERANGE)
        return std::nullopt;
    return value;
#endif
}

} // namespace

double TextToFloat(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    std::string_view body = text.substr(begin, end - begin);
    if (!body.empty() && body[0] == '+')
        body.remove_prefix(1);
    const std::optional<double> value = ParseDecimal(body);
    if (!value || !std::isfinite(*value))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return *value;
}

std::string IntToText(std::int64_t value) { return std::to_string(value); }

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string TrimControl(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return std::string(text.substr(begin, end - begin));
}

} // namespace lumeto
