// SPDX-License-Identifier: MIT
#include "core/IntText.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using namespace lumeto;

struct IntCase {
    const char* Name; // what ctest calls the case
    const char* Text;
    // An empty optional marks a text that must be refused; the same row then drives the fallback
    // check and the exception check.
    std::optional<std::int32_t> Expected;
};

// The quotes make leading and trailing spaces visible when a failing case is printed.
void PrintTo(const IntCase& c, std::ostream* os) { *os << '\'' << c.Text << '\''; }

class IntTextCases : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntTextCases, LenientAndStrictAgree)
{
    const IntCase& c = GetParam();
    EXPECT_EQ(TryTextToInt(c.Text), c.Expected);
    // No row expects 7, so the fallback cannot be mistaken for a parsed value.
    EXPECT_EQ(TextToIntDef(c.Text, 7), c.Expected.value_or(7));
    if (c.Expected) {
        EXPECT_EQ(TextToInt(c.Text), *c.Expected);
    } else {
        try {
            TextToInt(c.Text);
            FAIL() << "accepted '" << c.Text << "'";
        } catch (const EConvertError& e) {
            // The message must hold the text exactly as given, so a single space is reported as "'
            // ' is not a valid integer value".
            EXPECT_EQ(std::string(e.what()), std::string("'") + c.Text + "' is not a valid integer value");
        }
    }
}

// Leading spaces are skipped, but a leading tab or a trailing space is refused. Hexadecimal may
// start with $, x or 0x, takes no sign, and is read as a 32-bit pattern: $FFFFFFFF is -1 and
// $80000000 is INT32_MIN, while $100000000 needs a 33rd bit and fails. Decimal numbers are held to
// the signed range instead, so 2147483648 fails.
INSTANTIATE_TEST_SUITE_P(
    Rule, IntTextCases,
    ::testing::Values(
        IntCase{"Zero", "0", 0},
        IntCase{"LeadingZero", "012", 12},
        IntCase{"Ninety", "90", 90},
        IntCase{"LeadingSpaces", "  90", 90},
        IntCase{"PlusSign", "+5", 5},
        IntCase{"MinusSign", "-5", -5},
        IntCase{"DollarHexUpper", "$5A", 90},
        IntCase{"DollarHexLower", "$5a", 90},
        IntCase{"XPrefix", "x10", 16},
        IntCase{"CapitalXPrefix", "X10", 16},
        IntCase{"ZeroXPrefix", "0x1f", 31},
        IntCase{"ZeroCapitalXPrefix", "0XFF", 255},
        IntCase{"AllBitsMinusOne", "$FFFFFFFF", -1},
        IntCase{"HexTopBit", "$80000000", INT32_MIN},
        IntCase{"MaxInt", "2147483647", INT32_MAX},
        IntCase{"MinInt", "-2147483648", INT32_MIN},
        // Broken texts.
        IntCase{"Empty", "", std::nullopt},
        IntCase{"OnlySpace", " ", std::nullopt},
        IntCase{"TrailingSpace", "90 ", std::nullopt},
        IntCase{"TrailingLetter", "90a", std::nullopt},
        IntCase{"LeadingTab", "\t90", std::nullopt},
        IntCase{"AboveMax", "2147483648", std::nullopt},
        IntCase{"BelowMin", "-2147483649", std::nullopt},
        IntCase{"HexOver32Bits", "$100000000", std::nullopt},
        IntCase{"SignBeforeHex", "-$5", std::nullopt},
        IntCase{"LonePlus", "+", std::nullopt},
        IntCase{"LoneMinus", "-", std::nullopt},
        IntCase{"LoneDollar", "$", std::nullopt},
        IntCase{"LoneZeroX", "0x", std::nullopt},
        IntCase{"NonHexDigit", "$G", std::nullopt},
        IntCase{"Decimal", "1.5", std::nullopt},
        IntCase{"TwoSigns", "+-1", std::nullopt},
        IntCase{"NonAsciiLetter", "9\xC3\xA0", std::nullopt}),
    [](const ::testing::TestParamInfo<IntCase>& info) { return std::string(info.param.Name); });

TEST(IntText64, TakesSizesBeyondThirtyTwoBits)
{
    EXPECT_EQ(TryTextToInt64("4700000000"), 4700000000LL);
    EXPECT_EQ(TryTextToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(TryTextToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(TryTextToInt64("9223372036854775808"), std::nullopt);
    // Sixteen hexadecimal digits fill the 64 bits, so the pattern reads as -1, whereas the decimal
    // number one above INT64_MAX is refused.
    EXPECT_EQ(TryTextToInt64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(TextToInt64Def("junk", 0), 0);
}

TEST(FloatText, AcceptsDecimalsAndNamesTheTextOnFailure)
{
    EXPECT_DOUBLE_EQ(TextToFloat("734003200"), 734003200.0);
    EXPECT_DOUBLE_EQ(TextToFloat(" 1.5 "), 1.5);
    // The decimal separator is a point, so "1,5" fails, and "1e999" is refused because it exceeds
    // the range of a double. Spaces at both ends are accepted above, unlike the trailing space in
    // the integer cases.
    for (const char* bad : {"", "abc", "1,5", "1e999"}) {
        try {
            TextToFloat(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + bad + "' is not a valid floating point value");
        }
    }
}

TEST(TrimControl, DropsSpacesAndControlCharactersAtBothEnds)
{
    EXPECT_EQ(TrimControl(" 96 "), "96");
    // Tab, line ends and the control character 1 go together with the spaces; spaces inside a text
    // stay, and a text of nothing but spaces becomes empty.
    EXPECT_EQ(TrimControl("\t\r\n  italiano\x01"), "italiano");
    EXPECT_EQ(TrimControl("a b"), "a b");
    EXPECT_EQ(TrimControl("   "), "");
}
