// SPDX-License-Identifier: MIT
#include "RegFile.h"

#include "core/IntText.h"

#include <cstdio>

namespace lumeto {
namespace {

constexpr std::string_view Header5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view Header4 = "REGEDIT4";

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16LE after its byte-order mark, to UTF-8; fails on a cut-off unit or a lone surrogate.
bool Utf16ToUtf8(std::string_view in, std::string& out, RegParseError& error)
{
    int line = 1;
    if (in.size() % 2 != 0) {
        error = {1, "UTF-16 text with an odd number of bytes"};
        return false;
    }
    for (std::size_t i = 0; i < in.size(); i += 2) {
        std::uint32_t u = static_cast<std::uint8_t>(in[i]) | (static_cast<std::uint8_t>(in[i + 1]) << 8);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 3 >= in.size()) {
                error = {line, "cut-off UTF-16 character"};
                return false;
            }
            const std::uint32_t lo = static_cast<std::uint8_t>(in[i + 2]) | (static_cast<std::uint8_t>(in[i + 3]) << 8);
            if (lo < 0xDC00 || lo > 0xDFFF) {
                error = {line, "invalid UTF-16 character"};
                return false;
            }
            u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            i += 2;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            error = {line, "invalid UTF-16 character"};
            return false;
        }
        if (u == '\n')
            ++line;
        AppendUtf8(out, u);
    }
    return true;
}

// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t Utf8Length(std::string_view s, std::size_t i)
{
    const auto b = static_cast<std::uint8_t>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (b < 0x80)
        return 1;
    if ((b & 0xE0) == 0xC0) {
        n = 2;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<std::uint8_t>(s[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// Why a raw line is not text, or nothing when it is.
const char* TextFault(std::string_view line)
{
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\0')
            return "binary data (a NUL byte)";
        const std::size_t n = Utf8Length(line, i);
        if (n == 0)
            return "not UTF-8 or UTF-16 text";
        i += n;
    }
    return nullptr;
}

std::string_view TrimSpaces(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads a quoted text starting at s[0] == '"'; returns the index past the closing quote.
std::optional<std::size_t> ReadQuoted(std::string_view s, std::string& out, std::string& what)
{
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

bool ParseHexBytes(std::string_view s, std::vector<std::uint8_t>& out)
{
    s = TrimSpaces(s);
    if (s.empty())
        return true;
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        if (i + 1 >= s.size() || HexDigit(s[i]) < 0 || HexDigit(s[i + 1]) < 0)
            return false;
        out.push_back(static_cast<std::uint8_t>(HexDigit(s[i]) * 16 + HexDigit(s[i + 1])));
        i += 2;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        if (i == s.size())
            return true;
        if (s[i] != ',')
            return false;
        ++i;
    }
}

// Parses the part after "=" of a value line.
bool ParseData(std::string_view data, RegValue& v, std::string& what)
{
    data = TrimSpaces(data);
    if (!data.empty() && data.front() == '"') {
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
    if (data.substr(0, 6) == "dword:") {
        const std::string_view digits = data.substr(6);
        if (digits.empty() || digits.size() > 8) {
            what = "dword needs one to eight hexadecimal digits";
            return false;
        }
        std::uint32_t x = 0;
        for (char c : digits) {
            if (HexDigit(c) < 0) {
                what = "dword needs one to eight hexadecimal digits";
                return false;
            }
            x = x * 16 + static_cast<std::uint32_t>(HexDigit(c));
        }
        v.Type = RegDword;
        v.Form = RegValue::Form::Dword;
        v.Bytes = DwordBytes(x);
        return true;
    }
    if (data.substr(0, 3) == "hex") {
        std::string_view rest = data.substr(3);
        std::uint32_t type = RegBinary;
        if (!rest.empty() && rest.front() == '(') {
            const std::size_t close = rest.find(')');
            if (close == std::string_view::npos || close == 1 || close > 9) {
                what = "bad hex(type) form";
                return false;
            }
            type = 0;
            for (char c : rest.substr(1, close - 1)) {
                if (HexDigit(c) < 0) {
                    what = "bad hex(type) form";
                    return false;
                }
                type = type * 16 + static_cast<std::uint32_t>(HexDigit(c));
            }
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
    what = "unknown value data (expected \"text\", dword: or hex:)";
    return false;
}

// UTF-8 to UTF-16LE bytes with the terminator, as the registry holds a string.
std::vector<std::uint8_t> Utf16Bytes(std::string_view s)
{
    std::vector<std::uint8_t> out;
    auto unit = [&](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8Length(s, i);
        std::uint32_t cp = 0xFFFD;
        if (n == 1) {
            cp = static_cast<std::uint8_t>(s[i]);
        } else if (n > 1) {
            cp = static_cast<std::uint8_t>(s[i]) & (0xFF >> (n + 1));
            for (std::size_t k = 1; k < n; ++k)
                cp = (cp << 6) | (static_cast<std::uint8_t>(s[i + k]) & 0x3F);
        }
        i += n ? n : 1;
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    unit(0);
    return out;
}

// A line-based format cannot quote line breaks or other control characters.
bool Quotable(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<std::uint8_t>(s[i]) < 0x20 || s[i] == 0x7F)
            return false;
        const std::size_t n = Utf8Length(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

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
            if (column > 76) {
                out += "\\\n  ";
                column = 2;
            }
        }
    }
}

} // namespace

std::string Utf16LeToUtf8(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t u = bytes[i] | (bytes[i + 1] << 8);
        if (u == 0)
            break;
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const std::uint32_t lo = bytes[i + 2] | (bytes[i + 3] << 8);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, u);
    }
    return out;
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

RegValue RegValue::Integer(std::string name, std::int32_t value)
{
    RegValue v;
    v.Name = std::move(name);
    v.Type = RegDword;
    v.Form = Form::Dword;
    v.Bytes = DwordBytes(static_cast<std::uint32_t>(value));
    return v;
}

std::vector<std::uint8_t> DwordBytes(std::uint32_t x)
{
    return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x >> 16),
            static_cast<std::uint8_t>(x >> 24)};
}

std::uint32_t DwordValue(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t x = 0;
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i)
        x |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return x;
}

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
        int line = 1;
        for (std::size_t i = 0; i < RegFileLimit; ++i)
            line += bytes[i] == '\n';
        error = {line, "the file is larger than 1 MiB"};
        return std::nullopt;
    }
    std::string decoded;
    std::string_view text = bytes;
    if (bytes.substr(0, 2) == "\xFF\xFE") {
        if (!Utf16ToUtf8(bytes.substr(2), decoded, error))
            return std::nullopt;
        text = decoded;
    } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }

    RegDocument doc;
    RegSection* section = nullptr;
    bool haveHeader = false;
    int lineNo = 0;
    std::size_t pos = 0;
    auto fail = [&](int line, std::string what) {
        error = {line, std::move(what)};
        return std::nullopt;
    };
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        const int startLine = lineNo;
        if (const char* fault = TextFault(raw))
            return fail(lineNo, fault);
        std::string_view line = TrimSpaces(raw);
        if (line.empty() || line.front() == ';')
            continue;
        if (!haveHeader) {
            if (line != Header5 && line != Header4)
                return fail(lineNo, "not a registry export (the first line must be \"" + std::string(Header5) + "\")");
            haveHeader = true;
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3)
                return fail(lineNo, "key line without its closing bracket");
            std::string path(line.substr(1, line.size() - 2));
            if (path.front() == '-')
                return fail(lineNo, "key deletions are not settings");
            if (RegSection* existing = doc.Find(path)) {
                section = existing;
            } else {
                doc.Sections.push_back({std::move(path), {}});
                section = &doc.Sections.back();
            }
            continue;
        }
        if (!section)
            return fail(lineNo, "a value outside any [key] section");

        RegValue v;
        std::size_t afterName = 0;
        if (line.front() == '@') {
            afterName = 1;
        } else if (line.front() == '"') {
            std::string what;
            const auto endName = ReadQuoted(line, v.Name, what);
            if (!endName)
                return fail(lineNo, what);
            afterName = *endName;
        } else {
            return fail(lineNo, "a value line must start with a quoted name or @");
        }
        std::string_view rest = TrimSpaces(line.substr(afterName));
        if (rest.empty() || rest.front() != '=')
            return fail(lineNo, "a value name must be followed by =");
        rest.remove_prefix(1);
        rest = TrimSpaces(rest);
        // Hex data may run over several lines, each but the last ending in a backslash.
        std::string joined;
        if (rest.substr(0, 3) == "hex" && !rest.empty() && rest.back() == '\\') {
            joined = std::string(rest.substr(0, rest.size() - 1));
            bool more = true;
            while (more) {
                if (pos >= text.size())
                    return fail(lineNo, "hex data cut off after a continuation backslash");
                std::size_t e = text.find('\n', pos);
                if (e == std::string_view::npos)
                    e = text.size();
                std::string_view next = text.substr(pos, e - pos);
                pos = e + 1;
                ++lineNo;
                if (const char* fault = TextFault(next))
                    return fail(lineNo, fault);
                next = TrimSpaces(next);
                more = !next.empty() && next.back() == '\\';
                if (more)
                    next.remove_suffix(1);
                joined += next;
            }
            rest = joined;
        }
        if (rest == "-")
            return fail(startLine, "value deletions are not settings");
        std::string what;
        if (!ParseData(rest, v, what))
            return fail(startLine, what);
        if (RegValue* existing = section->Find(v.Name))
            *existing = std::move(v);
        else
            section->Values.push_back(std::move(v));
    }
    if (!haveHeader)
        return fail(lineNo == 0 ? 1 : lineNo, "empty file: no registry export header");
    return doc;
}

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
