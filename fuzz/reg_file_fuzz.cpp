// SPDX-License-Identifier: MIT
// The settings file reader and writer: whatever is accepted is written and read back with the
// same keys, values and types; whatever is refused names a line.
#include "settings/RegFile.h"

#include "core/IntText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Flat = std::vector<std::tuple<std::string, std::string, std::uint32_t, std::vector<std::uint8_t>>>;

// Gives the text as UTF-16 bytes, low byte first, with a closing zero unit, so that a quoted value
// can be compared with one held as raw bytes. An empty text gives two zero bytes.
std::vector<std::uint8_t> Utf16(const std::string& s)
{
    // Quoted texts are valid UTF-8 by the time they are parsed.
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<std::uint8_t>(s[i]);
        std::uint32_t cp = b;
        std::size_t n = 1;
        if (b >= 0xF0) { cp = b & 0x07; n = 4; }
        else if (b >= 0xE0) { cp = b & 0x0F; n = 3; }
        else if (b >= 0xC0) { cp = b & 0x1F; n = 2; }
        for (std::size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<std::uint8_t>(s[i + k]) & 0x3F);
        i += n;
        auto unit = [&](std::uint32_t u) { out.push_back(u & 0xFF); out.push_back(u >> 8); };
        // Code points above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, giving
        // 0xD83D and 0xDE00, stored as 3D D8 00 DE.
        if (cp >= 0x10000) { unit(0xD800 + ((cp - 0x10000) >> 10)); unit(0xDC00 + ((cp - 0x10000) & 0x3FF)); }
        else unit(cp);
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

// Lists the values in document order and leaves out their form, so a quoted text and the same
// content as bytes count as equal. A section with no values adds no entry.
Flat Flatten(const lumeto::RegDocument& doc)
{
    Flat flat;
    for (const auto& s : doc.Sections)
        for (const auto& v : s.Values)
            flat.emplace_back(s.Path, v.Name, v.Type, v.Form == lumeto::RegValue::Form::Quoted ? Utf16(v.Text) : v.Bytes);
    return flat;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    lumeto::RegParseError error;
    const auto doc = lumeto::ParseRegFile(bytes, error);
    if (!doc) {
        // Refusal is a valid outcome, but it must carry a line number counted from 1 and a
        // message.
        if (error.Line < 1 || error.What.empty())
            std::abort();
        return 0;
    }
    const std::string written = lumeto::WriteRegFile(*doc);
    lumeto::RegParseError again;
    const auto back = lumeto::ParseRegFile(written, again);
    if (!back || Flatten(*back) != Flatten(*doc))
        std::abort();
    // The input may be laid out differently from the written text, but writing the reread document
    // must reproduce that text byte for byte.
    if (lumeto::WriteRegFile(*back) != written)
        std::abort();
    return 0;
}
