// SPDX-License-Identifier: MIT
#include "cli/Fit.h"

#include "cli/Cli.h"
#include "cli/FilmProbe.h"
#include "cli/Process.h"
#include "cli/Rates.h"
#include "core/Calculator.h"
#include "core/IntText.h"
#include "core/Quantities.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#define LUMETO_ISATTY _isatty
#define LUMETO_GETPID _getpid
#else
#include <unistd.h>
#define LUMETO_ISATTY isatty
#define LUMETO_GETPID getpid
#endif

namespace lumeto::cli {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int MostEncodes = 3;
// Close enough: a "700 MB" film 0.4 % under still goes on a 700 MB CD with room to spare.
constexpr double CloseEnough = 0.004;
constexpr int ExitInterrupted = 130;

struct Container {
    std::string_view Extension;
    std::string_view Format;
    std::string_view AudioCodec;
    // How subtitles go into it; empty: they do not.
    std::string_view SubtitleCodec;
};
constexpr Container Containers[] = {
    {".mkv", "matroska", "aac", "copy"},
    {".mp4", "mp4", "aac", "mov_text"},
    {".webm", "webm", "libopus", "webvtt"},
    {".avi", "avi", "libmp3lame", ""},
};

struct Encoder {
    std::string_view Name;
    // The containers it suits, the first its own.
    std::vector<std::string_view> Extensions;
    bool TwoPasses;
    // FFmpeg hands it the rate in whole kbit/s (truncated or rounded), whatever it is given.
    bool WholeKbps;
};
const Encoder Encoders[] = {
    {"libx264", {".mkv", ".mp4"}, true, true},
    {"libx265", {".mkv", ".mp4"}, true, true},
    {"libvpx-vp9", {".webm", ".mkv"}, true, true},
    {"libsvtav1", {".mkv", ".mp4", ".webm"}, false, false},
    {"libxvid", {".avi", ".mkv"}, true, false},
};

class EFit : public std::runtime_error {
public:
    EFit(int status, const std::string& message) : std::runtime_error(message), Status(status) {}
    int Status;
};

[[noreturn]] void Usage(const std::string& message) { throw EFit(ExitUsage, message); }
[[noreturn]] void NoFit(const std::string& message) { throw EFit(ExitNoAnswer, message); }

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string NamesOf(const std::vector<std::string_view>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
    return text;
}

// Every file a fit makes beside the output, removed however it ends.
class Scratch {
public:
    Scratch(const fs::path& output)
    {
        const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
        base_ = folder / ("." + output.filename().string() + ".lumeto-" + std::to_string(LUMETO_GETPID()));
    }
    ~Scratch() { RemoveAll(); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    fs::path Encode(int k, std::string_view extension)
    {
        return Track(fs::path(base_.string() + "-" + std::to_string(k) + std::string(extension)));
    }
    fs::path PassLog() const { return fs::path(base_.string() + "-pass"); }
    fs::path Log(std::string_view what = "ffmpeg") { return Track(fs::path(base_.string() + "." + std::string(what) + ".log")); }
    // Lets the file outlive the fit (the output, or the log of a failure).
    void Keep(const fs::path& file) { files_.erase(file); }
    void Remove(const fs::path& file)
    {
        std::error_code ignored;
        fs::remove(file, ignored);
        files_.erase(file);
    }
    void RemoveAll()
    {
        std::error_code ignored;
        for (const fs::path& f : files_)
            fs::remove(f, ignored);
        files_.clear();
        // Whatever the encoders wrote under the pass log's name: "-0.log", ".mbtree", ".cutree".
        const fs::path folder = base_.parent_path().empty() ? fs::path(".") : base_.parent_path();
        const std::string prefix = PassLog().filename().string();
        for (const auto& entry : fs::directory_iterator(folder, ignored))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                fs::remove(entry.path(), ignored);
    }

private:
    fs::path Track(fs::path file)
    {
        files_.insert(file);
        return file;
    }
    fs::path base_;
    std::set<fs::path> files_;
};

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

// The video encoders of this FFmpeg, from "ffmpeg -encoders".
std::optional<std::set<std::string>> VideoEncoders(const std::string& ffmpeg, Scratch& scratch)
{
    std::set<std::string> names;
    const fs::path log = scratch.Log("encoders");
    const ProcessEnd end = RunProgram(ffmpeg, {ffmpeg, "-hide_banner", "-encoders"},
                                      [&](std::string_view line) {
                                          // " V....D libx264   libx264 H.264 ..."
                                          if (line.size() > 8 && line[0] == ' ' && line[1] == 'V') {
                                              const std::string_view rest = line.substr(8);
                                              names.insert(std::string(rest.substr(0, rest.find(' '))));
                                          }
                                      },
                                      log.string());
    scratch.Remove(log);
    if (end.Interrupted || Interrupted())
        throw EFit(ExitInterrupted, "interrupted before an encode began; nothing was written");
    if (!end.Started)
        return std::nullopt;
    return names;
}

struct Progress {
    bool Shown = false;
    int Encode = 0, Pass = 0, Passes = 0;
    double Seconds = 0;
    std::int64_t DoneMicroseconds = 0;
    std::string Speed;
    std::chrono::steady_clock::time_point Started;

    void Line(std::string_view line, std::ostream& err)
    {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return;
        const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "out_time_us")
            DoneMicroseconds = TextToInt64Def(value, DoneMicroseconds);
        else if (key == "speed")
            Speed = std::string(value);
        else if (key == "progress")
            Show(err);
    }
    void Show(std::ostream& err) const
    {
        if (!Shown)
            return;
        const double share = Seconds > 0 ? std::clamp(DoneMicroseconds / 1e6 / Seconds, 0.0, 1.0) : 0.0;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
        std::string left = "--:--";
        if (share > 0.01) {
            const long remaining = static_cast<long>(elapsed / share * (1 - share) + 0.5);
            char text[32];
            std::snprintf(text, sizeof text, "%ld:%02ld", remaining / 60, remaining % 60);
            left = text;
        }
        err << "\rencode " << Encode << " of at most " << MostEncodes << ", pass " << Pass << " of " << Passes << ": "
            << static_cast<int>(share * 100) << " %" << (Speed.empty() || Speed == "N/A" ? "" : " at " + Speed) << ", "
            << left << " left\x1b[K" << std::flush;
    }
    void Clear(std::ostream& err) const
    {
        if (Shown)
            err << "\r\x1b[K" << std::flush;
    }
};

struct EncodeResult {
    std::int64_t Kbps = 0;
    std::uint64_t Bytes = 0;
};

struct Plan {
    const FitOptions* Options = nullptr;
    const Container* Into = nullptr;
    const Encoder* With = nullptr;
    int Passes = 2;
    bool Subtitles = false;
    double Seconds = 0;
    std::int32_t AudioKbps = 128;
};

// Fails with the encoders this FFmpeg has where it lacks the one asked for.
void NoEncoder(const Plan& p, Scratch& scratch)
{
    const auto available = VideoEncoders(p.Options->Ffmpeg, scratch);
    if (!available || available->count(std::string(p.With->Name)))
        return;
    std::vector<std::string_view> has;
    for (const Encoder& e : Encoders)
        if (available->count(std::string(e.Name)))
            has.push_back(e.Name);
    NoFit("this FFmpeg has no " + std::string(p.With->Name) + " encoder; of those fit uses it has " +
          (has.empty() ? std::string("none") : NamesOf(has)) + " ('ffmpeg -encoders' lists them all)");
}

std::vector<std::string> PassArgs(const Plan& p, const std::string& ffmpeg, std::int64_t bps, int pass,
                                  const fs::path& passLog, const fs::path& out)
{
    const FitOptions& o = *p.Options;
    std::vector<std::string> args = {ffmpeg, "-hide_banner", "-nostdin", "-y", "-loglevel", "error", "-nostats",
                                     "-progress", "pipe:1", "-i", "file:" + o.Input, "-map", "0:v:0"};
    const bool last = pass == p.Passes;
    if (last) {
        args.insert(args.end(), {"-map", "0:a?"});
        if (p.Subtitles)
            args.insert(args.end(), {"-map", "0:s?"});
    }
    args.insert(args.end(), {"-c:v", std::string(p.With->Name), "-b:v", IntToText(bps)});
    if (p.Passes == 2) {
        if (p.With->Name == "libx265")
            args.insert(args.end(), {"-x265-params", "pass=" + IntToText(pass) + ":stats=" + passLog.string() + ".x265"});
        else
            args.insert(args.end(), {"-pass", IntToText(pass), "-passlogfile", passLog.string()});
    }
    args.insert(args.end(), o.VideoArgs.begin(), o.VideoArgs.end());
    if (!last) {
#ifdef _WIN32
        args.insert(args.end(), {"-an", "-sn", "-f", "null", "NUL"});
#else
        args.insert(args.end(), {"-an", "-sn", "-f", "null", "/dev/null"});
#endif
        return args;
    }
    args.insert(args.end(), {"-c:a", std::string(p.Into->AudioCodec), "-b:a", IntToText(p.AudioKbps) + "k"});
    if (p.Subtitles)
        args.insert(args.end(), {"-c:s", std::string(p.Into->SubtitleCodec)});
    else
        args.push_back("-sn");
    args.insert(args.end(), {"-f", std::string(p.Into->Format), "file:" + out.string()});
    return args;
}

// One encode at `bps`, every pass of it, into `out`; the seconds FFmpeg took.
double Encode(const Plan& p, int k, std::int64_t bps, const fs::path& out, Scratch& scratch, Progress& progress,
            std::ostream& err)
{
    const FitOptions& o = *p.Options;
    double seconds = 0;
    for (int pass = 1; pass <= p.Passes; ++pass) {
        progress.Encode = k;
        progress.Pass = pass;
        progress.DoneMicroseconds = 0;
        progress.Speed.clear();
        progress.Started = std::chrono::steady_clock::now();
        progress.Show(err);
        const fs::path log = scratch.Log();
        const ProcessEnd end =
            RunProgram(o.Ffmpeg, PassArgs(p, o.Ffmpeg, bps, pass, scratch.PassLog(), out),
                       [&](std::string_view line) { progress.Line(line, err); }, log.string());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - progress.Started).count();
        progress.Clear(err);
        if (end.Interrupted || Interrupted())
            throw EFit(ExitInterrupted, "interrupted: FFmpeg was stopped, and nothing it wrote is left behind");
        if (!end.Started)
            NoFit("FFmpeg (" + o.Ffmpeg + ") was not found; install Debian's ffmpeg package, or give --ffmpeg PATH");
        // Asked only when FFmpeg fails, so that a fit that works pays nothing for it.
        if (end.ExitCode != 0 && k == 1 && pass == 1)
            NoEncoder(p, scratch);
        if (end.ExitCode != 0) {
            const std::vector<std::string> tail = LastLines(log, 5);
            bool full = false;
            for (const std::string& line : tail)
                full = full || line.find("No space left on device") != std::string::npos;
            // On a full disk FFmpeg's own words may not have been written either: the disk tells,
            // while the partial file still holds its place.
            std::error_code ignored;
            const fs::space_info room = fs::space(out.has_parent_path() ? out.parent_path() : fs::path("."), ignored);
            full = full || (!ignored && room.available < 1024 * 1024);
            std::string message = full ? "the disk is full: encode " + IntToText(k) + " was stopped and its partial file removed"
                                       : "FFmpeg failed in encode " + IntToText(k) + ", pass " + IntToText(pass) +
                                             " (exit status " + IntToText(end.ExitCode) + ")";
            if (!tail.empty()) {
                // FFmpeg's own words stay beside the output, for the user to read.
                scratch.Remove(out);
                const fs::path kept = fs::path(o.Output + ".ffmpeg.log");
                fs::rename(log, kept, ignored);
                if (!ignored) {
                    scratch.Keep(log);
                    message += "; FFmpeg's output is in " + kept.string();
                }
                for (const std::string& line : tail)
                    message += "\n  " + line;
            }
            NoFit(message);
        }
        scratch.Remove(log);
    }
    return seconds;
}

std::string Signed(std::int64_t value) { return (value > 0 ? "+" : "") + IntToText(value); }

std::string Distance(std::uint64_t bytes, std::uint64_t target)
{
    const std::int64_t off = static_cast<std::int64_t>(bytes) - static_cast<std::int64_t>(target);
    const double percent = 100.0 * static_cast<double>(off) / static_cast<double>(target);
    std::string p = Fixed(percent, 3);
    if (p[0] != '-')
        p = "+" + p;
    return Signed(off) + " bytes (" + p + " %)";
}

int RunFit(const FitOptions& o, std::ostream& out, std::ostream& err, const Services& services)
{
    // Everything that can be found wrong without FFmpeg, first.
    std::uint64_t target = 0;
    try {
        target = ParseSize(o.Size);
    } catch (const EQuantityError& e) {
        Usage("--size: " + std::string(e.what()));
    }
    if (target == 0)
        Usage("--size: a film of 0 bytes holds nothing");
    const Encoder* encoder = nullptr;
    for (const Encoder& e : Encoders)
        if (e.Name == o.Encoder)
            encoder = &e;
    if (!encoder)
        Usage("--encoder: '" + o.Encoder + "' is not one fit knows; it uses libx264, libx265, libvpx-vp9, libsvtav1 or libxvid");
    const std::string extension = Lower(fs::path(o.Output).extension().string());
    const Container* container = nullptr;
    for (const Container& c : Containers)
        if (c.Extension == extension)
            container = &c;
    if (!container || std::find(encoder->Extensions.begin(), encoder->Extensions.end(), container->Extension) ==
                          encoder->Extensions.end())
        Usage("-o: '" + o.Output + "': " + std::string(encoder->Name) + " goes into a file ending in " +
              NamesOf(encoder->Extensions));
    Plan plan;
    plan.Options = &o;
    plan.Into = container;
    plan.With = encoder;
    if (o.Passes != "1" && o.Passes != "2")
        Usage("--passes: '" + o.Passes + "' is neither 1 nor 2");
    plan.Passes = o.Passes == "2" ? 2 : 1;
    if (plan.Passes == 2 && !encoder->TwoPasses)
        Usage("--passes: this FFmpeg's " + std::string(encoder->Name) + " encodes in one pass only; give --passes 1");
    const auto audio = TryTextToInt(o.Audio);
    if (!audio || *audio <= 0)
        Usage("--audio: '" + o.Audio + "' is not a bitrate; it is the whole kbit/s above 0 every audio track is encoded at");
    plan.AudioKbps = *audio;
    std::error_code ignored;
    if (fs::exists(o.Output, ignored) && !o.Force)
        NoFit("'" + o.Output + "' is there already; give --force to replace it");
    if (fs::exists(o.Output, ignored) && fs::equivalent(o.Input, o.Output, ignored))
        Usage("-o: the output is the input itself");

    FilmFacts facts;
    try {
        facts = services.FilmFactsOf(o.Input);
    } catch (const EProbeError& e) {
        NoFit(e.what());
    }
    Film film;
    film.Length = facts.Length;
    if (!o.Length.empty()) {
        try {
            film.Length = ParseLength(o.Length);
        } catch (const EQuantityError& e) {
            Usage("--length: " + std::string(e.what()));
        }
    }
    if (film.Length.Microseconds == 0)
        NoFit("--length: the film's length is 0: no rate fills a size in no time");
    film.AudioKbps.assign(static_cast<std::size_t>(facts.AudioStreams), plan.AudioKbps);
    plan.Subtitles = facts.SubtitleStreams > 0 && !container->SubtitleCodec.empty();
    if (plan.Subtitles)
        film.Extras.push_back(facts.SubtitleBytes);
    film.Overhead = *ModeOverhead(plan.Passes == 2 ? ModeTwoPass : ModeOnePass);
    film.ModeName = plan.Passes == 2 ? "double" : "single";
    plan.Seconds = static_cast<double>(film.Length.Seconds());

    auto answer = AnswerFor(film, target);
    if (!answer || answer->Kbps <= 0) {
        // The video needs a kbit/s at least, as FFmpeg takes its rate.
        Film withVideo = film;
        withVideo.AudioKbps.push_back(1);
        const auto smallest = SmallestHolding(withVideo);
        NoFit("--size " + o.Size + ": " + IntToText(static_cast<std::int64_t>(target)) + " bytes cannot hold " +
              IntToText(facts.AudioStreams) + " audio track(s) at " + o.Audio + " kbit/s and " +
              IntToText(static_cast<std::int64_t>(film.ExtraBytes())) + " bytes of subtitles with any video; " +
              (smallest ? "the smallest size that holds them is " + IntToText(static_cast<std::int64_t>(*smallest)) + " bytes"
                        : "no size does"));
    }

    Scratch scratch{fs::path(o.Output)};
    Progress progress;
    progress.Shown = !o.Quiet && LUMETO_ISATTY(2);
    progress.Passes = plan.Passes;
    progress.Seconds = plan.Seconds;
    Json encodes = Json::array();
    std::optional<fs::path> best;
    std::uint64_t bestBytes = 0;
    const std::uint64_t closeEnough = target - static_cast<std::uint64_t>(static_cast<double>(target) * CloseEnough);
    // A tuned rate aims at the middle of what is close enough, not at the target's edge, where
    // an encoder's scatter of a few hundredths of a per cent would put every other film over.
    const std::uint64_t aim = target - (target - closeEnough) / 2;
    // The first encode is set to the kbit/s the windows show; a tuned one to the bit/s.
    std::int64_t bps = answer->Kbps * 1000;
    for (int k = 1; k <= MostEncodes; ++k) {
        const double kbps = static_cast<double>(bps) / 1000;
        const fs::path file = scratch.Encode(k, container->Extension);
        const double ffmpegSeconds = Encode(plan, k, bps, file, scratch, progress, err);
        const std::uint64_t bytes = fs::file_size(file);
        if (!o.Json)
            out << "encode " << k << ": " << Fixed(kbps, 3) << " kbps, " << bytes << " bytes, " << Distance(bytes, target) << '\n';
        encodes.push_back({{"kbps", kbps},
                           {"bytes", bytes},
                           {"distance_bytes", static_cast<std::int64_t>(bytes) - static_cast<std::int64_t>(target)},
                           {"distance_percent", 100.0 * (static_cast<double>(bytes) - static_cast<double>(target)) /
                                                    static_cast<double>(target)},
                           {"ffmpeg_seconds", ffmpegSeconds}});
        if (bytes <= target && bytes > bestBytes) {
            if (best)
                scratch.Remove(*best);
            best = file;
            bestBytes = bytes;
        } else {
            scratch.Remove(file);
        }
        if (bytes <= target && bytes >= closeEnough)
            break;
        if (k == MostEncodes)
            break;
        // The dialog's rule, from the rate this encode was set to and the size it came to.
        film.Overhead = TunedOverhead(film.Length.Seconds(), film.AudioKbpsTotal(), static_cast<long double>(bps) / 1000,
                                      static_cast<long double>(film.ExtraBytes()), static_cast<long double>(bytes));
        film.ModeName.clear();
        answer = AnswerFor(film, aim);
        if (!answer || answer->Kbps <= 0)
            break;
        // To the bit/s where the encoder takes it, else to the nearest kbit/s: at a clip's few
        // hundred kbit/s, one kbit/s is a quarter of the window.
        bps = encoder->WholeKbps ? std::llround(answer->Bps / 1000) * 1000 : std::llround(answer->Bps);
    }
    Json doc;
    doc["input"] = o.Input;
    doc["output"] = o.Output;
    doc["target_bytes"] = target;
    doc["seconds"] = plan.Seconds;
    doc["encodes"] = std::move(encodes);
    if (!best) {
        doc["fitted"] = false;
        if (o.Json)
            out << doc.dump(2) << '\n';
        NoFit("no encode came within " + IntToText(static_cast<std::int64_t>(target)) +
              " bytes, so nothing was written to '" + o.Output + "'");
    }
    fs::rename(*best, o.Output);
    scratch.Keep(*best);
    doc["fitted"] = true;
    doc["bytes"] = bestBytes;
    if (o.Json)
        out << doc.dump(2) << '\n';
    else
        out << o.Output << ": " << bestBytes << " bytes, " << Distance(bestBytes, target) << " from "
            << target << '\n';
    return ExitAnswer;
}

} // namespace

int Fit(const FitOptions& options, std::ostream& out, std::ostream& err, const Services& services)
{
    CatchInterrupts();
    try {
        return RunFit(options, out, err, services);
    } catch (const EFit& e) {
        err << "lumeto-cli: " << e.what() << '\n';
        return e.Status;
    } catch (const fs::filesystem_error& e) {
        err << "lumeto-cli: " << e.what() << '\n';
        return ExitNoAnswer;
    }
}

} // namespace lumeto::cli
