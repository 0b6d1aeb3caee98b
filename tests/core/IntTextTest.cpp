// SPDX-License-Identifier: MIT
#include "core/IntText.h"

#include <gtest/gtest.h>

#include <optional>

using namespace lumeto;

struct IntCase {
    const char* Text;
    std::optional<std::int32_t> Expected;
};

class IntTextCases : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntTextCases, LenientAndStrictAgree)
{
    const IntCase& c = GetParam();
    EXPECT_EQ(TryTextToInt(c.Text), c.Expected);
    EXPECT_EQ(TextToIntDef(c.Text, 7), c.Expected.value_or(7));
    if (c.Expected) {
        EXPECT_EQ(TextToInt(c.Text), *c.Expected);
    } else {
        try {
            TextToInt(c.Text);
            FAIL() << "accepted '" << c.Text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + c.Text + "' is not a valid integer value");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rule, IntTextCases,
    ::testing::Values(IntCase{"0", 0}, IntCase{"012", 12}, IntCase{"90", 90}, IntCase{"  90", 90},
                      IntCase{"+5", 5}, IntCase{"-5", -5}, IntCase{"$5A", 90}, IntCase{"$5a", 90},
                      IntCase{"x10", 16}, IntCase{"X10", 16}, IntCase{"0x1f", 31}, IntCase{"0XFF", 255},
                      IntCase{"$FFFFFFFF", -1}, IntCase{"$80000000", INT32_MIN},
                      IntCase{"2147483647", INT32_MAX}, IntCase{"-2147483648", INT32_MIN},
                      // Broken texts.
                      IntCase{"", std::nullopt}, IntCase{" ", std::nullopt}, IntCase{"90 ", std::nullopt},
                      IntCase{"90a", std::nullopt}, IntCase{"\t90", std::nullopt},
                      IntCase{"2147483648", std::nullopt}, IntCase{"-2147483649", std::nullopt},
                      IntCase{"$100000000", std::nullopt}, IntCase{"-$5", std::nullopt},
                      IntCase{"+", std::nullopt}, IntCase{"-", std::nullopt}, IntCase{"$", std::nullopt},
                      IntCase{"0x", std::nullopt}, IntCase{"$G", std::nullopt}, IntCase{"1.5", std::nullopt},
                      IntCase{"+-1", std::nullopt}, IntCase{"9\xC3\xA0", std::nullopt}));

TEST(IntText64, TakesSizesBeyondThirtyTwoBits)
{
    EXPECT_EQ(TryTextToInt64("4700000000"), 4700000000LL);
    EXPECT_EQ(TryTextToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(TryTextToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(TryTextToInt64("9223372036854775808"), std::nullopt);
    EXPECT_EQ(TryTextToInt64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(TextToInt64Def("junk", 0), 0);
}

TEST(FloatText, AcceptsDecimalsAndNamesTheTextOnFailure)
{
    EXPECT_DOUBLE_EQ(TextToFloat("734003200"), 734003200.0);
    EXPECT_DOUBLE_EQ(TextToFloat(" 1.5 "), 1.5);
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
    EXPECT_EQ(TrimControl("\t\r\n  italiano\x01"), "italiano");
    EXPECT_EQ(TrimControl("a b"), "a b");
    EXPECT_EQ(TrimControl("   "), "");
}
