// SPDX-License-Identifier: MIT
// A page reaches no file system: a dropped file is known by what the browser tells of it, under
// the name the page handed over with the drop. The page's programs link this in place of the
// desktop's probe, which their core library then never pulls in.
#include "core/FileProbe.h"
#include "web/WebJs.h"

namespace lumeto {

std::optional<std::uint64_t> ReadableFileSize(const std::string& path)
{
    const double size = web_dropped_size(path.c_str());
    // The File API counts in a double, exact far beyond any film.
    if (!(size >= 0))
        return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

} // namespace lumeto
