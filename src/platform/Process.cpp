// SPDX-License-Identifier: MIT
#include "platform/Process.h"

namespace lumeto {

void LineFeed::Hand(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (!line.empty() && onLine_)
        onLine_(line);
}

void LineFeed::Add(std::string_view chunk)
{
    pending_.append(chunk);
    std::size_t begin = 0;
    for (std::size_t end; (end = pending_.find('\n', begin)) != std::string::npos; begin = end + 1)
        Hand(std::string_view(pending_).substr(begin, end - begin));
    pending_.erase(0, begin);
}

void LineFeed::Finish()
{
    Hand(pending_);
    pending_.clear();
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    LineFeed feed([&](std::string_view line) { lines.emplace_back(line); });
    feed.Add(text);
    feed.Finish();
    return lines;
}

} // namespace lumeto
