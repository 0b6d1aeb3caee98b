// SPDX-License-Identifier: MIT
#include "cli/Options.h"

#include "platform/Places.h"

#include <iomanip>
#include <ostream>

namespace lumeto::cli {

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

FilmLength LengthIn(const std::string& text)
{
    try {
        return ParseLength(text);
    } catch (const EQuantityError& e) {
        throw EQuantityError(std::string(e.what()) + "; " + std::string(LengthForms));
    }
}

std::uint64_t SizeIn(const std::string& text)
{
    try {
        return ParseSize(text, ReadOwnTargets());
    } catch (const EQuantityError& e) {
        throw EQuantityError(std::string(e.what()) + "; " + std::string(SizeForms));
    }
}

SizeOrFile SizeOrFileIn(const std::string& text, bool plainIsBytes)
{
    try {
        const std::vector<OwnTarget> own = ReadOwnTargets();
        return {plainIsBytes ? ParseBytes(text, own) : ParseSize(text, own), text};
    } catch (const EQuantityError&) {
        return {std::nullopt, text};
    }
}

std::uint64_t BytesOf(std::string_view option, const SizeOrFile& given, bool plainIsBytes, const Services& services,
                      bool* fromFile)
{
    if (given.Bytes)
        return *given.Bytes;
    if (const auto size = services.FileSize(given.Text)) {
        if (fromFile)
            *fromFile = true;
        return *size;
    }
    Usage(std::string(option) + ": " + Quoted(given.Text) + " is neither a size nor a readable file; " +
          (plainIsBytes ? "a plain number is bytes, and " : "") + std::string(SizeForms));
}

std::string ExitStatusLine(bool fit)
{
    std::string line = "Exit status:";
    for (const ExitMeaning& m : ExitMeanings) {
        const std::string_view text = fit ? m.OfFit : m.OfAnswer;
        if (text.empty())
            continue;
        line += (line.back() == ':' ? " " : ", ") + std::to_string(static_cast<int>(m.Status)) + " " + std::string(text);
    }
    return line + ".";
}

bool AsksForTargetList(std::span<const std::string> args)
{
    for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i)
        if (args[i] == "--size=list" || (args[i] == "--size" && i + 1 < args.size() && args[i + 1] == "list"))
            return true;
    return false;
}

void WriteTargetList(std::ostream& out, std::ostream& err)
{
    const auto line = [&out](std::string_view name, std::uint64_t bytes, std::string_view what) {
        out << std::left << std::setw(10) << name << ' ' << std::right << std::setw(13) << bytes << " bytes  " << what << '\n';
    };
    for (const NamedTarget& t : NamedTargets()) {
        line(t.Name, t.Bytes, t.What);
        if (!t.Checked.empty())
            out << std::string(32, ' ') << "checked " << t.Checked << " against " << t.Source << '\n';
    }
    std::vector<std::string> problems;
    const std::vector<OwnTarget> own = ReadOwnTargets(&problems);
    out << "your own, from " << OwnTargetsFile() << (own.empty() ? ": none\n" : ":\n");
    for (const OwnTarget& t : own)
        line(t.Name, t.Bytes, t.What);
    for (const std::string& p : problems)
        err << ProgramName << ": " << p << '\n';
}

} // namespace lumeto::cli
