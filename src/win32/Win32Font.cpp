// SPDX-License-Identifier: MIT
#include "win32/Win32Font.h"

#include "core/Utf.h"
#include "ui/ControlTable.h"

#include <string>

namespace lumeto {
namespace {

HFONT CreateFace(int pixelHeight, const wchar_t* face)
{
    return CreateFontW(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

std::wstring FaceOf(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    DeleteDC(dc);
    return face;
}

} // namespace

// The layout was drawn for the narrow metrics of "MS Sans Serif" and its successor: where the
// system has neither and puts a wider face in their place (Wine substitutes Liberation Sans), a
// narrow face keeps every caption inside its control.
Font CreateUiFont(int pixelHeight)
{
    Font font(CreateFace(pixelHeight, L"MS Sans Serif"));
    const std::wstring face = FaceOf(font.Get());
    if (face == L"MS Sans Serif" || face == L"Microsoft Sans Serif")
        return font;
    const std::wstring narrowFace = Widen(NarrowFace);
    Font narrow(CreateFace(pixelHeight, narrowFace.c_str()));
    return FaceOf(narrow.Get()) == narrowFace ? std::move(narrow) : std::move(font);
}

} // namespace lumeto
