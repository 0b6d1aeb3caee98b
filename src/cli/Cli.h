// SPDX-License-Identifier: MIT
#pragma once
// lumeto-cli as a function of its arguments, so that tests and the fuzzer run the very code the
// program runs.

#include "cli/FilmProbe.h"
#include "core/Quantities.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumeto::cli {

// What the program asks of the world outside its arguments.
struct Services {
    // The length of the film in a file, or EProbeError saying why there is none.
    std::function<FilmLength(const std::string& path)> FilmLengthOf;
    // Its length and streams, the subtitles measured.
    std::function<FilmFacts(const std::string& path)> FilmFactsOf;
    // The size of a regular, readable file.
    std::function<std::optional<std::uint64_t>(const std::string& path)> FileSize;
};

// A film whose length cannot be read; the message says why.
class EProbeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Exit statuses, as the GNU tools give them.
inline constexpr int ExitAnswer = 0;
inline constexpr int ExitNoAnswer = 1;
inline constexpr int ExitUsage = 2;

// args[0] is the program's name. Answers go to `out`, everything else to `err`.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Services& services);

// The real world: the film probe of this build and the file system.
Services SystemServices();

} // namespace lumeto::cli
