// SPDX-License-Identifier: MIT
#pragma once
// A film's duration and streams as its container gives them: through FFmpeg's own library where
// the program can load it, else through the ffprobe program.

#include "core/Quantities.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto {
class CancelToken;
}

namespace lumeto::fit {

// Bytes by the second of the film from its start: what a part of it holds of a stream.
struct ByteTimeline {
    std::vector<std::uint64_t> BySecond;

    void Add(double seconds, std::uint64_t bytes)
    {
        const auto at = static_cast<std::size_t>(std::max(0.0, seconds));
        if (at >= BySecond.size())
            BySecond.resize(at + 1);
        BySecond[at] += bytes;
    }
    std::uint64_t Total() const
    {
        std::uint64_t total = 0;
        for (std::uint64_t b : BySecond)
            total += b;
        return total;
    }
    // From `from` to `to` seconds, the seconds at either end counted by the share of them taken.
    double Between(double from, double to) const
    {
        double bytes = 0;
        for (std::size_t s = 0; s < BySecond.size(); ++s) {
            const double taken = std::min(to, static_cast<double>(s) + 1) - std::max(from, static_cast<double>(s));
            if (taken > 0)
                bytes += static_cast<double>(BySecond[s]) * std::min(1.0, taken);
        }
        return bytes;
    }
};

struct AudioTrack {
    int SampleRate = 0;
    int Channels = 0;
    // Its codec as FFmpeg names it ("aac", "opus", "pcm_s16le"); empty where unknown.
    std::string Codec;
    // Its packets, where they were read.
    ByteTimeline Bytes;
};

struct FilmFacts {
    FilmLength Length;
    // The first video stream's frames a second, on average, and as the fraction the container
    // gives; 0 where it says nothing.
    double FrameRate = 0;
    std::int64_t FrameRateNum = 0, FrameRateDen = 0;
    // Its picture in pixels as it is shown, and the shape of one pixel (1:1 but for anamorphic
    // sources): a phone's portrait clip is stored on its side, and FFmpeg turns it upright before
    // any filter sees it, so every choice of the picture is made upright too.
    int Width = 0, Height = 0;
    int PixelWidth = 1, PixelHeight = 1;
    // The turn its display matrix gives the stored picture, clockwise: 0, 90, 180 or 270.
    int Rotation = 0;
    std::vector<AudioTrack> Audio;
    int SubtitleStreams = 0;
    // Every subtitle packet's bytes: what copying the subtitles adds to a film.
    ByteTimeline Subtitles;
    // The first video stream's own bit/s, from its packets; 0 where they were not read.
    double VideoBps = 0;
    // Where the packets end well before the length the container gives (a download cut
    // short), that length; Length is then what can be read.
    std::optional<FilmLength> HeaderLength;
};

// The packets read end at `readSeconds` from the film's start: where that is well short of the
// container's length, the film is taken at what it holds. More than a few frames short, and
// more than the rounding of a container's duration.
inline void TakeAsRead(FilmFacts& facts, double readSeconds)
{
    const double header = static_cast<double>(facts.Length.Microseconds) / 1e6;
    if (readSeconds > 0 && readSeconds < header - std::max(0.5, header * 0.01)) {
        facts.HeaderLength = facts.Length;
        facts.Length = {std::llround(readSeconds * 1e6)};
    }
}

// The turn, clockwise and to the nearest quarter, of a display matrix's counterclockwise
// `degrees`; a quarter turn lays the stored picture's width and height the other way.
inline int QuarterTurn(double degrees)
{
    const long quarters = std::lround(-degrees / 90);
    return static_cast<int>(((quarters % 4) + 4) % 4) * 90;
}
inline void TurnUpright(FilmFacts& facts, int rotation)
{
    facts.Rotation = rotation;
    if (rotation == 90 || rotation == 270) {
        std::swap(facts.Width, facts.Height);
        std::swap(facts.PixelWidth, facts.PixelHeight);
    }
}

// A still picture: a file of one image, or a sound file's cover.
inline bool StillPictureFormat(std::string_view format)
{
    return format == "image2" || (format.size() > 5 && format.substr(format.size() - 5) == "_pipe");
}

// Where a film's time stamps start this late (a part cut from a recording, a capture of a
// broadcast), containers disagree on whether their duration counts from 0 or from the first
// frame, and FFmpeg's versions read them differently: the film's own length is then read off its
// first and last packets.
inline constexpr std::int64_t LateStartMicroseconds = 500000;
// The formats whose duration FFmpeg itself works out from the first and last time stamps.
inline bool DurationFromTimeStamps(std::string_view format) { return format == "mpegts" || format == "mpeg"; }

// Raise EProbeError for a missing file, a file that is no film, a film with no video or no
// duration, or no way to read one. The subtitles and the video's own rate are measured, from
// one read of every packet, only where `streams` asks for them. Through FFmpeg's library where this build loads it, else through ffprobe, looked for
// beside the FFmpeg program `ffmpeg` names where it names a folder, then on PATH.
// Where `cancel` is cancelled meanwhile, the reading stops and EStatus says it was cancelled.
FilmFacts ProbeFilm(const std::string& path, bool streams, const std::string& ffmpeg = "", const CancelToken* cancel = nullptr);
inline FilmLength ProbeFilmLength(const std::string& path) { return ProbeFilm(path, false).Length; }
FilmFacts ProbeFilmByFfprobe(const std::string& path, bool streams, const std::string& ffmpeg,
                             const CancelToken* cancel = nullptr);
// What a probe stopped by its cancel token raises.
[[noreturn]] void ProbeCancelled(const std::string& path);

// What a film's packets come to: the first video stream's, and everything else's.
struct PacketTally {
    std::uint64_t VideoBytes = 0;
    std::int64_t VideoPackets = 0;
    // From the first video packet's start to the last one's end.
    double VideoSeconds = 0;
    std::uint64_t OtherBytes = 0;
    std::int64_t OtherPackets = 0;
};
PacketTally CountPackets(const std::string& path, const std::string& ffmpeg = "");
PacketTally CountPacketsByFfprobe(const std::string& path, const std::string& ffmpeg);

// The span of the video packets, from their time stamps and durations.
struct VideoSpan {
    double First = 0, End = 0, LastStart = 0;
    bool Any = false;

    void Add(double start, double duration)
    {
        First = Any ? std::min(First, start) : start;
        End = Any ? std::max(End, start + duration) : start + duration;
        LastStart = Any ? std::max(LastStart, start) : start;
        Any = true;
    }
    // Where the container gives no durations, the last frame lasts as long as the average.
    double Seconds(std::int64_t packets) const
    {
        if (!Any)
            return 0;
        if (End > LastStart || packets < 2)
            return End - First;
        return (LastStart - First) * static_cast<double>(packets) / static_cast<double>(packets - 1);
    }
};

// The bit/s of `bytes` of video over its span, or over the film's length where the packets
// gave none.
inline double VideoBpsOf(std::uint64_t bytes, double spanSeconds, FilmLength length)
{
    const double seconds = spanSeconds > 0 ? spanSeconds : static_cast<double>(length.Seconds());
    return seconds > 0 ? static_cast<double>(bytes) * 8 / seconds : 0;
}

} // namespace lumeto::fit
