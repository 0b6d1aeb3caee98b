// SPDX-License-Identifier: MIT
#include "core/Utf.h"

#include <gtest/gtest.h>

using namespace lumeto;

TEST(Utf, WellFormedTextGoesBothWaysUnchanged)
{
    // A, e grave, the euro sign, a clapper board (outside the basic plane).
    const std::string utf8 = "A\xC3\xA8\xE2\x82\xAC\xF0\x9F\x8E\xAC";
    const std::u16string utf16 = {u'A', 0x00E8, 0x20AC, 0xD83C, 0xDFAC};
    EXPECT_EQ(TryUtf8ToUtf16(utf8), utf16);
    EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
    EXPECT_EQ(TryUtf16ToUtf8(utf16), utf8);
    EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
}

TEST(Utf, IllFormedUtf8IsRefusedOrEachStrayByteReplaced)
{
    struct Case {
        const char* What;
        std::string Bytes;
        std::u16string Lenient;
    };
    const Case cases[] = {
        {"a stray continuation byte", "a\x80" "b", {u'a', 0xFFFD, u'b'}},
        {"a sequence cut off at the end", "a\xE2\x82", {u'a', 0xFFFD, 0xFFFD}},
        {"an overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"a surrogate written as UTF-8", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"past the last code point", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(TryUtf8ToUtf16(c.Bytes), std::nullopt);
        EXPECT_EQ(Utf8ToUtf16(c.Bytes), c.Lenient);
    }
}

TEST(Utf, LoneSurrogatesAreRefusedWhereTheyStandOrReplaced)
{
    struct Case {
        const char* What;
        std::u16string Units;
        std::size_t FaultAt;
        std::string Lenient;
    };
    const Case cases[] = {
        {"a high surrogate at the end", {u'a', 0xD83C}, 1, "a\xEF\xBF\xBD"},
        {"a low surrogate alone", {u'a', 0xDFAC, u'b'}, 1, "a\xEF\xBF\xBD" "b"},
        {"two high surrogates", {0xD83C, 0xD83C, 0xDFAC}, 0, "\xEF\xBF\xBD\xF0\x9F\x8E\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::size_t fault = 99;
        EXPECT_EQ(TryUtf16ToUtf8(c.Units, &fault), std::nullopt);
        EXPECT_EQ(fault, c.FaultAt);
        EXPECT_EQ(Utf16ToUtf8(c.Units), c.Lenient);
    }
}
