// SPDX-License-Identifier: MIT
#pragma once
// A whole fit, as every front end runs it: the plan, the claim on the output, the film copied
// where it fits as it is, the pictures scored, the encodes, the source's own size tried where a
// smaller picture would not fit, and the film given its name. Each step is told as it ends, and
// the fit ends in one record.

#include "fit/FilmProbe.h"
#include "fit/FitLoop.h"
#include "fit/FitPlan.h"
#include "fit/Progress.h"
#include "fit/Services.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lumeto {
class CancelToken;
}

namespace lumeto::fit {

// What a fit tells the front end that runs it, beside each run of FFmpeg's progress.
class FitEvents : public ProgressSink {
public:
    // The plan is made; nothing of the output has been touched.
    virtual void Planned(const FitPlan& plan) = 0;
    // The film is within the target as it is, but a copy of its streams will not do, for this
    // reason: it is encoded.
    virtual void NotCopied(const FitPlan& plan, const std::string& why) = 0;
    // --scale best's candidates are scored, and the picture chosen.
    virtual void Scored(const FitPlan& plan) = 0;
    // The encodes begin, at the plan's choices.
    virtual void Encoding(const FitPlan& plan) = 0;
    virtual void Encoded(const FitPlan& plan, const LoopOutcome& sofar) = 0;
    // At the smaller picture chosen nothing came within the target (`first` says how that
    // ended, at `width` x `height`): the plan is now at the source's own size, and the encodes
    // begin again.
    virtual void SourceSizeInstead(const FitPlan& plan, const LoopOutcome& first, int width, int height) = 0;
    // The encodes are over, and end so; where nothing was kept, the fit fails next.
    virtual void Ended(const FitPlan& plan, const LoopOutcome& outcome) = 0;
    // Where the options after "--" set the picture or its frames, what the file kept holds of
    // them, read off its header before it takes the output's name.
    virtual void Written(const FitPlan& plan, const FilmFacts& written) = 0;
    // The file of `bytes` is about to take the output's name: what a fit of several films
    // writes down first, so that a run after it knows the film as made.
    virtual void Naming(const FitPlan&, std::uint64_t /*bytes*/) {}
};

// A fit that has written its film.
struct FitRecord {
    FitPlan Plan;
    // The film's streams were copied as they are, none encoded.
    bool Copied = false;
    LoopOutcome Outcome;
    // The file now under the output's name.
    std::uint64_t Bytes = 0;
};

// Why the encodes ended where they did, where the last did not land in the window; empty where
// it did.
std::string EndingWhy(const FitPlan& plan, const LoopOutcome& outcome);

// Raises EStatus where nothing was written (the output then as it was, and nothing of the fit's
// beside it); where `cancel` is cancelled, FFmpeg is stopped and the fit fails so.
FitRecord RunFit(const FitOptions& options, const Services& services, FitEvents& events, const CancelToken* cancel);

} // namespace lumeto::fit
