// SPDX-License-Identifier: MIT
#pragma once
// Option values as the commands receive them, read at the door.

#include <cstdint>
#include <optional>
#include <string>

namespace lumeto::fit {

// A value as read, and the text it was written as, for messages that quote the user.
template <class T>
struct Given {
    T Value{};
    std::string Text;
};

// A size, else the name of a file whose size it is, found when the command runs.
struct SizeOrFile {
    std::optional<std::uint64_t> Bytes;
    std::string Text;
};

} // namespace lumeto::fit
