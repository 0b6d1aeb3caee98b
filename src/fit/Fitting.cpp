// SPDX-License-Identifier: MIT
#include "fit/Fitting.h"

#include "fit/FitChoices.h"
#include "fit/Planning.h"
#include "fit/Rates.h"
#include "fit/Scratch.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "core/IntText.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

namespace lumeto::fit {
namespace {

namespace fs = std::filesystem;

// Only now, with the work done, does the output take the place of the file kept.
void GiveName(const FitPlan& plan, const fs::path& file, std::uint64_t bytes, Scratch& scratch, FitEvents& events)
{
    events.Naming(plan, bytes);
    std::error_code error;
    if (plan.Force) {
        // This form of rename reports through `error` instead of throwing, so both branches end in
        // the one check below. An output already there is replaced.
        fs::rename(file, PathOf(plan.Output), error);
    } else {
        // The rename itself reports a name already taken. Looking first and renaming after would
        // leave a gap in which another program's file could be overwritten.
        error = RenameNoReplace(TextOf(file), plan.Output);
        // Written meanwhile by something else than a fit, which would have been refused.
        if (error == std::errc::file_exists)
            throw EStatus(Exit::NoAnswer, "'" + plan.Output + "' appeared while the fit ran, and is kept; the fitted film was left " +
                                            "out (give " + plan.Names.Force + " to replace it)");
    }
    if (error)
        throw EStatus(Exit::NoAnswer, "the fitted film cannot take the name '" + plan.Output + "': " + error.message() +
                                        "; it was left out, and nothing was written");
    // Reached only once the rename has succeeded: each throw above leaves with the file not kept,
    // as its message says.
    scratch.Keep(file);
}

// A film already within the target is copied as it is, stream by stream, where the output's
// container takes its streams so and the copy still fits: an encode would make it bigger, or
// worse. The copy's bytes, where it was.
std::optional<std::uint64_t> CopiedAsItIs(const FitPlan& plan, FilmEncoder& encoder, Scratch& scratch, FitEvents& events)
{
    if (!plan.CopyBytes)
        return std::nullopt;
    const fs::path file = scratch.Encode(1, plan.Into->Extension);
    if (!encoder.Copy(file)) {
        events.NotCopied(plan, "the film is within the target as it is, but its streams do not go into a " +
                                   std::string(plan.Into->Extension) + " file as they are: it is encoded");
        return std::nullopt;
    }
    std::error_code unread;
    // The size is measured on the copy, since another container can make it differ from what was
    // planned. One that cannot be read counts as too big; one equal to the target passes.
    const std::uint64_t bytes = fs::file_size(file, unread);
    if (unread || bytes > plan.Goal.Target) {
        scratch.Remove(file);
        events.NotCopied(plan, "the film is within the target as it is, but copied into a " + std::string(plan.Into->Extension) +
                                   " file it comes above it: it is encoded");
        return std::nullopt;
    }
    // This throws where the name cannot be taken, so a size is returned only for a film that has
    // its name, and a failed rename does not fall through to an encode.
    GiveName(plan, file, bytes, scratch, events);
    return bytes;
}

// --scale best: each candidate encoded on samples of the film at the first rate and scored
// against the source; the fit is at the best.
void ChooseBest(FitPlan& plan, FilmEncoder& encoder)
{
    // The scores are written into the plan's own candidates, which the loops below read.
    encoder.Score(plan.Candidates, plan.FirstBps);
    // Stays null only for an empty list, which RunFit rules out before it calls. On equal scores
    // the earlier candidate is kept, as the comparison is strict.
    const Candidate* top = nullptr;
    for (const Candidate& c : plan.Candidates)
        if (!top || c.Ssim > top->Ssim)
            top = &c;
    std::string scores;
    for (const Candidate& c : plan.Candidates)
        scores += (scores.empty() ? "" : ", ") + IntToText(c.Width) + "x" + IntToText(c.Height) + " " + Fixed(c.Ssim, 4);
    plan.SetPicture({top->Width, top->Height}, plan.Names.Scale + " best: the best SSIM on samples of the film at " +
                                                   Fixed(static_cast<double>(plan.FirstBps) / 1000, 0) + " kbit/s (" + scores + ")");
}

} // namespace

// The text is a fragment without a full stop: RunFit puts its own ending after it. It reads the
// goal and picture from the plan as it stands, so it is asked once the encodes are over.
std::string EndingWhy(const FitPlan& plan, const LoopOutcome& o)
{
    const std::string encodes = IntToText(static_cast<std::int64_t>(o.Encodes.size())) + " encode" +
                                (o.Encodes.size() == 1 ? "" : "s");
    switch (o.End) {
    case Ending::Landed:
        return "";
    case Ending::ClosestUnder:
        return "the closest under the target in " + encodes;
    case Ending::NoRateBetween: {
        // The two rates that close in on the window: the highest that came below it and the lowest
        // that came above. If 900 and 1000 kbit/s fell short and 1100 and 1200 went over, they are
        // 1000 and 1100. A zero in `over` means none seen yet.
        std::int64_t under = 0, over = 0;
        for (const EncodeRecord& e : o.Encodes) {
            if (e.Bytes < plan.Goal.Low && e.Bps > under)
                under = e.Bps;
            if (e.Bytes > plan.Goal.Target && (over == 0 || e.Bps < over))
                over = e.Bps;
        }
        return "no rate lies between " + Kbps(under) + " kbit/s, under it, and " + Kbps(over) +
               " kbit/s, over the target, as FFmpeg hands " + std::string(plan.With->Name) +
               (plan.With->WholeKbps ? " whole kbit/s" : " whole bit/s") + "; " + encodes;
    }
    case Ending::AllAbove:
        return "all " + encodes + " came above the target";
    case Ending::NoRate:
        if (o.First && o.Encodes.empty()) {
            // The target at which one rate step of video still fits, with half of CloseEnough held
            // back. With 1,000,000 other bytes, a step of 1000 bit/s and 80 seconds, the video
            // takes 10,000 bytes; were CloseEnough 0.02, 1,010,000 / 0.99 rounds up to 1,020,203.
            const double smallest =
                (static_cast<double>(o.First->OtherBytes) + static_cast<double>(RateStep(*plan.With)) * plan.Seconds() / 8) /
                (1 - CloseEnough / 2);
            return "the audio, subtitles and container alone come to " + IntToText(static_cast<std::int64_t>(o.First->OtherBytes)) +
                   " bytes, as the first pass measured them, and leave the video no room; the smallest target with room for "
                   "it is about " + IntToText(static_cast<std::int64_t>(std::ceil(smallest))) + " bytes";
        }
        return "no rate above nothing puts the film under the target, after " + encodes;
    case Ending::NoSmaller: {
        // This ending needs at least one encode on record: back() on an empty list is undefined.
        const EncodeRecord& last = o.Encodes.back();
        return std::string(plan.With->Name) + " makes this film no smaller than " + IntToText(static_cast<std::int64_t>(last.Bytes)) +
               " bytes: lower rates, down to " + Kbps(last.Bps) + " kbit/s, came to the same size";
    }
    case Ending::SourceRate:
        return "no encode is set above the source's own video rate, " + Kbps(plan.MostBps) +
               " kbit/s: more would make the film bigger, not better; " + encodes;
    case Ending::LeastAbove: {
        std::uint64_t bytes = 0;
        // Where several encodes ran at the least rate, the last of them gives the size.
        for (const EncodeRecord& e : o.Encodes)
            if (o.LeastBps && e.Bps == *o.LeastBps)
                bytes = e.Bytes;
        return std::string(plan.With->Name) + " takes no rate below " + Kbps(o.LeastBps.value_or(0)) +
               " kbit/s for this film, and there it came to " + IntToText(static_cast<std::int64_t>(bytes)) +
               " bytes: the smallest film it makes of it";
    }
    }
    // Reached only by an ending that no case above handles, which then gives no reason.
    return "";
}

FitRecord RunFit(const FitOptions& options, const Services& services, FitEvents& events, const CancelToken* cancel)
{
    FitRecord record;
    record.Plan = MakePlan(options, services, cancel);
    // A reference into the record: the picture and goal changed further down are what the caller
    // gets back.
    FitPlan& plan = record.Plan;
    events.Planned(plan);
    Scratch scratch{plan.Output, ProcessId()};
    if (const std::string why = scratch.Writable(); !why.empty())
        throw EStatus(Exit::NoAnswer, plan.Names.Output + ": nothing can be written beside '" + plan.Output + "': " + why);
    // An empty answer means the output is now claimed by this fit. A holder that is not above zero
    // is told without a process number.
    if (const auto holder = scratch.Claim())
        throw EStatus(Exit::NoAnswer, "another fit is writing '" + plan.Output + "'" +
                                        (*holder > 0 ? " (process " + IntToText(*holder) + ")" : std::string()) +
                                        "; wait for it to end, or give another " + plan.Names.Output);
    // Only after the claim: before it, the files found could belong to a fit still at work.
    scratch.RemoveLeftovers();
    const std::unique_ptr<FilmEncoder> encoder = services.EncoderFor(plan, scratch, events, cancel);
    // A copied film ends here, with its Outcome left empty and Ended never told.
    if (const auto bytes = CopiedAsItIs(plan, *encoder, scratch, events)) {
        record.Copied = true;
        record.Bytes = *bytes;
        return record;
    }
    if (!plan.Candidates.empty()) {
        ChooseBest(plan, *encoder);
        events.Scored(plan);
    }
    events.Encoding(plan);
    // Captures the plan by reference, so the second round of encodes is told with the picture it
    // then has.
    const auto onEncode = [&](const LoopOutcome& sofar) { events.Encoded(plan, sofar); };
    LoopOutcome& o = record.Outcome;
    o = RunEncodes(plan, *encoder, scratch, onEncode);
    // A height of 0 stands for the source's own size, which leaves nothing larger to go back to. A
    // size the user gave is not overruled either.
    const bool chosenSmaller =
        plan.Out.Height > 0 && (options.Scale.How == ScaleChoice::Kind::Auto || options.Scale.How == ScaleChoice::Kind::Best);
    // Unless the rest of the film left the video no room at all, which no picture changes.
    if (!o.Kept && chosenSmaller && !o.Encodes.empty()) {
        // Some encoders make a smaller picture of some films no smaller a file (x264 on grain
        // at 720p came out larger at lower rates): the source's own size is tried before
        // nothing is written.
        const int width = plan.Out.Width, height = plan.Out.Height;
        plan.SetPicture({plan.Facts.Width, plan.Facts.Height},
                        "the source's own: at " + IntToText(width) + "x" + IntToText(height) + " nothing came within the target");
        // Told before `o` is overwritten, as a run of several films notes the smallest file of
        // each picture from it.
        events.SourceSizeInstead(plan, o, width, height);
        // The next outcome replaces `o`, and the path to this file goes with it.
        if (o.Smallest)
            scratch.Remove(o.SmallestFile);
        o = RunEncodes(plan, *encoder, scratch, onEncode);
    }
    // The callback is asked last, as a yes has effects: in a run of several films it makes these
    // bytes the film's share.
    if (!o.Kept && o.Smallest && plan.TakesSmallest && plan.TakesSmallest(o.Encodes[*o.Smallest].Bytes)) {
        o.Kept = o.Smallest;
        o.KeptFile = o.SmallestFile;
        o.SmallestTaken = true;
        // The goal moves to the size accepted, so that Ended and the record do not speak of the
        // target that was missed.
        plan.Goal = Window(o.Encodes[*o.Kept].Bytes);
    }
    // Must come before the throw: a run of several films learns here the smallest size made, and
    // decides by it whether to fit the film again.
    events.Ended(plan, o);
    if (!o.Kept)
        throw EStatus(Exit::NoAnswer, EndingWhy(plan, o) + "; nothing came within " +
                                        IntToText(static_cast<std::int64_t>(plan.Goal.Target)) + " bytes, so nothing was written to '" +
                                        plan.Output + "'");
    if (services.WrittenFilmOf && (SetsPicture(plan.VideoArgs, false) || SetsPicture(plan.VideoArgs, true))) {
        // What the header holds is only told, so a file that cannot be probed is still delivered.
        try {
            events.Written(plan, services.WrittenFilmOf(TextOf(o.KeptFile), plan.Ffmpeg));
        } catch (const EProbeError&) {
        }
    }
    record.Bytes = o.Encodes[*o.Kept].Bytes;
    GiveName(plan, o.KeptFile, record.Bytes, scratch, events);
    return record;
}

} // namespace lumeto::fit
