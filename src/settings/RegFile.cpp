// SPDX-License-Identifier: MIT
#include "settings/RegFile.h"

#include "core/IntText.h"
#include "core/Utf.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace lumeto {
namespace {

// Turns the bytes of a registry export into sections of typed values, and such a document back
// into text. ParseRegFile checks the size, settles the encoding and hands UTF-8 to a Parser, which
// sends each line to Header, Section or Value; Value uses the Parse...Data functions to fill Type,
// Form and either Text or Bytes. The first fault ends the parse with a line number and a reason,
// and no partial document comes back. WriteRegFile goes the other way and picks the notation from
// each value's Form, not from its Type.
constexpr std::string_view Header5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view Header4 = "REGEDIT4";

// A carriage return is dropped at the end only, which is how CRLF files parse although lines are
// split at the line feed.
std::string_view TrimSpaces(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// One to `most` hexadecimal digits and nothing else.
std::optional<std::uint32_t> HexNumber(std::string_view digits, std::size_t most)
{
    std::uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    if (digits.empty() || digits.size() > most)
        return std::nullopt;
    const auto [stop, ec] = std::from_chars(digits.data(), end, value, 16);
    // from_chars stops at the first character that is no digit, so the end must be checked too:
    // "0x1F" would otherwise read as 0.
    if (ec != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// Why a raw line is not text, or nothing when it is.
const char* TextFault(std::string_view line)
{
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\0')
            return "binary data (a NUL byte)";
        const std::size_t n = DecodeUtf8(line, i).Length;
        if (n == 0)
            return "not UTF-8 or UTF-16 text";
        i += n;
    }
    return nullptr;
}

// A line-based format cannot quote line breaks or other control characters.
bool Quotable(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = DecodeUtf8(s, i).Length;
        // The limits take in tabs as well, so a text with a tab is written as hex bytes.
        if (n == 0 || static_cast<unsigned char>(s[i]) < 0x20 || s[i] == 0x7F)
            return false;
        i += n;
    }
    return true;
}

// UTF-16LE text after its byte-order mark, as UTF-8.
bool DecodeUtf16File(std::string_view bytes, std::string& out, RegParseError& error)
{
    if (bytes.size() % 2 != 0) {
        error = {1, "UTF-16 text with an odd number of bytes"};
        return false;
    }
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    std::size_t fault = 0;
    std::optional<std::string> text = TryUtf16ToUtf8(units, &fault);
    if (!text) {
        const int line = 1 + static_cast<int>(std::count(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(fault), u'\n'));
        // A high surrogate as the very last unit lacks its partner, which points to a truncated
        // file rather than a garbled one.
        const bool cutOff = fault + 1 == units.size() && units[fault] >= 0xD800 && units[fault] <= 0xDBFF;
        error = {line, cutOff ? "cut-off UTF-16 character" : "invalid UTF-16 character"};
        return false;
    }
    out = std::move(*text);
    return true;
}

// Reads a quoted text starting at s[0] == '"'; returns the index past the closing quote.
std::optional<std::size_t> ReadQuoted(std::string_view s, std::string& out, std::string& what)
{
    // For "a\"b"= the loop starts at a, takes the escaped quote as text and stops at index 5; it
    // returns 6, where the = stands, with a"b in `out`.
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"')
            return i + 1;
        if (c == '\\') {
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) {
                what = "bad escape in quoted text (only \\\\ and \\\" are allowed)";
                return std::nullopt;
            }
            out += s[++i];
        } else {
            out += c;
        }
    }
    what = "quoted text without its closing quote";
    return std::nullopt;
}

// Two-digit hexadecimal bytes separated by commas, spaces around them allowed.
bool ParseHexBytes(std::string_view s, std::vector<std::uint8_t>& out)
{
    s = TrimSpaces(s);
    while (!s.empty()) {
        const std::size_t comma = s.find(',');
        const std::string_view item = TrimSpaces(s.substr(0, comma));
        // The length is checked here because HexNumber alone would also take a single digit.
        const std::optional<std::uint32_t> byte = item.size() == 2 ? HexNumber(item, 2) : std::nullopt;
        if (!byte)
            return false;
        out.push_back(static_cast<std::uint8_t>(*byte));
        if (comma == std::string_view::npos)
            return true;
        s = s.substr(comma + 1);
        // A comma promises another byte, so "01," is refused, while wholly empty data gives zero
        // bytes and succeeds.
        if (TrimSpaces(s).empty())
            return false;
    }
    return true;
}

// Needs `data` to start with a quote, which ParseData has checked. The text goes straight into
// v.Text, and v.Bytes stays empty for this form.
bool ParseQuotedData(std::string_view data, RegValue& v, std::string& what)
{
    const auto end = ReadQuoted(data, v.Text, what);
    if (!end)
        return false;
    if (!TrimSpaces(data.substr(*end)).empty()) {
        what = "text after the closing quote";
        return false;
    }
    v.Type = RegSz;
    v.Form = RegValue::Form::Quoted;
    return true;
}

// Fewer than eight digits are allowed: "dword:10" is 16 and is stored as the bytes 10 00 00 00. A
// space after the colon is refused, since HexNumber takes digits only.
bool ParseDwordData(std::string_view digits, RegValue& v, std::string& what)
{
    const std::optional<std::uint32_t> x = HexNumber(digits, 8);
    if (!x) {
        what = "dword needs one to eight hexadecimal digits";
        return false;
    }
    v.Type = RegDword;
    v.Form = RegValue::Form::Dword;
    v.Bytes = DwordBytes(*x);
    return true;
}

// "hex:" bytes, or "hex(type):" bytes of another registry type.
bool ParseHexData(std::string_view rest, RegValue& v, std::string& what)
{
    std::uint32_t type = RegBinary;
    if (!rest.empty() && rest.front() == '(') {
        const std::size_t close = rest.find(')');
        // In "(2):41,00" the bracket closes at index 2, so one character, "2", is the type;
        // removing three characters then leaves ":41,00". Empty brackets fail in HexNumber.
        const std::optional<std::uint32_t> given =
            close == std::string_view::npos ? std::nullopt : HexNumber(rest.substr(1, close - 1), 8);
        if (!given) {
            what = "bad hex(type) form";
            return false;
        }
        type = *given;
        rest.remove_prefix(close + 1);
    }
    if (rest.empty() || rest.front() != ':') {
        what = "hex data needs a colon";
        return false;
    }
    v.Type = type;
    v.Form = RegValue::Form::Hex;
    if (!ParseHexBytes(rest.substr(1), v.Bytes)) {
        what = "hex data must be two-digit bytes separated by commas";
        return false;
    }
    return true;
}

// The part after "=" of a value line.
bool ParseData(std::string_view data, RegValue& v, std::string& what)
{
    data = TrimSpaces(data);
    if (!data.empty() && data.front() == '"')
        return ParseQuotedData(data, v, what);
    // The prefixes are matched in lower case only, and the rest of the line, colon included, is
    // left to the function called.
    if (data.starts_with("dword:"))
        return ParseDwordData(data.substr(6), v, what);
    if (data.starts_with("hex"))
        return ParseHexData(data.substr(3), v, what);
    what = "unknown value data (expected \"text\", dword: or hex:)";
    return false;
}

// Reads a registry export line by line into a document.
class Parser {
public:
    Parser(std::string_view text, RegParseError& error) : text_(text), error_(error) {}

    // Good for one call, as it moves the document out at the end. The header must be the first
    // line that is neither blank nor a comment; after it, an opening bracket alone tells a key
    // line from a value line.
    std::optional<RegDocument> Run()
    {
        while (const std::optional<std::string_view> raw = NextLine()) {
            const std::string_view line = TrimSpaces(*raw);
            if (line.empty() || line.front() == ';')
                continue;
            const bool ok = !haveHeader_        ? Header(line)
                            : line.front() == '[' ? Section(line)
                                                  : Value(line);
            if (!ok)
                return std::nullopt;
        }
        // NextLine returns nothing both at the end and on a bad line; only this flag tells them
        // apart, and without it a file broken halfway would pass as a shorter one.
        if (failed_)
            return std::nullopt;
        if (!haveHeader_) {
            Fail(line_ == 0 ? 1 : line_, "empty file: no registry export header");
            return std::nullopt;
        }
        return std::move(doc_);
    }

private:
    // The next line as it stands in the file, or nothing at the end or on a line that is not
    // text (the error is set then).
    std::optional<std::string_view> NextLine()
    {
        if (failed_ || pos_ >= text_.size())
            return std::nullopt;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            end = text_.size();
        const std::string_view raw = text_.substr(pos_, end - pos_);
        // This may land one past the end of the text, which the >= test above allows for. A final
        // line feed therefore adds no empty line.
        pos_ = end + 1;
        ++line_;
        if (const char* fault = TextFault(raw)) {
            Fail(line_, fault);
            return std::nullopt;
        }
        return raw;
    }

    bool Header(std::string_view line)
    {
        if (line != Header5 && line != Header4)
            return Fail(line_, "not a registry export (the first line must be \"" + std::string(Header5) + "\")");
        haveHeader_ = true;
        return true;
    }

    bool Section(std::string_view line)
    {
        // The length test refuses "[]", so the path has at least one character when its front is
        // read below.
        if (line.back() != ']' || line.size() < 3)
            return Fail(line_, "key line without its closing bracket");
        std::string path(line.substr(1, line.size() - 2));
        if (path.front() == '-')
            return Fail(line_, "key deletions are not settings");
        // A key listed twice goes on filling its first section. section_ points into the vector,
        // which push_back may move, so it is set anew right after the push.
        section_ = doc_.Find(path);
        if (!section_) {
            doc_.Sections.push_back({std::move(path), {}});
            section_ = &doc_.Sections.back();
        }
        return true;
    }

    bool Value(std::string_view line)
    {
        if (!section_)
            return Fail(line_, "a value outside any [key] section");
        // Joining continuation lines moves line_ on; faults in the data are reported at the line
        // where the value began.
        const int first = line_;
        RegValue v;
        // One is the index just past "@", whose value keeps an empty name; a quoted name replaces
        // it with the index past its closing quote.
        std::size_t afterName = 1;
        if (line.front() == '"') {
            std::string what;
            const auto end = ReadQuoted(line, v.Name, what);
            if (!end)
                return Fail(line_, what);
            afterName = *end;
        } else if (line.front() != '@') {
            return Fail(line_, "a value line must start with a quoted name or @");
        }
        std::string_view rest = TrimSpaces(line.substr(afterName));
        if (rest.empty() || rest.front() != '=')
            return Fail(line_, "a value name must be followed by =");
        rest = TrimSpaces(rest.substr(1));
        // Declared out here because `rest` becomes a view of it and is still read by ParseData.
        std::string joined;
        if (rest.starts_with("hex") && rest.ends_with('\\')) {
            if (!JoinContinuations(rest, joined))
                return false;
            rest = joined;
        }
        if (rest == "-")
            return Fail(first, "value deletions are not settings");
        std::string what;
        if (!ParseData(rest, v, what))
            return Fail(first, what);
        // A value named again, in any letters, is imported again: the last data stands, and
        // the value keeps the name it was made with.
        if (RegValue* existing = section_->Find(v.Name)) {
            // The old name has to be taken before the next statement overwrites the whole value.
            v.Name = std::move(existing->Name);
            *existing = std::move(v);
        } else
            section_->Values.push_back(std::move(v));
        return true;
    }

    // Hex data may run over several lines, each but the last ending in a backslash.
    bool JoinContinuations(std::string_view first, std::string& joined)
    {
        // Only the backslash goes and the comma before it stays, so "hex:01,\" followed by "  02"
        // becomes "hex:01,02".
        joined = std::string(first.substr(0, first.size() - 1));
        for (bool more = true; more;) {
            const std::optional<std::string_view> raw = NextLine();
            // If NextLine has already recorded a bad line, that error is kept; only a plain end of
            // file gets the message about the cut-off.
            if (!raw)
                return failed_ ? false : Fail(line_, "hex data cut off after a continuation backslash");
            std::string_view next = TrimSpaces(*raw);
            more = next.ends_with('\\');
            if (more)
                next.remove_suffix(1);
            joined += next;
        }
        return true;
    }

    // Returns false in every case, so a parsing step can record its error and leave in one
    // statement. The flag also stops NextLine from handing out more lines.
    bool Fail(int line, std::string what)
    {
        error_ = {line, std::move(what)};
        failed_ = true;
        return false;
    }

    std::string_view text_;
    RegParseError& error_;
    std::size_t pos_ = 0;
    int line_ = 0;
    bool haveHeader_ = false;
    bool failed_ = false;
    RegDocument doc_;
    // The section that receives values, owned by doc_; null until the first key line, which is how
    // Value detects a value standing before any key.
    RegSection* section_ = nullptr;
};

// A text as the registry holds a string: UTF-16LE with its terminator.
std::vector<std::uint8_t> Utf16Bytes(std::string_view s)
{
    std::vector<std::uint8_t> out;
    for (const char16_t u : Utf8ToUtf16(s)) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    out.insert(out.end(), {0, 0});
    return out;
}

// The inverse of ReadQuoted: C:\a is written as "C:\\a". It escapes nothing but backslashes and
// quotes, so line breaks would pass through as they are.
std::string EscapeQuoted(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// `prefixLength` is what already stands on the line, so that the first line wraps at the same
// width as the rest.
void WriteHex(std::string& out, std::size_t prefixLength, const std::vector<std::uint8_t>& bytes)
{
    // Wrapped like a registry editor's export, so long values stay readable.
    std::size_t column = prefixLength;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
        out += buf;
        column += 2;
        if (i + 1 < bytes.size()) {
            out += ',';
            ++column;
            // Checked only after a comma, so a break falls between bytes and never follows the
            // last one. A continuation line starts at column 2 and gains 3 per byte: 25 bytes
            // reach 77 and wrap.
            if (column > 76) {
                out += "\\\n  ";
                column = 2;
            }
        }
    }
}

} // namespace

// A missing terminator is accepted and an odd last byte is ignored. 41 00 00 00 42 00 gives "A",
// as the zero unit ends the text.
std::string Utf16LeToUtf8(const std::vector<std::uint8_t>& bytes)
{
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto u = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (u == 0)
            break;
        units += u;
    }
    return Utf16ToUtf8(units);
}

RegValue RegValue::String(std::string name, std::string text)
{
    RegValue v;
    v.Name = std::move(name);
    v.Type = RegSz;
    v.Form = Form::Quoted;
    v.Text = std::move(text);
    return v;
}

// A negative number is kept as its two's complement bits: -1 is written as dword:ffffffff.
RegValue RegValue::Integer(std::string name, std::int32_t value)
{
    RegValue v;
    v.Name = std::move(name);
    v.Type = RegDword;
    v.Form = Form::Dword;
    v.Bytes = DwordBytes(static_cast<std::uint32_t>(value));
    return v;
}

// Shifts rather than a memory copy, so the order is the same on any processor: 0x12345678 gives 78
// 56 34 12.
std::vector<std::uint8_t> DwordBytes(std::uint32_t x)
{
    return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x >> 16),
            static_cast<std::uint8_t>(x >> 24)};
}

// Missing bytes count as zero, so short or empty data still gives a number: 10 00 reads as 16.
std::uint32_t DwordValue(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t x = 0;
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i)
        x |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return x;
}

// The pointer leads into Values and holds only until that vector grows or is changed; null means
// that no name matches.
RegValue* RegSection::Find(std::string_view name)
{
    for (RegValue& v : Values)
        if (SameText(v.Name, name))
            return &v;
    return nullptr;
}

RegSection* RegDocument::Find(std::string_view path)
{
    for (RegSection& s : Sections)
        if (SameText(s.Path, path))
            return &s;
    return nullptr;
}

std::optional<RegDocument> ParseRegFile(std::string_view bytes, RegParseError& error)
{
    if (bytes.size() > RegFileLimit) {
        // Counting the line feeds within the limit names the line on which the file outgrows it. A
        // file of exactly the limit is still accepted.
        const int line = 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + RegFileLimit, '\n'));
        error = {line, "the file is larger than 1 MiB"};
        return std::nullopt;
    }
    // Must outlive the Parser, which only views the text. The finished document holds its own
    // strings and bytes.
    std::string decoded;
    std::string_view text = bytes;
    if (bytes.starts_with("\xFF\xFE")) {
        if (!DecodeUtf16File(bytes.substr(2), decoded, error))
            return std::nullopt;
        text = decoded;
    } else if (bytes.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    return Parser(text, error).Run();
}

// Writes the version 5 header even for a document read from a REGEDIT4 file. Sections and values
// keep their order, with a blank line before each key.
std::string WriteRegFile(const RegDocument& doc)
{
    std::string out(Header5);
    out += "\n";
    for (const RegSection& s : doc.Sections) {
        out += "\n[" + s.Path + "]\n";
        for (const RegValue& v : s.Values) {
            std::string line = v.Name.empty() ? "@=" : EscapeQuoted(v.Name) + "=";
            switch (v.Form) {
            case RegValue::Form::Quoted:
                if (Quotable(v.Text)) {
                    line += EscapeQuoted(v.Text);
                } else {
                    // A text that cannot be quoted keeps its type, 1, but changes its notation:
                    // reading it back gives Form::Hex with UTF-16 bytes, not Form::Quoted.
                    line += "hex(1):";
                    WriteHex(line, line.size(), Utf16Bytes(v.Text));
                }
                break;
            case RegValue::Form::Dword: {
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", DwordValue(v.Bytes));
                line += buf;
                break;
            }
            case RegValue::Form::Hex: {
                // Plain "hex:" stands for binary data; another type needs its number in
                // hexadecimal, so type 11 is written "hex(b):".
                if (v.Type == RegBinary) {
                    line += "hex:";
                } else {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "hex(%x):", v.Type);
                    line += buf;
                }
                WriteHex(line, line.size(), v.Bytes);
                break;
            }
            }
            out += line + "\n";
        }
    }
    return out;
}

} // namespace lumeto
