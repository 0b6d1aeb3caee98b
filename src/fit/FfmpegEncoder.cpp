// SPDX-License-Identifier: MIT
#include "fit/FfmpegEncoder.h"

#include "fit/FilmProbe.h"
#include "fit/FitLoop.h"
#include "fit/FitPlan.h"
#include "fit/Rates.h"
#include "fit/Scratch.h"
#include "fit/Services.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "core/IntText.h"
#include "core/Quantities.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

namespace lumeto::fit {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> LogLines(const fs::path& log)
{
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return SplitLines(text);
}

// The lines of a failure worth quoting: the last few that are not an encoder's own reports of
// how it is set up ("x265 [info]: ..."), which it writes whatever FFmpeg's log level.
std::vector<std::string> ErrorLines(const std::vector<std::string>& log, std::size_t count)
{
    std::vector<std::string> errors;
    for (const std::string& line : log)
        if (line.find("[info]") == std::string::npos && line.find("[warning]") == std::string::npos)
            errors.push_back(line);
    if (errors.size() > count)
        errors.erase(errors.begin(), errors.end() - static_cast<std::ptrdiff_t>(count));
    return errors;
}

bool Says(const std::vector<std::string>& log, std::string_view words)
{
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(words) != std::string::npos; });
}

// The layout of `channels` that Opus takes (Vorbis's order) and AAC writes as one its players
// know; a source's other layouts of as many channels (DVD and TV sound's 5.1 with side
// speakers, 7.1 wide) are remapped to it, which Opus refuses to do by itself. Empty for mono
// and stereo, which need nothing.
std::string_view SurroundLayout(int channels)
{
    static constexpr std::string_view layouts[] = {"3.0", "quad", "5.0", "5.1", "6.1", "7.1"};
    return channels >= 3 && channels <= 8 ? layouts[channels - 3] : std::string_view();
}

// How far a run of FFmpeg has come, from its -progress output, told to the sink.
struct Progress {
    ProgressSink* Sink = nullptr;
    std::string What;
    double Seconds = 0;
    std::int64_t DoneMicroseconds = 0;
    std::int64_t Frames = 0;
    std::string Speed;
    std::chrono::steady_clock::time_point Started;

    void Start(std::string what)
    {
        What = std::move(what);
        DoneMicroseconds = 0;
        Frames = 0;
        Speed.clear();
        Started = std::chrono::steady_clock::now();
        Tell();
    }
    void Line(std::string_view line)
    {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return;
        const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
        // FFmpeg before 4.2 gives microseconds under the name of milliseconds alone.
        if (key == "out_time_us" || key == "out_time_ms")
            DoneMicroseconds = TextToInt64Def(value, DoneMicroseconds);
        else if (key == "frame")
            Frames = TextToInt64Def(value, Frames);
        else if (key == "speed")
            Speed = std::string(value);
        else if (key == "progress")
            Tell();
    }
    double Elapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count(); }
    void Tell() const
    {
        RunProgress p;
        p.What = What;
        p.Share = Seconds > 0 ? std::clamp(DoneMicroseconds / 1e6 / Seconds, 0.0, 1.0) : 0.0;
        if (p.Share > 0.01)
            p.SecondsLeft = Elapsed() / p.Share * (1 - p.Share);
        if (Speed != "N/A")
            p.Speed = Speed;
        p.Seconds = Seconds;
        Sink->Progressed(p);
    }
    void End() const { Sink->RunEnded(); }
};

enum class Pass { Only, First, Second, Copy };

// How far before a part its film is sought, in microseconds: further than a keyframe lies
// before any frame, and than a film without an index is sought off.
constexpr std::int64_t PartLead = 10'000'000;

class Ffmpeg final : public FilmEncoder {
public:
    Ffmpeg(const FitPlan& plan, Scratch& scratch, ProgressSink& progress, const CancelToken* cancel)
        : plan_(plan), scratch_(scratch), cancel_(cancel)
    {
        progress_.Sink = &progress;
        progress_.Seconds = plan.Seconds();
    }

    std::optional<FirstPassFacts> FirstPass(std::int64_t bps) override
    {
        // The first pass writes the container it is for, the audio and subtitles in it, so that
        // what all but the video comes to is measured rather than guessed.
        const fs::path file = scratch_.Encode(0, plan_.Into->Extension);
        FirstPassFacts facts;
        facts.FfmpegSeconds = Run(Pass::First, bps, file, "first pass", 0);
        facts.Frames = progress_.Frames;
        PacketTally tally;
        try {
            tally = CountPackets(TextOf(file), plan_.Ffmpeg);
        } catch (const EProbeError& e) {
            throw EStatus(Exit::NoAnswer, "the first pass's file cannot be read back: " + std::string(e.what()));
        }
        std::error_code ignored;
        const std::uint64_t size = fs::file_size(file, ignored);
        scratch_.Remove(file);
        // An encoder that writes no frames in its first pass (libvpx) leaves their share of
        // the container out; it is the same for every frame, so it is added.
        const double missing = static_cast<double>(std::max<std::int64_t>(0, facts.Frames - tally.VideoPackets));
        facts.OtherBytes = size - tally.VideoBytes + static_cast<std::uint64_t>(missing * plan_.Into->BytesPerFrame);
        facts.VideoSeconds = tally.VideoSeconds;
        return facts;
    }

    Encoded Encode(int k, std::int64_t bps, const fs::path& file) override
    {
        const int most = k > UsualEncodes ? MostEncodes : UsualEncodes;
        const std::string what = "encode " + IntToText(k) + " of at most " + IntToText(most);
        Encoded e;
        e.FfmpegSeconds = Run(plan_.Passes == 2 ? Pass::Second : Pass::Only, bps, file, what, k);
        return e;
    }

    std::optional<std::uint64_t> OtherBytes(const fs::path& file) override
    {
        std::error_code unread;
        const std::uint64_t size = fs::file_size(file, unread);
        try {
            const PacketTally tally = CountPackets(TextOf(file), plan_.Ffmpeg);
            if (!unread && tally.VideoBytes <= size)
                return size - tally.VideoBytes;
        } catch (const EProbeError&) {
            // Unread, the rate after it comes from the nominal rates instead.
        }
        return std::nullopt;
    }

    bool Copy(const fs::path& file) override
    {
        const fs::path log = scratch_.Log();
        const ProcessEnd end = RunShown(Args(Pass::Copy, 0, file), "copy", log);
        Started(end);
        scratch_.Remove(log);
        if (!end.Crash.empty() || end.ExitCode != 0) {
            scratch_.Remove(file);
            return false;
        }
        return true;
    }

    void Score(std::vector<Candidate>& candidates, std::int64_t bps) override
    {
        const FilmFacts& f = plan_.Facts;
        const std::vector<Sample> samples = Samples();
        const std::string count = IntToText(static_cast<std::int64_t>(candidates.size()));
        const std::string joined = "concat=n=" + IntToText(static_cast<std::int64_t>(samples.size())) + ":v=1:a=0" +
                                   (plan_.Out.Fps.empty() ? "" : ",fps=" + plan_.Out.Fps);
        const auto sourceSize = [&](const Candidate& c) { return c.Width == f.Width && c.Height == f.Height; };
        std::vector<fs::path> files;
        for (std::size_t n = 0; n < candidates.size(); ++n)
            files.push_back(scratch_.Sample(static_cast<int>(n), ".mkv"));
        double total = 0;
        for (const Sample& sample : samples)
            total += sample.Seconds;
        progress_.Seconds = total;
        // The samples end to end, read once, and each candidate in `which` made of them as the
        // fit would make it, in one pass at its rate: one run for all.
        const auto encodeAll = [&](const std::vector<std::size_t>& which, const std::vector<std::int64_t>& rates) {
            std::vector<std::string> encode = Head("error");
            AddSampleInputs(samples, encode);
            std::string graph = Joined(samples.size(), 0) + joined + ",split=" + IntToText(static_cast<std::int64_t>(which.size()));
            for (std::size_t n : which)
                graph += "[s" + IntToText(static_cast<std::int64_t>(n)) + "]";
            for (std::size_t n : which) {
                const Candidate& c = candidates[n];
                const std::string i = IntToText(static_cast<std::int64_t>(n));
                graph += ";[s" + i + "]" +
                         (sourceSize(c) ? "null" : ScaleFilter(c.Width, c.Height)) +
                         "[v" + i + "]";
            }
            encode.insert(encode.end(), {"-filter_complex", graph});
            for (std::size_t n : which) {
                encode.insert(encode.end(), {"-map", "[v" + IntToText(static_cast<std::int64_t>(n)) + "]"});
                AddEncoder(rates[n], total, encode);
                encode.insert(encode.end(), plan_.VideoArgs.begin(), plan_.VideoArgs.end());
                encode.insert(encode.end(), {"-an", "-sn", "-f", "matroska", "file:" + TextOf(files[n])});
            }
            return Score(encode, files[which.front()], "scoring " + count + " pictures", rates[which.front()], nullptr);
        };
        std::vector<std::size_t> all(candidates.size());
        for (std::size_t n = 0; n < all.size(); ++n)
            all[n] = n;
        std::vector<std::int64_t> rates(candidates.size(), bps);
        for (std::size_t n = 0; n < candidates.size(); ++n)
            if (candidates[n].Bps > 0)
                rates[n] = candidates[n].Bps;
        double seconds = encodeAll(all, rates);
        // An encoder in one pass over a few seconds may spend a third more or less than it is
        // set to, and more at one size than another: where a candidate strays more than 2 %
        // from its rate, it is made again at the rate that corrects it, up to three times (one
        // correction left 854x480 of a fractal zoom 11 % over), so that each is scored at the
        // bytes the fit will give it.
        const auto spentBps = [&](std::size_t n) {
            std::error_code unread;
            const auto bytes = fs::file_size(files[n], unread);
            return unread ? 0.0 : static_cast<double>(bytes) * 8 / total;
        };
        for (int round = 0; round < 3; ++round) {
            std::vector<std::size_t> again;
            for (std::size_t n = 0; n < candidates.size(); ++n) {
                const double spent = spentBps(n);
                if (candidates[n].Bps == 0 && spent > 0 && std::abs(spent / static_cast<double>(bps) - 1) > 0.02) {
                    rates[n] = std::max<std::int64_t>(
                        RateStep(*plan_.With), std::llround(static_cast<double>(rates[n]) * static_cast<double>(bps) / spent));
                    again.push_back(n);
                }
            }
            if (again.empty())
                break;
            seconds += encodeAll(again, rates);
        }
        for (std::size_t n = 0; n < candidates.size(); ++n)
            candidates[n].SampleBps = spentBps(n);
        // Each scaled back up to the source's size and set beside the same samples of the source.
        // The ssim filter's score is logged at the level of information.
        std::vector<std::string> score = Head("info");
        for (const fs::path& file : files)
            score.insert(score.end(), {"-i", "file:" + TextOf(file)});
        AddSampleInputs(samples, score);
        std::string compare = Joined(samples.size(), candidates.size()) + joined + ",setsar=1,split=" + count;
        for (std::size_t n = 0; n < candidates.size(); ++n)
            compare += "[r" + IntToText(static_cast<std::int64_t>(n)) + "]";
        for (std::size_t n = 0; n < candidates.size(); ++n) {
            const std::string i = IntToText(static_cast<std::int64_t>(n));
            compare += ";[" + i + ":v]scale=" + IntToText(f.Width) + ":" + IntToText(f.Height) + ":flags=bicubic,setsar=1[a" + i +
                       "];[a" + i + "][r" + i + "]ssim@c" + i + "[o" + i + "]";
        }
        score.insert(score.end(), {"-filter_complex", compare});
        for (std::size_t n = 0; n < candidates.size(); ++n)
            score.insert(score.end(), {"-map", "[o" + IntToText(static_cast<std::int64_t>(n)) + "]", "-f", "null", "-"});
        std::vector<std::optional<double>> ssim(candidates.size());
        seconds += Score(score, files.front(), "scoring " + count + " pictures", bps, &ssim);
        for (const fs::path& file : files)
            scratch_.Remove(file);
        for (std::size_t n = 0; n < candidates.size(); ++n) {
            if (!ssim[n])
                throw EStatus(Exit::NoAnswer, "FFmpeg's ssim filter gave no score for " + IntToText(candidates[n].Width) + "x" +
                                                IntToText(candidates[n].Height));
            candidates[n].Ssim = *ssim[n];
        }
        candidates.front().FfmpegSeconds = seconds;
        progress_.Seconds = plan_.Seconds();
    }

    double NeedBps() override
    {
        const std::vector<Sample> samples = NeedSamples();
        double total = 0;
        for (const Sample& sample : samples)
            total += sample.Seconds;
        progress_.Seconds = total;
        std::string graph = Joined(samples.size(), 0) + "concat=n=" + IntToText(static_cast<std::int64_t>(samples.size())) + ":v=1:a=0";
        if (!plan_.Out.Fps.empty())
            graph += ",fps=" + plan_.Out.Fps;
        if (plan_.Out.Height > 0)
            graph += "," + ScaleFilter(plan_.Out.Width, plan_.Out.Height);
        std::vector<std::string> args = Head("error");
        AddSampleInputs(samples, args);
        args.insert(args.end(), {"-filter_complex", graph + "[v]", "-map", "[v]", "-c:v", std::string(plan_.With->Name)});
        for (const std::string_view option : plan_.With->OneQuality)
            args.emplace_back(option);
        AddSpeed(total, args);
        args.insert(args.end(), plan_.VideoArgs.begin(), plan_.VideoArgs.end());
        const fs::path file = scratch_.Sample(0, ".mkv");
        args.insert(args.end(), {"-an", "-sn", "-f", "matroska", "file:" + TextOf(file)});
        Score(args, file, "measuring what the film needs", 0, nullptr);
        std::error_code unread;
        const auto bytes = fs::file_size(file, unread);
        scratch_.Remove(file);
        progress_.Seconds = plan_.Seconds();
        if (unread || total <= 0)
            throw EStatus(Exit::NoAnswer, "FFmpeg wrote nothing of the samples that measure what '" + plan_.Input + "' needs");
        return static_cast<double>(bytes) * 8 / total;
    }

private:
    struct Sample {
        double Start = 0, Seconds = 0;
    };

    // What a film needs is measured on more of it than a scoring: a tenth of the part (4 s at
    // the least, 30 at the most, all of a shorter one) in up to six samples of 2 s and more, so
    // that a film that changes as it goes is met where it does.
    std::vector<Sample> NeedSamples() const
    {
        const FilmFacts& f = plan_.Facts;
        const double from = static_cast<double>(plan_.Start.Seconds());
        const double part = std::min(plan_.Seconds(), static_cast<double>(f.Length.Seconds()) - from);
        const double all = std::min(part, std::clamp(part / 10, 4.0, 30.0));
        const int count = std::clamp(static_cast<int>(all / 2), 1, 6);
        std::vector<Sample> samples;
        for (int i = 0; i < count; ++i)
            samples.push_back({from + part * (2 * i + 1) / (2 * count) - all / count / 2, all / count});
        if (count == 1)
            samples.front().Start = std::max(from, samples.front().Start);
        return samples;
    }

    // Three samples spread through the part, an eighth of it in all (3 s at the least, 6 at
    // the most), each where a third of the part has its middle.
    std::vector<Sample> Samples() const
    {
        const FilmFacts& f = plan_.Facts;
        const double from = static_cast<double>(plan_.Start.Seconds());
        const double part = std::min(plan_.Seconds(), static_cast<double>(f.Length.Seconds()) - from);
        const double each = std::min(part, std::clamp(part / 8, 3.0, 6.0)) / 3;
        std::vector<Sample> samples;
        for (int i = 0; i < 3; ++i)
            samples.push_back({from + part * (2 * i + 1) / 6 - each / 2, each});
        return samples;
    }

    // Every run's start: quiet but for `level`, its progress on standard output.
    std::vector<std::string> Head(const std::string& level) const
    {
        return {plan_.Ffmpeg, "-hide_banner", "-nostdin", "-y", "-loglevel", level, "-nostats", "-progress", "pipe:1"};
    }

    // Each sample as an input of its own.
    void AddSampleInputs(const std::vector<Sample>& samples, std::vector<std::string>& args) const
    {
        for (const Sample& sample : samples) {
            args.insert(args.end(), {"-ss", SecondsText(FilmLength{std::llround(sample.Start * 1e6)}), "-t",
                                     SecondsText(FilmLength{std::llround(sample.Seconds * 1e6)}), "-i", "file:" + plan_.Input});
        }
    }

    // The picture drawn at `width` x `height` in square pixels, as the fit and its samples make it.
    static std::string ScaleFilter(int width, int height)
    {
        return "scale=" + IntToText(width) + ":" + IntToText(height) + ":flags=lanczos,setsar=1";
    }

    // FFmpeg run with its progress told and its words in `log`.
    ProcessEnd RunShown(const std::vector<std::string>& args, const std::string& what, const fs::path& log)
    {
        progress_.Start(what);
        const ProcessEnd end =
            RunProgram({plan_.Ffmpeg, args, [&](std::string_view line) { progress_.Line(line); }, TextOf(log), cancel_});
        progress_.End();
        return end;
    }

    // "[1:v:0][2:v:0]..." for `count` inputs from `first`.
    static std::string Joined(std::size_t count, std::size_t first)
    {
        std::string pads;
        for (std::size_t i = 0; i < count; ++i)
            pads += "[" + IntToText(static_cast<std::int64_t>(first + i)) + ":v:0]";
        return pads;
    }

    // One scoring run; where `ssim` asks, the score each ssim filter "c0", "c1", ... logs
    // ("[ssim@c1 @ 0x..] SSIM Y:0.98 (17.2) U:0.99 (19.8) V:0.99 (20.1) All:0.985 (18.2)").
    double Score(const std::vector<std::string>& args, const fs::path& out, const std::string& what, std::int64_t bps,
                 std::vector<std::optional<double>>* ssim)
    {
        const fs::path log = scratch_.Log("score");
        const ProcessEnd end = RunShown(args, what, log);
        const double seconds = progress_.Elapsed();
        Started(end);
        if (!end.Crash.empty() || end.ExitCode != 0)
            Failed(log, out, what, end, bps);
        if (ssim)
            for (const std::string& line : LogLines(log)) {
                const std::size_t name = line.find("[ssim@c"), all = line.find(" All:");
                if (name == std::string::npos || all == std::string::npos)
                    continue;
                const auto n = TryTextToInt(line.substr(name + 7, line.find(' ', name) - name - 7));
                const std::string rest = line.substr(all + 5);
                try {
                    if (n && *n >= 0 && static_cast<std::size_t>(*n) < ssim->size())
                        (*ssim)[static_cast<std::size_t>(*n)] = ParsePlainDecimal(rest.substr(0, rest.find(' ')));
                } catch (const std::runtime_error&) {
                }
            }
        scratch_.Remove(log);
        return seconds;
    }

    std::vector<std::string> Args(Pass pass, std::int64_t bps, const fs::path& out) const
    {
        const FitPlan& p = plan_;
        std::vector<std::string> args = Head("error");
        // A part is sought on the input to a point a lead before it, then cut to the frame on the
        // output: an MPEG-TS or PS film, which has no index, is sought by its bytes and lands a
        // keyframe or two off, and a subtitle that starts before the part, left in, would move
        // every stream of an MKV or MP4 later by as much. On the input too, it is read to the
        // part's end and no further.
        const std::int64_t lead = std::min(p.Start.Microseconds, PartLead);
        if (p.Start.Microseconds > lead)
            args.insert(args.end(), {"-ss", SecondsText(FilmLength{p.Start.Microseconds - lead})});
        if (p.Cut)
            args.insert(args.end(), {"-t", SecondsText(FilmLength{lead + p.Cut->Microseconds})});
        args.insert(args.end(), {"-i", "file:" + p.Input});
        if (lead > 0)
            args.insert(args.end(), {"-ss", SecondsText(FilmLength{lead})});
        if (p.Cut) {
            // The subtitles of the part alone. Half a frame past its end, for every frame that
            // starts before it: a container that keeps time to the millisecond puts the last
            // one's end a hair past it.
            const double fps = p.Facts.FrameRate > 0 ? p.Facts.FrameRate : 25;
            args.insert(args.end(), {"-t", SecondsText(FilmLength{p.Cut->Microseconds + std::llround(5e5 / fps)})});
        }
        args.insert(args.end(), {"-map", "0:v:0"});
        for (const PlannedTrack& t : p.Tracks)
            args.insert(args.end(), {"-map", "0:a:" + IntToText(t.Source)});
        if (p.Subtitles)
            args.insert(args.end(), {"-map", "0:s?"});
        if (pass == Pass::Copy)
            args.insert(args.end(), {"-c:v", "copy"});
        else
            EncodeArgs(pass, bps, args);
        for (std::size_t i = 0; i < p.Tracks.size(); ++i) {
            const PlannedTrack& t = p.Tracks[i];
            const std::string n = IntToText(static_cast<std::int64_t>(i));
            if (t.Copy || pass == Pass::Copy) {
                args.insert(args.end(), {"-c:a:" + n, "copy"});
                continue;
            }
            args.insert(args.end(), {"-c:a:" + n, std::string(p.Into->AudioCodec), "-b:a:" + n, IntToText(t.Kbps) + "k"});
            if (t.Channels > 0)
                args.insert(args.end(), {"-ac:a:" + n, IntToText(t.Channels)});
            const int channels = t.Channels > 0 ? t.Channels : p.Facts.Audio[static_cast<std::size_t>(t.Source)].Channels;
            if (const std::string_view layout = SurroundLayout(channels); !layout.empty())
                args.insert(args.end(), {"-filter:a:" + n, "aformat=channel_layouts=" + std::string(layout)});
        }
        if (p.Tracks.empty())
            args.push_back("-an");
        if (p.Subtitles)
            args.insert(args.end(), {"-c:s", std::string(p.Into->SubtitleCodec)});
        else
            args.push_back("-sn");
        // An MP4 whose index comes first plays while it downloads; Apple's players take HEVC
        // only under the tag that keeps its parameters in the sample description.
        if (p.Into->Format == "mp4") {
            args.insert(args.end(), {"-movflags", "+faststart"});
            if (pass != Pass::Copy && p.With->Name == "libx265")
                args.insert(args.end(), {"-tag:v", "hvc1"});
        }
        args.insert(args.end(), {"-f", std::string(p.Into->Format), "file:" + TextOf(out)});
        return args;
    }

    // A value inside a list of FFmpeg's key=value:key=value options, escaped so that none of
    // its characters (a ':' of a file's name, a Windows drive's among them) ends or splits it.
    static std::string OptionValue(const std::string& text)
    {
        std::string escaped;
        for (const char c : text) {
            if (c == '\\' || c == ':' || c == '=' || c == '\'')
                escaped += '\\';
            escaped += c;
        }
        return escaped;
    }

    static std::string SecondsText(FilmLength length)
    {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%lld.%06lld", static_cast<long long>(length.Microseconds / 1000000),
                      static_cast<long long>(length.Microseconds % 1000000));
        return seconds;
    }

    // The video's encoder at `bps`, with the settings fit gives it; the options after "--" come
    // later and so override them. VP9 at FFmpeg's own settings uses one thread a tile column
    // and its slowest good speed: with row threads at speed 2 it takes about half the time,
    // within 0.0006 of the SSIM; from speed 3 its rate control overshoots by half
    // (bench/vp9-speed, docs/fit.md).
    // An encoder whose threads lead its rate control astray on few frames (libx264) is given
    // no more of them than `seconds` of frames keep it to its rate.
    void AddEncoder(std::int64_t bps, double seconds, std::vector<std::string>& args) const
    {
        args.insert(args.end(), {"-c:v", std::string(plan_.With->Name), "-b:v", IntToText(bps)});
        AddSpeed(seconds, args);
    }

    // The encoder's speed, and its threads: on the cores the plan gives it, where films are
    // encoded side by side, no more than one and a half a core, as libx264 takes of its own.
    void AddSpeed(double seconds, std::vector<std::string>& args) const
    {
        if (plan_.With->Name == "libvpx-vp9")
            args.insert(args.end(), {"-deadline", "good", "-cpu-used", "2", "-row-mt", "1"});
        const unsigned given = plan_.CoresNow ? plan_.CoresNow() : plan_.Cores;
        const unsigned cores = given > 0 ? given : UsableCores();
        int threads = EncoderThreads(*plan_.With, seconds * plan_.Out.FrameRate, cores);
        if (threads == 0 && given > 0)
            threads = std::max(1, static_cast<int>(cores * 3 / 2));
        if (threads > 0)
            args.insert(args.end(), {"-threads", IntToText(threads)});
    }

    // The video's and the audio's encoders, and the pass.
    void EncodeArgs(Pass pass, std::int64_t bps, std::vector<std::string>& args) const
    {
        const FitPlan& p = plan_;
        AddEncoder(bps, p.Seconds(), args);
        // Every pass times the frames alike: left to FFmpeg, the statistics' pass would keep the
        // source's time stamps and an MP4 pass even them out, a frame more or less than the
        // statistics hold. FFmpeg before 5.1 knows the option by its older, global name.
        args.insert(args.end(), {oldTiming_ ? "-vsync" : "-fps_mode", std::string(p.Into->FpsMode)});
        if (pass != Pass::Only) {
            const std::string number = pass == Pass::First ? "1" : "2";
            const std::string log = TextOf(scratch_.PassLog());
            if (p.With->Name == "libx265")
                args.insert(args.end(), {"-x265-params", "pass=" + number + ":stats=" + OptionValue(log + ".x265") + ":log-level=error"});
            else
                args.insert(args.end(), {"-pass", number, "-passlogfile", log});
        }
        // The frames kept, then the picture: scaling fewer frames is less work.
        std::string filters;
        if (!p.Out.Fps.empty())
            filters = "fps=" + p.Out.Fps;
        if (p.Out.Height > 0)
            filters += (filters.empty() ? "" : ",") + ScaleFilter(p.Out.Width, p.Out.Height);
        if (!filters.empty())
            args.insert(args.end(), {"-vf", filters});
        args.insert(args.end(), p.VideoArgs.begin(), p.VideoArgs.end());
    }

    // One run of FFmpeg into `out`; the seconds it took. `k` is the encode's number, 0 for the
    // first pass.
    double Run(Pass pass, std::int64_t bps, const fs::path& out, const std::string& what, int k)
    {
        const fs::path log = scratch_.Log();
        ProcessEnd end = RunShown(Args(pass, bps, out), what, log);
        if (end.Started() && end.ExitCode != 0 && !ran_ && !oldTiming_ && Says(LogLines(log), "Unrecognized option 'fps_mode'")) {
            oldTiming_ = true;
            end = RunShown(Args(pass, bps, out), what, log);
        }
        const double seconds = progress_.Elapsed();
        Started(end);
        if (!end.Crash.empty() || end.ExitCode != 0) {
            // Asked only when FFmpeg fails, so that a fit that works pays nothing for it.
            if (!ran_ && end.Crash.empty())
                NoEncoder();
            Failed(log, out, k == 0 ? "the first pass" : "encode " + IntToText(k), end, bps);
        }
        ran_ = true;
        scratch_.Remove(log);
        return seconds;
    }

    // Raises EStatus where FFmpeg was interrupted or did not start.
    void Started(const ProcessEnd& end) const
    {
        if (end.Interrupted || Interrupted())
            throw EStatus(Exit::Interrupted, "interrupted: FFmpeg was stopped, and nothing it wrote is left behind");
        if (end.Cancelled || Cancelled())
            throw EStatus(Exit::Interrupted, "cancelled: FFmpeg was stopped, and nothing it wrote is left behind");
        if (end.How == ProcessEnd::Start::NotFound)
            throw EStatus(Exit::NoAnswer,
                          "FFmpeg (" + plan_.Ffmpeg + ") was not found; " + std::string(FfmpegAdvice()) + ", or give " + plan_.Names.Ffmpeg + " PATH");
        if (end.How == ProcessEnd::Start::NoLog)
            throw EStatus(Exit::NoAnswer, "nothing can be written beside '" + plan_.Output + "': " + end.Why);
        if (!end.Started())
            throw EStatus(Exit::NoAnswer, "FFmpeg (" + plan_.Ffmpeg + ") could not be started: " + end.Why);
    }

    [[noreturn]] void Failed(const fs::path& log, const fs::path& out, const std::string& which, const ProcessEnd& end,
                             std::int64_t bps)
    {
        const std::vector<std::string> lines = LogLines(log);
        const std::vector<std::string> quoted = ErrorLines(lines, 5);
        // On a full disk FFmpeg's own words may not have been written either: the disk tells,
        // while the partial file still holds its place.
        std::error_code ignored;
        const fs::space_info room = fs::space(out.has_parent_path() ? out.parent_path() : fs::path("."), ignored);
        const bool full = Says(lines, "No space left on device") || (!ignored && room.available < 1024 * 1024);
        if (const auto least = LeastKbps(lines); least && !full) {
            scratch_.Remove(out);
            scratch_.Remove(log);
            throw ERateTooLow(std::string(plan_.With->Name) + " takes no rate below " + IntToText(*least) +
                                  " kbit/s for this film, and was set to " + Fixed(static_cast<double>(bps) / 1000, 3),
                              *least * 1000);
        }
        std::string message;
        if (full)
            message = "the disk is full: " + which + " was stopped and its partial file removed";
        else if (!end.Crash.empty())
            message = "FFmpeg crashed in " + which + " (" + end.Crash + ")";
        else
            message = "FFmpeg failed in " + which + " (exit status " + IntToText(end.ExitCode) + ")";
        scratch_.Remove(out);
        if (!lines.empty()) {
            // FFmpeg's own words stay beside the output, for the user to read.
            const fs::path kept = PathOf(plan_.Output + ".ffmpeg.log");
            fs::rename(log, kept, ignored);
            if (!ignored) {
                scratch_.Keep(log);
                message += "; FFmpeg's output is in " + TextOf(kept);
            }
            for (const std::string& line : quoted)
                message += "\n  " + line;
        }
        throw EStatus(Exit::NoAnswer, message);
    }

    // The least rate the encoder takes for this film, where it refused one for being too low
    // ("requested bitrate is too low. estimated minimum is 5 kbps", libx264 in its second pass).
    static std::optional<std::int64_t> LeastKbps(const std::vector<std::string>& lines)
    {
        static constexpr std::string_view words = "estimated minimum is ";
        for (const std::string& line : lines)
            if (const std::size_t at = line.find(words); at != std::string::npos) {
                const std::string rest = line.substr(at + words.size());
                if (const auto kbps = TryTextToInt64(rest.substr(0, rest.find(' '))))
                    return *kbps;
            }
        return std::nullopt;
    }

    // Fails with the encoders this FFmpeg has where it lacks the one asked for.
    void NoEncoder()
    {
        std::set<std::string> names;
        const ProcessEnd end = RunProgram({plan_.Ffmpeg,
                                           {plan_.Ffmpeg, "-hide_banner", "-encoders"},
                                           [&](std::string_view line) {
                                               // " V....D libx264   libx264 H.264 ..."
                                               if (line.size() > 8 && line[0] == ' ' && line[1] == 'V') {
                                                   const std::string_view rest = line.substr(8);
                                                   names.insert(std::string(rest.substr(0, rest.find(' '))));
                                               }
                                           },
                                           "", cancel_});
        if (end.Interrupted || Interrupted())
            throw EStatus(Exit::Interrupted, "interrupted before an encode began; nothing was written");
        if (end.Cancelled || Cancelled())
            throw EStatus(Exit::Interrupted, "cancelled before an encode began; nothing was written");
        // An FFmpeg that cannot even list its encoders has said what is wrong in the run before.
        if (!end.Started() || end.ExitCode != 0 || names.empty() || names.count(std::string(plan_.With->Name)))
            return;
        std::vector<std::string_view> has;
        for (const Encoder& e : KnownEncoders())
            if (names.count(std::string(e.Name)))
                has.push_back(e.Name);
        throw EStatus(Exit::NoAnswer, "this FFmpeg has no " + std::string(plan_.With->Name) +
                                        " encoder; of those fit uses it has " + (has.empty() ? std::string("none") : NamesOf(has)) +
                                        " ('ffmpeg -encoders' lists them all)");
    }

    bool Cancelled() const { return cancel_ && cancel_->Cancelled(); }

    const FitPlan& plan_;
    Scratch& scratch_;
    const CancelToken* cancel_;
    Progress progress_;
    bool ran_ = false;
    bool oldTiming_ = false;
};

} // namespace

std::unique_ptr<FilmEncoder> FfmpegEncoder(const FitPlan& plan, Scratch& scratch, ProgressSink& progress, const CancelToken* cancel)
{
    return std::make_unique<Ffmpeg>(plan, scratch, progress, cancel);
}

} // namespace lumeto::fit
