// SPDX-License-Identifier: MIT
#pragma once
// The text of the general error report, the same in every front end.

#include <string>
#include <string_view>

namespace lumeto {

// The text of the general error report: the message, with a full stop added unless it is
// empty or already ends in punctuation at or below '.'.
inline std::string ErrorReportText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

} // namespace lumeto
