// SPDX-License-Identifier: MIT
#include "fit/FitLoop.h"

#include "fit/Scratch.h"
#include "fit/Services.h"
#include "platform/Paths.h"
#include "core/Calculator.h"
#include "core/IntText.h"

#include <algorithm>
#include <cmath>

namespace lumeto::fit {
namespace {

namespace fs = std::filesystem;

// How far the size moves with the rate, as the power of a curve through two encodes; outside
// these bounds two encodes say more about the encoder's scatter than about its curve.
constexpr double FlattestCurve = 0.25;
constexpr double SteepestCurve = 4.0;

double RateOnCurve(const Tried& from, double exponent, double aim) { return from.Bps * std::pow(aim / from.Bytes, 1 / exponent); }

double Exponent(const Tried& a, const Tried& b) { return std::log(b.Bytes / a.Bytes) / std::log(b.Bps / a.Bps); }

// The tuning dialog's rule, from the first encode: its overhead, from the rate it was set to and
// the size it came to, and the rate that gives the aim with that overhead. Where the encode's
// audio, subtitles and container were measured, they are counted as the bytes they came to, an
// extra of the dialog's; else the audio is taken at its nominal rates.
std::optional<double> DialogRate(const FitPlan& plan, const Tried& first, double aim, std::optional<std::uint64_t> other)
{
    Film film = plan.Budget;
    if (other) {
        film.AudioKbps.clear();
        film.Extras = {*other};
    }
    film.Overhead = TunedOverhead(film.Length.Seconds(), film.AudioKbpsTotal(), static_cast<long double>(first.Bps) / 1000,
                                  static_cast<long double>(film.ExtraBytes()), static_cast<long double>(first.Bytes));
    film.ModeName.clear();
    const auto answer = AnswerFor(film, static_cast<std::uint64_t>(std::llround(aim)));
    if (!answer)
        return std::nullopt;
    return answer->Bps;
}

// The highest rate that came under the window and the lowest that came over the target: the
// next rate lies between them, where they are in that order.
struct Bracket {
    std::optional<std::int64_t> Under, Over;
};

Bracket BracketOf(const std::vector<EncodeRecord>& encodes, const Window& goal)
{
    Bracket b;
    for (const EncodeRecord& e : encodes) {
        if (e.Bytes < goal.Low && (!b.Under || e.Bps > *b.Under))
            b.Under = e.Bps;
        if (e.Bytes > goal.Target && (!b.Over || e.Bps < *b.Over))
            b.Over = e.Bps;
    }
    return b;
}

// The last encode came to the size of an earlier one set to a rate well above it: at rates that
// low the encoder makes the film no smaller, whatever it is set to.
bool NoSmaller(const std::vector<EncodeRecord>& encodes)
{
    const EncodeRecord& last = encodes.back();
    return std::any_of(encodes.begin(), encodes.end() - 1, [&](const EncodeRecord& e) {
        return e.Bps > last.Bps * 51 / 50 && std::abs(static_cast<double>(e.Bytes) - static_cast<double>(last.Bytes)) <=
                                                 static_cast<double>(last.Bytes) * 0.0005;
    });
}

std::string Percent(double share)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", share * 100);
    return text;
}

// An encode came under the window at a lower rate than one that came above the target: the
// rate that lands lies between them, and one more encode there is likely to find it, however
// close to the window the closest under already is.
bool Bracketed(const Bracket& b) { return b.Under && b.Over && *b.Under < *b.Over; }

// A second pass on statistics made at another rate strays as far as it is from that rate, and
// an encode that strayed far says its statistics mislead it: beyond either, the next encode
// runs a first pass of its own. Why, or nothing where the statistics serve.
constexpr double FarMiss = 0.03;

std::string WhyOwnFirstPass(const Encoder& with, std::int64_t bps, std::int64_t statisticsBps, const EncodeRecord* last)
{
    const double ratio = static_cast<double>(std::max(bps, statisticsBps)) / static_cast<double>(std::min(bps, statisticsBps));
    if (ratio > with.StatisticsReach)
        return "a first pass of its own: the statistics were made at " + Fixed(static_cast<double>(statisticsBps) / 1000, 3) +
               " kbit/s, " + Fixed(ratio, 2) + " times " + (bps < statisticsBps ? "above" : "below") + " its rate, further than " +
               std::string(with.Name) + "'s second pass keeps to its rate on them";
    if (std::isfinite(with.StatisticsReach) && last && last->OwnFirstPass.empty() && last->Bps != statisticsBps &&
        last->AimBytes > 0 && std::abs(static_cast<double>(last->Bytes) / last->AimBytes - 1) > FarMiss)
        return "a first pass of its own: encode " + IntToText(last->Number) + " missed its aim by " +
               Percent(std::abs(static_cast<double>(last->Bytes) / last->AimBytes - 1)) +
               " % on the statistics of a first pass at " + Fixed(static_cast<double>(statisticsBps) / 1000, 3) + " kbit/s";
    return "";
}

} // namespace

std::optional<double> RateFromEncodes(const std::vector<Tried>& tried, double aim)
{
    const Tried* under = nullptr;
    const Tried* over = nullptr;
    for (const Tried& t : tried) {
        if (t.Bytes == aim)
            return t.Bps;
        if (t.Bytes < aim && (!under || t.Bps > under->Bps))
            under = &t;
        if (t.Bytes > aim && (!over || t.Bps < over->Bps))
            over = &t;
    }
    if (under && over && over->Bps > under->Bps)
        return RateOnCurve(*under, Exponent(*under, *over), aim);
    // Beyond every encode, or where more rate gave less size: along the curve through the two
    // encodes closest to the aim, as far as it is a curve at all.
    std::vector<const Tried*> byDistance;
    for (const Tried& t : tried)
        if (t.Bps > 0 && t.Bytes > 0)
            byDistance.push_back(&t);
    if (byDistance.empty())
        return std::nullopt;
    std::sort(byDistance.begin(), byDistance.end(), [aim](const Tried* a, const Tried* b) {
        return std::abs(std::log(a->Bytes / aim)) < std::abs(std::log(b->Bytes / aim));
    });
    const Tried& closest = *byDistance.front();
    double exponent = 1;
    for (std::size_t i = 1; i < byDistance.size(); ++i) {
        if (byDistance[i]->Bps == closest.Bps)
            continue;
        const double k = Exponent(closest, *byDistance[i]);
        if (std::isfinite(k) && k > 0)
            exponent = std::clamp(k, FlattestCurve, SteepestCurve);
        break;
    }
    return RateOnCurve(closest, exponent, aim);
}

int LoopOutcome::PassesRun() const
{
    int passes = First ? 1 : 0;
    for (const EncodeRecord& e : Encodes)
        passes += e.Run.Passes;
    return passes;
}

std::optional<double> LoopOutcome::KeptVideoBps(double seconds) const
{
    if (!Kept || !OtherBytes || seconds <= 0)
        return std::nullopt;
    const std::uint64_t bytes = Encodes[*Kept].Bytes;
    if (First && First->VideoSeconds > 0)
        seconds = First->VideoSeconds;
    return bytes > *OtherBytes ? static_cast<double>(bytes - *OtherBytes) * 8 / seconds : 0.0;
}

std::string_view EndingName(Ending end)
{
    for (const EndingMeaning& m : EndingMeanings)
        if (m.End == end)
            return m.Name;
    return "";
}

NextStep DecideNext(const FitPlan& plan, const LoopOutcome& o)
{
    const Window& goal = plan.Goal;
    const Encoder& with = *plan.With;
    const std::int64_t step = RateStep(with);
    const std::int64_t least = o.LeastBps.value_or(step);
    const EncodeRecord& r = o.Encodes.back();
    const int k = r.Number - o.Before;
    const auto ending = [](Ending end) { return NextStep{end, 0, 0, {}}; };
    if (goal.Holds(r.Bytes))
        return ending(Ending::Landed);
    if (plan.MostBps > 0 && r.Bps >= plan.MostBps && r.Bytes < goal.Low)
        return ending(Ending::SourceRate);
    if (r.Bytes > goal.Target && NoSmaller(o.Encodes))
        return ending(o.Kept ? Ending::ClosestUnder : Ending::NoSmaller);
    const Bracket b = BracketOf(o.Encodes, goal);
    if (b.Under && b.Over && *b.Under < *b.Over && *b.Over - *b.Under <= step)
        return ending(Ending::NoRateBetween);
    if (k >= UsualEncodes && o.Kept && !(k < MostEncodes && Bracketed(b)))
        return ending(Ending::ClosestUnder);
    if (k >= MostEncodes)
        return ending(Ending::AllAbove);

    double aim = goal.Aim;
    std::string why;
    if (k >= UsualEncodes && o.Kept) {
        const std::uint64_t keptBytes = o.Encodes[*o.Kept].Bytes;
        const bool above = r.Bytes > goal.Target;
        const double off = above ? static_cast<double>(r.Bytes - goal.Target) : static_cast<double>(goal.Target - r.Bytes);
        why = "encode " + IntToText(r.Number) + " came " + Percent(off / static_cast<double>(goal.Target)) + " % " +
              (above ? "above" : "under") + " the target, the closest under " +
              Percent(static_cast<double>(goal.Target - keptBytes) / static_cast<double>(goal.Target)) +
              " % under it: one more between them";
    } else if (k >= UsualEncodes) {
        // Nothing under yet: aim lower by the most an encode has missed where it was aimed
        // from others, so that the next lands under even where this encoder scatters.
        double scatter = 0;
        for (std::size_t i = 1; i < o.Encodes.size(); ++i)
            scatter = std::max(scatter, std::abs(static_cast<double>(o.Encodes[i].Bytes) - o.Encodes[i].AimBytes));
        aim -= scatter;
        why = "none of the first " + IntToText(k) + " encodes came under the target: aimed " +
              Percent(scatter / static_cast<double>(goal.Target)) +
              " % lower, by the most an encode has missed its aim";
    }
    std::vector<Tried> tried;
    for (const EncodeRecord& e : o.Encodes)
        tried.push_back({static_cast<double>(e.Bps), static_cast<double>(e.Bytes)});
    const std::optional<double> next =
        tried.size() == 1 ? DialogRate(plan, tried.front(), aim, o.FirstEncodeOther) : RateFromEncodes(tried, aim);
    const auto cameAbove = [&](std::int64_t bps) {
        return std::any_of(o.Encodes.begin(), o.Encodes.end(), [&](const EncodeRecord& e) { return e.Bps == bps && e.Bytes > goal.Target; });
    };
    if (!next || *next < static_cast<double>(step) || aim <= 0) {
        // Below the least rate the encoder takes, which came above already, the encoder
        // is what ends it, not the room the rest leaves.
        return ending(o.Kept ? Ending::ClosestUnder : o.LeastBps && cameAbove(*o.LeastBps) ? Ending::LeastAbove : Ending::NoRate);
    }
    std::int64_t rate = std::max(RoundedRate(with, *next), least);
    if (rate == least && cameAbove(least))
        return ending(o.Kept ? Ending::ClosestUnder : Ending::LeastAbove);
    if (Bracketed(b)) {
        rate = std::clamp(rate, *b.Under + step, *b.Over - step);
    } else if (b.Under && !b.Over) {
        rate = std::max(rate, *b.Under + step);
    } else if (b.Over && !b.Under) {
        rate = std::min(rate, *b.Over - step);
    }
    rate = plan.Bounded(rate);
    const bool again = std::any_of(o.Encodes.begin(), o.Encodes.end(), [rate](const EncodeRecord& e) { return e.Bps == rate; });
    if (rate < step || again)
        return ending(o.Kept ? Ending::ClosestUnder : rate < step ? Ending::NoRate : Ending::NoRateBetween);
    return NextStep{std::nullopt, rate, aim, why};
}

LoopOutcome RunEncodes(FitPlan& plan, FilmEncoder& encoder, Scratch& scratch,
                       const std::function<void(const LoopOutcome& sofar)>& onEncode)
{
    LoopOutcome o;
    bool settled = !plan.Settle;
    const Window& goal = plan.Goal;
    const Encoder& with = *plan.With;
    const std::int64_t step = RateStep(with);
    NextStep next{std::nullopt, plan.FirstBps, goal.Aim, ""};
    // The rate the second passes' statistics were made at.
    std::int64_t statisticsBps = next.Bps;
    if (plan.Passes == 2) {
        o.First = encoder.FirstPass(next.Bps);
        if (o.First) {
            // An encoder that wrote no frames in its first pass gave them no time stamps either.
            const double seconds = o.First->VideoSeconds > 0 ? o.First->VideoSeconds : plan.Seconds();
            const double measured = VideoBpsFor(goal.Aim, static_cast<double>(o.First->OtherBytes), seconds);
            if (measured < static_cast<double>(step)) {
                o.End = Ending::NoRate;
                return o;
            }
            next.Bps = plan.Bounded(RoundedRate(with, measured));
            o.OtherBytes = o.First->OtherBytes;
        }
    }
    for (int k = 1;; ++k) {
        const fs::path file = scratch.Encode(k, plan.Into->Extension);
        EncodeRecord r;
        r.Number = k;
        r.Bps = next.Bps;
        r.AimBytes = next.AimBytes;
        r.Why = next.Why;
        // FFmpeg's time for the encode's own first pass, where it runs one.
        double firstPassSeconds = 0;
        if (o.First) {
            r.OwnFirstPass = WhyOwnFirstPass(with, r.Bps, statisticsBps, o.Encodes.empty() ? nullptr : &o.Encodes.back());
            if (!r.OwnFirstPass.empty()) {
                if (const auto again = encoder.FirstPass(r.Bps))
                    firstPassSeconds = again->FfmpegSeconds;
                statisticsBps = r.Bps;
            }
        }
        // Where the encoder refuses the rate as too low, once more at the least it names (which
        // it may round down, and refuse too: then a step above, a few times).
        for (int refusals = 0;; ++refusals) {
            try {
                r.Run = encoder.Encode(k, r.Bps, file);
                r.Run.Passes += r.OwnFirstPass.empty() ? 0 : 1;
                r.Run.FfmpegSeconds += firstPassSeconds;
                break;
            } catch (const ERateTooLow& refused) {
                if (refusals == 3)
                    throw;
                o.LeastBps = std::max(refused.LeastBps, r.Bps + step);
                r.Bps = *o.LeastBps;
            }
        }
        if (std::any_of(o.Encodes.begin(), o.Encodes.end(), [&](const EncodeRecord& e) { return e.Bps == r.Bps; })) {
            // Raised to a rate encoded already, which came above the target, or it would be kept.
            scratch.Remove(file);
            o.End = o.Kept ? Ending::ClosestUnder : Ending::LeastAbove;
            break;
        }
        std::error_code unwritten;
        r.Bytes = fs::file_size(file, unwritten);
        if (unwritten)
            throw EStatus(Exit::NoAnswer, "encode " + IntToText(k) + " wrote no file '" + TextOf(file) + "': " + unwritten.message());
        // What the audio, subtitles and container came to, for the rate after the first, read
        // while the file is there.
        if (k == 1 && !goal.Holds(r.Bytes)) {
            o.FirstEncodeOther = encoder.OtherBytes(file);
            if (o.FirstEncodeOther)
                o.OtherBytes = o.FirstEncodeOther;
        }
        if (r.Bytes <= goal.Target && (!o.Kept || r.Bytes > o.Encodes[*o.Kept].Bytes)) {
            if (o.Kept)
                scratch.Remove(o.KeptFile);
            if (o.Smallest)
                scratch.Remove(o.SmallestFile);
            o.Smallest.reset();
            o.Kept = o.Encodes.size();
            o.KeptFile = file;
        } else if (plan.TakesSmallest && !o.Kept && r.Bytes > goal.Target && (!o.Smallest || r.Bytes < o.Encodes[*o.Smallest].Bytes)) {
            if (o.Smallest)
                scratch.Remove(o.SmallestFile);
            o.Smallest = o.Encodes.size();
            o.SmallestFile = file;
        } else {
            scratch.Remove(file);
        }
        o.Encodes.push_back(r);
        if (onEncode)
            onEncode(o);
        next = DecideNext(plan, o);
        if (next.End && !settled) {
            settled = true;
            if (const std::optional<Window> now = plan.Settle(); now && (now->Target != goal.Target || now->Low != goal.Low)) {
                plan.Goal = *now;
                o.Before = static_cast<int>(o.Encodes.size());
                // Never a file above the target kept, the target moved down past it.
                if (o.Kept && o.Encodes[*o.Kept].Bytes > goal.Target) {
                    scratch.Remove(o.KeptFile);
                    o.Kept.reset();
                    o.KeptFile.clear();
                }
                next = DecideNext(plan, o);
            }
        }
        if (next.End) {
            o.End = *next.End;
            break;
        }
    }
    return o;
}

} // namespace lumeto::fit
