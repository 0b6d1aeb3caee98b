// SPDX-License-Identifier: MIT
#include "cli/Fit.h"

#include "cli/Commands.h"
#include "cli/FitReport.h"
#include "cli/Options.h"
#include "fit/FitChoices.h"
#include "fit/FitLines.h"
#include "fit/FitLoop.h"
#include "fit/Fitting.h"
#include "fit/Progress.h"
#include "fit/Planning.h"
#include "fit/Rates.h"
#include "fit/Scratch.h"
#include "fit/Services.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "core/IntText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <filesystem>
#include <ostream>

namespace lumeto::cli {
namespace {

namespace fs = std::filesystem;

Exit RunFit(const FitOptions& options, std::ostream& out, std::ostream& err, const Services& services, Json& doc)
{
    Reporter reporter(out, err, doc, options.Json, !options.Quiet && StandardErrorIsTerminal());
    // A terminal stops a fit by its signals, which stop FFmpeg too: no cancel of its own.
    const FitRecord record = fit::RunFit(options, SayingItReads(options, err, services), reporter, nullptr);
    return Delivered(record, out, doc);
}

ScaleChoice ScaleIn(const std::string& text)
{
    using Kind = ScaleChoice::Kind;
    for (const auto& [name, kind] : {std::pair{"auto", Kind::Auto}, {"best", Kind::Best}, {"source", Kind::Source}})
        if (text == name)
            return {kind, 0, 0, text};
    const std::size_t x = text.find('x');
    const auto w = x == std::string::npos ? std::optional<std::int32_t>(0) : TryTextToInt(text.substr(0, x));
    const auto h = TryTextToInt(x == std::string::npos ? text : text.substr(x + 1));
    if (!w || !h || *h < 16 || *h > 8640 || (x != std::string::npos && (*w < 16 || *w > 15360)))
        throw EQuantityError(Quoted(text) + " is neither auto, best, source, a height (720) nor a width and height (1280x720)");
    if (*h % 2 || *w % 2)
        throw EQuantityError(Quoted(text) + ": a picture's width and height are even numbers of pixels");
    return {Kind::Given, *w, *h, text};
}

FpsChoice FpsIn(const std::string& text)
{
    using Kind = FpsChoice::Kind;
    if (text == "auto" || text == "source")
        return {text == "auto" ? Kind::Auto : Kind::Source, 0, text};
    double fps = 0;
    try {
        fps = ParsePlainDecimal(text);
    } catch (const std::runtime_error&) {
    }
    if (!(fps >= 1 && fps <= 1000))
        throw EQuantityError(Quoted(text) + " is neither auto, source nor a number of frames a second from 1 to 1000 (24, 29.97)");
    return {Kind::Given, fps, text};
}

Given<FilmLength> GivenLength(const std::string& text) { return {LengthIn(text), text}; }

void DeclareFitOptions(CLI::App& fit, FitCommand& c)
{
    FitOptions& o = c.One;
    o.Names = {"-o", "--size", "--passes", "--audio", "--audio-track", "--no-audio", "--scale", "--fps", "--from", "--to", "--length",
               "--ffmpeg", "--force", "the options after --"};
    fit.add_option("FILM", c.Films, "The film to encode; several go into the folder -o names")->type_name("FILM...")->required();
    fit.add_option("-o,--output", o.Output, "The file to write, its ending picks the container; for several films, their folder")
        ->type_name("FILE|FOLDER")
        ->required();
    const auto size = [](const std::string& text) {
        const std::uint64_t bytes = SizeIn(text);
        if (bytes == 0)
            throw EQuantityError("a film of 0 bytes holds nothing");
        return Given<std::uint64_t>{bytes, text};
    };
    AddParsed(fit, "--size", c.Size,
              "The target: 700 (MB of 1,048,576 bytes), 25MB, 4.7GB, cd80, dvd; for several films, all of them together", "SIZE",
              size);
    AddParsed(fit, "--each", c.Each, "Several films: this size for each of them, rather than one for all", "SIZE", size);
    AddParsed(fit, "--jobs", c.Jobs, "Several films: how many are encoded at once (default: what the machine's cores serve best)",
              "N", [](const std::string& text) {
                  const auto n = TryTextToInt(text);
                  if (!n || *n < 1 || *n > 64)
                      throw EQuantityError(Quoted(text) + " is not a number of films from 1 to 64");
                  return static_cast<int>(*n);
              });
    fit.add_flag("--resume", c.Resume,
                 "Several films: keep each one made by an earlier fit into the folder that is within its share now, though "
                 "that fit was to another size (the same command run again keeps them all the same)");
    AddParsed(fit, "--format", c.Format, "Several films: the container they are written in, mkv, mp4, webm or avi (default: each "
              "film's own, where fit writes it, else mkv)", "mkv|mp4|webm|avi", [](const std::string& text) {
                  for (const Container& k : KnownContainers())
                      if (k.Extension.substr(1) == text)
                          return "." + text;
                  throw EQuantityError(Quoted(text) + " is none of mkv, mp4, webm and avi");
              });
    AddParsed(fit, "--encoder", o.With, "libx264, libx265, libvpx-vp9, libsvtav1 or libxvid (default: by the output's ending, libx264 for MKV and MP4, libvpx-vp9 for WebM, libxvid for AVI)", "NAME",
              [](const std::string& text) {
                  for (const Encoder& e : KnownEncoders())
                      if (e.Name == text)
                          return &e;
                  throw EQuantityError(Quoted(text) +
                                       " is not one fit knows; it uses libx264, libx265, libvpx-vp9, libsvtav1 or libxvid");
              });
    AddParsed(fit, "--passes", o.Passes, "1 or 2 (the default where the encoder has a second pass)", "1|2", [](const std::string& text) {
        if (text != "1" && text != "2")
            throw EQuantityError(Quoted(text) + " is neither 1 nor 2");
        return text == "2" ? 2 : 1;
    });
    AddParsed(fit, "--audio", o.Audio,
              "The kbit/s every audio track is encoded at, or copy to keep them as they are (default: a share of the budget)",
              "KBPS|copy", [](const std::string& text) {
                  if (text == "copy")
                      return AudioChoice{true, 0};
                  const auto kbps = TryTextToInt(text);
                  if (!kbps || *kbps <= 0)
                      throw EQuantityError(Quoted(text) +
                                           " is neither a bitrate, the whole kbit/s above 0 every audio track is encoded at, nor copy");
                  return AudioChoice{false, *kbps};
              });
    Many(AddParsed(fit, "--audio-track", o.AudioTracks, "Keep this audio track, 1 the first; once a track (default: all)", "N",
                   [](const std::string& text) {
                       const auto n = TryTextToInt(text);
                       if (!n || *n < 1)
                           throw EQuantityError(Quoted(text) + " is not a track; the first audio track is 1");
                       return static_cast<int>(*n);
                   }));
    fit.add_flag("--no-audio", o.NoAudio, "Keep no audio");
    AddParsed(fit, "--scale", o.Scale,
              "The picture as it is shown: auto (the default: smaller where bits are scarce), best (scored on samples), source, a height (720) or WxH",
              "auto|best|source|H|WxH", ScaleIn);
    AddParsed(fit, "--fps", o.Fps, "Frames a second: auto (the default: 50 and 60 halved where bits are scarce), source or N",
              "auto|source|N", FpsIn);
    AddParsed(fit, "--from", o.From, "Fit the film from this time on: 1:30, 95.5s", "T", GivenLength);
    AddParsed(fit, "--to", o.To, "Fit the film up to this time", "T", GivenLength);
    AddParsed(fit, "--length", o.Length, "The length to fit, if not the input's own (from --from, or the start)", "LENGTH",
              GivenLength);
    fit.add_option("--ffmpeg", o.Ffmpeg, "The FFmpeg program (default: ffmpeg on PATH)")->type_name("PATH");
    fit.add_flag("--force", o.Force, "Replace the output if it is there");
    fit.add_flag("--quiet", o.Quiet, "Show no progress");
    fit.add_flag("--json", o.Json, "Print the report as one JSON document");
    fit.add_flag("--reencode", o.Reencode, "Encode a film already within the size all the same (else its streams are copied)");
}

// One film into a file, or several into a folder.
bool IsMany(const FitCommand& c)
{
    const std::string& out = c.One.Output;
    std::error_code ignored;
    return c.Films.size() > 1 || c.Each || (!out.empty() && (out.back() == '/' || out.back() == '\\')) ||
           fs::is_directory(PathOf(out), ignored);
}

} // namespace

Exit Fit(const FitCommand& c, std::ostream& out, std::ostream& err, const Services& services)
{
    if (IsMany(c))
        return FitMany(c, out, err, services);
    FitOptions one = c.One;
    const auto usage = [&](const std::string& message) {
        err << ProgramName << ": " << message << '\n';
        return Exit::Usage;
    };
    if (!c.Size)
        return usage("--size: the target is needed (--size 700MB)");
    if (c.Resume || !c.Format.empty())
        return usage(std::string(c.Resume ? "--resume" : "--format") + " is for several films, written into a folder; for one, the "
                     "output's ending picks the container");
    one.Input = c.Films.front();
    one.Size = *c.Size;
    return Fit(one, out, err, services);
}

Exit Fit(const FitOptions& options, std::ostream& out, std::ostream& err, const Services& services)
{
    CatchInterrupts();
    // What is known of the fit so far: with --json, a failure is a document too.
    Json doc;
    const auto failed = [&](const EStatus& e) {
        err << ProgramName << ": " << e.what() << '\n';
        if (options.Json) {
            doc["fitted"] = false;
            doc["status"] = static_cast<int>(e.Status);
            doc["error"] = e.what();
            out << JsonText(doc) << '\n';
        }
        return e.Status;
    };
    try {
        return RunFit(options, out, err, services, doc);
    } catch (const EStatus& e) {
        return failed(e);
    } catch (const fs::filesystem_error& e) {
        // Every file fit touches is checked as it goes; this is what no check foresaw.
        return failed(FileFailure(e));
    }
}

Runner AddFit(CLI::App& app)
{
    auto o = std::make_shared<FitCommand>();
    CLI::App* fit =
        app.add_subcommand("fit", "Encode a film with FFmpeg to fit its size: tuned from each real encode, never above it");
    DeclareFitOptions(*fit, *o);
    fit->footer("After '--', FFmpeg's own options for the video: lumeto-cli fit in.mkv -o out.mkv --size 700MB -- -preset slow\n"
                "Several films share one budget by what each needs: lumeto-cli fit *.mkv -o season/ --size dvd\n" +
                ExitStatusLine(true));
    return [o](const Call& call) {
        o->One.VideoArgs = call.Rest;
        return Fit(*o, call.Out, call.Err, call.World);
    };
}

FitCommand ReadFitCommand(const std::vector<std::string>& args)
{
    FitCommand c;
    CLI::App app;
    app.allow_windows_style_options(false);
    DeclareFitOptions(app, c);
    auto dashes = std::find(args.begin(), args.end(), "--");
    if (dashes != args.end())
        c.One.VideoArgs.assign(dashes + 1, args.end());
    try {
        app.parse(std::vector<std::string>(std::make_reverse_iterator(dashes), args.rend()));
    } catch (const CLI::ParseError& e) {
        throw EStatus(Exit::Usage, e.what());
    }
    return c;
}

FitOptions ReadFitOptions(const std::vector<std::string>& args)
{
    const FitCommand c = ReadFitCommand(args);
    FitOptions o = c.One;
    if (c.Films.size() != 1 || !c.Size)
        throw EStatus(Exit::Usage, "one film and its --size");
    o.Input = c.Films.front();
    o.Size = *c.Size;
    return o;
}

} // namespace lumeto::cli
