// SPDX-License-Identifier: MIT
#include "cli/Cli.h"

#include "cli/FfmpegEncoder.h"
#include "cli/FilmProbe.h"
#include "cli/Fit.h"
#include "cli/Rates.h"
#include "core/Calculator.h"
#include "core/FileProbe.h"
#include "core/IntText.h"
#include "core/Quantities.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string_view>

namespace lumeto::cli {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view ProgramName = "lumeto-cli";

constexpr std::string_view LengthForms =
    "a length is whole minutes (90), m:ss (3:25), h:mm:ss (1:32:10.48) or seconds (205.48s)";
constexpr std::string_view SizeForms =
    "a size is the windows' MB of 1,048,576 bytes (700), a number and a unit (4.7GB, 25MiB, 700MB; "
    "B, kB, MB, GB, TB in powers of 1000, KiB, MiB, GiB, TiB in powers of 1024) or a disc "
    "(cd74, cd80, 2cd74, 2cd80, dvd, dvd-dl, bd25, bd50)";

struct ModeName {
    std::string_view Name;
    std::int32_t Mode;
};
constexpr ModeName ModeNames[] = {
    {"multi", ModeMultiPass},
    {"new-single", ModeNewOnePass},
    {"single", ModeOnePass},
    {"double", ModeTwoPass},
};
// The windows start in it.
constexpr std::string_view DefaultMode = "multi";
constexpr std::int32_t DefaultAudioKbps = 128;

// Bad arguments: exit status 2.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Good arguments with no answer: exit status 1.
class ENoAnswer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// What every option of the film says, as the user wrote it.
struct FilmOptions {
    std::string Length;
    std::string LengthOf;
    std::vector<std::string> Audio;
    std::vector<std::string> Extra;
    std::vector<std::string> Sizes;
    std::string Mode;
    std::string Overhead;
    bool Kbps = false;
    bool Json = false;
};

struct TuneOptions {
    std::string Rate;
    std::string Measured;
};

struct Target {
    std::string Text;
    std::uint64_t Bytes = 0;
};

void AddFilmOptions(CLI::App& command, FilmOptions& o, bool withMode)
{
    auto* length = command.add_option("--length", o.Length, "The film's length: 90 (minutes), 3:25, 1:32:10.48, 205.48s");
    auto* lengthOf = command.add_option("--length-of", o.LengthOf, "Read the length from this film's container instead");
    length->excludes(lengthOf);
    const auto many = [](CLI::Option* opt) {
        opt->expected(1)->allow_extra_args(false)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    };
    many(command.add_option("--audio", o.Audio, "An audio track's bitrate in kbit/s, once a track (default: one of 128)"));
    many(command.add_option("--extra", o.Extra,
                            "Something else muxed in (subtitles, chapters, a track already encoded): a size or a file"));
    if (withMode) {
        auto* mode = command.add_option("--mode", o.Mode, "multi, new-single, single or double (default: multi)");
        auto* overhead = command.add_option("--overhead", o.Overhead, "The container overhead in per cent instead: 0.53, -2");
        mode->excludes(overhead);
    }
    auto* kbps = command.add_flag("--kbps", o.Kbps, "Print the kbit/s integer alone, a line a target");
    auto* json = command.add_flag("--json", o.Json, "Print one JSON document");
    kbps->excludes(json);
}

void AddSizes(CLI::App& command, FilmOptions& o, std::string_view help)
{
    command.add_option("--size", o.Sizes, std::string(help))
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

FilmLength ReadLength(const FilmOptions& o, const Services& services)
{
    if (o.Length.empty() && o.LengthOf.empty())
        throw EUsage("give the film's length with --length (" + std::string(LengthForms) +
                     ") or --length-of FILE");
    FilmLength length;
    if (!o.LengthOf.empty()) {
        try {
            length = services.FilmLengthOf(o.LengthOf);
        } catch (const EProbeError& e) {
            throw ENoAnswer("--length-of: " + std::string(e.what()));
        }
    } else {
        try {
            length = ParseLength(o.Length);
        } catch (const EQuantityError& e) {
            throw EUsage("--length: " + std::string(e.what()) + "; " + std::string(LengthForms));
        }
    }
    if (length.Microseconds == 0)
        throw ENoAnswer(std::string(o.LengthOf.empty() ? "--length" : "--length-of") +
                        ": the film's length is 0: no rate fills a size in no time");
    return length;
}

std::uint64_t ReadSize(std::string_view option, const std::string& text)
{
    try {
        return ParseSize(text);
    } catch (const EQuantityError& e) {
        throw EUsage(std::string(option) + ": " + e.what() + "; " + std::string(SizeForms));
    }
}

// A size as written, else the size of the file it names (`fromFile` says which).
std::uint64_t ReadSizeOrFile(std::string_view option, const std::string& text, bool plainIsBytes,
                             const Services& services, bool* fromFile = nullptr)
{
    try {
        return plainIsBytes ? ParseBytes(text) : ParseSize(text);
    } catch (const EQuantityError&) {
    }
    if (const auto size = services.FileSize(text)) {
        if (fromFile)
            *fromFile = true;
        return *size;
    }
    throw EUsage(std::string(option) + ": " + Quoted(text) + " is neither a size nor a readable file; " +
                 (plainIsBytes ? "a plain number is bytes, and " : "") + std::string(SizeForms));
}

std::vector<std::int32_t> ReadAudio(const FilmOptions& o)
{
    if (o.Audio.empty())
        return {DefaultAudioKbps};
    std::vector<std::int32_t> rates;
    for (const std::string& text : o.Audio) {
        const auto kbps = TryTextToInt(text);
        if (!kbps || *kbps < 0)
            throw EUsage("--audio: " + Quoted(text) +
                         " is not a bitrate; an audio track's bitrate is whole kbit/s from 0 (128)");
        rates.push_back(*kbps);
    }
    return rates;
}

Film ReadFilm(const FilmOptions& o, const Services& services)
{
    Film film;
    film.AudioKbps = ReadAudio(o);
    for (const std::string& text : o.Extra) {
        const std::uint64_t bytes = ReadSizeOrFile("--extra", text, false, services);
        if (bytes > static_cast<std::uint64_t>(INT64_MAX) - film.ExtraBytes())
            throw EUsage("--extra: the extras come to more than 2^63 bytes");
        film.Extras.push_back(bytes);
    }
    if (!o.Overhead.empty()) {
        double percent = 0;
        try {
            percent = ParsePlainDecimal(o.Overhead);
        } catch (const std::runtime_error&) {
            percent = -100;
        }
        if (!(percent > -100))
            throw EUsage("--overhead: " + Quoted(o.Overhead) +
                         " is not an overhead; it is a decimal percentage above -100 (0.53, -2)");
        film.Overhead = percent / 100;
    } else {
        const std::string_view name = o.Mode.empty() ? DefaultMode : std::string_view(o.Mode);
        const ModeName* mode = nullptr;
        for (const ModeName& m : ModeNames)
            if (m.Name == name)
                mode = &m;
        if (!mode)
            throw EUsage("--mode: " + Quoted(o.Mode) + " is not a mode; the modes are multi, new-single, single and double");
        film.ModeName = mode->Name;
        film.Overhead = *ModeOverhead(mode->Mode);
    }
    // Read last: a film's length may take a file to be opened, which the other options should
    // not have to wait for to be found wrong.
    film.Length = ReadLength(o, services);
    return film;
}

std::vector<Target> ReadTargets(const FilmOptions& o)
{
    std::vector<Target> targets;
    for (const std::string& text : o.Sizes)
        targets.push_back({text, ReadSize("--size", text)});
    return targets;
}

Json FilmJson(const Film& film)
{
    Json j;
    j["seconds"] = static_cast<double>(film.Length.Seconds());
    j["microseconds"] = film.Length.Microseconds;
    j["audio_kbps"] = film.AudioKbps;
    j["extra_bytes"] = film.Extras;
    j["mode"] = film.ModeName.empty() ? Json(nullptr) : Json(film.ModeName);
    j["overhead"] = film.Overhead;
    return j;
}

// One answer a target; a target with none is said on `err`, with what would hold the film.
bool WriteRates(const Film& film, const std::vector<Target>& targets, const FilmOptions& o, std::ostream& out,
                std::ostream& err, Json* doc)
{
    bool all = true;
    Json list = Json::array();
    for (const Target& t : targets) {
        Json j;
        j["size"] = t.Text;
        j["bytes"] = t.Bytes;
        if (const auto a = AnswerFor(film, t.Bytes)) {
            j["bps"] = a->Bps;
            j["shown_bps"] = a->ShownBps;
            j["kbps"] = a->Kbps;
            if (!o.Json)
                out << (o.Kbps ? IntToText(a->Kbps) : RateLine(film, t.Bytes, *a)) << '\n';
        } else {
            all = false;
            const auto smallest = SmallestHolding(film);
            j["bps"] = nullptr;
            j["smallest_bytes"] = smallest ? Json(*smallest) : Json(nullptr);
            err << ProgramName << ": --size " << t.Text << ": " << t.Bytes << " bytes cannot hold "
                << SecondsText(film.Length) << " s of audio at " << AudioText(film) << " kbit/s and "
                << film.ExtraBytes() << " bytes of extras with an overhead of " << PercentText(film.Overhead) << "; ";
            if (smallest)
                err << "the smallest size that leaves the video a rate is " << *smallest << " bytes\n";
            else
                err << "no size does\n";
        }
        list.push_back(std::move(j));
    }
    if (doc)
        (*doc)["targets"] = std::move(list);
    return all;
}

int Rate(const FilmOptions& o, std::ostream& out, std::ostream& err, const Services& services)
{
    if (o.Sizes.empty())
        throw EUsage("give the wanted size with --size; " + std::string(SizeForms));
    const std::vector<Target> targets = ReadTargets(o);
    const Film film = ReadFilm(o, services);
    Json doc;
    doc["command"] = "rate";
    doc["film"] = FilmJson(film);
    const bool all = WriteRates(film, targets, o, out, err, &doc);
    if (o.Json)
        out << doc.dump(2) << '\n';
    return all ? ExitAnswer : ExitNoAnswer;
}

int Tune(const FilmOptions& o, const TuneOptions& t, std::ostream& out, std::ostream& err, const Services& services)
{
    if (t.Rate.empty())
        throw EUsage("give the video rate the encode was set to with --rate KBPS");
    if (t.Measured.empty())
        throw EUsage("give the encode's size with --measured BYTES or --measured FILE");
    if (o.Kbps && o.Sizes.empty())
        throw EUsage("--kbps prints the tuned rate of each --size; give one");
    const auto videoKbps = TryTextToInt64(t.Rate);
    if (!videoKbps || *videoKbps <= 0)
        throw EUsage("--rate: " + Quoted(t.Rate) +
                     " is not a rate; it is the whole kbit/s above 0 the encode's video was set to (950)");
    const std::vector<Target> targets = ReadTargets(o);
    bool measuredFile = false;
    const std::uint64_t measured = ReadSizeOrFile("--measured", t.Measured, true, services, &measuredFile);
    if (measured == 0)
        throw EUsage("--measured: an encode of 0 bytes measures nothing");
    Film film = ReadFilm(o, services);
    const long double seconds = film.Length.Seconds();
    const long double extra = static_cast<long double>(film.ExtraBytes());
    const long double expected = ExpectedBytes(seconds, film.AudioKbpsTotal(), static_cast<long double>(*videoKbps), extra);
    double overhead = 0;
    try {
        overhead = TunedOverhead(seconds, film.AudioKbpsTotal(), static_cast<long double>(*videoKbps), extra,
                                 static_cast<long double>(measured));
    } catch (const EZeroDivide&) {
        throw ENoAnswer("the encode is expected to hold nothing, so its size tells no overhead");
    }
    // No encode lands this far from its rate: the size was read otherwise than meant (740 as
    // bytes for 740 MB), or is another film's.
    if (overhead < -0.5 || overhead > 1.0) {
        const bool plain = TryTextToInt64(t.Measured).has_value();
        throw EUsage("--measured " + t.Measured + ": read as " + IntToText(static_cast<std::int64_t>(measured)) + " bytes" +
                     (measuredFile ? ", the file's size" : "") + ", " + PercentText(overhead) + " off the " + Fixed(static_cast<double>(expected), 0) +
                     " bytes that video at " + IntToText(*videoKbps) + " kbit/s and audio at " + AudioText(film) +
                     " kbit/s come to over " + SecondsText(film.Length) + " s; no encode lands that far from its rate" +
                     (plain ? "; a plain number is bytes here (" + t.Measured + "MB is " + t.Measured + "000000 bytes)" : ""));
    }
    film.ModeName.clear();
    film.Overhead = overhead;

    Json doc;
    doc["command"] = "tune";
    doc["video_kbps"] = *videoKbps;
    doc["measured_bytes"] = measured;
    doc["expected_bytes"] = static_cast<double>(expected);
    doc["film"] = FilmJson(film);
    if (!o.Json && !o.Kbps) {
        char shortest[64];
        const auto r = std::to_chars(shortest, shortest + sizeof shortest, overhead);
        out << "overhead " << PercentText(overhead) << "  (" << std::string_view(shortest, r.ptr - shortest)
            << ": " << measured << " bytes measured, " << Fixed(static_cast<double>(expected), 0)
            << " expected from video " << *videoKbps << " kbit/s, audio " << AudioText(film) << " kbit/s, extra "
            << film.ExtraBytes() << " bytes over " << SecondsText(film.Length) << " s)\n";
    }
    const bool all = WriteRates(film, targets, o, out, err, &doc);
    if (o.Json)
        out << doc.dump(2) << '\n';
    return all ? ExitAnswer : ExitNoAnswer;
}

} // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Services& services)
{
    CLI::App app{"The video bitrate that makes a film fit its size, for scripts and the films of today."};
    app.name(std::string(ProgramName));
    app.set_version_flag("--version", std::string(ProgramName) + " " + std::string(VersionText));
    app.require_subcommand(1);
    // GNU options everywhere: on Windows too, "/films/a.mkv" is a file, not an option.
    app.allow_windows_style_options(false);
    app.footer("Exit status: 0 with an answer, 1 with none, 2 for a usage error.\n"
               "Run 'lumeto-cli COMMAND --help' for a command's options.");

    FilmOptions rateOptions;
    CLI::App* rate = app.add_subcommand("rate", "The video bitrate for a film and each wanted size");
    AddSizes(*rate, rateOptions, "The wanted size, once a target: 700 (MB of 1,048,576 bytes), 4.7GB, 25MiB, cd80, dvd");
    AddFilmOptions(*rate, rateOptions, true);
    rate->footer("Example: lumeto-cli rate --length 1:32:10 --size dvd --audio 192 --audio 128 --extra subs.srt");

    FilmOptions tuneFilm;
    TuneOptions tuneOptions;
    CLI::App* tune = app.add_subcommand("tune", "The overhead of one real encode, and the tuned rate for each size");
    tune->add_option("--rate", tuneOptions.Rate, "The video bitrate the encode was set to, in kbit/s");
    tune->add_option("--measured", tuneOptions.Measured, "The encode's size: bytes, a size with a unit, or the file");
    AddSizes(*tune, tuneFilm, "A wanted size to give the tuned rate for, once a target");
    AddFilmOptions(*tune, tuneFilm, false);
    tune->footer("Example: lumeto-cli tune --length 90 --rate 950 --measured film.mkv --size cd80");

    FitOptions fitOptions;
    CLI::App* fit = app.add_subcommand("fit", "Encode a film with FFmpeg to fit its size: tuned from each real encode, never above it");
    fit->add_option("INPUT", fitOptions.Input, "The film to encode")->required();
    fit->add_option("-o,--output", fitOptions.Output, "The file to write; its ending picks the container")->required();
    fit->add_option("--size", fitOptions.Size, "The target: 700 (MB of 1,048,576 bytes), 25MB, 4.7GB, cd80, dvd")->required();
    fit->add_option("--encoder", fitOptions.Encoder, "libx264 (the default), libx265, libvpx-vp9, libsvtav1 or libxvid");
    fit->add_option("--passes", fitOptions.Passes, "1 or 2 (the default)");
    fit->add_option("--audio", fitOptions.Audio,
                    "The kbit/s every audio track is encoded at, or copy to keep them as they are (default: a share of the budget)");
    fit->add_option("--audio-track", fitOptions.AudioTracks, "Keep this audio track, 1 the first; once a track (default: all)")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    fit->add_flag("--no-audio", fitOptions.NoAudio, "Keep no audio");
    fit->add_option("--scale", fitOptions.Scale,
                    "The picture: auto (the default: smaller where bits are scarce), best (scored on samples), source, a height (720) or WxH");
    fit->add_option("--fps", fitOptions.Fps, "Frames a second: auto (the default: 50 and 60 halved where bits are scarce), source or N");
    fit->add_option("--from", fitOptions.From, "Fit the film from this time on: 1:30, 95.5s");
    fit->add_option("--to", fitOptions.To, "Fit the film up to this time");
    fit->add_option("--length", fitOptions.Length, "The length to fit, if not the input's own (from --from, or the start)");
    fit->add_option("--ffmpeg", fitOptions.Ffmpeg, "The FFmpeg program (default: ffmpeg on PATH)");
    fit->add_flag("--force", fitOptions.Force, "Replace the output if it is there");
    fit->add_flag("--quiet", fitOptions.Quiet, "Show no progress");
    fit->add_flag("--json", fitOptions.Json, "Print the report as one JSON document");
    fit->add_flag("--reencode", fitOptions.Reencode,
                  "Encode a film already within the size all the same (else its streams are copied)");
    fit->footer("After '--', FFmpeg's own options for the video: lumeto-cli fit in.mkv -o out.mkv --size 700MB -- -preset slow\n"
                "Exit status: 0 fitted, 1 not (nothing is written), 2 a usage error; interrupted, it ends by the signal.");

    // The parser would only say that a command is missing.
    if (args.size() > 1 && !args[1].empty() && args[1][0] != '-' && args[1] != "rate" && args[1] != "tune" &&
        args[1] != "fit") {
        err << ProgramName << ": " << Quoted(args[1]) << " is not a command; the commands are rate, tune and fit\n";
        return ExitUsage;
    }
    // What follows "--" is FFmpeg's, passed on as it stands.
    auto dashes = std::find(args.begin(), args.end(), "--");
    if (args.size() > 1 && args[1] == "fit" && dashes != args.end())
        fitOptions.VideoArgs.assign(dashes + 1, args.end());
    else
        dashes = args.end();
    std::vector<std::string> reversed(std::make_reverse_iterator(dashes), args.rend() - (args.empty() ? 0 : 1));
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        if (rate->parsed() || tune->parsed() || fit->parsed())
            out << (rate->parsed() ? rate : tune->parsed() ? tune : fit)->help(std::string(ProgramName));
        else
            out << app.help();
        return ExitAnswer;
    } catch (const CLI::CallForVersion&) {
        out << ProgramName << ' ' << VersionText << '\n';
        return ExitAnswer;
    } catch (const CLI::ParseError& e) {
        err << ProgramName << ": " << e.what() << "\nRun 'lumeto-cli --help' for the commands and their options.\n";
        return ExitUsage;
    }
    try {
        if (fit->parsed())
            return Fit(fitOptions, out, err, services);
        if (rate->parsed())
            return Rate(rateOptions, out, err, services);
        return Tune(tuneFilm, tuneOptions, out, err, services);
    } catch (const EUsage& e) {
        err << ProgramName << ": " << e.what() << '\n';
        return ExitUsage;
    } catch (const ENoAnswer& e) {
        err << ProgramName << ": " << e.what() << '\n';
        return ExitNoAnswer;
    }
}

Services SystemServices()
{
    return {ProbeFilmLength, [](const std::string& path, const std::string& ffmpeg) { return ProbeFilm(path, true, ffmpeg); },
            ReadableFileSize, FfmpegEncoder};
}

} // namespace lumeto::cli
