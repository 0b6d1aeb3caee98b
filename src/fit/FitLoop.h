// SPDX-License-Identifier: MIT
#pragma once
// fit's loop: encode, measure, pick the next rate from every encode so far, until one lands in
// the window; never a file above the target kept.

#include "fit/FilmEncoder.h"
#include "fit/FitPlan.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto::fit {

class Scratch;

// Three encodes are the usual most; where none has come under the target by then, or an encode
// under the window and one above the target have a rate between them, the loop goes on to six.
inline constexpr int UsualEncodes = 3;
inline constexpr int MostEncodes = 6;

struct Tried {
    double Bps = 0;
    double Bytes = 0;
};

// The rate whose encode should come to `aim` bytes, from two encodes or more: between the
// highest rate that came under the aim and the lowest that came over it where there are both
// (an encoder that scatters may give more bytes at a lower rate), else along the curve
// through the two closest to it, taken as size = c * rate^k. Nothing where they give no rate.
std::optional<double> RateFromEncodes(const std::vector<Tried>& tried, double aim);

struct EncodeRecord {
    int Number = 0;
    std::int64_t Bps = 0;
    std::uint64_t Bytes = 0;
    // Where it was aimed.
    double AimBytes = 0;
    Encoded Run;
    // Why it was aimed other than at the window's middle, or made beyond the usual three.
    std::string Why;
    // Why it ran a first pass of its own rather than read the statistics made already.
    std::string OwnFirstPass;
};

enum class Ending {
    Landed,        // within the window
    ClosestUnder,  // under the target, but not within the window, after the usual encodes
    NoRateBetween, // the encodes under and over are one step of the rate apart
    AllAbove,      // every encode above the target
    NoRate,        // no rate above nothing comes under the target
    LeastAbove,    // at the least rate the encoder takes, the film comes above the target
    NoSmaller,     // a lower rate gave the same size above the target: the encoder goes no lower
    SourceRate,    // under the window at the source's own video rate, which no encode goes above
};

// Each ending by the name the report and --json give it.
struct EndingMeaning {
    Ending End;
    std::string_view Name;
};
inline constexpr EndingMeaning EndingMeanings[] = {
    {Ending::Landed, "landed"},
    {Ending::ClosestUnder, "closest under"},
    {Ending::NoRateBetween, "no rate between"},
    {Ending::AllAbove, "all above"},
    {Ending::NoRate, "no rate"},
    {Ending::LeastAbove, "least rate above"},
    {Ending::NoSmaller, "no smaller"},
    {Ending::SourceRate, "source rate"},
};
std::string_view EndingName(Ending end);

struct LoopOutcome {
    std::optional<FirstPassFacts> First;
    std::vector<EncodeRecord> Encodes;
    // The encodes made before the window moved (a film landing the total of others fitted
    // beside it); the usual three and the most six count from there.
    int Before = 0;
    Ending End = Ending::AllAbove;
    // The least rate the encoder said it takes for this film, where it refused one.
    std::optional<std::int64_t> LeastBps;
    // The encode kept, the closest under the target, and its file.
    std::optional<std::size_t> Kept;
    std::filesystem::path KeptFile;
    // Where the plan may take it: the smallest encode above the target, and its file, while
    // none is under it; and whether it was taken, and kept.
    std::optional<std::size_t> Smallest;
    std::filesystem::path SmallestFile;
    bool SmallestTaken = false;
    // What the audio, subtitles and container came to, where an encode's file was read for it
    // (the first pass's, or the first encode's where it missed).
    std::optional<std::uint64_t> OtherBytes;
    // The first encode's, where it missed and its file was read for them.
    std::optional<std::uint64_t> FirstEncodeOther;

    int PassesRun() const;
    // The kept encode's video as written, in bit/s over `seconds`, where what beside it the
    // file holds was measured.
    std::optional<double> KeptVideoBps(double seconds) const;
};

// What the loop does after an encode: the next encode's rate, where it is aimed and why
// (nothing where at the window's middle by the usual rule), or the ending.
struct NextStep {
    std::optional<Ending> End;
    std::int64_t Bps = 0;
    double AimBytes = 0;
    std::string Why;
};

// The loop's rules, from the plan and every encode so far (the last one just measured, and
// kept where it is the closest under): whether to stop and why, or the next rate.
NextStep DecideNext(const FitPlan& plan, const LoopOutcome& sofar);

// Every encode's file goes where `scratch` says; all but the one kept are removed as the loop
// goes, and that one is left where it is. Where the plan has Settle, its window is asked for
// once the encodes would end, and the plan's Goal moved to it. `onEncode` hears of each encode as it ends, with all
// the loop has done so far.
LoopOutcome RunEncodes(FitPlan& plan, FilmEncoder& encoder, Scratch& scratch,
                       const std::function<void(const LoopOutcome& sofar)>& onEncode);

} // namespace lumeto::fit
