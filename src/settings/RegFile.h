// SPDX-License-Identifier: MIT
#pragma once
// The registry export text format ("Windows Registry Editor Version 5.00"), read and written
// without losing any value's type or bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto {

enum RegType : std::uint32_t {
    RegNone = 0,
    RegSz = 1,
    RegExpandSz = 2,
    RegBinary = 3,
    RegDword = 4,
    RegDwordBigEndian = 5,
    RegMultiSz = 7,
    RegQword = 11,
};

struct RegValue {
    enum class Form { Quoted, Dword, Hex };
    std::string Name; // empty for the key's default value, written @
    std::uint32_t Type = RegSz;
    Form Form = Form::Quoted;
    std::string Text;                // Quoted: UTF-8 text
    std::vector<std::uint8_t> Bytes; // Dword (4 bytes, little-endian) and Hex: the raw data

    static RegValue String(std::string name, std::string text);
    static RegValue Integer(std::string name, std::int32_t value);
};

struct RegSection {
    std::string Path; // as written, without brackets: HKEY_CURRENT_USER\...
    std::vector<RegValue> Values;

    RegValue* Find(std::string_view name);
};

struct RegDocument {
    std::vector<RegSection> Sections;

    RegSection* Find(std::string_view path);
};

struct RegParseError {
    int Line = 0;
    std::string What;
};

// Larger files are refused rather than read into memory.
inline constexpr std::size_t RegFileLimit = 1024 * 1024;

// Reads UTF-8 (with or without a byte-order mark) or UTF-16LE with its byte-order mark.
std::optional<RegDocument> ParseRegFile(std::string_view bytes, RegParseError& error);
// A DWORD's registry bytes (little-endian) and back.
std::vector<std::uint8_t> DwordBytes(std::uint32_t value);
std::uint32_t DwordValue(const std::vector<std::uint8_t>& bytes); // the first four bytes

// A registry string's UTF-16LE bytes as UTF-8, up to the first terminator.
std::string Utf16LeToUtf8(const std::vector<std::uint8_t>& bytes);

// Always UTF-8, LF line ends.
std::string WriteRegFile(const RegDocument& doc);


} // namespace lumeto
