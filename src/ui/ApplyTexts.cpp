// SPDX-License-Identifier: MIT
#include "ui/ApplyTexts.h"

#include "core/IntText.h"

namespace lumeto {

// Finds an entry by scanning the list from the front, so the first of two equal entries wins, and
// joins caption, version and contact address into the version line.
int ItemIndex(std::span<const char* const> items, std::string_view text)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (SameText(items[i], text))
            return static_cast<int>(i);
    return -1;
}

int LanguageIndex(std::string_view text) { return ItemIndex(mainwindow::Languages, text); }

std::string VersionLine(std::string_view caption)
{
    return std::string(caption) + std::string(VersionText) + " - " + std::string(ContactAddress);
}

} // namespace lumeto
