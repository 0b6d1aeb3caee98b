// SPDX-License-Identifier: MIT
#include "cli/FitPlan.h"

#include "cli/Paths.h"
#include "cli/Services.h"
#include "core/Calculator.h"
#include "core/IntText.h"
#include "core/Quantities.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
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
    {".mkv", "matroska", "aac", "copy", "vfr", 7.20, 7.02, 694},
    {".mp4", "mp4", "aac", "mov_text", "vfr", 7.17, 9.45, 1205},
    {".webm", "webm", "libopus", "webvtt", "vfr", 7.29, 7.03, 653},
    {".avi", "avi", "libmp3lame", "", "cfr", 24.07, 24.35, 10146},
};

const Encoder Encoders[] = {
    {"libx264", {".mkv", ".mp4"}, true, true},
    {"libx265", {".mkv", ".mp4"}, true, true},
    {"libvpx-vp9", {".webm", ".mkv"}, true, true},
    {"libsvtav1", {".mkv", ".mp4", ".webm"}, false, false},
    {"libxvid", {".avi", ".mkv"}, true, false},
};

[[noreturn]] void NoFit(const std::string& message) { throw EStatus(Exit::NoAnswer, message); }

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

std::span<const Encoder> KnownEncoders() { return Encoders; }

std::string NamesOf(const std::vector<std::string_view>& names, std::string_view last)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == names.size() ? last : ", ") + std::string(names[i]);
    return text;
}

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

// The floors come from bench/scale-floor (docs/scale.md): at each encoder's default settings,
// the bits per pixel of each frame below which a picture a step down the ladder, scaled back up,
// scores better against the source.
double ScaleFloor(std::string_view encoder)
{
    if (encoder == "libx265")
        return 0.016;
    // No lower height scored better at any rate measured, down to 0.01.
    if (encoder == "libvpx-vp9")
        return 0.010;
    if (encoder == "libsvtav1")
        return 0.012;
    if (encoder == "libxvid")
        return 0.070;
    return 0.042;
}

std::pair<int, int> SizeAt(const FilmFacts& facts, int height)
{
    const double aspect = static_cast<double>(facts.Width) * facts.PixelWidth / (static_cast<double>(facts.Height) * facts.PixelHeight);
    const int width = std::max(2, static_cast<int>(std::lround(height * aspect / 2)) * 2);
    return {width, height};
}

// An audio track's share of the budget, within a floor and a ceiling for its channels: the
// floors where AAC and Opus still carry speech and music cleanly, the ceilings where they are
// taken to be transparent (docs/fit.md).
struct AudioBounds {
    int Floor, Ceiling;
};
constexpr AudioBounds Mono{24, 96}, Stereo{32, 160}, Surround{192, 384};

std::int32_t AudioKbpsFor(double shareBps, int channels, double sourceKbps, int& channelsOut)
{
    channelsOut = 0;
    AudioBounds b = channels == 1 ? Mono : channels > 2 ? Surround : Stereo;
    const double share = shareBps / 1000;
    if (channels > 2 && share < Surround.Floor) {
        // Where a surround track's share is below what surround takes, stereo sounds better.
        b = Stereo;
        channelsOut = 2;
    }
    double kbps = std::clamp(share, static_cast<double>(b.Floor), static_cast<double>(b.Ceiling));
    if (sourceKbps > 0)
        kbps = std::min(kbps, sourceKbps);
    // Whole multiples of 8 kbit/s, as encoders' rate tables step; never below 8.
    return std::max<std::int32_t>(8, static_cast<std::int32_t>(kbps / 8) * 8);
}

namespace {

// The codecs each container takes as they are, for --audio copy; Matroska takes all.
bool TakesAudio(const Container& c, const std::string& codec)
{
    static constexpr std::string_view mp4[] = {"aac", "mp3", "mp2", "ac3", "eac3", "opus", "flac", "alac"};
    static constexpr std::string_view webm[] = {"opus", "vorbis"};
    static constexpr std::string_view avi[] = {"mp3", "mp2", "ac3", "aac", "pcm_s16le", "pcm_u8"};
    const auto in = [&](const auto& list) { return std::find(std::begin(list), std::end(list), codec) != std::end(list); };
    if (codec.empty() || c.Format == "matroska")
        return true;
    if (c.Format == "mp4")
        return in(mp4);
    if (c.Format == "webm")
        return in(webm);
    return in(avi);
}

// Whether FFmpeg's options after "--" set the picture's size, or its frames a second.
bool SetsPicture(const std::vector<std::string>& args, bool fps)
{
    for (const std::string& a : args) {
        const std::string name = a.substr(0, a.find(':'));
        if (name == "-vf" || name == "-filter" || name == "-filter_complex" || name == "-lavfi" || name == "-filter_script")
            return true;
        if (!fps && name == "-s")
            return true;
        if (fps && (name == "-r" || name == "-fpsmax"))
            return true;
    }
    return false;
}

std::string Seconds3(FilmLength length) { return Fixed(static_cast<double>(length.Seconds()), 3); }

} // namespace

FitPlan MakePlan(const FitOptions& o, const Services& services)
{
    FitPlan plan;
    const std::uint64_t target = o.Size.Value;
    plan.Goal = Window(target);
    plan.With = o.With;
    const std::string extension = Lower(TextOf(PathOf(o.Output).extension()));
    for (const Container& c : Containers)
        if (c.Extension == extension)
            plan.Into = &c;
    const auto& suits = plan.With->Extensions;
    if (!plan.Into || std::find(suits.begin(), suits.end(), plan.Into->Extension) == suits.end())
        Usage("-o: '" + o.Output + "': " + std::string(plan.With->Name) + " goes into a file ending in " + NamesOf(suits));
    plan.Passes = o.Passes;
    if (plan.Passes == 2 && !plan.With->TwoPasses)
        Usage("--passes: this FFmpeg's " + std::string(plan.With->Name) + " encodes in one pass only; give --passes 1");
    const bool copyAudio = o.Audio && o.Audio->Copy;
    const std::int32_t givenKbps = o.Audio && !o.Audio->Copy ? o.Audio->Kbps : 0;
    if (o.NoAudio && (o.Audio || !o.AudioTracks.empty()))
        Usage("--no-audio: the film is to have no audio, so there is no track to keep or rate to give");
    std::vector<int> picked;
    for (int n : o.AudioTracks)
        if (std::find(picked.begin(), picked.end(), n - 1) == picked.end())
            picked.push_back(n - 1);
    using ScaleKind = ScaleChoice::Kind;
    using FpsKind = FpsChoice::Kind;
    const bool best = o.Scale.How == ScaleKind::Best;
    const bool scaleGiven = o.Scale.How == ScaleKind::Given;
    const bool fpsGiven = o.Fps.How == FpsKind::Given;
    const int fixedWidth = o.Scale.Width, fixedHeight = o.Scale.Height;
    if (o.Scale.How != ScaleKind::Auto && SetsPicture(o.VideoArgs, false))
        Usage("--scale " + o.Scale.Text + ": the options after -- set the picture of their own; give one or the other");
    if (o.Fps.How != FpsKind::Auto && SetsPicture(o.VideoArgs, true))
        Usage("--fps " + o.Fps.Text + ": the options after -- set the frames a second of their own; give one or the other");
    if (o.To && o.Length)
        Usage("--to and --length: give where the part ends, or how long it is, not both");
    std::error_code ignored;
    const fs::path output = PathOf(o.Output);
    if (fs::exists(output, ignored) && !o.Force)
        NoFit("'" + o.Output + "' is there already; give --force to replace it");
    if (fs::exists(output, ignored) && fs::equivalent(PathOf(o.Input), output, ignored))
        Usage("-o: the output is the input itself");
    plan.Input = o.Input;
    plan.Output = o.Output;
    plan.Ffmpeg = o.Ffmpeg;
    plan.VideoArgs = o.VideoArgs;
    plan.Quiet = o.Quiet;
    plan.Json = o.Json;

    try {
        plan.Facts = services.FilmFactsOf(o.Input, o.Ffmpeg);
    } catch (const EProbeError& e) {
        NoFit(e.what());
    }
    const FilmFacts& facts = plan.Facts;
    Film& film = plan.Budget;

    // The part fitted.
    const FilmLength whole = facts.Length;
    if (o.From) {
        plan.Start = o.From->Value;
        if (plan.Start.Microseconds >= whole.Microseconds)
            NoFit("--from " + o.From->Text + ": the film is only " + Seconds3(whole) + " s long");
    }
    film.Length = {whole.Microseconds - plan.Start.Microseconds};
    if (o.To) {
        const FilmLength to = o.To->Value;
        if (to.Microseconds <= plan.Start.Microseconds)
            Usage("--to " + o.To->Text + ": the part ends before it starts");
        if (to.Microseconds > whole.Microseconds)
            NoFit("--to " + o.To->Text + ": the film ends at " + Seconds3(whole) + " s");
        film.Length = {to.Microseconds - plan.Start.Microseconds};
    }
    if (o.Length)
        film.Length = o.Length->Value;
    if (film.Length.Microseconds == 0)
        NoFit("--length: the film's length is 0: no rate fills a size in no time");
    const std::int64_t end = plan.Start.Microseconds + film.Length.Microseconds;
    if (plan.Start.Microseconds > 0 || end < whole.Microseconds) {
        plan.Cut = film.Length;
        const FilmLength encoded{std::min(end, whole.Microseconds) - plan.Start.Microseconds};
        plan.Notes.push_back(plan.Start.Microseconds == 0
                                 ? (o.Length ? "--length " + o.Length->Text : "--to " + o.To->Text) + ": only the first " + Seconds3(film.Length) + " s of the film's " +
                                       Seconds3(whole) + " s are encoded"
                                 : "the " + Seconds3(encoded) + " s from " + Seconds3(plan.Start) + " s to " +
                                       Seconds3(FilmLength{plan.Start.Microseconds + encoded.Microseconds}) + " s of the film's " +
                                       Seconds3(whole) + " s are encoded");
    }
    if (facts.FrameRate > 0 && static_cast<double>(film.Length.Microseconds) * facts.FrameRate < 1e6)
        NoFit("the film is shorter than one of its frames: there is nothing to fit");
    const double from = static_cast<double>(plan.Start.Microseconds) / 1e6;
    const double to = from + plan.Seconds();
    const auto partOf = [&](const ByteTimeline& t) { return plan.Cut ? t.Between(from, to) : static_cast<double>(t.Total()); };

    plan.Subtitles = facts.SubtitleStreams > 0 && !plan.Into->SubtitleCodec.empty();
    if (facts.SubtitleStreams > 0 && !plan.Subtitles)
        plan.Notes.push_back("a file ending in " + std::string(plan.Into->Extension) + " takes no subtitles: the film's " +
                             IntToText(facts.SubtitleStreams) + " subtitle track(s) are left out");
    if (plan.Subtitles)
        film.Extras.push_back(static_cast<std::uint64_t>(std::ceil(partOf(facts.Subtitles))));
    film.Overhead = *ModeOverhead(plan.Passes == 2 ? ModeTwoPass : ModeOnePass);
    film.ModeName = plan.Passes == 2 ? "double" : "single";

    // The audio tracks, and their rates.
    const int tracks = static_cast<int>(facts.Audio.size());
    for (int n : picked)
        if (n >= tracks)
            Usage("--audio-track " + IntToText(n + 1) + ": the film has " + IntToText(tracks) + " audio track(s)");
    if (picked.empty() && !o.NoAudio)
        for (int n = 0; n < tracks; ++n)
            picked.push_back(n);
    const double budgetBps = static_cast<double>(target) * 8 / plan.Seconds();
    plan.AudioHowChosen = copyAudio ? "copy" : givenKbps > 0 ? "--audio " + IntToText(givenKbps) : "budget";
    for (int n : picked) {
        const AudioTrack& source = facts.Audio[static_cast<std::size_t>(n)];
        PlannedTrack t;
        t.Source = n;
        const double sourceKbps = static_cast<double>(source.Bytes.Total()) * 8 / static_cast<double>(whole.Seconds()) / 1000;
        if (copyAudio) {
            if (!TakesAudio(*plan.Into, source.Codec))
                Usage("--audio copy: a file ending in " + std::string(plan.Into->Extension) + " takes no " + source.Codec +
                      " audio as it is, which audio track " + IntToText(n + 1) + " is; give --audio KBPS to encode it");
            t.Copy = true;
            t.CopyBytes = partOf(source.Bytes);
            t.Kbps = static_cast<std::int32_t>(std::ceil(t.CopyBytes * 8 / plan.Seconds() / 1000));
        } else if (givenKbps > 0) {
            t.Kbps = givenKbps;
        } else {
            // An eighth of the budget goes to the sound, shared among the tracks.
            t.Kbps = AudioKbpsFor(budgetBps / 8 / static_cast<double>(picked.size()), source.Channels, sourceKbps, t.Channels);
        }
        plan.Tracks.push_back(t);
        film.AudioKbps.push_back(t.Kbps);
    }
    if (o.NoAudio && tracks > 0)
        plan.Notes.push_back("--no-audio: the film's " + IntToText(tracks) + " audio track(s) are left out");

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
        NoFit("--size " + o.Size.Text + ": " + IntToText(static_cast<std::int64_t>(target)) + " bytes cannot hold " +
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
    const double floor = ScaleFloor(plan.With->Name);
    const double fittedBps = static_cast<double>(plan.Bounded(RoundedRate(*plan.With, first)));
    const double sourceFps = facts.FrameRate;
    const bool optionsSetFps = SetsPicture(o.VideoArgs, true), optionsSetScale = SetsPicture(o.VideoArgs, false);
    if (fpsGiven) {
        plan.Out.Fps = o.Fps.Text;
        plan.Out.FrameRate = o.Fps.Fps;
        plan.Out.FpsHowChosen = "--fps " + o.Fps.Text;
    } else if (o.Fps.How == FpsKind::Source) {
        plan.Out.FpsHowChosen = "the source's own (--fps source)";
    } else if (optionsSetFps) {
        plan.Out.FpsHowChosen = "as the options after -- set it";
    } else if (sourceFps >= 47 && facts.FrameRateNum > 0 && facts.Width > 0 &&
               BitsPerPixel(fittedBps, facts.Width, facts.Height, sourceFps) < floor) {
        plan.Out.Fps = IntToText(facts.FrameRateNum) + "/" + IntToText(facts.FrameRateDen * 2);
        plan.Out.FrameRate = sourceFps / 2;
        plan.Out.FpsHowChosen = "half the source's " + Fixed(sourceFps, 3) + ": at its own rate, each pixel of a frame gets " +
                                Fixed(BitsPerPixel(fittedBps, facts.Width, facts.Height, sourceFps), 4) + " bits, below " +
                                std::string(plan.With->Name) + "'s floor of " + Fixed(floor, 3);
    } else {
        plan.Out.FpsHowChosen = "the source's own";
    }
    if (!plan.Out.Fps.empty()) {
        other = ExpectedOtherBytes(plan);
        first = std::max(step, VideoBpsFor(plan.Goal.Aim, other, plan.Seconds()));
    }
    plan.FirstBps = plan.Bounded(RoundedRate(*plan.With, first));
    const double outFps = plan.Out.FrameRate;
    const auto bpp = [&](int w, int h) { return BitsPerPixel(static_cast<double>(plan.FirstBps), w, h, outFps); };
    if (scaleGiven) {
        if (facts.Height > 0 && fixedHeight > facts.Height)
            Usage("--scale " + o.Scale.Text + ": the source is " + IntToText(facts.Height) +
                  " pixels high, and a bigger picture holds no more of it");
        if (fixedWidth == 0 && (facts.Width <= 0 || facts.Height <= 0))
            NoFit("--scale " + o.Scale.Text + ": the probe gave the source no size whose shape a height could keep; give WxH");
        plan.Out.Height = fixedHeight;
        plan.Out.Width = fixedWidth > 0 ? fixedWidth : SizeAt(facts, fixedHeight).first;
        plan.Out.HowChosen = "--scale " + o.Scale.Text;
    } else if (o.Scale.How == ScaleKind::Source) {
        plan.Out.HowChosen = "the source's own (--scale source)";
    } else if (optionsSetScale) {
        plan.Out.HowChosen = "as the options after -- set it";
        plan.Notes.push_back("the options after -- set the picture: --scale auto leaves it to them");
    } else if (facts.Width <= 0 || facts.Height <= 0) {
        plan.Out.HowChosen = "the source's own: the probe gave no size to step down from";
    } else {
        // Down the ladder while a pixel gets less than the floor, past any rung that would
        // hold more pixels than the step above it (an anamorphic source's, drawn square).
        std::vector<std::pair<int, int>> steps{{facts.Width, facts.Height}};
        for (int rung : Ladder) {
            const auto next = SizeAt(facts, rung);
            if (rung < facts.Height &&
                static_cast<double>(next.first) * next.second < static_cast<double>(steps.back().first) * steps.back().second)
                steps.push_back(next);
        }
        std::size_t chosen = 0;
        while (chosen + 1 < steps.size() && bpp(steps[chosen].first, steps[chosen].second) < floor)
            ++chosen;
        const std::pair<int, int> size = steps[chosen];
        if (best) {
            // The rule's choice and a step either side of it, scored on samples before the fit,
            // and the source's own size wherever the rule left it: sharp lines on flat colour
            // hold up at the full size at rates where other pictures are better smaller.
            if (chosen > 1)
                plan.Candidates.push_back({steps[0].first, steps[0].second, 0, 0});
            for (std::size_t i = chosen == 0 ? 0 : chosen - 1; i <= chosen + 1 && i < steps.size(); ++i)
                plan.Candidates.push_back({steps[i].first, steps[i].second, 0, 0});
        }
        const double atSource = bpp(facts.Width, facts.Height);
        plan.SetPicture(size, chosen == 0 ? "the source's own: each pixel of a frame gets " + Fixed(atSource, 4) + " bits, at or above " +
                                                std::string(plan.With->Name) + "'s floor of " + Fixed(floor, 3)
                                          : "--scale auto: at the source's " + IntToText(facts.Width) + "x" + IntToText(facts.Height) +
                                                " each pixel of a frame would get " + Fixed(atSource, 4) + " bits, below " +
                                                std::string(plan.With->Name) + "'s floor of " + Fixed(floor, 3) + "; at " +
                                                IntToText(size.first) + "x" + IntToText(size.second) + ", " +
                                                Fixed(bpp(size.first, size.second), 4));
    }
    plan.ModeBps = 0;
    if (const auto answer = AnswerFor(film, target))
        plan.ModeBps = answer->Kbps * 1000;
    // Asked for a picture, a frame rate or tracks of its own, the film is encoded even where it fits.
    const bool asked = scaleGiven || fpsGiven || o.NoAudio || !o.AudioTracks.empty();
    if (!o.Reencode && !plan.Cut && !asked && services.FileSize)
        if (const auto bytes = services.FileSize(o.Input); bytes && *bytes <= target)
            plan.CopyBytes = bytes;
    return plan;
}

} // namespace lumeto::cli
