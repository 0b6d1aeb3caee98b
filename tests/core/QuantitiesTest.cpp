// SPDX-License-Identifier: MIT
// Lengths and sizes as the command line takes them.
#include "core/Quantities.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

using namespace lumeto;

namespace {

struct LengthCase {
    const char* Text;
    std::optional<std::int64_t> Microseconds; // nothing: refused
};

std::string Named(const char* text)
{
    std::string name;
    for (const char* p = text; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? std::string(1, *p) : "_" + std::to_string(int(*p)) + "_";
    return name.empty() ? "Empty" : name;
}

void PrintTo(const LengthCase& c, std::ostream* os) { *os << "'" << c.Text << "'"; }

class Lengths : public ::testing::TestWithParam<LengthCase> {};

} // namespace

TEST_P(Lengths, ReadAsTheyAreWritten)
{
    const LengthCase& c = GetParam();
    if (c.Microseconds) {
        EXPECT_EQ(ParseLength(c.Text).Microseconds, *c.Microseconds);
    } else {
        EXPECT_THROW(ParseLength(c.Text), EQuantityError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Lengths,
    ::testing::Values(
        // Whole minutes by the windows' integer rule, hexadecimal and leading spaces included.
        LengthCase{"90", 5400000000}, LengthCase{"$5A", 5400000000}, LengthCase{"0x5a", 5400000000},
        LengthCase{"  90", 5400000000}, LengthCase{"+90", 5400000000}, LengthCase{"0", 0},
        LengthCase{"2147483647", 2147483647LL * 60000000}, LengthCase{"-90", std::nullopt},
        LengthCase{"90 ", std::nullopt}, LengthCase{"", std::nullopt},
        // Minutes and seconds, hours too, and decimals of a second to the microsecond.
        LengthCase{"3:25", 205000000}, LengthCase{"0:05", 5000000}, LengthCase{"135:00", 8100000000},
        LengthCase{"1:32:10.48", 5530480000}, LengthCase{"0:00:00.000001", 1}, LengthCase{"2:00:00", 7200000000},
        LengthCase{"3:25.5", 205500000}, LengthCase{"3:60", std::nullopt}, LengthCase{"3:5", std::nullopt},
        LengthCase{"1:60:00", std::nullopt}, LengthCase{"1:2:03", std::nullopt}, LengthCase{":25", std::nullopt},
        LengthCase{"1:2:3:4", std::nullopt}, LengthCase{"3:25.", std::nullopt},
        LengthCase{"3:25.1234567", std::nullopt}, LengthCase{"-1:00", std::nullopt}, LengthCase{"3:25s", std::nullopt},
        // Seconds.
        LengthCase{"205.48s", 205480000}, LengthCase{"5400s", 5400000000}, LengthCase{"s", std::nullopt},
        LengthCase{".5s", std::nullopt}, LengthCase{"5,5s", std::nullopt}, LengthCase{"1e3s", std::nullopt},
        // Past what 64 bits of microseconds hold.
        LengthCase{"99999999999999999:00", std::nullopt}, LengthCase{"99999999999999s", std::nullopt}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return Named(info.param.Text); });

TEST(Lengths, SecondsAreWrittenToTheMicrosecondAndNoFurther)
{
    EXPECT_EQ(SecondsText({5400000000}), "5400");
    EXPECT_EQ(SecondsText({5530480000}), "5530.48");
    EXPECT_EQ(SecondsText({1}), "0.000001");
    EXPECT_EQ(SecondsText({205050000}), "205.05");
    EXPECT_EQ(ParseDecimalSeconds("5400.040000").Microseconds, 5400040000);
    EXPECT_THROW(ParseDecimalSeconds("N/A"), EQuantityError);
}

namespace {

struct SizeCase {
    const char* Text;
    std::optional<std::uint64_t> Bytes;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << "'" << c.Text << "'"; }

class Sizes : public ::testing::TestWithParam<SizeCase> {};

} // namespace

TEST_P(Sizes, ReadAsTheyAreWritten)
{
    const SizeCase& c = GetParam();
    if (c.Bytes) {
        EXPECT_EQ(ParseSize(c.Text), *c.Bytes);
    } else {
        EXPECT_THROW(ParseSize(c.Text), EQuantityError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Sizes,
    ::testing::Values(
        // A plain integer is the windows' MB, by their integer rule.
        SizeCase{"700", 734003200}, SizeCase{"$2BC", 734003200}, SizeCase{"0", 0},
        SizeCase{"2147483647", 2147483647ULL * 1048576}, SizeCase{"-700", std::nullopt},
        // Units as written, decimals exact: 4.7 GB is 4,700,000,000 bytes, not a rounding of it.
        SizeCase{"4.7GB", 4700000000}, SizeCase{"25MiB", 26214400}, SizeCase{"700MB", 700000000},
        SizeCase{"700 MB", 700000000}, SizeCase{"1.5KiB", 1536}, SizeCase{"1kB", 1000}, SizeCase{"12B", 12},
        SizeCase{"0.1GiB", 107374182}, SizeCase{"2TB", 2000000000000}, SizeCase{"1TiB", 1099511627776},
        SizeCase{"1.5B", 1}, SizeCase{"700mb", std::nullopt}, SizeCase{"700KB", std::nullopt},
        SizeCase{"700 ", std::nullopt}, SizeCase{"MB", std::nullopt}, SizeCase{".5GB", std::nullopt},
        SizeCase{"5.GB", std::nullopt}, SizeCase{"1,5GB", std::nullopt}, SizeCase{"700  MB", std::nullopt},
        SizeCase{"99999999999TB", std::nullopt},
        // Named targets: the windows' presets, and the discs by their sectors of 2,048 bytes.
        SizeCase{"cd74", 681574400}, SizeCase{"cd80", 734003200}, SizeCase{"2cd74", 1363148800},
        SizeCase{"2cd80", 1468006400}, SizeCase{"dvd", 4700372992}, SizeCase{"DVD", 4700372992},
        SizeCase{"dvd-dl", 8543666176}, SizeCase{"bd25", 25025314816}, SizeCase{"bd50", 50050629632},
        SizeCase{"cd", std::nullopt}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return Named(info.param.Text); });

TEST(Sizes, BytesTakeAPlainIntegerAsBytes)
{
    EXPECT_EQ(ParseBytes("734003200"), 734003200u);
    EXPECT_EQ(ParseBytes("4400000000"), 4400000000u);
    EXPECT_EQ(ParseBytes("4.4GB"), 4400000000u);
    EXPECT_EQ(ParseBytes("cd80"), 734003200u);
    EXPECT_THROW(ParseBytes("-1"), EQuantityError);
    EXPECT_THROW(ParseBytes("film.mkv"), EQuantityError);
}

TEST(Sizes, AMessageQuotesTheTextAndSaysWhatIsWrong)
{
    const std::pair<const char*, const char*> cases[] = {
        {"3:75", "'3:75': the seconds must be two digits below 60"},
        {"-5", "'-5': a length cannot be negative"},
        {"1.1234567s", "'1.1234567s': at most 6 decimals"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseLength(text);
            ADD_FAILURE() << text << " was taken";
        } catch (const EQuantityError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    const std::pair<const char*, const char*> sizes[] = {
        {"-700", "'-700': a size cannot be negative"},
        {"-2MB", "'-2MB': a size cannot be negative"},
        {"-0.5 GiB", "'-0.5 GiB': a size cannot be negative"},
        {"2,5MB", "'2,5MB': the number before the unit must be digits, with a point for decimals"},
    };
    for (const auto& [text, message] : sizes) {
        try {
            ParseSize(text);
            ADD_FAILURE() << text << " was taken";
        } catch (const EQuantityError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(Decimals, PlainDecimalsOnly)
{
    EXPECT_EQ(ParsePlainDecimal("0.53"), 0.53);
    EXPECT_EQ(ParsePlainDecimal("-2"), -2.0);
    EXPECT_EQ(ParsePlainDecimal("+0.8"), 0.8);
    for (const char* bad : {"", "-", "1e3", "inf", "nan", "0x10", ".5", "5.", "1.2.3", " 1", "1 "})
        EXPECT_THROW(ParsePlainDecimal(bad), EQuantityError) << bad;
}

TEST(OwnTargets, EachLineANameASizeAndWhatItIsAndEveryOtherLineSaidByItsNumber)
{
    std::vector<std::string> problems;
    const std::vector<OwnTarget> own = ParseOwnTargets("# my uploads\n"
                                                       "work   25MB  the office's mail\n"
                                                       "\n"
                                                       "stick 3900   # a plain number is MB\n"
                                                       "discord 8MiB the old limit\r\n"
                                                       "half\n"
                                                       "bad name 10MB\n"
                                                       "zero 0\n"
                                                       "mydvd dvd a DVD by its name\n",
                                                       &problems);
    ASSERT_EQ(own.size(), 4u);
    EXPECT_EQ(own[0].Name, "work");
    EXPECT_EQ(own[0].Bytes, 25000000u);
    EXPECT_EQ(own[0].What, "the office's mail");
    EXPECT_EQ(own[1].Bytes, 3900u * 1048576u);
    EXPECT_EQ(own[1].What, "");
    EXPECT_EQ(own[2].Bytes, 8u * 1048576u);
    EXPECT_EQ(own[3].Bytes, 2295104ull * 2048u);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].rfind("line 6: ", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1].rfind("line 7: ", 0), 0u) << problems[1];
    EXPECT_EQ(problems[2], "line 8: a target of 0 bytes holds nothing");

    // An own name is a size, ahead of a built-in one of the same name.
    EXPECT_EQ(ParseSize("WORK", own), 25000000u);
    EXPECT_EQ(ParseSize("discord", own), 8u * 1048576u);
    EXPECT_EQ(ParseSize("discord"), 10000000u);
    EXPECT_THROW(ParseSize("work"), EQuantityError);
}
