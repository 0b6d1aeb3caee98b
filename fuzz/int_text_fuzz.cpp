// SPDX-License-Identifier: MIT
// The integer text rule: the lenient and strict forms agree, and every accepted text has the
// value an independent reading with std::from_chars gives.
#include "core/IntText.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns the value, or nullopt for a text the rule refuses. Leading spaces are dropped, but a
// trailing one fails the digit checks. A prefix then selects the hexadecimal branch, and anything
// else is read as signed decimal.
template <typename Int>
std::optional<Int> Reference(std::string_view s)
{
    using UInt = std::make_unsigned_t<Int>;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    std::size_t prefix = 0;
    // The two-character prefix is tested at the very start of the text, so a sign before it leads
    // to the decimal branch: "-$5" is refused there because '$' is no digit.
    if (s.substr(0, 2) == "0x" || s.substr(0, 2) == "0X")
        prefix = 2;
    else if (!s.empty() && (s[0] == '$' || s[0] == 'x' || s[0] == 'X'))
        prefix = 1;
    if (prefix) {
        const std::string_view digits = s.substr(prefix);
        if (digits.empty())
            return std::nullopt;
        for (char c : digits)
            if (!IsHex(c))
                return std::nullopt;
        // Parsed unsigned so that the full bit pattern fits: for 32 bits "$FFFFFFFF" becomes -1 in
        // the cast below, while "$100000000" is out of range and refused.
        UInt v = 0;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size())
            return std::nullopt;
        return static_cast<Int>(v);
    }
    std::string_view body = s;
    if (!body.empty() && body.front() == '+')
        body.remove_prefix(1); // from_chars takes no plus sign
    const std::string_view digits = (!body.empty() && body.front() == '-') ? body.substr(1) : body;
    if (digits.empty())
        return std::nullopt;
    for (char c : digits)
        if (!IsDigit(c))
            return std::nullopt;
    // The sizes differ only when a minus was found. Without this check the stripped plus would
    // leave "-5", which from_chars accepts.
    if (body.size() != digits.size() && s.front() == '+')
        return std::nullopt; // "+-5"
    Int v = 0;
    // The minus stays in the parsed text, so -2147483648 fits 32 bits while 2147483648 overflows
    // and is refused.
    const auto r = std::from_chars(body.data(), body.data() + body.size(), v, 10);
    if (r.ec != std::errc() || r.ptr != body.data() + body.size())
        return std::nullopt;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto got = lumeto::TryTextToInt(text);
    if (got != Reference<std::int32_t>(text))
        std::abort();
    if (lumeto::TryTextToInt64(text) != Reference<std::int64_t>(text))
        std::abort();
    if (lumeto::TextToIntDef(text, 12345) != got.value_or(12345))
        std::abort();
    bool threw = false;
    try {
        if (lumeto::TextToInt(text) != *got)
            std::abort();
    } catch (const lumeto::EConvertError& e) {
        threw = true;
        // what() is a C string: a NUL in the text ends the message there.
        const std::string expected = "'" + text + "' is not a valid integer value";
        // With no NUL, find gives npos and substr keeps the whole message.
        if (std::string(e.what()) != expected.substr(0, expected.find('\0')))
            std::abort();
    }
    // Exactly one must hold: the strict form threw, or the lenient form gave a value.
    if (threw == got.has_value())
        std::abort();
    return 0;
}
