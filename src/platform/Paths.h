// SPDX-License-Identifier: MIT
#pragma once
// File names as the program holds them, UTF-8, and as the file system takes them: on Windows a
// std::filesystem::path made from a plain string would read it in the ANSI code page, and
// "ö2.mkv" would be written as "Ã¶2.mkv".

#include <filesystem>
#include <string>
#include <string_view>

namespace lumeto {

inline std::filesystem::path PathOf(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string TextOf(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace lumeto
