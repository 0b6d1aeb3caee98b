// SPDX-License-Identifier: MIT
// lumeto-cli rate: the video bitrate for a film and each wanted size, as the windows give it.
#include "cli/Commands.h"
#include "cli/FilmOptions.h"

#include <memory>
#include <ostream>

namespace lumeto::cli {

Runner AddRate(CLI::App& app)
{
    auto o = std::make_shared<FilmOptions>();
    CLI::App* rate = app.add_subcommand("rate", "The video bitrate for a film and each wanted size");
    AddSizes(*rate, *o, "The wanted size, once a target: 700 (MB of 1,048,576 bytes), 4.7GB, 25MiB, cd80, dvd");
    AddFilmOptions(*rate, *o, true);
    rate->footer("Example: lumeto-cli rate --length 1:32:10 --size dvd --audio 192 --audio 128 --extra subs.srt\n" +
                 ExitStatusLine(false));
    return [o](const Call& call) {
        if (o->Sizes.empty())
            Usage("give the wanted size with --size; " + std::string(SizeForms));
        const Film film = ReadFilm(*o, call.World);
        Json doc;
        doc["command"] = "rate";
        doc["film"] = FilmJson(film);
        const bool all = WriteRates(film, *o, call.Out, call.Err, doc);
        if (o->Json)
            call.Out << JsonText(doc) << '\n';
        return all ? Exit::Answer : Exit::NoAnswer;
    };
}

} // namespace lumeto::cli
