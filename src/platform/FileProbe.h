// SPDX-License-Identifier: MIT
#pragma once
// What the program needs to know of a file without reading it.

#include <cstdint>
#include <optional>
#include <string>

namespace lumeto {

// The size in bytes of a regular file that can be opened for reading; nothing for a folder, a
// device, a missing or unreadable file. `path` is UTF-8 on Windows and the system's own bytes
// elsewhere, as the front ends hand dropped files over.
std::optional<std::uint64_t> ReadableFileSize(const std::string& path);

} // namespace lumeto
