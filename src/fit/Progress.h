// SPDX-License-Identifier: MIT
#pragma once
// What a fit tells the front end that runs it, as it goes: each run of FFmpeg as it starts, how
// far it has come, and that it ended; the front end shows it as a line kept up to date, or a bar.

#include <optional>
#include <string>

namespace lumeto::fit {

struct RunProgress {
    // "first pass", "encode 2", "scoring 4 pictures".
    std::string What;
    // Of the run, 0 to 1.
    double Share = 0;
    // Where enough of it is done to tell.
    std::optional<double> SecondsLeft;
    // FFmpeg's own words for its speed ("2.5x"); empty where it gives none.
    std::string Speed;
    // The seconds of film the run encodes: the part for a pass, a sample's for a scoring; how
    // much work the run is beside the others.
    double Seconds = 0;
};

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // As a run starts (at a share of 0), and each time FFmpeg says how far it has come.
    virtual void Progressed(const RunProgress& progress) = 0;
    virtual void RunEnded() = 0;
};

} // namespace lumeto::fit
