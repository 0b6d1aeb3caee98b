// SPDX-License-Identifier: MIT
#pragma once
// UTF-8, as the program holds its texts, and UTF-16, as the registry and Windows hold them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumeto {

// The character at s[at] and how many bytes it takes; a length of 0 where the bytes there are
// not well-formed UTF-8 (a stray byte, a cut-off or overlong sequence, a surrogate).
struct Utf8Char {
    char32_t CodePoint = 0;
    std::size_t Length = 0;
};
Utf8Char DecodeUtf8(std::string_view s, std::size_t at);

void AppendUtf8(std::string& out, char32_t codePoint);

// Where a text is not well formed, the strict forms give nothing and the lenient ones put
// U+FFFD in the place of each stray byte or lone surrogate.
std::optional<std::u16string> TryUtf8ToUtf16(std::string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
// `faultAt`, when given, receives the index of the first unit that is no character.
std::optional<std::string> TryUtf16ToUtf8(std::u16string_view text, std::size_t* faultAt = nullptr);
std::string Utf16ToUtf8(std::u16string_view text);

#ifdef _WIN32
// The same at the Windows API, whose wide strings are UTF-16.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);
#endif

} // namespace lumeto
