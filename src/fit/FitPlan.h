// SPDX-License-Identifier: MIT
#pragma once
// What a fit will do, found from its options and the film before FFmpeg runs: the container and
// encoder, the target and the window it must land in, and the first rate.

#include "fit/FilmEncoder.h"
#include "fit/FilmProbe.h"
#include "fit/Given.h"
#include "fit/Rates.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumeto::fit {

struct Services;

// The picture asked for: chosen by the budget, scored on samples, the source's own, or a
// height (Width 0: the source's aspect) or a width and height given.
struct ScaleChoice {
    enum class Kind { Auto, Best, Source, Given } How = Kind::Auto;
    int Width = 0, Height = 0;
    std::string Text = "auto";
};

// Frames a second: halved by the budget, the source's own, or given.
struct FpsChoice {
    enum class Kind { Auto, Source, Given } How = Kind::Auto;
    double Fps = 0;
    std::string Text = "auto";
};

// How the audio is written, where --audio says: copied, or at these kbit/s every track.
struct AudioChoice {
    bool Copy = false;
    std::int32_t Kbps = 0;
};

struct Encoder;
std::span<const Encoder> KnownEncoders();
struct Container;
// The containers fit writes, by the output's ending.
std::span<const Container> KnownContainers();

// Close enough: a "700 MB" film 0.4 % under still goes on a 700 MB CD with room to spare.
inline constexpr double CloseEnough = 0.004;

// Where an encode may land: at or under the target, and no further under than CloseEnough.
struct Window {
    std::uint64_t Target = 0;
    std::uint64_t Low = 0;
    // The middle, where a rate is aimed: at the target's edge an encoder's scatter of a few
    // hundredths of a per cent would put every other film over.
    double Aim = 0;

    explicit Window(std::uint64_t target = 0);
    // Down to `low`: the last of several films, which lands their total in its window.
    Window(std::uint64_t target, std::uint64_t low);
    bool Holds(std::uint64_t bytes) const { return bytes <= Target && bytes >= Low; }
};

// How the front end names each of a fit's inputs, for the messages and reasons that quote them:
// the command line its options ("--scale"), a window its fields.
struct InputNames {
    std::string Output, Size, Passes, Audio, AudioTrack, NoAudio, Scale, Fps, From, To, Length, Ffmpeg, Force;
    // Where FFmpeg's own options for the video are given.
    std::string VideoArgs;
};

struct FitOptions {
    std::string Input;
    std::string Output;
    Given<std::uint64_t> Size;
    // Nothing: the one the output's ending asks for.
    const Encoder* With = nullptr;
    // Nothing: two where the encoder has a second pass, else one.
    std::optional<int> Passes;
    // Nothing: each track's rate from the budget.
    std::optional<AudioChoice> Audio;
    // The audio tracks kept, 1 the first; none given: all of them.
    std::vector<int> AudioTracks;
    bool NoAudio = false;
    // The part of the film fitted: from, and to or for a length.
    std::optional<Given<FilmLength>> Length;
    std::optional<Given<FilmLength>> From;
    std::optional<Given<FilmLength>> To;
    ScaleChoice Scale;
    FpsChoice Fps;
    std::string Ffmpeg = "ffmpeg";
    bool Force = false;
    bool Quiet = false;
    bool Json = false;
    // Encode a film already within the target all the same.
    bool Reencode = false;
    // FFmpeg's own options for the video.
    std::vector<std::string> VideoArgs;
    // What the front end calls each of them.
    InputNames Names;
    // The fewest bytes the film may come to, where it lands the total of several films; 0: within
    // 0.4 % of its size.
    std::uint64_t Least = 0;
    // The cores its encodes are given; 0: the machine's.
    unsigned Cores = 0;
    // Where set, asked as each run of FFmpeg starts, in place of Cores: films beside it end.
    std::function<unsigned()> CoresNow;
    // The last of several films, begun while others beside it are still fitted: called where
    // its encodes would end, it waits for the others, and says the window that lands their
    // total now, or nothing where the run stopped.
    std::function<std::optional<Window>()> Settle;
    // One of several films under one budget: where nothing comes within its target, asked
    // whether the smallest encode made may be the film all the same, the others giving it the
    // room; yes makes it so, its size the target.
    std::function<bool(std::uint64_t bytes)> TakesSmallest;
    // Why the picture and the frames given are the ones written, where not because the options
    // asked for them.
    std::string PictureWhy, FpsWhy;
    // Planned even where the size leaves the video no room: to learn what the film needs of a
    // budget shared with others, not to fit it.
    bool MayNotHold = false;
};

struct Container {
    std::string_view Extension;
    std::string_view Format;
    // What encodes its video where no --encoder is named: what players of the format expect.
    std::string_view VideoEncoder;
    std::string_view AudioCodec;
    // How subtitles go into it; empty: they do not.
    std::string_view SubtitleCodec;
    // How the frames are timed, the same in every pass: "vfr" keeps the source's own, "cfr"
    // spaces them evenly, as a container with no time stamps of its own needs.
    std::string_view FpsMode;
    // What it adds to the packets it holds: bytes for each video frame, for each packet of the
    // audio and subtitles, and once.
    double BytesPerFrame;
    double BytesPerOtherPacket;
    double FixedBytes;
};

struct Encoder {
    std::string_view Name;
    // The containers it suits, the first its own.
    std::vector<std::string_view> Extensions;
    bool TwoPasses;
    // FFmpeg hands it the rate in whole kbit/s (truncated or rounded), whatever it is given.
    bool WholeKbps;
    // How many times above or below the rate its statistics were made at a second pass may be
    // set before they mislead it; infinite where its statistics do not depend on the rate.
    double StatisticsReach;
    // Its rate control learns what a frame came to only when the thread that held it is done:
    // each of its threads is given at least this many frames of the encode, and two threads at
    // the least (on one it encodes in FFmpeg's own thread, and the candidates of a scoring run
    // one after another); 0 where the threads do not lead it astray.
    int FramesAThread = 0;
    // FFmpeg's options for one constant quality, near the middle of what it makes: what a film's
    // video needs there, beside another's, is what a budget is shared by.
    std::vector<std::string_view> OneQuality;
};

// An audio track as fit writes it.
struct PlannedTrack {
    // Among the source's audio tracks, 0 the first.
    int Source = 0;
    bool Copy = false;
    // Its rate; for a copy, its own rate over the part fitted.
    std::int32_t Kbps = 0;
    // Its channels as written: 2 where a 5.1 track is mixed down; 0 as the source has them.
    int Channels = 0;
    // A copy's bytes over the part fitted.
    double CopyBytes = 0;
};

// The picture as fit writes it, and why.
struct Picture {
    // 0 for the source's own size.
    int Width = 0, Height = 0;
    std::string HowChosen;
    // Frames a second as the fraction FFmpeg's fps filter is given; empty: the source's own.
    std::string Fps;
    double FrameRate = 0;
    std::string FpsHowChosen;
};

// The bits each pixel of a frame gets at `bps`; 0 where the size or frame rate is not known.
inline double BitsPerPixel(double bps, int width, int height, double fps)
{
    return width > 0 && height > 0 && fps > 0 ? bps / (static_cast<double>(width) * height * fps) : 0;
}

struct FitPlan {
    std::string Input;
    std::string Output;
    std::string Ffmpeg;
    std::vector<std::string> VideoArgs;
    const Container* Into = nullptr;
    const Encoder* With = nullptr;
    int Passes = 2;
    // The cores its encodes are given, where films are encoded side by side; 0: the machine's.
    unsigned Cores = 0;
    std::function<unsigned()> CoresNow;
    std::function<std::optional<Window>()> Settle;
    std::function<bool(std::uint64_t bytes)> TakesSmallest;
    bool Subtitles = false;
    std::vector<PlannedTrack> Tracks;
    // How the rates were chosen: "budget", "copy", or the kbit/s given.
    std::string AudioHowChosen;
    Picture Out;
    // For --scale best, the sizes to score on samples, the source's own among them as it is;
    // the rule's choice stands in Out until they are scored.
    std::vector<Candidate> Candidates;
    // Where the part fitted starts, in the film.
    FilmLength Start;
    bool Quiet = false;
    bool Json = false;
    // An output that is there may be replaced.
    bool Force = false;
    InputNames Names;
    Window Goal;
    FilmFacts Facts;
    // The film as the tuning dialog sees it: its length, every audio track at its rate, the
    // subtitles kept, and the overhead of the mode the passes call for.
    Film Budget;
    // The first encode's rate, from what the container costs at the film's frames and audio
    // packets; in two passes the first pass runs at it and measures what the rest comes to.
    std::int64_t FirstBps = 0;
    // The rate the windows' mode figure gives, for comparison.
    std::int64_t ModeBps = 0;
    // No encode is set above the source's own video rate: a film made at more is bigger, never
    // better. 0 where the source's rate is not known.
    std::int64_t MostBps = 0;

    // The input's own size, where it is within the target and may be copied as it is rather
    // than encoded; nothing where it is not, or --reencode or --length asks for an encode.
    std::optional<std::uint64_t> CopyBytes;
    // Where --length, --from or --to leave out part of the film, how long the part encoded is.
    std::optional<FilmLength> Cut;

    std::int64_t Bounded(std::int64_t bps) const { return MostBps > 0 ? std::min(bps, MostBps) : bps; }
    // The picture as written: the size chosen, or the source's own.
    std::pair<int, int> OutSize() const
    {
        return Out.Height > 0 ? std::pair{Out.Width, Out.Height} : std::pair{Facts.Width, Facts.Height};
    }
    double OutBitsPerPixel() const
    {
        const auto [width, height] = OutSize();
        return BitsPerPixel(static_cast<double>(FirstBps), width, height, Out.FrameRate);
    }
    // Writes the picture at `size`, for the reason given: as the source has it where that is
    // its own size.
    void SetPicture(std::pair<int, int> size, std::string why)
    {
        const bool own = size == std::pair{Facts.Width, Facts.Height};
        Out.Width = own ? 0 : size.first;
        Out.Height = own ? 0 : size.second;
        Out.HowChosen = std::move(why);
    }
    // What the user should know of what fit leaves out.
    std::vector<std::string> Notes;

    double Seconds() const { return static_cast<double>(Budget.Length.Seconds()); }
};

// The threads `with` is given for an encode of `frames` on a machine of `cores`; 0 to leave
// it its own count (one and a half a core, as libx264 takes).
int EncoderThreads(const Encoder& with, double frames, unsigned cores);

// The video bit/s that brings a film to `bytes` when everything else in it comes to `otherBytes`.
double VideoBpsFor(double bytes, double otherBytes, double seconds);

// What the container, the audio at its nominal rate and the subtitles add to the video, before
// any encode has measured them.
double ExpectedOtherBytes(const FitPlan& plan);

// A rate as the encoder is handed it: whole kbit/s where FFmpeg gives it no finer, else whole
// bit/s; nearest, not cut down, and never below one step.
std::int64_t RateStep(const Encoder& encoder);
std::int64_t RoundedRate(const Encoder& encoder, double bps);

} // namespace lumeto::fit
