// SPDX-License-Identifier: MIT
#include "fit/FitPlan.h"

#include "fit/Services.h"
#include "platform/Paths.h"
#include "core/Calculator.h"
#include "core/IntText.h"
#include "core/Quantities.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace lumeto::fit {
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
    {"libx264", {".mkv", ".mp4"}, true, true, 1.02, 100, {"-crf", "23"}},
    {"libx265", {".mkv", ".mp4"}, true, true, 1.25, 0, {"-crf", "28"}},
    {"libvpx-vp9", {".webm", ".mkv"}, true, true, RateBlind, 0, {"-crf", "33", "-b:v", "0"}},
    {"libsvtav1", {".mkv", ".mp4", ".webm"}, false, false, RateBlind, 0, {"-crf", "35"}},
    {"libxvid", {".avi", ".mkv"}, true, false, RateBlind, 0, {"-q:v", "4"}},
};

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
std::span<const Container> KnownContainers() { return Containers; }

Window::Window(std::uint64_t target)
    : Target(target), Low(target - static_cast<std::uint64_t>(static_cast<double>(target) * CloseEnough))
{
    Aim = static_cast<double>(Target) - static_cast<double>(Target - Low) / 2;
}

Window::Window(std::uint64_t target, std::uint64_t low) : Target(target), Low(std::min(low, target))
{
    // Aimed where a film of its own would be, or nearer the target where the window is narrower.
    Aim = std::max(static_cast<double>(Target) - static_cast<double>(Target - Low) / 2,
                   static_cast<double>(Target) * (1 - CloseEnough / 2));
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

} // namespace lumeto::fit
