// SPDX-License-Identifier: MIT
#pragma once
// lumeto-cli fit: a film encoded with FFmpeg at Lumeto's rate, measured, tuned from the real file
// and encoded again, until it lands within 0.4 % under its target; never left above it.

#include <iosfwd>
#include <string>
#include <vector>

namespace lumeto::cli {

struct Services;

struct FitOptions {
    std::string Input;
    std::string Output;
    std::string Size;
    std::string Encoder = "libx264";
    std::string Passes = "2";
    std::string Audio = "128";
    std::string Length;
    std::string Ffmpeg = "ffmpeg";
    bool Force = false;
    bool Quiet = false;
    bool Json = false;
    // What follows "--": FFmpeg's own options for the video.
    std::vector<std::string> VideoArgs;
};

// The exit status: 0 fitted, 1 not, 2 a usage error, 130 interrupted.
int Fit(const FitOptions& options, std::ostream& out, std::ostream& err, const Services& services);

} // namespace lumeto::cli
