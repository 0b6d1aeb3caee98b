// SPDX-License-Identifier: MIT
#include "cli/Fit.h"

#include "cli/Commands.h"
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

Json EncodeJson(const EncodeRecord& e, std::uint64_t target)
{
    Json j = {{"kbps", static_cast<double>(e.Bps) / 1000},
              {"bytes", e.Bytes},
              {"aim_bytes", e.AimBytes},
              {"distance_bytes", Off(e.Bytes, target)},
              {"distance_percent", OffPercent(e.Bytes, target)},
              {"passes", e.Run.Passes},
              {"ffmpeg_seconds", e.Run.FfmpegSeconds}};
    if (!e.Why.empty())
        j["why"] = e.Why;
    if (!e.OwnFirstPass.empty())
        j["own_first_pass"] = e.OwnFirstPass;
    return j;
}

// The picture as the plan stands; the candidates scored and a first try are added beside it.
Json PictureJson(const FitPlan& plan)
{
    const auto [width, height] = plan.OutSize();
    return {{"width", width},
            {"height", height},
            {"source_width", plan.Facts.Width},
            {"source_height", plan.Facts.Height},
            {"source_rotation", plan.Facts.Rotation},
            {"bits_per_pixel", plan.OutBitsPerPixel()},
            {"why", plan.Out.HowChosen}};
}

void DescribePlan(const FitPlan& plan, Json& doc)
{
    doc["input"] = plan.Input;
    doc["output"] = plan.Output;
    doc["target_bytes"] = plan.Goal.Target;
    doc["seconds"] = plan.Seconds();
    doc["first_kbps"] = static_cast<double>(plan.FirstBps) / 1000;
    doc["mode_kbps"] = static_cast<double>(plan.ModeBps) / 1000;
    doc["notes"] = plan.Notes;
    const FilmFacts& f = plan.Facts;
    doc["picture"] = PictureJson(plan);
    doc["fps"] = {{"fps", plan.Out.FrameRate}, {"source_fps", f.FrameRate}, {"why", plan.Out.FpsHowChosen}};
    Json audio = Json::array();
    for (const PlannedTrack& t : plan.Tracks) {
        const AudioTrack& source = f.Audio[static_cast<std::size_t>(t.Source)];
        audio.push_back({{"track", t.Source + 1},
                         {"copy", t.Copy},
                         {"codec", t.Copy ? source.Codec : std::string(plan.Into->AudioCodec)},
                         {"kbps", t.Kbps},
                         {"channels", t.Channels > 0 ? t.Channels : source.Channels},
                         {"source_channels", source.Channels}});
    }
    doc["audio"] = {{"why", plan.AudioHowChosen}, {"tracks", std::move(audio)}};
    doc["part"] = {{"from_seconds", static_cast<double>(plan.Start.Seconds())},
                   {"seconds", plan.Seconds()},
                   {"cut", plan.Cut.has_value()}};
}

void DescribeEncodes(const FitPlan& plan, const LoopOutcome& o, Json& doc)
{
    doc["first_pass"] = o.First ? Json{{"other_bytes", o.First->OtherBytes},
                                       {"frames", o.First->Frames},
                                       {"video_seconds", o.First->VideoSeconds},
                                       {"ffmpeg_seconds", o.First->FfmpegSeconds}}
                                : Json(nullptr);
    Json encodes = Json::array();
    for (const EncodeRecord& e : o.Encodes)
        encodes.push_back(EncodeJson(e, plan.Goal.Target));
    doc["encodes"] = std::move(encodes);
    doc["passes"] = o.PassesRun();
}

// One line on standard error, where it is a terminal, kept up to date with the run of FFmpeg
// under way. Where the terminal takes no escapes (an old Windows console), the line is
// overwritten with spaces instead.
class ProgressLine final : public ProgressSink {
public:
    ProgressLine(bool shown, std::ostream& err) : shown_(shown), escapes_(shown && TerminalTakesEscapes()), err_(err) {}

    void Progressed(const RunProgress& p) override
    {
        if (!shown_)
            return;
        const std::string left = p.SecondsLeft ? MinutesAndSeconds(*p.SecondsLeft) : "--:--";
        Draw(p.What + ": " + std::to_string(static_cast<int>(p.Share * 100)) + " %" + (p.Speed.empty() ? "" : " at " + p.Speed) +
             ", " + left + " left");
    }
    void RunEnded() override
    {
        if (shown_)
            Draw("");
    }

private:
    void Draw(const std::string& line)
    {
        err_ << '\r' << line;
        if (escapes_)
            err_ << "\x1b[K";
        else if (drawn_ > line.size())
            err_ << std::string(drawn_ - line.size(), ' ') << '\r' << line;
        drawn_ = line.size();
        err_ << std::flush;
    }

    bool shown_;
    bool escapes_;
    std::ostream& err_;
    std::size_t drawn_ = 0;
};

// The probe reads every packet of the film, a minute of a film's gigabytes from a cold disk: on
// a terminal a line says so while it does.
Services SayingItReads(const FitOptions& options, std::ostream& err, const Services& services)
{
    if (options.Quiet || !StandardErrorIsTerminal())
        return services;
    Services saying = services;
    saying.FilmFactsOf = [&err, services](const std::string& path, const std::string& ffmpeg, const CancelToken* cancel) {
        const std::string line = "reading '" + path + "'...";
        const auto clear = [&] {
            err << '\r' << (TerminalTakesEscapes() ? std::string("\x1b[K") : std::string(line.size(), ' ') + '\r') << std::flush;
        };
        err << line << std::flush;
        try {
            FilmFacts facts = services.FilmFactsOf(path, ffmpeg, cancel);
            clear();
            return facts;
        } catch (...) {
            clear();
            throw;
        }
    };
    return saying;
}

// The fit's lines and its document as it goes: what was chosen and each encode on standard
// output (none with --json), notes on standard error, and the progress line.
class Reporter final : public FitEvents {
public:
    Reporter(std::ostream& out, std::ostream& err, Json& doc, bool json, bool progress)
        : out_(out), err_(err), doc_(doc), json_(json), line_(progress, err)
    {
    }

    void Progressed(const RunProgress& p) override { line_.Progressed(p); }
    void RunEnded() override { line_.RunEnded(); }

    void Planned(const FitPlan& plan) override
    {
        DescribePlan(plan, doc_);
        for (const std::string& note : plan.Notes)
            err_ << ProgramName << ": " << note << '\n';
    }
    void NotCopied(const FitPlan&, const std::string& why) override { err_ << ProgramName << ": " << why << '\n'; }
    void Scored(const FitPlan& plan) override
    {
        Json scored = Json::array();
        for (const Candidate& c : plan.Candidates)
            scored.push_back({{"width", c.Width}, {"height", c.Height}, {"ssim", c.Ssim}, {"sample_kbps", c.SampleBps / 1000}});
        doc_["picture"].update(PictureJson(plan));
        doc_["picture"]["candidates"] = std::move(scored);
        doc_["picture"]["scoring_seconds"] = plan.Candidates.front().FfmpegSeconds;
    }
    void Encoding(const FitPlan& plan) override
    {
        if (!json_)
            WriteChoices(plan, out_);
    }
    void Encoded(const FitPlan& plan, const LoopOutcome& sofar) override
    {
        DescribeEncodes(plan, sofar, doc_);
        if (!json_) {
            WriteEncode(plan, sofar, out_);
            out_.flush();
        }
    }
    void SourceSizeInstead(const FitPlan& plan, const LoopOutcome& first, int width, int height) override
    {
        err_ << ProgramName << ": " << SourceSizeInsteadLine(plan, first, width, height) << '\n';
        doc_["picture"]["tried_first"] = {{"width", width}, {"height", height}, {"ending", EndingName(first.End)},
                                          {"encodes", first.Encodes.size()}};
        doc_["picture"].update(PictureJson(plan));
        if (!json_)
            WritePicture(plan, out_);
    }
    void Ended(const FitPlan& plan, const LoopOutcome& o) override
    {
        DescribeEncodes(plan, o, doc_);
        doc_["ending"] = EndingName(o.End);
        if (const std::string why = EndingWhy(plan, o); !why.empty())
            doc_["note"] = why;
    }
    void Written(const FitPlan& plan, const FilmFacts& written) override
    {
        doc_["picture"]["width"] = written.Width;
        doc_["picture"]["height"] = written.Height;
        doc_["picture"]["bits_per_pixel"] =
            BitsPerPixel(static_cast<double>(plan.FirstBps), written.Width, written.Height, written.FrameRate);
        doc_["fps"]["fps"] = written.FrameRate;
        if (!json_)
            WriteWritten(plan, written, out_);
    }

private:
    std::ostream& out_;
    std::ostream& err_;
    Json& doc_;
    bool json_;
    ProgressLine line_;
};

// The file written, and what more there is to say of it.
Exit Delivered(const FitRecord& record, std::ostream& out, Json& doc)
{
    const FitPlan& plan = record.Plan;
    const Delivery d = DeliveryOf(record);
    if (record.Copied) {
        doc["first_pass"] = nullptr;
        doc["encodes"] = Json::array();
        doc["passes"] = 0;
        doc["ending"] = "copied";
        doc["note"] = d.Said;
    }
    if (d.VideoBps)
        doc["video_kbps"] = *d.VideoBps / 1000;
    doc["fitted"] = true;
    doc["bytes"] = record.Bytes;
    doc["within_window"] = plan.Goal.Holds(record.Bytes);
    if (plan.Json)
        out << JsonText(doc) << '\n';
    else
        WriteDelivered(record, out);
    return Exit::Answer;
}

Exit RunFit(const FitOptions& options, std::ostream& out, std::ostream& err, const Services& services, Json& doc)
{
    Reporter reporter(out, err, doc, options.Json, !options.Quiet && StandardErrorIsTerminal());
    // A terminal stops a fit by its signals, which stop FFmpeg too: no cancel of its own.
    const FitRecord record = fit::RunFit(options, SayingItReads(options, err, services), reporter, nullptr);
    return Delivered(record, out, doc);
}

// The file-system error no check foresaw, as a sentence that names the file.
EStatus FileFailure(const fs::filesystem_error& e)
{
    std::string files = "'" + TextOf(e.path1()) + "'";
    if (!e.path2().empty())
        files += " and '" + TextOf(e.path2()) + "'";
    return EStatus(Exit::NoAnswer, "the file " + files + " could not be read or written (" + e.code().message() +
                                       "); nothing was written to the output");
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

void DeclareFitOptions(CLI::App& fit, FitOptions& o)
{
    o.Names = {"-o", "--size", "--passes", "--audio", "--audio-track", "--no-audio", "--scale", "--fps", "--from", "--to", "--length",
               "--ffmpeg", "--force", "the options after --"};
    fit.add_option("INPUT", o.Input, "The film to encode")->type_name("FILM")->required();
    fit.add_option("-o,--output", o.Output, "The file to write; its ending picks the container")->type_name("FILE")->required();
    AddParsed(fit, "--size", o.Size, "The target: 700 (MB of 1,048,576 bytes), 25MB, 4.7GB, cd80, dvd", "SIZE",
              [](const std::string& text) {
                  const std::uint64_t bytes = SizeIn(text);
                  if (bytes == 0)
                      throw EQuantityError("a film of 0 bytes holds nothing");
                  return Given<std::uint64_t>{bytes, text};
              })
        ->required();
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

} // namespace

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
    auto o = std::make_shared<FitOptions>();
    CLI::App* fit =
        app.add_subcommand("fit", "Encode a film with FFmpeg to fit its size: tuned from each real encode, never above it");
    DeclareFitOptions(*fit, *o);
    fit->footer("After '--', FFmpeg's own options for the video: lumeto-cli fit in.mkv -o out.mkv --size 700MB -- -preset slow\n" +
                ExitStatusLine(true));
    return [o](const Call& call) {
        o->VideoArgs = call.Rest;
        return Fit(*o, call.Out, call.Err, call.World);
    };
}

FitOptions ReadFitOptions(const std::vector<std::string>& args)
{
    FitOptions o;
    CLI::App app;
    app.allow_windows_style_options(false);
    DeclareFitOptions(app, o);
    auto dashes = std::find(args.begin(), args.end(), "--");
    if (dashes != args.end())
        o.VideoArgs.assign(dashes + 1, args.end());
    try {
        app.parse(std::vector<std::string>(std::make_reverse_iterator(dashes), args.rend()));
    } catch (const CLI::ParseError& e) {
        throw EStatus(Exit::Usage, e.what());
    }
    return o;
}

} // namespace lumeto::cli
