// SPDX-License-Identifier: MIT
#include "cli/FitPlan.h"

#include "cli/FitChoices.h"
#include "cli/Paths.h"
#include "cli/Services.h"
#include "core/Calculator.h"
#include "core/IntText.h"
#include "core/Quantities.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace lumeto::cli {
namespace {

namespace fs = std::filesystem;

// The containers' costs, fitted by bench/container-cost to what Debian's FFmpeg 5.1 writes
// around the packets of test films of 20 s to 400 s at 25, 29.97 and 60 frames a second, with
// none, one and two audio tracks (docs/container-cost.md). Matroska and WebM give each packet a
// block header and the keyframes a cue; MP4 each an entry in its sample tables and, where the
// tracks interleave, a chunk; AVI each a chunk header and an entry in each of its two indexes.
constexpr Container Containers[] = {
    {".mkv", "matroska", "libx264", "aac", "copy", "vfr", 7.20, 7.02, 694},
    {".mp4", "mp4", "libx264", "aac", "mov_text", "vfr", 7.17, 9.45, 1205},
    {".webm", "webm", "libvpx-vp9", "libopus", "webvtt", "vfr", 7.29, 7.03, 653},
    {".avi", "avi", "libxvid", "libmp3lame", "", "cfr", 24.07, 24.35, 10146},
};

// How far each second pass keeps to its rate on statistics made at another, from
// bench/reused-statistics (docs/fit.md): libx264's strayed 3 to 37 % at 5 % from their rate,
// libx265's within 2.6 % from 0.8 to 1.25 times it, libvpx-vp9's and libxvid's came to the very
// bytes of a first pass of their own at any rate. libx264 left to its own threads (one and a
// half a core) on 10 s of 1080p under noise came to three times its rate on 22 of them, 1.5 on
// 8, within 7 % on 4 and 2; on 30 s, 1.46 times on 22 and within 1.3 % on 8: it keeps to its
// rate where each thread holds 60 frames and more (docs/fit.md).
constexpr double RateBlind = std::numeric_limits<double>::infinity();
const Encoder Encoders[] = {
    {"libx264", {".mkv", ".mp4"}, true, true, 1.02, 100},
    {"libx265", {".mkv", ".mp4"}, true, true, 1.25},
    {"libvpx-vp9", {".webm", ".mkv"}, true, true, RateBlind},
    {"libsvtav1", {".mkv", ".mp4", ".webm"}, false, false, RateBlind},
    {"libxvid", {".avi", ".mkv"}, true, false, RateBlind},
};

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Samples in one packet of the audio codec, at the track's sample rate.
double SamplesPerPacket(std::string_view codec, int sampleRate)
{
    if (codec == "libmp3lame" || codec == "mp3" || codec == "mp2")
        return sampleRate >= 32000 ? 1152 : 576;
    if (codec == "libopus" || codec == "opus")
        return 960.0 * sampleRate / 48000; // 20 ms, whatever the source's rate
    if (codec == "ac3" || codec == "eac3")
        return 1536;
    return 1024;
}

} // namespace

int EncoderThreads(const Encoder& with, double frames, unsigned cores)
{
    if (with.FramesAThread <= 0 || !(frames > 0))
        return 0;
    const double fewest = std::max(2.0, std::floor(frames / with.FramesAThread));
    const double own = std::max(1.0, std::floor(cores * 1.5));
    return fewest < own ? static_cast<int>(fewest) : 0;
}

std::span<const Encoder> KnownEncoders() { return Encoders; }

Window::Window(std::uint64_t target)
    : Target(target), Low(target - static_cast<std::uint64_t>(static_cast<double>(target) * CloseEnough))
{
    Aim = static_cast<double>(Target) - static_cast<double>(Target - Low) / 2;
}

double VideoBpsFor(double bytes, double otherBytes, double seconds) { return (bytes - otherBytes) * 8 / seconds; }

double ExpectedOtherBytes(const FitPlan& plan)
{
    const double seconds = plan.Seconds();
    const Container& c = *plan.Into;
    double packets = 0, audio = 0;
    for (const PlannedTrack& t : plan.Tracks) {
        const AudioTrack& track = plan.Facts.Audio[static_cast<std::size_t>(t.Source)];
        const int rate = track.SampleRate > 0 ? track.SampleRate : 48000;
        packets += std::ceil(seconds * rate / SamplesPerPacket(t.Copy ? track.Codec : c.AudioCodec, rate));
        audio += t.Copy ? t.CopyBytes : static_cast<double>(t.Kbps) * 1000 * seconds / 8;
    }
    // A source that gives no frame rate is taken at 25 frames a second: a guess costs a few
    // bytes a frame, which the first encode measures.
    const double rate = plan.Out.FrameRate > 0 ? plan.Out.FrameRate : plan.Facts.FrameRate > 0 ? plan.Facts.FrameRate : 25;
    const double frames = std::ceil(seconds * rate);
    return audio + static_cast<double>(plan.Budget.ExtraBytes()) + c.FixedBytes + c.BytesPerFrame * frames +
           c.BytesPerOtherPacket * packets;
}

std::int64_t RateStep(const Encoder& encoder) { return encoder.WholeKbps ? 1000 : 1; }

std::int64_t RoundedRate(const Encoder& encoder, double bps)
{
    const std::int64_t step = RateStep(encoder);
    return std::max<std::int64_t>(step, std::llround(bps / static_cast<double>(step)) * step);
}

FitPlan MakePlan(const FitOptions& o, const Services& services)
{
    FitPlan plan;
    const std::uint64_t target = o.Size.Value;
    plan.Goal = Window(target);
    const std::string extension = Lower(TextOf(PathOf(o.Output).extension()));
    for (const Container& c : Containers)
        if (c.Extension == extension)
            plan.Into = &c;
    if (!plan.Into && !o.With) {
        std::vector<std::string_view> endings;
        for (const Container& c : Containers)
            endings.push_back(c.Extension);
        Usage("-o: '" + o.Output + "': fit writes a file ending in " + NamesOf(endings));
    }
    plan.With = o.With;
    if (!plan.With)
        for (const Encoder& e : Encoders)
            if (e.Name == plan.Into->VideoEncoder)
                plan.With = &e;
    const auto& suits = plan.With->Extensions;
    if (!plan.Into || std::find(suits.begin(), suits.end(), plan.Into->Extension) == suits.end())
        Usage("-o: '" + o.Output + "': " + std::string(plan.With->Name) + " goes into a file ending in " + NamesOf(suits));
    plan.Passes = o.Passes.value_or(plan.With->TwoPasses ? 2 : 1);
    if (plan.Passes == 2 && !plan.With->TwoPasses)
        Usage("--passes: this FFmpeg's " + std::string(plan.With->Name) + " encodes in one pass only; give --passes 1");
    if (o.NoAudio && (o.Audio || !o.AudioTracks.empty()))
        Usage("--no-audio: the film is to have no audio, so there is no track to keep or rate to give");
    using ScaleKind = ScaleChoice::Kind;
    using FpsKind = FpsChoice::Kind;
    if (o.Scale.How != ScaleKind::Auto && SetsPicture(o.VideoArgs, false))
        Usage("--scale " + o.Scale.Text + ": the options after -- set the picture of their own; give one or the other");
    if (o.Fps.How != FpsKind::Auto && SetsPicture(o.VideoArgs, true))
        Usage("--fps " + o.Fps.Text + ": the options after -- set the frames a second of their own; give one or the other");
    if (o.To && o.Length)
        Usage("--to and --length: give where the part ends, or how long it is, not both");
    std::error_code ignored;
    const fs::path output = PathOf(o.Output);
    if (fs::exists(output, ignored) && !o.Force)
        NoAnswer("'" + o.Output + "' is there already; give --force to replace it");
    if (fs::exists(output, ignored) && fs::equivalent(PathOf(o.Input), output, ignored))
        Usage("-o: the output is the input itself");
    plan.Input = o.Input;
    plan.Output = o.Output;
    plan.Ffmpeg = o.Ffmpeg;
    plan.VideoArgs = o.VideoArgs;
    plan.Quiet = o.Quiet;
    plan.Json = o.Json;
    plan.Force = o.Force;

    try {
        plan.Facts = services.FilmFactsOf(o.Input, o.Ffmpeg);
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
    if (first < step) {
        // What leaves the video one step of the rate, aimed at as every rate is.
        const double smallest = (other + step * plan.Seconds() / 8) / (1 - CloseEnough / 2);
        std::vector<std::string> each;
        for (const PlannedTrack& t : plan.Tracks)
            if (each.empty() || each.back() != IntToText(t.Kbps))
                each.push_back(IntToText(t.Kbps));
        const std::string rates = NamesOf({each.begin(), each.end()}, " and ");
        NoAnswer("--size " + o.Size.Text + ": " + IntToText(static_cast<std::int64_t>(target)) + " bytes cannot hold " +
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

} // namespace lumeto::cli
