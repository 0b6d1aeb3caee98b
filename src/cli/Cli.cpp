// SPDX-License-Identifier: MIT
#include "cli/Cli.h"

#include "cli/Commands.h"
#include "cli/Options.h"
#include "fit/Rates.h"
#include "core/Version.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>

namespace lumeto::cli {
namespace {

struct Program {
    CLI::App App{"The video bitrate that makes a film fit its size, for scripts and the films of today."};
    // A runner and the parser's subcommand, a command of the table each.
    std::vector<std::pair<CLI::App*, Runner>> Commands;
};

std::unique_ptr<Program> MakeProgram()
{
    auto p = std::make_unique<Program>();
    CLI::App& app = p->App;
    app.name(std::string(ProgramName));
    app.set_version_flag("--version", std::string(ProgramName) + " " + std::string(VersionText));
    app.require_subcommand(1);
    // GNU options everywhere: on Windows too, "/films/a.mkv" is a file, not an option.
    app.allow_windows_style_options(false);
    app.footer(ExitStatusLine(false) + "\nRun 'lumeto-cli COMMAND --help' for a command's options.");
    for (const Command& c : Commands) {
        Runner runner = c.Add(app);
        p->Commands.emplace_back(app.get_subcommand(std::string(c.Name)), std::move(runner));
    }
    return p;
}

std::string CommandNames()
{
    std::vector<std::string_view> names;
    for (const Command& c : Commands)
        names.push_back(c.Name);
    return NamesOf(names, " and ");
}

} // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Services& services)
{
    const std::unique_ptr<Program> program = MakeProgram();
    const Command* named = nullptr;
    if (args.size() > 1)
        for (const Command& c : Commands)
            if (args[1] == c.Name)
                named = &c;
    // The parser would only say that a command is missing.
    if (args.size() > 1 && !args[1].empty() && args[1][0] != '-' && !named) {
        err << ProgramName << ": " << Quoted(args[1]) << " is not a command; the commands are " << CommandNames() << '\n';
        return static_cast<int>(Exit::Usage);
    }
    if (named && AsksForTargetList(args)) {
        WriteTargetList(out, err);
        return static_cast<int>(Exit::Answer);
    }
    // What follows "--" is passed on as it stands, to a command that takes it.
    auto dashes = named && named->TakesRest ? std::find(args.begin(), args.end(), "--") : args.end();
    const std::vector<std::string> rest(dashes == args.end() ? dashes : dashes + 1, args.end());
    // A script that asked for a document reads one, whatever went wrong. (fit writes its own
    // once it runs, with all it knew by then.)
    const auto failed = [&](Exit status, const std::string& message) {
        if (named && std::find(args.begin() + 2, dashes, "--json") != dashes) {
            Json doc;
            if (named->Name == "fit")
                doc["fitted"] = false;
            doc["status"] = static_cast<int>(status);
            doc["error"] = message;
            out << JsonText(doc) << '\n';
        }
        return static_cast<int>(status);
    };
    // CLI11 takes a vector of arguments last first.
    std::vector<std::string> reversed(std::make_reverse_iterator(dashes), args.rend() - (args.empty() ? 0 : 1));
    try {
        program->App.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        for (const auto& [command, runner] : program->Commands)
            if (command->parsed()) {
                out << command->help(std::string(ProgramName));
                return static_cast<int>(Exit::Answer);
            }
        out << program->App.help();
        return static_cast<int>(Exit::Answer);
    } catch (const CLI::CallForVersion&) {
        out << ProgramName << ' ' << VersionText << '\n';
        return static_cast<int>(Exit::Answer);
    } catch (const CLI::ParseError& e) {
        err << ProgramName << ": " << e.what() << "\nRun '" << ProgramName << ' '
            << (named ? std::string(named->Name) + " --help' for its options" : "--help' for the commands and their options")
            << ".\n";
        return failed(Exit::Usage, e.what());
    }
    try {
        for (const auto& [command, runner] : program->Commands)
            if (command->parsed())
                return static_cast<int>(runner({rest, out, err, services}));
    } catch (const EStatus& e) {
        err << ProgramName << ": " << e.what() << '\n';
        return failed(e.Status, e.what());
    }
    return static_cast<int>(Exit::Usage);
}

std::vector<OptionText> OptionTexts()
{
    const std::unique_ptr<Program> program = MakeProgram();
    std::vector<OptionText> texts;
    for (const auto& [command, runner] : program->Commands)
        for (const CLI::Option* option : command->get_options())
            if (option != command->get_help_ptr())
                texts.push_back({command->get_name(), option->get_name(false, true), option->get_description()});
    return texts;
}

} // namespace lumeto::cli
