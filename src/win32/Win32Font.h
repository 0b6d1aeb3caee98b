// SPDX-License-Identifier: MIT
#pragma once
// The fonts of the Windows program's windows.

#include <windows.h>

#include <utility>

namespace lumeto {

// A GDI font, freed with its owner.
class Font {
public:
    Font() = default;
    explicit Font(HFONT font) : font_(font) {}
    ~Font()
    {
        if (font_)
            DeleteObject(font_);
    }
    Font(Font&& other) noexcept : font_(std::exchange(other.font_, nullptr)) {}
    Font& operator=(Font&& other) noexcept
    {
        std::swap(font_, other.font_);
        return *this;
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    HFONT Get() const { return font_; }

private:
    HFONT font_ = nullptr;
};

// The windows' face at a character height in pixels: "MS Sans Serif", which Windows maps to its
// TrueType successor, or the narrow face where the system has neither.
Font CreateUiFont(int pixelHeight);

} // namespace lumeto
