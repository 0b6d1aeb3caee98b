// SPDX-License-Identifier: MIT
#pragma once
// What a fit asks of the world outside its options, and how it ends.

#include "fit/FilmProbe.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumeto {
class CancelToken;
}

namespace lumeto::fit {

struct FitPlan;
class FilmEncoder;
class Scratch;
class ProgressSink;

// How a fit ends: with a film, with none, for options that cannot be, or stopped (an interrupt
// or a cancel). lumeto-cli exits with these numbers, as the GNU tools do.
enum class Exit : int {
    Answer = 0,
    NoAnswer = 1,
    Usage = 2,
    Interrupted = 130,
};

// A fit, or a command, that ends here, with this status and this message; every failure is one.
class EStatus : public std::runtime_error {
public:
    EStatus(Exit status, const std::string& message) : std::runtime_error(message), Status(status) {}
    Exit Status;
};

// A usage error found once the options are read; good options with no answer.
[[noreturn]] inline void Usage(const std::string& message) { throw EStatus(Exit::Usage, message); }
[[noreturn]] inline void NoAnswer(const std::string& message) { throw EStatus(Exit::NoAnswer, message); }

// A film whose length or streams cannot be read; the message says why.
class EProbeError : public EStatus {
public:
    explicit EProbeError(const std::string& message) : EStatus(Exit::NoAnswer, message) {}
};

struct Services {
    // The length of the film in a file, or EProbeError saying why there is none.
    std::function<FilmLength(const std::string& path)> FilmLengthOf;
    // Its length and streams, the subtitles measured; where ffprobe reads them, the one beside
    // this FFmpeg program, or on PATH. Stopped where `cancel` (where there is one) is cancelled.
    std::function<FilmFacts(const std::string& path, const std::string& ffmpeg, const CancelToken* cancel)> FilmFactsOf;
    // The size of a regular, readable file.
    std::function<std::optional<std::uint64_t>(const std::string& path)> FileSize;
    // What the header of a film fit wrote says of its streams, none of its packets read.
    std::function<FilmFacts(const std::string& path, const std::string& ffmpeg)> WrittenFilmOf;
    // What encodes the film at a rate for fit: FFmpeg in the program. Its files go where
    // `scratch` says; it tells `progress` how far each run has come, and stops where `cancel`
    // (where there is one) is cancelled.
    std::function<std::unique_ptr<FilmEncoder>(const FitPlan& plan, Scratch& scratch, ProgressSink& progress,
                                               const CancelToken* cancel)>
        EncoderFor;
};

// The system's own: FFmpeg and ffprobe, and the file system.
Services SystemServices();

} // namespace lumeto::fit
