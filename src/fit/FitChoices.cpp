// SPDX-License-Identifier: MIT
#include "fit/FitChoices.h"

#include "fit/Services.h"
#include "core/IntText.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace lumeto::fit {
namespace {

// The codecs each container takes as they are, for --audio copy; Matroska takes all.
bool TakesAudio(const Container& c, const std::string& codec)
{
    static constexpr std::string_view mp4[] = {"aac", "mp3", "mp2", "ac3", "eac3", "opus", "flac", "alac"};
    static constexpr std::string_view webm[] = {"opus", "vorbis"};
    static constexpr std::string_view avi[] = {"mp3", "mp2", "ac3", "aac", "pcm_s16le", "pcm_u8"};
    const auto in = [&](const auto& list) { return std::find(std::begin(list), std::end(list), codec) != std::end(list); };
    if (codec.empty() || c.Format == "matroska")
        return true;
    if (c.Format == "mp4")
        return in(mp4);
    if (c.Format == "webm")
        return in(webm);
    return in(avi);
}

std::string Seconds3(FilmLength length) { return Fixed(static_cast<double>(length.Seconds()), 3); }

// "--from 3", and where a plain number was read as minutes, as lengths are, what it was read as.
std::string TimeGiven(std::string_view option, const Given<FilmLength>& given)
{
    const bool minutes = !given.Text.empty() && std::all_of(given.Text.begin(), given.Text.end(), [](char c) { return c >= '0' && c <= '9'; });
    return std::string(option) + " " + given.Text + (minutes ? " (minutes: " + Seconds3(given.Value) + " s; give " + given.Text + "s for seconds)" : "");
}

} // namespace

// The floors come from bench/scale-floor (docs/fit.md): at each encoder's default settings,
// the bits per pixel of each frame below which a picture a step down the ladder, scaled back up,
// scores better against the source.
double ScaleFloor(std::string_view encoder)
{
    if (encoder == "libx265")
        return 0.016;
    // No lower height scored better at any rate measured, down to 0.01.
    if (encoder == "libvpx-vp9")
        return 0.010;
    if (encoder == "libsvtav1")
        return 0.012;
    if (encoder == "libxvid")
        return 0.070;
    return 0.042;
}

std::pair<int, int> SizeAt(const FilmFacts& facts, int height)
{
    const double aspect = static_cast<double>(facts.Width) * facts.PixelWidth / (static_cast<double>(facts.Height) * facts.PixelHeight);
    const int width = std::max(2, static_cast<int>(std::lround(height * aspect / 2)) * 2);
    return {width, height};
}

// An audio track's share of the budget, within a floor and a ceiling for its channels: the
// floors where AAC and Opus still carry speech and music cleanly, the ceilings where they are
// taken to be transparent (docs/fit.md).
struct AudioBounds {
    int Floor, Ceiling;
};
constexpr AudioBounds Mono{24, 96}, Stereo{32, 160}, Surround{192, 384};

AudioBounds BoundsOf(int channels) { return channels == 1 ? Mono : channels > 2 ? Surround : Stereo; }

// The channels an audio encoder writes at the most: MP3 two, AAC and Opus eight.
int MostChannels(std::string_view codec) { return codec == "libmp3lame" ? 2 : 8; }

std::int32_t AudioKbpsFor(double shareBps, int channels, double sourceKbps, int& channelsOut)
{
    channelsOut = 0;
    AudioBounds b = BoundsOf(channels);
    const double share = shareBps / 1000;
    if (channels > 2 && share < Surround.Floor) {
        // Where a surround track's share is below what surround takes, stereo sounds better.
        b = Stereo;
        channelsOut = 2;
    }
    double kbps = std::clamp(share, static_cast<double>(b.Floor), static_cast<double>(b.Ceiling));
    if (sourceKbps > 0)
        kbps = std::min(kbps, sourceKbps);
    // Whole multiples of 8 kbit/s, as encoders' rate tables step; never below 8.
    return std::max<std::int32_t>(8, static_cast<std::int32_t>(kbps / 8) * 8);
}

// Whether FFmpeg's options after "--" set the picture's size, or its frames a second.
bool SetsPicture(const std::vector<std::string>& args, bool fps)
{
    for (const std::string& a : args) {
        const std::string name = a.substr(0, a.find(':'));
        if (name == "-vf" || name == "-filter" || name == "-filter_complex" || name == "-lavfi" || name == "-filter_script")
            return true;
        if (!fps && name == "-s")
            return true;
        if (fps && (name == "-r" || name == "-fpsmax"))
            return true;
    }
    return false;
}

double PartBytes(const FitPlan& plan, const ByteTimeline& stream)
{
    const double from = static_cast<double>(plan.Start.Microseconds) / 1e6;
    return plan.Cut ? stream.Between(from, from + plan.Seconds()) : static_cast<double>(stream.Total());
}

void ChoosePart(FitPlan& plan, const FitOptions& o)
{
    const FilmFacts& facts = plan.Facts;
    Film& film = plan.Budget;
    const FilmLength whole = facts.Length;
    if (o.From) {
        plan.Start = o.From->Value;
        if (plan.Start.Microseconds >= whole.Microseconds)
            NoAnswer(TimeGiven(o.Names.From, *o.From) + ": the film is only " + Seconds3(whole) + " s long");
    }
    film.Length = {whole.Microseconds - plan.Start.Microseconds};
    if (o.To) {
        const FilmLength to = o.To->Value;
        if (to.Microseconds <= plan.Start.Microseconds)
            Usage(TimeGiven(o.Names.To, *o.To) + ": the part ends before it starts");
        // Past the end is to the end, as a player's "to" is.
        if (to.Microseconds >= whole.Microseconds)
            plan.Notes.push_back(TimeGiven(o.Names.To, *o.To) + ": the film ends at " + Seconds3(whole) + " s, so the part runs to its end");
        else
            film.Length = {to.Microseconds - plan.Start.Microseconds};
    }
    if (o.Length)
        film.Length = o.Length->Value;
    if (film.Length.Microseconds == 0)
        NoAnswer(o.Names.Length + ": the film's length is 0: no rate fills a size in no time");
    const std::int64_t end = plan.Start.Microseconds + film.Length.Microseconds;
    if (plan.Start.Microseconds > 0 || end < whole.Microseconds) {
        plan.Cut = film.Length;
        const FilmLength encoded{std::min(end, whole.Microseconds) - plan.Start.Microseconds};
        plan.Notes.push_back(plan.Start.Microseconds == 0
                                 ? (o.Length ? TimeGiven(o.Names.Length, *o.Length) : TimeGiven(o.Names.To, *o.To)) + ": only the first " +
                                       Seconds3(film.Length) + " s of the film's " +
                                       Seconds3(whole) + " s are encoded"
                                 : "the " + Seconds3(encoded) + " s from " + Seconds3(plan.Start) + " s to " +
                                       Seconds3(FilmLength{plan.Start.Microseconds + encoded.Microseconds}) + " s of the film's " +
                                       Seconds3(whole) + " s are encoded");
    }
    if (facts.FrameRate > 0 && static_cast<double>(film.Length.Microseconds) * facts.FrameRate < 1e6)
        NoAnswer("the film is shorter than one of its frames: there is nothing to fit");
}

void ChooseAudio(FitPlan& plan, const FitOptions& o)
{
    const FilmFacts& facts = plan.Facts;
    const FilmLength whole = facts.Length;
    Film& film = plan.Budget;
    const bool copyAudio = o.Audio && o.Audio->Copy;
    const std::int32_t givenKbps = o.Audio && !o.Audio->Copy ? o.Audio->Kbps : 0;
    std::vector<int> picked;
    for (int n : o.AudioTracks)
        if (std::find(picked.begin(), picked.end(), n - 1) == picked.end())
            picked.push_back(n - 1);
    const int tracks = static_cast<int>(facts.Audio.size());
    for (int n : picked)
        if (n >= tracks)
            Usage(o.Names.AudioTrack + " " + IntToText(n + 1) + ": the film has " + IntToText(tracks) + " audio track(s)");
    if (picked.empty() && !o.NoAudio)
        for (int n = 0; n < tracks; ++n)
            picked.push_back(n);
    const double budgetBps = static_cast<double>(plan.Goal.Target) * 8 / plan.Seconds();
    plan.AudioHowChosen = copyAudio ? "copy" : givenKbps > 0 ? o.Names.Audio + " " + IntToText(givenKbps) : "budget";
    for (int n : picked) {
        const AudioTrack& source = facts.Audio[static_cast<std::size_t>(n)];
        PlannedTrack t;
        t.Source = n;
        const double sourceKbps = static_cast<double>(source.Bytes.Total()) * 8 / static_cast<double>(whole.Seconds()) / 1000;
        if (copyAudio) {
            if (!TakesAudio(*plan.Into, source.Codec))
                Usage(o.Names.Audio + " copy: a file ending in " + std::string(plan.Into->Extension) + " takes no " + source.Codec +
                      " audio as it is, which audio track " + IntToText(n + 1) + " is; give " + o.Names.Audio + " KBPS to encode it");
            t.Copy = true;
            t.CopyBytes = PartBytes(plan, source.Bytes);
            t.Kbps = static_cast<std::int32_t>(std::ceil(t.CopyBytes * 8 / plan.Seconds() / 1000));
        } else {
            const int most = MostChannels(plan.Into->AudioCodec);
            const int channels = std::min(source.Channels, most);
            const std::string track = "audio track " + IntToText(n + 1);
            if (source.Channels > most)
                plan.Notes.push_back(track + ": " + IntToText(source.Channels) + " channels are mixed down to " +
                                     (most == 2 ? std::string("stereo") : IntToText(most)) + ", the most " +
                                     std::string(plan.Into->AudioCodec) + " holds");
            if (givenKbps > 0) {
                t.Kbps = givenKbps;
                const std::string given = o.Names.Audio + " " + IntToText(givenKbps) + ": " + track;
                if (channels > 2 && givenKbps < Surround.Floor) {
                    t.Channels = 2;
                    plan.Notes.push_back(given + " is mixed down to stereo: its " + IntToText(channels) + " channels take " +
                                         IntToText(Surround.Floor) + " kbit/s at the least");
                }
                const int written = t.Channels > 0 ? t.Channels : channels;
                const AudioBounds b = BoundsOf(written);
                const std::string layout = written == 1 ? "mono" : written == 2 ? "stereo" : IntToText(written) + " channels";
                if (t.Kbps < b.Floor) {
                    // Below it the encoders spend more than they are set to, whatever they are told.
                    t.Kbps = b.Floor;
                    plan.Notes.push_back(given + " is written at " + IntToText(b.Floor) + " kbit/s, the least " + layout + " takes");
                } else if (t.Kbps > b.Ceiling) {
                    plan.Notes.push_back(given + " is written as given, above the " + IntToText(b.Ceiling) + " kbit/s at which " +
                                         layout + " is taken to be transparent");
                }
            } else {
                // An eighth of the budget goes to the sound, shared among the tracks.
                t.Kbps = AudioKbpsFor(budgetBps / 8 / static_cast<double>(picked.size()), channels, sourceKbps, t.Channels);
            }
            if (t.Channels == 0 && channels < source.Channels)
                t.Channels = channels;
        }
        plan.Tracks.push_back(t);
        film.AudioKbps.push_back(t.Kbps);
    }
    if (o.NoAudio && tracks > 0)
        plan.Notes.push_back(o.Names.NoAudio + ": the film's " + IntToText(tracks) + " audio track(s) are left out");
}

void ChooseFrameRate(FitPlan& plan, const FitOptions& o, double fittedBps)
{
    const FilmFacts& facts = plan.Facts;
    const double floor = ScaleFloor(plan.With->Name);
    const double sourceFps = facts.FrameRate;
    if (o.Fps.How == FpsChoice::Kind::Given) {
        // As a bigger picture is refused: frames made up between the source's hold nothing more.
        if (sourceFps > 0 && o.Fps.Fps > sourceFps * 1.001)
            Usage(o.Names.Fps + " " + o.Fps.Text + ": the source has " + Fixed(sourceFps, 3) +
                  " frames a second, and more frames hold no more of it");
        plan.Out.Fps = o.Fps.Text;
        plan.Out.FrameRate = o.Fps.Fps;
        plan.Out.FpsHowChosen = o.FpsWhy.empty() ? o.Names.Fps + " " + o.Fps.Text : o.FpsWhy;
    } else if (o.Fps.How == FpsChoice::Kind::Source) {
        plan.Out.FpsHowChosen = o.FpsWhy.empty() ? "the source's own (" + o.Names.Fps + " source)" : "the source's own, " + o.FpsWhy;
    } else if (SetsPicture(o.VideoArgs, true)) {
        plan.Out.FpsHowChosen = "as " + o.Names.VideoArgs + " set it";
    } else if (sourceFps >= 47 && facts.FrameRateNum > 0 && facts.Width > 0 &&
               BitsPerPixel(fittedBps, facts.Width, facts.Height, sourceFps) < floor) {
        plan.Out.Fps = IntToText(facts.FrameRateNum) + "/" + IntToText(facts.FrameRateDen * 2);
        plan.Out.FrameRate = sourceFps / 2;
        plan.Out.FpsHowChosen = "half the source's " + Fixed(sourceFps, 3) + ": at its own rate, each pixel of a frame gets " +
                                Fixed(BitsPerPixel(fittedBps, facts.Width, facts.Height, sourceFps), 4) + " bits, below " +
                                std::string(plan.With->Name) + "'s floor of " + Fixed(floor, 3);
    } else {
        plan.Out.FpsHowChosen = "the source's own";
    }
}

void ChoosePicture(FitPlan& plan, const FitOptions& o)
{
    const FilmFacts& facts = plan.Facts;
    const double floor = ScaleFloor(plan.With->Name);
    const bool best = o.Scale.How == ScaleChoice::Kind::Best;
    const int fixedWidth = o.Scale.Width, fixedHeight = o.Scale.Height;
    const double outFps = plan.Out.FrameRate;
    const auto bpp = [&](int w, int h) { return BitsPerPixel(static_cast<double>(plan.FirstBps), w, h, outFps); };
    if (o.Scale.How == ScaleChoice::Kind::Given) {
        if (facts.Height > 0 && fixedHeight > facts.Height)
            Usage(o.Names.Scale + " " + o.Scale.Text + ": the source is " + IntToText(facts.Height) +
                  " pixels high, and a bigger picture holds no more of it");
        if (fixedWidth == 0 && (facts.Width <= 0 || facts.Height <= 0))
            NoAnswer(o.Names.Scale + " " + o.Scale.Text + ": the probe gave the source no size whose shape a height could keep; give WxH");
        plan.Out.Height = fixedHeight;
        plan.Out.Width = fixedWidth > 0 ? fixedWidth : SizeAt(facts, fixedHeight).first;
        plan.Out.HowChosen = o.PictureWhy.empty() ? o.Names.Scale + " " + o.Scale.Text : o.PictureWhy;
    } else if (o.Scale.How == ScaleChoice::Kind::Source) {
        plan.Out.HowChosen = o.PictureWhy.empty() ? "the source's own (" + o.Names.Scale + " source)" : o.PictureWhy;
    } else if (SetsPicture(o.VideoArgs, false)) {
        plan.Out.HowChosen = "as " + o.Names.VideoArgs + " set it";
        plan.Notes.push_back(o.Names.VideoArgs + " set the picture: " + o.Names.Scale + " auto leaves it to them");
    } else if (facts.Width <= 0 || facts.Height <= 0) {
        plan.Out.HowChosen = "the source's own: the probe gave no size to step down from";
    } else {
        // Down the ladder while a pixel gets less than the floor, past any rung that would
        // hold more pixels than the step above it (an anamorphic source's, drawn square).
        std::vector<std::pair<int, int>> steps{{facts.Width, facts.Height}};
        for (int rung : Ladder) {
            const auto next = SizeAt(facts, rung);
            if (rung < facts.Height &&
                static_cast<double>(next.first) * next.second < static_cast<double>(steps.back().first) * steps.back().second)
                steps.push_back(next);
        }
        std::size_t chosen = 0;
        while (chosen + 1 < steps.size() && bpp(steps[chosen].first, steps[chosen].second) < floor)
            ++chosen;
        const std::pair<int, int> size = steps[chosen];
        if (best) {
            // Every rung from the source's own size down to a step below the rule's choice,
            // scored on samples before the fit: sharp lines on flat colour hold up at the full
            // size at rates where other pictures are better smaller, and a height between the
            // two may beat both (540 lines scored 0.004 above the rule's 360 on a 1080p clip).
            for (std::size_t i = 0; i <= chosen + 1 && i < steps.size(); ++i)
                plan.Candidates.push_back({steps[i].first, steps[i].second, 0, 0});
        }
        const double atSource = bpp(facts.Width, facts.Height);
        const std::string own = "the source's own: each pixel of a frame gets " + Fixed(atSource, 4) + " bits, " +
                                (atSource >= floor ? "at or above " : "below ") + std::string(plan.With->Name) + "'s floor of " +
                                Fixed(floor, 3) + (atSource >= floor ? "" : ", but the ladder has no rung below its " +
                                                                              IntToText(facts.Height) + " lines");
        plan.SetPicture(size, chosen == 0 ? own
                                          : o.Names.Scale + " auto: at the source's " + IntToText(facts.Width) + "x" + IntToText(facts.Height) +
                                                " each pixel of a frame would get " + Fixed(atSource, 4) + " bits, below " +
                                                std::string(plan.With->Name) + "'s floor of " + Fixed(floor, 3) + "; at " +
                                                IntToText(size.first) + "x" + IntToText(size.second) + ", " +
                                                Fixed(bpp(size.first, size.second), 4));
    }
}

} // namespace lumeto::fit
