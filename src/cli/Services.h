// SPDX-License-Identifier: MIT
#pragma once
// What lumeto-cli's commands ask of the world outside their arguments, and how they end.

#include "cli/FilmProbe.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace lumeto::cli {

struct FitPlan;
class FilmEncoder;
class Scratch;

// Exit statuses, as the GNU tools give them.
inline constexpr int ExitAnswer = 0;
inline constexpr int ExitNoAnswer = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitInterrupted = 130;

// A command that ends here, with this status and this message.
class EStatus : public std::runtime_error {
public:
    EStatus(int status, const std::string& message) : std::runtime_error(message), Status(status) {}
    int Status;
};

struct Services {
    // The length of the film in a file, or EProbeError saying why there is none.
    std::function<FilmLength(const std::string& path)> FilmLengthOf;
    // Its length and streams, the subtitles measured; where ffprobe reads them, the one beside
    // this FFmpeg program, or on PATH.
    std::function<FilmFacts(const std::string& path, const std::string& ffmpeg)> FilmFactsOf;
    // The size of a regular, readable file.
    std::function<std::optional<std::uint64_t>(const std::string& path)> FileSize;
    // What encodes the film at a rate for fit: FFmpeg in the program. Its files go where
    // `scratch` says, its progress to `err`.
    std::function<std::unique_ptr<FilmEncoder>(const FitPlan& plan, Scratch& scratch, std::ostream& err)> EncoderFor;
};

// The real world: the film probe of this build, the file system and FFmpeg.
Services SystemServices();

} // namespace lumeto::cli
