// SPDX-License-Identifier: MIT
#include "cli/Fit.h"

#include "cli/FitLoop.h"
#include "cli/FitPlan.h"
#include "cli/Process.h"
#include "cli/Rates.h"
#include "cli/Scratch.h"
#include "cli/Services.h"
#include "core/IntText.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <ostream>

namespace lumeto::cli {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::int64_t Off(std::uint64_t bytes, std::uint64_t target)
{
    return static_cast<std::int64_t>(bytes) - static_cast<std::int64_t>(target);
}

double OffPercent(std::uint64_t bytes, std::uint64_t target)
{
    return 100.0 * static_cast<double>(Off(bytes, target)) / static_cast<double>(target);
}

std::string Distance(std::uint64_t bytes, std::uint64_t target)
{
    const std::int64_t off = Off(bytes, target);
    std::string p = Fixed(OffPercent(bytes, target), 3);
    if (p[0] != '-')
        p = "+" + p;
    return (off > 0 ? "+" : "") + IntToText(off) + " bytes (" + p + " %)";
}

std::string Kbps(std::int64_t bps) { return Fixed(static_cast<double>(bps) / 1000, 3); }

// Why the loop ended where it did, where it did not land in the window.
std::string EndingText(const FitPlan& plan, const LoopOutcome& o)
{
    const std::string encodes = IntToText(static_cast<std::int64_t>(o.Encodes.size())) + " encode" +
                                (o.Encodes.size() == 1 ? "" : "s");
    switch (o.End) {
    case Ending::Landed:
        return "";
    case Ending::ClosestUnder:
        return "the closest under the target in " + encodes;
    case Ending::NoRateBetween: {
        std::int64_t under = 0, over = 0;
        for (const EncodeRecord& e : o.Encodes) {
            if (e.Bytes < plan.Goal.Low && e.Bps > under)
                under = e.Bps;
            if (e.Bytes > plan.Goal.Target && (over == 0 || e.Bps < over))
                over = e.Bps;
        }
        return "no rate lies between " + Kbps(under) + " kbit/s, under it, and " + Kbps(over) +
               " kbit/s, over the target, as FFmpeg hands " + std::string(plan.With->Name) +
               (plan.With->WholeKbps ? " whole kbit/s" : " whole bit/s") + "; " + encodes;
    }
    case Ending::AllAbove:
        return "all " + encodes + " came above the target";
    case Ending::NoRate:
        return "no rate above nothing puts the film under the target, after " + encodes;
    }
    return "";
}

const char* EndingName(Ending end)
{
    switch (end) {
    case Ending::Landed:
        return "landed";
    case Ending::ClosestUnder:
        return "closest under";
    case Ending::NoRateBetween:
        return "no rate between";
    case Ending::AllAbove:
        return "all above";
    case Ending::NoRate:
        return "no rate";
    }
    return "";
}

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
    return j;
}

// The lines of one encode, as it ends.
void WriteEncode(const FitPlan& plan, const LoopOutcome& sofar, std::ostream& out)
{
    const EncodeRecord& e = sofar.Encodes.back();
    if (e.Number == 1 && sofar.First)
        out << "first pass: " << sofar.First->Frames << " frames; the audio, subtitles and container come to "
            << sofar.First->OtherBytes << " bytes\n";
    if (!e.Why.empty())
        out << "encode " << e.Number << ": " << e.Why << '\n';
    out << "encode " << e.Number << ": " << Kbps(e.Bps) << " kbps, " << e.Bytes << " bytes, "
        << Distance(e.Bytes, plan.Goal.Target) << '\n';
}

int Report(const FitPlan& plan, const LoopOutcome& o, Scratch& scratch, std::ostream& out)
{
    const std::uint64_t target = plan.Goal.Target;
    Json doc;
    doc["input"] = plan.Input;
    doc["output"] = plan.Output;
    doc["target_bytes"] = target;
    doc["seconds"] = plan.Seconds();
    doc["first_kbps"] = static_cast<double>(plan.FirstBps) / 1000;
    doc["mode_kbps"] = static_cast<double>(plan.ModeBps) / 1000;
    doc["first_pass"] = o.First ? Json{{"other_bytes", o.First->OtherBytes},
                                       {"frames", o.First->Frames},
                                       {"ffmpeg_seconds", o.First->FfmpegSeconds}}
                                : Json(nullptr);
    Json encodes = Json::array();
    for (const EncodeRecord& e : o.Encodes)
        encodes.push_back(EncodeJson(e, target));
    doc["encodes"] = std::move(encodes);
    doc["passes"] = o.PassesRun();
    doc["ending"] = EndingName(o.End);
    const std::string ending = EndingText(plan, o);
    if (!o.Kept) {
        doc["fitted"] = false;
        doc["note"] = ending;
        if (plan.Json)
            out << doc.dump(2) << '\n';
        throw EStatus(ExitNoAnswer, (ending.empty() ? std::string() : ending + ": ") + "nothing came within " +
                                        IntToText(static_cast<std::int64_t>(target)) + " bytes, so nothing was written to '" +
                                        plan.Output + "'");
    }
    // Only now, with the loop done, does the output take the kept encode's place.
    fs::rename(o.KeptFile, plan.Output);
    scratch.Keep(o.KeptFile);
    const std::uint64_t bytes = o.Encodes[*o.Kept].Bytes;
    const bool inWindow = plan.Goal.Holds(bytes);
    doc["fitted"] = true;
    doc["bytes"] = bytes;
    doc["within_window"] = inWindow;
    if (!ending.empty())
        doc["note"] = ending;
    if (plan.Json) {
        out << doc.dump(2) << '\n';
        return ExitAnswer;
    }
    out << plan.Output << ": " << bytes << " bytes, " << Distance(bytes, target) << " from " << target;
    if (!inWindow)
        out << "; outside the window of " << Fixed(CloseEnough * 100, 2) << " % under it: " << ending;
    out << '\n';
    return ExitAnswer;
}

int RunFit(const FitOptions& options, std::ostream& out, std::ostream& err, const Services& services)
{
    const FitPlan plan = MakePlan(options, services);
    Scratch scratch{fs::path(plan.Output), ProcessId()};
    const std::unique_ptr<FilmEncoder> encoder = services.EncoderFor(plan, scratch, err);
    const LoopOutcome o = RunEncodes(plan, *encoder, scratch, [&](const LoopOutcome& sofar) {
        if (!plan.Json) {
            WriteEncode(plan, sofar, out);
            out.flush();
        }
    });
    return Report(plan, o, scratch, out);
}

} // namespace

int Fit(const FitOptions& options, std::ostream& out, std::ostream& err, const Services& services)
{
    CatchInterrupts();
    try {
        return RunFit(options, out, err, services);
    } catch (const EStatus& e) {
        err << "lumeto-cli: " << e.what() << '\n';
        return e.Status;
    } catch (const fs::filesystem_error& e) {
        err << "lumeto-cli: " << e.what() << '\n';
        return ExitNoAnswer;
    }
}

} // namespace lumeto::cli
