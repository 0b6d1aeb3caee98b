// SPDX-License-Identifier: MIT
#include "settings/RegFile.h"

#include <gtest/gtest.h>

using namespace lumeto;

namespace {

// Runs the .reg parser and writer over text held in memory, with no file on disk. Parse is for
// input that must be accepted: a refusal becomes a test failure with the parser's line and reason,
// and the caller gets an empty document to go on with. That is why its callers check the section
// count with ASSERT before they index. The refusal table calls ParseRegFile itself, since there an
// error is the expected result. EveryType feeds both the reading test and the round trip, so a
// form added to it is written and read back as well.
RegDocument Parse(std::string_view text)
{
    RegParseError error;
    auto doc = ParseRegFile(text, error);
    EXPECT_TRUE(doc.has_value()) << "line " << error.Line << ": " << error.What;
    return doc.value_or(RegDocument{});
}

// Puts the byte order mark FF FE in front and a zero high byte after each character, so it is
// right for ASCII only: 'W' becomes 57 00.
std::string Utf16Le(std::string_view ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// A raw string, so backslashes, quotes and the line continuations reach the parser exactly as a
// file would hold them.
const char* const EveryType = R"(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\software\Pardovi\Lumeto]
"Durata"=dword:0000005a
"Audio"="1\\2 \"x\""
@="default"
"Expand"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00
"Big"=hex(5):00,00,00,5a
"Quad"=hex(b):5a,00,00,00,00,00,00,00
"Blob"=hex:de,ad,be,ef
"Multi"=hex(7):61,00,00,00,62,00,00,00,00,00
"Nothing"=hex(0):
"LongBlob"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\
  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,30,\
  31,32

[HKEY_CURRENT_USER\software\Pardovi\Lumeto\Sub]
"Note"="kept"
)";

} // namespace

TEST(RegFile, AValueNamedTwiceKeepsItsLastDataUnderItsFirstName)
{
    // As a hand edit leaves it, the second time in other letters; the registry editor imports
    // the lines in order, so the last data stands, under the name the value was made with.
    RegDocument doc = Parse("Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\n"
                            "\"Durata\"=dword:0000005a\n\"Audio\"=\"128\"\n\"DURATA\"=dword:0000005f\n"
                            "\"audio\"=\"192\"\n");
    ASSERT_EQ(doc.Sections.size(), 1u);
    const std::vector<RegValue>& values = doc.Sections[0].Values;
    // Four lines but two names: the repeats replace data in place and add no entry.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].Name, "Durata");
    // A dword is held low byte first, so dword:0000005f is 5f 00 00 00.
    EXPECT_EQ(values[0].Bytes, (std::vector<std::uint8_t>{0x5f, 0, 0, 0}));
    EXPECT_EQ(values[1].Name, "Audio");
    EXPECT_EQ(values[1].Text, "192");
}

TEST(RegFile, ReadsEveryValueForm)
{
    RegDocument doc = Parse(EveryType);
    ASSERT_EQ(doc.Sections.size(), 2u);
    RegSection& s = doc.Sections[0];
    EXPECT_EQ(s.Find("durata")->Bytes, (std::vector<std::uint8_t>{0x5a, 0, 0, 0}));
    EXPECT_EQ(s.Find("Audio")->Text, "1\\2 \"x\"");
    EXPECT_EQ(s.Find("")->Text, "default");
    EXPECT_EQ(s.Find("Expand")->Type, RegExpandSz);
    EXPECT_EQ(s.Find("Big")->Type, RegDwordBigEndian);
    EXPECT_EQ(s.Find("Quad")->Type, RegQword);
    EXPECT_EQ(s.Find("Blob")->Type, RegBinary);
    EXPECT_EQ(s.Find("Multi")->Type, RegMultiSz);
    EXPECT_TRUE(s.Find("Nothing")->Bytes.empty());
    // The three lines hold 23, 26 and 2 bytes counting up from 00, so index 50 is 0x32. A byte
    // lost or doubled where lines join would change the count or the last byte.
    EXPECT_EQ(s.Find("LongBlob")->Bytes.size(), 51u);
    EXPECT_EQ(s.Find("LongBlob")->Bytes[50], 0x32);
    EXPECT_EQ(doc.Sections[1].Find("Note")->Text, "kept");
}

TEST(RegFile, WritingAndReadingBackKeepsEveryValue)
{
    RegDocument doc = Parse(EveryType);
    ASSERT_EQ(doc.Sections.size(), 2u) << "the fixture did not parse";
    // Added here because the fixture has no text with a line break; the tab and the two-byte UTF-8
    // letter must survive as well.
    doc.Sections[0].Values.push_back(RegValue::String("Lines", "one\ntwo\tthree \xC3\xA0"));
    const std::string written = WriteRegFile(doc);
    RegDocument back = Parse(written);
    ASSERT_EQ(back.Sections.size(), doc.Sections.size());
    for (std::size_t i = 0; i < doc.Sections.size(); ++i) {
        EXPECT_EQ(back.Sections[i].Path, doc.Sections[i].Path);
        ASSERT_EQ(back.Sections[i].Values.size(), doc.Sections[i].Values.size());
        for (std::size_t k = 0; k < doc.Sections[i].Values.size(); ++k) {
            const RegValue& a = doc.Sections[i].Values[k];
            const RegValue& b = back.Sections[i].Values[k];
            EXPECT_EQ(a.Name, b.Name);
            EXPECT_EQ(a.Type, b.Type);
            // A text may come back in hex form, and then neither branch compares it; the stability
            // check and the search for its bytes after the loop cover that case.
            if (a.Form == RegValue::Form::Quoted && b.Form == RegValue::Form::Quoted) {
                EXPECT_EQ(a.Text, b.Text);
            } else if (a.Form != RegValue::Form::Quoted) {
                EXPECT_EQ(a.Bytes, b.Bytes) << a.Name;
            }
        }
    }
    // Written once more, the text is stable.
    EXPECT_EQ(WriteRegFile(back), written);
    // A text with a line break goes out as hex(1), never as a broken quoted line.
    EXPECT_NE(written.find("\"Lines\"=hex(1):6f,00,6e,00,65,00,0a,00"), std::string::npos) << written;
}

TEST(RegFile, ReadsAUtf16ExportFromTheWindowsEditor)
{
    const std::string file = Utf16Le("Windows Registry Editor Version 5.00\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\Pardovi\\Lumeto]\r\n"
                                     "\"Durata\"=dword:0000005f\r\n\"Lingua\"=\"English\"\r\n");
    RegDocument doc = Parse(file);
    ASSERT_EQ(doc.Sections.size(), 1u);
    // The file says Software\Pardovi and the lookup software\pardovi: key paths match without
    // regard to case.
    RegSection* s = doc.Find("HKEY_CURRENT_USER\\software\\pardovi\\lumeto");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Find("Durata")->Bytes[0], 0x5f);
    EXPECT_EQ(s->Find("Lingua")->Text, "English");
}

TEST(RegFile, RefusesWhatIsNotTheFormatNamingTheLine)
{
    // Text is a std::string because some inputs hold zero bytes. What is only a part of the
    // expected message.
    struct Case {
        std::string Text;
        int Line;
        const char* What;
    };
    const std::string head = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\n";
    // Inputs with zero bytes give their length, or the string would stop at the first zero. Some
    // literals are split because a hex escape takes every hex digit that follows: "\x7fE" would
    // not be 7f and then E. The last UTF-16 case is a high surrogate, D800, followed by a plain
    // 'a' and not by its other half.
    const std::vector<Case> cases = {
        {"", 1, "empty file"},
        {std::string("\x7f" "ELF\x02\x01\x01\x00\x00", 9), 1, "binary data"},
        {std::string("Windows Registry Editor Version 5.00\n\xff\xd8\xff", 40), 2, "not UTF-8"},
        {"hello\n", 1, "not a registry export"},
        {"Windows Registry Editor Version 5.00\n\"Durata\"=dword:1\n", 2, "outside any [key]"},
        {head + "\"Audio\"=\"12", 4, "closing quote"},
        {head + "\"Audio\"=\"a\\nb\"\n", 4, "bad escape"},
        {head + "\"Durata\"=dword:123456789\n", 4, "dword"},
        {head + "\"Durata\"=dword:xyz\n", 4, "dword"},
        {head + "\"Blob\"=hex:0g\n", 4, "hex data"},
        {head + "\"Blob\"=hex:01,02,\\\n", 4, "cut off"},
        {head + "\"Blob\"=hex(zz):01\n", 4, "hex(type)"},
        {head + "Durata=dword:1\n", 4, "quoted name"},
        {head + "\"Durata\" dword:1\n", 4, "="},
        {head + "\"Durata\"=-\n", 4, "deletions"},
        {head + "\"Durata\"=qword:1\n", 4, "unknown value data"},
        {head + "[HKEY_CURRENT_USER\\x\n", 4, "closing bracket"},
        {head + "\"A\"=\"x\" junk\n", 4, "after the closing quote"},
        {head + "\"A\"=\"\xC3\x28\"\n", 4, "not UTF-8"},
        {"\xFF\xFE" "a", 1, "odd number"},
        {std::string("\xFF\xFE\x00\xD8" "a\x00", 6), 1, "UTF-16"},
        {head + std::string(RegFileLimit, ';'), 4, "larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters, since the last case is longer than RegFileLimit.
        SCOPED_TRACE(c.Text.substr(0, 80));
        RegParseError error;
        EXPECT_FALSE(ParseRegFile(c.Text, error).has_value());
        EXPECT_EQ(error.Line, c.Line) << error.What;
        EXPECT_NE(error.What.find(c.What), std::string::npos) << error.What;
    }
}

TEST(RegFile, AcceptsCommentsBlankLinesAndAByteOrderMark)
{
    // The mark, the CR LF line ends, the note and the spaces around the name, the = and the data
    // are all passed over. dword:5a also shows that fewer than eight digits are accepted.
    RegDocument doc = Parse("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n; a note\r\n\r\n"
                            "[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\r\n  \"Durata\" = dword:5a  \r\n");
    ASSERT_EQ(doc.Sections.size(), 1u);
    EXPECT_EQ(doc.Sections[0].Find("Durata")->Bytes[0], 0x5a);
}
