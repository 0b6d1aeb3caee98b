// SPDX-License-Identifier: MIT
#pragma once
// The seam between fit's loop and what encodes: FFmpeg in the program, a simulated encoder in
// the loop's tests.

#include "fit/Services.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumeto::fit {

// What the first pass of a two-pass fit measured of the film as the container will hold it.
struct FirstPassFacts {
    // Everything in the file but the video: the audio and subtitles as encoded, and the
    // container around all of it.
    std::uint64_t OtherBytes = 0;
    std::int64_t Frames = 0;
    // How long the video lasts, from its first frame to the end of its last: what its rate is
    // spread over, which the film's length (its longest stream's) may pass.
    double VideoSeconds = 0;
    double FfmpegSeconds = 0;
};

struct Encoded {
    // The passes this encode ran.
    int Passes = 1;
    double FfmpegSeconds = 0;
};

// The encoder refused the rate it was set to as too low for this film.
class ERateTooLow : public EStatus {
public:
    ERateTooLow(const std::string& message, std::int64_t leastBps) : EStatus(Exit::NoAnswer, message), LeastBps(leastBps) {}
    // The least it takes.
    std::int64_t LeastBps;
};

// A picture size tried on samples of the film, and how it scored.
struct Candidate {
    int Width = 0, Height = 0;
    // FFmpeg's SSIM over every sample, the candidate scaled back to the source's size.
    double Ssim = 0;
    double FfmpegSeconds = 0;
    // What its samples came to, in bit/s, as scored: each candidate's should be near the rate
    // the fit will give it.
    double SampleBps = 0;
    // Where set, the rate it is made at in place of the one all are given, once: where the
    // score is wanted against what the samples came to, not at a rate the fit will give.
    std::int64_t Bps = 0;
};

class FilmEncoder {
public:
    virtual ~FilmEncoder() = default;
    // Two passes: the first, at `bps`, whose statistics every encode's second pass then reads.
    // Nothing for one pass.
    virtual std::optional<FirstPassFacts> FirstPass(std::int64_t bps) = 0;
    // Encode number `k` of the whole film at `bps`, into `file`; raises ERateTooLow where the
    // encoder takes no rate that low, EStatus where it fails otherwise.
    virtual Encoded Encode(int k, std::int64_t bps, const std::filesystem::path& file) = 0;
    // Everything in an encoded `file` but the video, from its packets; nothing where they
    // cannot be read. Reading them costs a pass over the file, which a film that lands at once
    // is spared.
    virtual std::optional<std::uint64_t> OtherBytes(const std::filesystem::path& file) = 0;
    // The film's streams copied as they are into `file`; false where its container does not
    // take them so, and nothing is left of the try.
    virtual bool Copy(const std::filesystem::path& file) = 0;
    // Each candidate's picture encoded at `bps` (or its own Bps) over short samples of the film
    // and scored against the source: their Ssim and SampleBps filled in, and the seconds it
    // took all of them in the first one's FfmpegSeconds. EStatus where FFmpeg fails.
    virtual void Score(std::vector<Candidate>& candidates, std::int64_t bps) = 0;
    // What the film's video needs beside another's: the bit/s it comes to at the encoder's one
    // constant quality, over samples spread through the part, at the plan's picture. EStatus
    // where FFmpeg fails.
    virtual double NeedBps() = 0;
};

} // namespace lumeto::fit
