// SPDX-License-Identifier: MIT
#include "cli/FilmOptions.h"

#include "core/Calculator.h"
#include "core/IntText.h"

#include <cstdint>
#include <ostream>

namespace lumeto::cli {
namespace {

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

ModeChoice ModeIn(const std::string& text)
{
    for (const ModeName& m : ModeNames)
        if (m.Name == text)
            return {m.Name, *ModeOverhead(m.Mode)};
    throw EQuantityError(Quoted(text) + " is not a mode; the modes are multi, new-single, single and double");
}

} // namespace

void AddFilmOptions(CLI::App& command, FilmOptions& o, bool withMode)
{
    auto* length = AddParsed(command, "--length", o.Length, "The film's length: 90 (minutes), 3:25, 1:32:10.48, 205.48s",
                             "LENGTH", LengthIn);
    auto* lengthOf = command.add_option("--length-of", o.LengthOf, "Read the length from this film's container instead")
                         ->type_name("FILM");
    length->excludes(lengthOf);
    Many(AddParsed(command, "--audio", o.Audio, "An audio track's bitrate in kbit/s, once a track (default: one of 128)",
                   "KBPS", [](const std::string& text) {
                       const auto kbps = TryTextToInt(text);
                       if (!kbps || *kbps < 0)
                           throw EQuantityError(Quoted(text) +
                                                " is not a bitrate; an audio track's bitrate is whole kbit/s from 0 (128)");
                       return *kbps;
                   }));
    Many(AddParsed(command, "--extra", o.Extras,
                   "Something else muxed in (subtitles, chapters, a track already encoded): a size or a file",
                   "SIZE-OR-FILE", [](const std::string& text) { return SizeOrFileIn(text, false); }));
    if (withMode) {
        auto* mode = AddParsed(command, "--mode", o.Mode, "multi, new-single, single or double (default: multi)", "MODE", ModeIn);
        auto* overhead = AddParsed(command, "--overhead", o.Overhead, "The container overhead in per cent instead: 0.53, -2",
                                   "PCT", [](const std::string& text) {
                                       double percent = -100;
                                       try {
                                           percent = ParsePlainDecimal(text);
                                       } catch (const std::runtime_error&) {
                                       }
                                       if (!(percent > -100))
                                           throw EQuantityError(Quoted(text) +
                                                                " is not an overhead; it is a decimal percentage above -100 (0.53, -2)");
                                       return percent / 100;
                                   });
        mode->excludes(overhead);
    }
    auto* kbps = command.add_flag("--kbps", o.Kbps, "Print the kbit/s integer alone, a line a target");
    auto* json = command.add_flag("--json", o.Json, "Print one JSON document");
    kbps->excludes(json);
}

void AddSizes(CLI::App& command, FilmOptions& o, const std::string& help)
{
    Many(AddParsed(command, "--size", o.Sizes, help, "SIZE",
                   [](const std::string& text) { return Given<std::uint64_t>{SizeIn(text), text}; }));
}

Film ReadFilm(const FilmOptions& o, const Services& services)
{
    Film film;
    film.AudioKbps = o.Audio.empty() ? std::vector<std::int32_t>{DefaultAudioKbps} : o.Audio;
    for (const SizeOrFile& extra : o.Extras) {
        const std::uint64_t bytes = BytesOf("--extra", extra, false, services);
        if (bytes > static_cast<std::uint64_t>(INT64_MAX) - film.ExtraBytes())
            Usage("--extra: the extras come to more than 2^63 bytes");
        film.Extras.push_back(bytes);
    }
    if (o.Overhead) {
        film.Overhead = *o.Overhead;
    } else {
        const ModeChoice mode = o.Mode.value_or(ModeIn(std::string(DefaultMode)));
        film.ModeName = mode.Name;
        film.Overhead = mode.Overhead;
    }
    if (!o.Length && o.LengthOf.empty())
        Usage("give the film's length with --length (" + std::string(LengthForms) + ") or --length-of FILE");
    if (o.Length) {
        film.Length = *o.Length;
    } else {
        try {
            film.Length = services.FilmLengthOf(o.LengthOf);
        } catch (const EProbeError& e) {
            throw EStatus(Exit::NoAnswer, "--length-of: " + std::string(e.what()));
        }
    }
    if (film.Length.Microseconds == 0)
        throw EStatus(Exit::NoAnswer, std::string(o.Length ? "--length" : "--length-of") +
                                          ": the film's length is 0: no rate fills a size in no time");
    return film;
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

bool WriteRates(const Film& film, const FilmOptions& o, std::ostream& out, std::ostream& err, Json& doc)
{
    bool all = true;
    Json list = Json::array();
    for (const Given<std::uint64_t>& t : o.Sizes) {
        Json j;
        j["size"] = t.Text;
        j["bytes"] = t.Value;
        if (const auto a = AnswerFor(film, t.Value)) {
            j["bps"] = a->Bps;
            j["shown_bps"] = a->ShownBps;
            j["kbps"] = a->Kbps;
            if (!o.Json)
                out << (o.Kbps ? IntToText(a->Kbps) : RateLine(film, t.Value, *a)) << '\n';
        } else {
            all = false;
            const auto smallest = SmallestHolding(film);
            j["bps"] = nullptr;
            j["smallest_bytes"] = smallest ? Json(*smallest) : Json(nullptr);
            err << ProgramName << ": --size " << t.Text << ": " << t.Value << " bytes cannot hold "
                << SecondsText(film.Length) << " s of audio at " << AudioText(film) << " kbit/s and "
                << film.ExtraBytes() << " bytes of extras with an overhead of " << PercentText(film.Overhead) << "; ";
            if (smallest)
                err << "the smallest size that leaves the video a rate is " << *smallest << " bytes\n";
            else
                err << "no size does\n";
        }
        list.push_back(std::move(j));
    }
    doc["targets"] = std::move(list);
    return all;
}

} // namespace lumeto::cli
