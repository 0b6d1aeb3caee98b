// SPDX-License-Identifier: MIT
#pragma once
// Options typed at the door: each value goes through one of Lumeto's own parsers as the
// command line is read, so that a command receives quantities, and a value found wrong is a
// usage error that CLI11 says as "--name: why", naming the option once.

#include "fit/Given.h"
#include "fit/Services.h"
#include "core/Quantities.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto::cli {

// The engine's names, as the commands use them.
using namespace lumeto::fit;

// What each way lumeto-cli ends means; the help, the manual page and the code all take them
// from here. Ctrl+C ends it as Interrupted; SIGTERM and SIGHUP end it by their own signals.
struct ExitMeaning {
    Exit Status;
    // What it means for rate and tune, and for fit; empty where a command never ends so.
    std::string_view OfAnswer;
    std::string_view OfFit;
};
inline constexpr ExitMeaning ExitMeanings[] = {
    {Exit::Answer, "with an answer", "fitted"},
    {Exit::NoAnswer, "with none", "not (nothing is written)"},
    {Exit::Usage, "for a usage error", "a usage error"},
    {Exit::Interrupted, "", "interrupted by Ctrl+C (it ends by the signal, as for SIGTERM and SIGHUP)"},
};

using Json = nlohmann::ordered_json;

// A document as text. A file name on Linux may hold bytes that are no UTF-8: they are written as
// U+FFFD, where the whole document would fail.
inline std::string JsonText(const Json& doc) { return doc.dump(2, ' ', false, Json::error_handler_t::replace); }

inline constexpr std::string_view ProgramName = "lumeto-cli";

inline constexpr std::string_view LengthForms =
    "a length is whole minutes (90), m:ss (3:25), h:mm:ss (1:32:10.48) or seconds (205.48s)";
inline constexpr std::string_view SizeForms =
    "a size is the windows' MB of 1,048,576 bytes (700), a number and a unit (4.7GB, 25MiB, 700MB; "
    "B, kB, MB, GB, TB in powers of 1000, KiB, MiB, GiB, TiB in powers of 1024) or a disc or "
    "service (cd74, cd80, 2cd74, 2cd80, dvd, dvd-dl, bd25, bd50, discord, gmail, telegram, and "
    "your own: --size list)";

namespace detail {

template <class T, class V>
void Store(std::vector<T>& into, V&& value) { into.push_back(std::forward<V>(value)); }
template <class T, class V>
void Store(T& into, V&& value) { into = std::forward<V>(value); }

} // namespace detail

// Adds option `name` ("--length") to `command`, its value read into `into` (a value, an
// optional, or a vector, once a value) by `parse`, which raises with the reason where the text
// is not one.
template <class T, class Parse>
CLI::Option* AddParsed(CLI::App& command, const std::string& name, T& into, const std::string& help,
                       std::string_view typeName, Parse parse)
{
    CLI::Option* option = command.add_option(
        name,
        [&into, parse, name](const CLI::results_t& texts) {
            for (const std::string& text : texts) {
                try {
                    detail::Store(into, parse(text));
                } catch (const std::runtime_error& e) {
                    throw CLI::ValidationError(name, e.what());
                }
            }
            return true;
        },
        help);
    option->type_name(std::string(typeName));
    return option;
}

// Makes an option one that may be given again, once a value.
inline CLI::Option* Many(CLI::Option* option)
{
    return option->expected(1)->allow_extra_args(false)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// The parsers the commands share; each raises with its reason.
FilmLength LengthIn(const std::string& text);
std::uint64_t SizeIn(const std::string& text);
// A size as written, else a file's name to be sized; a plain number is bytes where
// `plainIsBytes`.
SizeOrFile SizeOrFileIn(const std::string& text, bool plainIsBytes);
// The bytes of a size or of the file it names; `fromFile` says which.
std::uint64_t BytesOf(std::string_view option, const SizeOrFile& given, bool plainIsBytes, const Services& services,
                      bool* fromFile = nullptr);

// Whether the arguments ask for the list of named targets (--size list), which any command
// that takes a size answers; the list, with the user's own targets and what is wrong in their file.
bool AsksForTargetList(std::span<const std::string> args);
void WriteTargetList(std::ostream& out, std::ostream& err);

std::string Quoted(std::string_view text);

// "Exit status: 0 with an answer, 1 with none, ...", for a command's help: fit's, or rate's
// and tune's.
std::string ExitStatusLine(bool fit);

} // namespace lumeto::cli
