// SPDX-License-Identifier: MIT
#include "ui/Bindings.h"

#include "platform/FileProbe.h"

namespace lumeto {

std::vector<DroppedItem> LocalDroppedItems(std::span<const std::string> paths)
{
    std::vector<DroppedItem> items;
    items.reserve(paths.size());
    // Each opened to learn that it can be read; no content is read.
    for (const std::string& path : paths)
        items.push_back({path, ReadableFileSize(path)});
    return items;
}

} // namespace lumeto
