// SPDX-License-Identifier: MIT
#include "core/Utf.h"

namespace lumeto {
namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp >= 0x10000) {
        out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

template <bool Strict>
std::optional<std::u16string> ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = DecodeUtf8(text, i);
        if (c.Length == 0) {
            if (Strict)
                return std::nullopt;
            out += static_cast<char16_t>(Replacement);
            ++i;
            continue;
        }
        AppendUtf16(out, c.CodePoint);
        i += c.Length;
    }
    return out;
}

template <bool Strict>
std::optional<std::string> ToUtf8(std::u16string_view text, std::size_t* faultAt)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            if (Strict) {
                if (faultAt)
                    *faultAt = i;
                return std::nullopt;
            }
            u = Replacement;
        }
        AppendUtf8(out, u);
    }
    return out;
}

} // namespace

Utf8Char DecodeUtf8(std::string_view s, std::size_t at)
{
    const auto b = static_cast<unsigned char>(s[at]);
    if (b < 0x80)
        return {b, 1};
    std::size_t n = 0;
    char32_t cp = 0;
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
        return {};
    }
    if (at + n > s.size())
        return {};
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[at + k]);
        if ((c & 0xC0) != 0x80)
            return {};
        cp = (cp << 6) | (c & 0x3F);
    }
    constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < shortest[n] || cp > 0x10FFFF || IsHighSurrogate(cp) || IsLowSurrogate(cp))
        return {};
    return {cp, n};
}

void AppendUtf8(std::string& out, char32_t cp)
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

std::optional<std::u16string> TryUtf8ToUtf16(std::string_view text) { return ToUtf16<true>(text); }
std::u16string Utf8ToUtf16(std::string_view text) { return *ToUtf16<false>(text); }

std::optional<std::string> TryUtf16ToUtf8(std::u16string_view text, std::size_t* faultAt)
{
    return ToUtf8<true>(text, faultAt);
}

std::string Utf16ToUtf8(std::u16string_view text) { return *ToUtf8<false>(text, nullptr); }

#ifdef _WIN32
std::wstring Widen(std::string_view text)
{
    const std::u16string units = Utf8ToUtf16(text);
    return {units.begin(), units.end()};
}

std::string Narrow(std::wstring_view text) { return Utf16ToUtf8(std::u16string(text.begin(), text.end())); }
#endif

} // namespace lumeto
