// SPDX-License-Identifier: MIT
#include "cli/FitReport.h"

#include "fit/FitChoices.h"
#include "fit/FitLines.h"
#include "fit/Rates.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <ostream>

namespace lumeto::cli {

namespace fs = std::filesystem;

static Json EncodeJson(const EncodeRecord& e, std::uint64_t target)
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


EStatus FileFailure(const fs::filesystem_error& e)
{
    std::string files = "'" + TextOf(e.path1()) + "'";
    if (!e.path2().empty())
        files += " and '" + TextOf(e.path2()) + "'";
    return EStatus(Exit::NoAnswer, "the file " + files + " could not be read or written (" + e.code().message() +
                                       "); nothing was written to the output");
}

} // namespace lumeto::cli
