// SPDX-License-Identifier: MIT
#include "cli/FfmpegEncoder.h"

#include "cli/FilmProbe.h"
#include "cli/FitLoop.h"
#include "cli/FitPlan.h"
#include "cli/Process.h"
#include "cli/Scratch.h"
#include "cli/Services.h"
#include "core/IntText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <set>

namespace lumeto::cli {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> LastLines(const fs::path& log, std::size_t count)
{
    std::ifstream in(log, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        lines.push_back(line);
        if (lines.size() > count)
            lines.erase(lines.begin());
    }
    return lines;
}

// One line on a terminal, kept up to date from FFmpeg's -progress output.
struct Progress {
    bool Shown = false;
    std::string What;
    double Seconds = 0;
    std::int64_t DoneMicroseconds = 0;
    std::int64_t Frames = 0;
    std::string Speed;
    std::chrono::steady_clock::time_point Started;

    void Start(std::string what, std::ostream& err)
    {
        What = std::move(what);
        DoneMicroseconds = 0;
        Frames = 0;
        Speed.clear();
        Started = std::chrono::steady_clock::now();
        Show(err);
    }
    void Line(std::string_view line, std::ostream& err)
    {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return;
        const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "out_time_us")
            DoneMicroseconds = TextToInt64Def(value, DoneMicroseconds);
        else if (key == "frame")
            Frames = TextToInt64Def(value, Frames);
        else if (key == "speed")
            Speed = std::string(value);
        else if (key == "progress")
            Show(err);
    }
    double Elapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count(); }
    void Show(std::ostream& err) const
    {
        if (!Shown)
            return;
        const double share = Seconds > 0 ? std::clamp(DoneMicroseconds / 1e6 / Seconds, 0.0, 1.0) : 0.0;
        std::string left = "--:--";
        if (share > 0.01) {
            const long remaining = static_cast<long>(Elapsed() / share * (1 - share) + 0.5);
            char text[32];
            std::snprintf(text, sizeof text, "%ld:%02ld", remaining / 60, remaining % 60);
            left = text;
        }
        err << "\r" << What << ": " << static_cast<int>(share * 100) << " %"
            << (Speed.empty() || Speed == "N/A" ? "" : " at " + Speed) << ", " << left << " left\x1b[K" << std::flush;
    }
    void Clear(std::ostream& err) const
    {
        if (Shown)
            err << "\r\x1b[K" << std::flush;
    }
};

enum class Pass { Only, First, Second };

class Ffmpeg final : public FilmEncoder {
public:
    Ffmpeg(const FitPlan& plan, Scratch& scratch, std::ostream& err) : plan_(plan), scratch_(scratch), err_(err)
    {
        progress_.Shown = !plan.Quiet && StandardErrorIsTerminal();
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
            tally = CountPackets(file.string());
        } catch (const EProbeError& e) {
            throw EStatus(ExitNoAnswer, "the first pass's file cannot be read back: " + std::string(e.what()));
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

private:
    std::vector<std::string> Args(Pass pass, std::int64_t bps, const fs::path& out) const
    {
        const FitPlan& p = plan_;
        std::vector<std::string> args = {p.Ffmpeg, "-hide_banner", "-nostdin", "-y", "-loglevel", "error", "-nostats",
                                         "-progress", "pipe:1", "-i", "file:" + p.Input, "-map", "0:v:0", "-map", "0:a?"};
        if (p.Subtitles)
            args.insert(args.end(), {"-map", "0:s?"});
        // Every pass times the frames alike: left to FFmpeg, the statistics' pass would keep the
        // source's time stamps and an MP4 pass even them out, a frame more or less than the
        // statistics hold.
        args.insert(args.end(), {"-c:v", std::string(p.With->Name), "-b:v", IntToText(bps), "-fps_mode",
                                 std::string(p.Into->FpsMode)});
        if (pass != Pass::Only) {
            const std::string number = pass == Pass::First ? "1" : "2";
            const std::string log = scratch_.PassLog().string();
            if (p.With->Name == "libx265")
                args.insert(args.end(), {"-x265-params", "pass=" + number + ":stats=" + log + ".x265"});
            else
                args.insert(args.end(), {"-pass", number, "-passlogfile", log});
        }
        args.insert(args.end(), p.VideoArgs.begin(), p.VideoArgs.end());
        args.insert(args.end(), {"-c:a", std::string(p.Into->AudioCodec), "-b:a", IntToText(p.AudioKbps) + "k"});
        if (p.Subtitles)
            args.insert(args.end(), {"-c:s", std::string(p.Into->SubtitleCodec)});
        else
            args.push_back("-sn");
        args.insert(args.end(), {"-f", std::string(p.Into->Format), "file:" + out.string()});
        return args;
    }

    // One run of FFmpeg into `out`; the seconds it took. `k` is the encode's number, 0 for the
    // first pass.
    double Run(Pass pass, std::int64_t bps, const fs::path& out, const std::string& what, int k)
    {
        progress_.Start(what, err_);
        const fs::path log = scratch_.Log();
        const ProcessEnd end = RunProgram(plan_.Ffmpeg, Args(pass, bps, out),
                                          [&](std::string_view line) { progress_.Line(line, err_); }, log.string());
        const double seconds = progress_.Elapsed();
        progress_.Clear(err_);
        if (end.Interrupted || Interrupted())
            throw EStatus(ExitInterrupted, "interrupted: FFmpeg was stopped, and nothing it wrote is left behind");
        if (!end.Started)
            throw EStatus(ExitNoAnswer,
                          "FFmpeg (" + plan_.Ffmpeg + ") was not found; install Debian's ffmpeg package, or give --ffmpeg PATH");
        if (end.ExitCode != 0) {
            // Asked only when FFmpeg fails, so that a fit that works pays nothing for it.
            if (!ran_)
                NoEncoder();
            Failed(log, out, k, end.ExitCode);
        }
        ran_ = true;
        scratch_.Remove(log);
        return seconds;
    }

    [[noreturn]] void Failed(const fs::path& log, const fs::path& out, int k, int status)
    {
        const std::vector<std::string> tail = LastLines(log, 5);
        bool full = false;
        for (const std::string& line : tail)
            full = full || line.find("No space left on device") != std::string::npos;
        // On a full disk FFmpeg's own words may not have been written either: the disk tells,
        // while the partial file still holds its place.
        std::error_code ignored;
        const fs::space_info room = fs::space(out.has_parent_path() ? out.parent_path() : fs::path("."), ignored);
        full = full || (!ignored && room.available < 1024 * 1024);
        const std::string which = k == 0 ? "the first pass" : "encode " + IntToText(k);
        std::string message = full ? "the disk is full: " + which + " was stopped and its partial file removed"
                                   : "FFmpeg failed in " + which + " (exit status " + IntToText(status) + ")";
        scratch_.Remove(out);
        if (!tail.empty()) {
            // FFmpeg's own words stay beside the output, for the user to read.
            const fs::path kept = fs::path(plan_.Output + ".ffmpeg.log");
            fs::rename(log, kept, ignored);
            if (!ignored) {
                scratch_.Keep(log);
                message += "; FFmpeg's output is in " + kept.string();
            }
            for (const std::string& line : tail)
                message += "\n  " + line;
        }
        throw EStatus(ExitNoAnswer, message);
    }

    // Fails with the encoders this FFmpeg has where it lacks the one asked for.
    void NoEncoder()
    {
        std::set<std::string> names;
        const fs::path log = scratch_.Log("encoders");
        const ProcessEnd end = RunProgram(plan_.Ffmpeg, {plan_.Ffmpeg, "-hide_banner", "-encoders"},
                                          [&](std::string_view line) {
                                              // " V....D libx264   libx264 H.264 ..."
                                              if (line.size() > 8 && line[0] == ' ' && line[1] == 'V') {
                                                  const std::string_view rest = line.substr(8);
                                                  names.insert(std::string(rest.substr(0, rest.find(' '))));
                                              }
                                          },
                                          log.string());
        scratch_.Remove(log);
        if (end.Interrupted || Interrupted())
            throw EStatus(ExitInterrupted, "interrupted before an encode began; nothing was written");
        if (!end.Started || names.count(std::string(plan_.With->Name)))
            return;
        std::vector<std::string_view> has;
        for (const Encoder& e : KnownEncoders())
            if (names.count(std::string(e.Name)))
                has.push_back(e.Name);
        throw EStatus(ExitNoAnswer, "this FFmpeg has no " + std::string(plan_.With->Name) +
                                        " encoder; of those fit uses it has " + (has.empty() ? std::string("none") : NamesOf(has)) +
                                        " ('ffmpeg -encoders' lists them all)");
    }

    const FitPlan& plan_;
    Scratch& scratch_;
    std::ostream& err_;
    Progress progress_;
    bool ran_ = false;
};

} // namespace

std::unique_ptr<FilmEncoder> FfmpegEncoder(const FitPlan& plan, Scratch& scratch, std::ostream& err)
{
    return std::make_unique<Ffmpeg>(plan, scratch, err);
}

} // namespace lumeto::cli
