// SPDX-License-Identifier: MIT
#pragma once
// The text rules of the program: how a numeric field's text becomes an integer (or a
// floating-point number) and back, and how list entries and stored names compare and trim.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumeto {

// A text that breaks a conversion rule; the message names the text.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Leading spaces (the space character only), then "+"/"-" and decimal digits, or a hex prefix
// ("$", "x", "X", "0x", "0X", unsigned) and hex digits, or plain digits. Nothing may follow.
// Decimal must fit the signed range; hex may use every bit of the width.
std::optional<std::int32_t> TryTextToInt(std::string_view text);
std::optional<std::int64_t> TryTextToInt64(std::string_view text);

// Lenient forms: the default for any text that breaks the rule.
std::int32_t TextToIntDef(std::string_view text, std::int32_t fallback);
std::int64_t TextToInt64Def(std::string_view text, std::int64_t fallback);

// Strict form: raises "'%s' is not a valid integer value".
std::int32_t TextToInt(std::string_view text);

// Decimal floating-point text, surrounding spaces allowed; raises
// "'%s' is not a valid floating point value".
double TextToFloat(std::string_view text);

// Plain signed decimal, no grouping, no padding.
std::string IntToText(std::int64_t value);

// Whole texts equal but for ASCII letter case, as list look-ups and registry names compare.
bool SameText(std::string_view a, std::string_view b);

// Removes leading and trailing characters with codes up to 32.
std::string TrimControl(std::string_view text);

} // namespace lumeto
