// SPDX-License-Identifier: MIT
#pragma once
// The options rate and tune share: the film, its targets, and how the answer is printed.

#include "cli/Options.h"
#include "fit/Rates.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto::cli {

// The engine's names, as the commands use them.
using namespace lumeto::fit;

struct ModeChoice {
    std::string_view Name;
    double Overhead = 0;
};

struct FilmOptions {
    std::optional<FilmLength> Length;
    std::string LengthOf;
    std::vector<std::int32_t> Audio;
    std::vector<SizeOrFile> Extras;
    std::vector<Given<std::uint64_t>> Sizes;
    std::optional<ModeChoice> Mode;
    // A fraction: 0.0053.
    std::optional<double> Overhead;
    bool Kbps = false;
    bool Json = false;
};

// The film's options; `withMode`, the windows' modes and a given overhead too.
void AddFilmOptions(CLI::App& command, FilmOptions& o, bool withMode);
void AddSizes(CLI::App& command, FilmOptions& o, const std::string& help);

// The film as the options give it; its length is read last, since it may take a file to be
// opened, which the other options should not wait for to be found wrong.
Film ReadFilm(const FilmOptions& o, const Services& services);

Json FilmJson(const Film& film);

// One answer a target on `out`; a target with none is said on `err`, with what would hold the
// film. Whether every target had one.
bool WriteRates(const Film& film, const FilmOptions& o, std::ostream& out, std::ostream& err, Json& doc);

} // namespace lumeto::cli
