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

[[noreturn]] void Usage(const std::string& message) { throw EStatus(ExitUsage, message); }
[[noreturn]] void NoFit(const std::string& message) { throw EStatus(ExitNoAnswer, message); }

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
    if (codec == "libmp3lame")
        return sampleRate >= 32000 ? 1152 : 576;
    if (codec == "libopus")
        return 960.0 * sampleRate / 48000; // 20 ms, whatever the source's rate
    return 1024;
}

} // namespace

std::span<const Encoder> KnownEncoders() { return Encoders; }

std::string NamesOf(const std::vector<std::string_view>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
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
    double packets = 0;
    for (const AudioTrack& track : plan.Facts.Audio) {
        const int rate = track.SampleRate > 0 ? track.SampleRate : 48000;
        packets += std::ceil(seconds * rate / SamplesPerPacket(c.AudioCodec, rate));
    }
    // A source that gives no frame rate is taken at 25 frames a second: a guess costs a few
    // bytes a frame, which the first encode measures.
    const double frames = std::ceil(seconds * (plan.Facts.FrameRate > 0 ? plan.Facts.FrameRate : 25));
    const double audio = static_cast<double>(plan.Budget.AudioBps()) * seconds / 8;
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
    std::uint64_t target = 0;
    try {
        target = ParseSize(o.Size);
    } catch (const EQuantityError& e) {
        Usage("--size: " + std::string(e.what()));
    }
    if (target == 0)
        Usage("--size: a film of 0 bytes holds nothing");
    plan.Goal = Window(target);
    for (const Encoder& e : Encoders)
        if (e.Name == o.Encoder)
            plan.With = &e;
    if (!plan.With)
        Usage("--encoder: '" + o.Encoder + "' is not one fit knows; it uses libx264, libx265, libvpx-vp9, libsvtav1 or libxvid");
    const std::string extension = Lower(TextOf(PathOf(o.Output).extension()));
    for (const Container& c : Containers)
        if (c.Extension == extension)
            plan.Into = &c;
    const auto& suits = plan.With->Extensions;
    if (!plan.Into || std::find(suits.begin(), suits.end(), plan.Into->Extension) == suits.end())
        Usage("-o: '" + o.Output + "': " + std::string(plan.With->Name) + " goes into a file ending in " + NamesOf(suits));
    if (o.Passes != "1" && o.Passes != "2")
        Usage("--passes: '" + o.Passes + "' is neither 1 nor 2");
    plan.Passes = o.Passes == "2" ? 2 : 1;
    if (plan.Passes == 2 && !plan.With->TwoPasses)
        Usage("--passes: this FFmpeg's " + std::string(plan.With->Name) + " encodes in one pass only; give --passes 1");
    const auto audio = TryTextToInt(o.Audio);
    if (!audio || *audio <= 0)
        Usage("--audio: '" + o.Audio + "' is not a bitrate; it is the whole kbit/s above 0 every audio track is encoded at");
    plan.AudioKbps = *audio;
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
    Film& film = plan.Budget;
    film.Length = plan.Facts.Length;
    if (!o.Length.empty()) {
        try {
            film.Length = ParseLength(o.Length);
        } catch (const EQuantityError& e) {
            Usage("--length: " + std::string(e.what()));
        }
    }
    if (film.Length.Microseconds == 0)
        NoFit("--length: the film's length is 0: no rate fills a size in no time");
    // A budget for part of the film is spent on that part alone.
    if (film.Length.Microseconds < plan.Facts.Length.Microseconds) {
        plan.Cut = film.Length;
        plan.Notes.push_back("--length " + o.Length + ": only the first " + Fixed(static_cast<double>(film.Length.Seconds()), 3) +
                             " s of the film's " + Fixed(static_cast<double>(plan.Facts.Length.Seconds()), 3) + " s are encoded");
    }
    film.AudioKbps.assign(plan.Facts.Audio.size(), plan.AudioKbps);
    plan.Subtitles = plan.Facts.SubtitleStreams > 0 && !plan.Into->SubtitleCodec.empty();
    if (plan.Facts.SubtitleStreams > 0 && !plan.Subtitles)
        plan.Notes.push_back("a file ending in " + std::string(plan.Into->Extension) + " takes no subtitles: the film's " +
                             IntToText(plan.Facts.SubtitleStreams) + " subtitle track(s) are left out");
    if (plan.Subtitles)
        film.Extras.push_back(plan.Facts.SubtitleBytes);
    film.Overhead = *ModeOverhead(plan.Passes == 2 ? ModeTwoPass : ModeOnePass);
    film.ModeName = plan.Passes == 2 ? "double" : "single";

    const auto answer = AnswerFor(film, target);
    const double other = ExpectedOtherBytes(plan);
    const double first = VideoBpsFor(plan.Goal.Aim, other, plan.Seconds());
    const auto step = static_cast<double>(RateStep(*plan.With));
    if (first < step) {
        // What leaves the video one step of the rate, aimed at as every rate is.
        const double smallest = (other + step * plan.Seconds() / 8) / (1 - CloseEnough / 2);
        NoFit("--size " + o.Size + ": " + IntToText(static_cast<std::int64_t>(target)) + " bytes cannot hold " +
              IntToText(static_cast<std::int64_t>(plan.Facts.Audio.size())) + " audio track(s) at " + o.Audio + " kbit/s, " +
              IntToText(static_cast<std::int64_t>(film.ExtraBytes())) + " bytes of subtitles and the container with any video; " +
              "the smallest size that holds them is about " + IntToText(static_cast<std::int64_t>(std::ceil(smallest))) + " bytes");
    }
    plan.ModeBps = answer ? answer->Kbps * 1000 : 0;
    if (plan.Facts.VideoBps > 0) {
        // Down to a whole step, so that the bound itself is never passed.
        const auto whole = static_cast<std::int64_t>(step);
        plan.MostBps = std::max(whole, static_cast<std::int64_t>(plan.Facts.VideoBps) / whole * whole);
    }
    plan.FirstBps = plan.Bounded(RoundedRate(*plan.With, first));
    if (!o.Reencode && !plan.Cut && services.FileSize)
        if (const auto bytes = services.FileSize(o.Input); bytes && *bytes <= target)
            plan.CopyBytes = bytes;
    return plan;
}

} // namespace lumeto::cli
