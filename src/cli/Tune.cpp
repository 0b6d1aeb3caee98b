// SPDX-License-Identifier: MIT
// lumeto-cli tune: the overhead of one real encode, as the tuning dialog finds it, and the
// tuned rate for each size.
#include "cli/Commands.h"
#include "cli/FilmOptions.h"
#include "core/Calculator.h"
#include "core/IntText.h"

#include <charconv>
#include <memory>
#include <ostream>

namespace lumeto::cli {
namespace {

struct TuneOptions {
    std::optional<std::int64_t> VideoKbps;
    std::optional<SizeOrFile> Measured;
};

Exit Tune(const FilmOptions& o, const TuneOptions& t, const Call& call)
{
    if (!t.VideoKbps)
        Usage("give the video rate the encode was set to with --rate KBPS");
    if (!t.Measured)
        Usage("give the encode's size with --measured BYTES or --measured FILE");
    if (o.Kbps && o.Sizes.empty())
        Usage("--kbps prints the tuned rate of each --size; give one");
    const std::int64_t videoKbps = *t.VideoKbps;
    bool measuredFile = false;
    const std::uint64_t measured = BytesOf("--measured", *t.Measured, true, call.World, &measuredFile);
    if (measured == 0)
        Usage("--measured: an encode of 0 bytes measures nothing");
    Film film = ReadFilm(o, call.World);
    const long double seconds = film.Length.Seconds();
    const long double extra = static_cast<long double>(film.ExtraBytes());
    const long double expected = ExpectedBytes(seconds, film.AudioKbpsTotal(), static_cast<long double>(videoKbps), extra);
    double overhead = 0;
    try {
        overhead = TunedOverhead(seconds, film.AudioKbpsTotal(), static_cast<long double>(videoKbps), extra,
                                 static_cast<long double>(measured));
    } catch (const EZeroDivide&) {
        throw EStatus(Exit::NoAnswer, "the encode is expected to hold nothing, so its size tells no overhead");
    }
    // No encode lands this far from its rate: the size was read otherwise than meant (740 as
    // bytes for 740 MB), or is another film's.
    if (overhead < -0.5 || overhead > 1.0) {
        const std::string& text = t.Measured->Text;
        const bool plain = TryTextToInt64(text).has_value();
        Usage("--measured " + text + ": read as " + IntToText(static_cast<std::int64_t>(measured)) + " bytes" +
              (measuredFile ? ", the file's size" : "") + ", " + PercentText(overhead) + " off the " +
              Fixed(static_cast<double>(expected), 0) + " bytes that video at " + IntToText(videoKbps) +
              " kbit/s and audio at " + AudioText(film) + " kbit/s come to over " + SecondsText(film.Length) +
              " s; no encode lands that far from its rate" +
              (plain ? "; a plain number is bytes here (" + text + "MB is " + text + "000000 bytes)" : ""));
    }
    film.ModeName.clear();
    film.Overhead = overhead;

    Json doc;
    doc["command"] = "tune";
    doc["video_kbps"] = videoKbps;
    doc["measured_bytes"] = measured;
    doc["expected_bytes"] = static_cast<double>(expected);
    doc["film"] = FilmJson(film);
    if (!o.Json && !o.Kbps) {
        char shortest[64];
        const auto r = std::to_chars(shortest, shortest + sizeof shortest, overhead);
        call.Out << "overhead " << PercentText(overhead) << "  (" << std::string_view(shortest, r.ptr - shortest)
                 << ": " << measured << " bytes measured, " << Fixed(static_cast<double>(expected), 0)
                 << " expected from video " << videoKbps << " kbit/s, audio " << AudioText(film) << " kbit/s, extra "
                 << film.ExtraBytes() << " bytes over " << SecondsText(film.Length) << " s)\n";
    }
    const bool all = WriteRates(film, o, call.Out, call.Err, doc);
    if (o.Json)
        call.Out << JsonText(doc) << '\n';
    return all ? Exit::Answer : Exit::NoAnswer;
}

} // namespace

Runner AddTune(CLI::App& app)
{
    auto film = std::make_shared<FilmOptions>();
    auto t = std::make_shared<TuneOptions>();
    CLI::App* tune = app.add_subcommand("tune", "The overhead of one real encode, and the tuned rate for each size");
    AddParsed(*tune, "--rate", t->VideoKbps, "The video bitrate the encode was set to, in kbit/s", "KBPS",
              [](const std::string& text) {
                  const auto kbps = TryTextToInt64(text);
                  if (!kbps || *kbps <= 0)
                      throw EQuantityError(Quoted(text) +
                                           " is not a rate; it is the whole kbit/s above 0 the encode's video was set to (950)");
                  return *kbps;
              });
    AddParsed(*tune, "--measured", t->Measured, "The encode's size: bytes, a size with a unit, or the file",
              "BYTES-OR-FILE", [](const std::string& text) { return SizeOrFileIn(text, true); });
    AddSizes(*tune, *film, "A wanted size to give the tuned rate for, once a target");
    AddFilmOptions(*tune, *film, false);
    tune->footer("Example: lumeto-cli tune --length 90 --rate 950 --measured film.mkv --size cd80\n" + ExitStatusLine(false));
    return [film, t](const Call& call) { return Tune(*film, *t, call); };
}

} // namespace lumeto::cli
