// SPDX-License-Identifier: MIT
#pragma once
// What a fit tells the front end that runs it, as it goes: each run of FFmpeg as it starts, how
// far it has come, and that it ended; the front end shows it as a line kept up to date, or a bar.

#include <algorithm>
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

// A run as a front end names it beside its film: "encode 1 40 %".
inline std::string RunLine(const RunProgress& p) { return p.What + " " + std::to_string(static_cast<int>(p.Share * 100)) + " %"; }

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // As a run starts (at a share of 0), and each time FFmpeg says how far it has come.
    virtual void Progressed(const RunProgress& progress) = 0;
    virtual void RunEnded() = 0;
};

// How far a whole fit has come, from each run of FFmpeg as it is told. How many runs follow is
// known only as they end, so each run takes of what is left its share beside one more run of the
// whole part: a pass of the whole part half of it, a scoring of short samples as little as their
// seconds weigh. It only goes forward, and the end fills it.
class ForwardBar {
public:
    // `partSeconds`: what one pass of the whole part encodes; 0 where it is not known yet.
    double Advance(const RunProgress& p, double partSeconds)
    {
        if (p.What != what_) {
            what_ = p.What;
            start_ = shown_;
            const double run = p.Seconds > 0 ? p.Seconds : partSeconds, after = partSeconds > 0 ? partSeconds : run;
            span_ = (1 - start_) * (run + after > 0 ? run / (run + after) : 0.5);
        }
        shown_ = std::max(shown_, start_ + span_ * std::clamp(p.Share, 0.0, 1.0));
        return shown_;
    }
    void AtLeast(double share) { shown_ = std::max(shown_, share); }
    void Fill() { shown_ = 1; }
    void Reset() { *this = ForwardBar(); }
    double Shown() const { return shown_; }

private:
    std::string what_;
    double start_ = 0, span_ = 0, shown_ = 0;
};

} // namespace lumeto::fit
