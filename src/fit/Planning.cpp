// SPDX-License-Identifier: MIT
#include "fit/Planning.h"
#include "fit/Rates.h"

#include "fit/FitChoices.h"
#include "platform/Paths.h"
#include "core/Calculator.h"
#include "core/IntText.h"
#include "core/Quantities.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace lumeto::fit {
namespace {

namespace fs = std::filesystem;

} // namespace

FitPlan MakePlan(const FitOptions& o, const Services& services, const CancelToken* cancel)
{
    FitPlan plan;
    const std::uint64_t target = o.Size.Value;
    plan.Goal = o.Least > 0 ? Window(target, o.Least) : Window(target);
    plan.Cores = o.Cores;
    plan.CoresNow = o.CoresNow;
    plan.Settle = o.Settle;
    plan.TakesSmallest = o.TakesSmallest;
    const std::string extension = Lower(TextOf(PathOf(o.Output).extension()));
    for (const Container& c : KnownContainers())
        if (c.Extension == extension)
            plan.Into = &c;
    if (!plan.Into && !o.With) {
        std::vector<std::string_view> endings;
        for (const Container& c : KnownContainers())
            endings.push_back(c.Extension);
        Usage(o.Names.Output + ": '" + o.Output + "': fit writes a file ending in " + NamesOf(endings));
    }
    plan.With = o.With;
    if (!plan.With)
        for (const Encoder& e : KnownEncoders())
            if (e.Name == plan.Into->VideoEncoder)
                plan.With = &e;
    const auto& suits = plan.With->Extensions;
    if (!plan.Into || std::find(suits.begin(), suits.end(), plan.Into->Extension) == suits.end())
        Usage(o.Names.Output + ": '" + o.Output + "': " + std::string(plan.With->Name) + " goes into a file ending in " + NamesOf(suits));
    plan.Passes = o.Passes.value_or(plan.With->TwoPasses ? 2 : 1);
    if (plan.Passes == 2 && !plan.With->TwoPasses)
        Usage(o.Names.Passes + ": this FFmpeg's " + std::string(plan.With->Name) + " encodes in one pass only; give " + o.Names.Passes + " 1");
    if (o.NoAudio && (o.Audio || !o.AudioTracks.empty()))
        Usage(o.Names.NoAudio + ": the film is to have no audio, so there is no track to keep or rate to give");
    using ScaleKind = ScaleChoice::Kind;
    using FpsKind = FpsChoice::Kind;
    if (o.Scale.How != ScaleKind::Auto && SetsPicture(o.VideoArgs, false))
        Usage(o.Names.Scale + " " + o.Scale.Text + ": " + o.Names.VideoArgs + " set the picture of their own; give one or the other");
    if (o.Fps.How != FpsKind::Auto && SetsPicture(o.VideoArgs, true))
        Usage(o.Names.Fps + " " + o.Fps.Text + ": " + o.Names.VideoArgs + " set the frames a second of their own; give one or the other");
    if (o.To && o.Length)
        Usage(o.Names.To + " and " + o.Names.Length + ": give where the part ends, or how long it is, not both");
    std::error_code ignored;
    const fs::path output = PathOf(o.Output);
    if (fs::exists(output, ignored) && !o.Force)
        NoAnswer("'" + o.Output + "' is there already; give " + o.Names.Force + " to replace it");
    if (fs::exists(output, ignored) && fs::equivalent(PathOf(o.Input), output, ignored))
        Usage(o.Names.Output + ": the output is the input itself");
    plan.Input = o.Input;
    plan.Output = o.Output;
    plan.Ffmpeg = o.Ffmpeg;
    plan.VideoArgs = o.VideoArgs;
    plan.Quiet = o.Quiet;
    plan.Json = o.Json;
    plan.Force = o.Force;
    plan.Names = o.Names;

    try {
        plan.Facts = services.FilmFactsOf(o.Input, o.Ffmpeg, cancel);
    } catch (const EProbeError& e) {
        NoAnswer(e.what());
    }
    const FilmFacts& facts = plan.Facts;
    Film& film = plan.Budget;
    if (facts.HeaderLength)
        plan.Notes.push_back("'" + o.Input + "' is cut short: only " + Fixed(static_cast<double>(facts.Length.Seconds()), 3) +
                             " s of its " + Fixed(static_cast<double>(facts.HeaderLength->Seconds()), 3) +
                             " s can be read, and the fit is of those");
    if (facts.Rotation != 0) {
        const bool quarter = facts.Rotation % 180 != 0;
        plan.Notes.push_back("the film is stored " + IntToText(quarter ? facts.Height : facts.Width) + "x" +
                             IntToText(quarter ? facts.Width : facts.Height) + " and shown turned " + IntToText(facts.Rotation) +
                             " degrees: its picture is chosen, scaled and written as shown, " + IntToText(facts.Width) + "x" +
                             IntToText(facts.Height));
    }
    ChoosePart(plan, o);

    plan.Subtitles = facts.SubtitleStreams > 0 && !plan.Into->SubtitleCodec.empty();
    if (facts.SubtitleStreams > 0 && !plan.Subtitles)
        plan.Notes.push_back("a file ending in " + std::string(plan.Into->Extension) + " takes no subtitles: the film's " +
                             IntToText(facts.SubtitleStreams) + " subtitle track(s) are left out");
    if (plan.Subtitles)
        film.Extras.push_back(static_cast<std::uint64_t>(std::ceil(PartBytes(plan, facts.Subtitles))));
    film.Overhead = *ModeOverhead(plan.Passes == 2 ? ModeTwoPass : ModeOnePass);
    film.ModeName = plan.Passes == 2 ? "double" : "single";
    ChooseAudio(plan, o);

    const double step = static_cast<double>(RateStep(*plan.With));
    plan.Out.FrameRate = facts.FrameRate;
    double other = ExpectedOtherBytes(plan);
    double first = VideoBpsFor(plan.Goal.Aim, other, plan.Seconds());
    if (first < step && o.MayNotHold) {
        first = step;
    } else if (first < step) {
        // What leaves the video one step of the rate, aimed at as every rate is.
        const double smallest = (other + step * plan.Seconds() / 8) / (1 - CloseEnough / 2);
        std::vector<std::string> each;
        for (const PlannedTrack& t : plan.Tracks)
            if (each.empty() || each.back() != IntToText(t.Kbps))
                each.push_back(IntToText(t.Kbps));
        const std::string rates = NamesOf({each.begin(), each.end()}, " and ");
        NoAnswer(o.Names.Size + " " + o.Size.Text + ": " + IntToText(static_cast<std::int64_t>(target)) + " bytes cannot hold " +
              IntToText(static_cast<std::int64_t>(plan.Tracks.size())) + " audio track(s)" +
              (rates.empty() ? "" : " at " + rates + " kbit/s") + ", " + IntToText(static_cast<std::int64_t>(film.ExtraBytes())) +
              " bytes of subtitles and the container with any video; " +
              "the smallest size that holds them is about " + IntToText(static_cast<std::int64_t>(std::ceil(smallest))) + " bytes");
    }
    if (facts.VideoBps > 0) {
        // Down to a whole step, so that the bound itself is never passed.
        const auto whole = static_cast<std::int64_t>(step);
        plan.MostBps = std::max(whole, static_cast<std::int64_t>(facts.VideoBps) / whole * whole);
    }

    // The frames a second, then the picture, from the bits each pixel of a frame gets.
    ChooseFrameRate(plan, o, static_cast<double>(plan.Bounded(RoundedRate(*plan.With, first))));
    if (!plan.Out.Fps.empty()) {
        other = ExpectedOtherBytes(plan);
        first = std::max(step, VideoBpsFor(plan.Goal.Aim, other, plan.Seconds()));
    }
    plan.FirstBps = plan.Bounded(RoundedRate(*plan.With, first));
    ChoosePicture(plan, o);
    plan.ModeBps = 0;
    if (const auto answer = AnswerFor(film, target))
        plan.ModeBps = answer->Kbps * 1000;
    // Asked for a picture, a frame rate or tracks of its own, the film is encoded even where it fits.
    // An encoder named, too: it is asked for what it makes.
    const bool asked = o.Scale.How == ScaleKind::Given || o.Fps.How == FpsKind::Given || o.NoAudio || !o.AudioTracks.empty() || o.With;
    if (!o.Reencode && !plan.Cut && !asked && services.FileSize)
        if (const auto bytes = services.FileSize(o.Input); bytes && *bytes <= target)
            plan.CopyBytes = bytes;
    return plan;
}

} // namespace lumeto::fit
