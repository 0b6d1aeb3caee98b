// SPDX-License-Identifier: MIT
#pragma once
// What lumeto-cli's commands ask of the world outside their arguments, and how they end.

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

// How lumeto-cli ends, as the GNU tools do. The help, the manual page and the code all take
// them from here.
enum class Exit : int {
    Answer = 0,
    NoAnswer = 1,
    Usage = 2,
    // By Ctrl+C; SIGTERM and SIGHUP end it by their own signals.
    Interrupted = 130,
};

struct ExitMeaning {
    Exit Status;
    // What it means for rate and tune, and for fit; empty where a command never ends so.
    std::string_view OfAnswer;
    std::string_view OfFit;
};
inline constexpr ExitMeaning ExitMeanings[] = {
    {Exit::Answer, "with an answer", "fitted"},
    {Exit::NoAnswer, "with none", "not (nothing is written)"},
    {Exit::Usage, "for a usage error", "a usage error"},
    {Exit::Interrupted, "", "interrupted by Ctrl+C (it ends by the signal, as for SIGTERM and SIGHUP)"},
};

// A command that ends here, with this status and this message; every failure of lumeto-cli is
// one.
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
    // this FFmpeg program, or on PATH.
    std::function<FilmFacts(const std::string& path, const std::string& ffmpeg)> FilmFactsOf;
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

} // namespace lumeto::fit
