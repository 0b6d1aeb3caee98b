// SPDX-License-Identifier: MIT
#pragma once
// The program's texts are UTF-8, and the tables' names ASCII; Qt's are UTF-16.

#include <QString>

#include <string_view>

namespace lumeto {

inline QString ToQString(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

inline QString Latin1(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace lumeto
