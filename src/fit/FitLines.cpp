// SPDX-License-Identifier: MIT
#include "fit/FitLines.h"

#include "fit/FittingMany.h"

#include "fit/FitChoices.h"
#include "fit/Fitting.h"
#include "fit/Rates.h"
#include "core/IntText.h"

#include <cmath>
#include <ostream>

namespace lumeto::fit {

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

void WritePicture(const FitPlan& plan, std::ostream& out)
{
    // Not yet known where the options after "--" make it: the file's header tells, at the end.
    if (SetsPicture(plan.VideoArgs, false)) {
        out << "picture: " << plan.Out.HowChosen << '\n';
        return;
    }
    const auto [width, height] = plan.OutSize();
    out << "picture: " << width << 'x' << height << ", " << plan.Out.HowChosen << '\n';
}

void WriteChoices(const FitPlan& plan, std::ostream& out)
{
    const FilmFacts& f = plan.Facts;
    WritePicture(plan, out);
    if (SetsPicture(plan.VideoArgs, true))
        out << "frames: " << plan.Out.FpsHowChosen << '\n';
    else
        out << "frames: " << Fixed(plan.Out.FrameRate, 3) << " a second, " << plan.Out.FpsHowChosen << '\n';
    if (plan.Tracks.empty())
        out << "audio: none\n";
    for (const PlannedTrack& t : plan.Tracks) {
        const AudioTrack& source = f.Audio[static_cast<std::size_t>(t.Source)];
        out << "audio track " << t.Source + 1 << ": ";
        if (t.Copy)
            out << source.Codec << " copied as it is, " << t.Kbps << " kbit/s\n";
        else
            out << plan.Into->AudioCodec << ' ' << t.Kbps << " kbit/s" << (t.Channels == 2 ? ", mixed down to stereo" : "")
                << (plan.AudioHowChosen == "budget" ? ", from the budget" : "") << '\n';
    }
}

void WriteEncode(const FitPlan& plan, const LoopOutcome& sofar, std::ostream& out)
{
    const EncodeRecord& e = sofar.Encodes.back();
    if (e.Number == 1 && sofar.First)
        out << "first pass: " << sofar.First->Frames << " frames; the audio, subtitles and container come to "
            << sofar.First->OtherBytes << " bytes\n";
    if (!e.Why.empty())
        out << "encode " << e.Number << ": " << e.Why << '\n';
    if (!e.OwnFirstPass.empty())
        out << "encode " << e.Number << ": " << e.OwnFirstPass << '\n';
    out << "encode " << e.Number << ": " << Kbps(e.Bps) << " kbps, " << e.Bytes << " bytes, "
        << Distance(e.Bytes, plan.Goal.Target) << '\n';
}

std::string SourceSizeInsteadLine(const FitPlan& plan, const LoopOutcome& first, int width, int height)
{
    return "at " + std::to_string(width) + 'x' + std::to_string(height) + " nothing came within the target (" +
           EndingWhy(plan, first) + "): fitted at the source's own size instead";
}

void WriteWritten(const FitPlan&, const FilmFacts& written, std::ostream& out)
{
    out << "picture: " << written.Width << 'x' << written.Height << " at " << Fixed(written.FrameRate, 3)
        << " frames a second, as the options after -- made it\n";
}

Delivery DeliveryOf(const FitRecord& record)
{
    const FitPlan& plan = record.Plan;
    const LoopOutcome& o = record.Outcome;
    if (record.Copied)
        return {"within the target as it is: its streams were copied, not encoded (--reencode encodes it)", std::nullopt};
    Delivery d;
    if (o.SmallestTaken)
        d.Said = "the smallest file " + std::string(plan.With->Name) + " made of it, above the share it was given, which the "
                 "films beside it made room for: " + EndingWhy(plan, o);
    else if (!plan.Goal.Holds(record.Bytes))
        d.Said = "outside the window of " + Fixed(CloseEnough * 100, 2) + " % under it: " + EndingWhy(plan, o);
    // The rate the video came to, which the encoder may have spent other than it was set to:
    // the figure to give a plain encode of the same film.
    d.VideoBps = o.KeptVideoBps(plan.Seconds());
    return d;
}

void WriteDelivered(const FitRecord& record, std::ostream& out)
{
    const FitPlan& plan = record.Plan;
    const Delivery d = DeliveryOf(record);
    out << plan.Output << ": " << record.Bytes << " bytes, " << Distance(record.Bytes, plan.Goal.Target) << " from "
        << plan.Goal.Target;
    if (d.VideoBps)
        out << "; its video " << Kbps(std::llround(*d.VideoBps)) << " kbit/s as written, set to "
            << Kbps(record.Outcome.Encodes[*record.Outcome.Kept].Bps);
    if (!d.Said.empty())
        out << "; " << d.Said;
    out << '\n';
}

std::string ShareLine(const ManyFilm& f, bool shared)
{
    std::string line = "its share " + IntToText(static_cast<std::int64_t>(f.Share)) + " bytes, " + f.ShareWhy;
    if (shared && f.NeedBps > 0)
        line += " (" + Fixed(f.NeedBps / 1000, 0) + " kbit/s at one quality" +
                (f.ScoreSlope ? "; SSIM +" + Fixed(*f.ScoreSlope, 4) + " for twice its bytes" : std::string()) + ")";
    return line;
}

std::string SharedBy(const ManyRecord& r)
{
    return r.Scored ? "shared by what a byte buys each film's score" : "shared by what each needs";
}

std::string SharedLine(const ManyFilm& f, bool shared)
{
    std::string line = "  '" + f.Input + "', " + Fixed(f.Seconds, 1) + " s: ";
    if (f.Now == ManyFilm::State::Kept)
        return line + "made by the run before as '" + f.Output + "', " + IntToText(static_cast<std::int64_t>(f.Bytes)) + " bytes, kept";
    return line + ShareLine(f, shared);
}

std::string FilmLine(const ManyFilm& f, std::size_t n, std::size_t films, bool shared)
{
    return "film " + std::to_string(n + 1) + " of " + std::to_string(films) + ": '" + f.Input + "' into '" + f.Output + "', " +
           ShareLine(f, shared);
}

} // namespace lumeto::fit
