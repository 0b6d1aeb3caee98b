// SPDX-License-Identifier: MIT
#pragma once
// Window texts in UTF-8, as the program holds its texts.

#include "core/Utf.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace lumeto {

inline std::string WindowText(HWND hwnd)
{
    std::wstring w(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    w.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, w.data(), static_cast<int>(w.size()))));
    return Narrow(w);
}

} // namespace lumeto
