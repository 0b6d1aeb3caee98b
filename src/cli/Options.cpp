// SPDX-License-Identifier: MIT
#include "cli/Options.h"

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
        return ParseSize(text);
    } catch (const EQuantityError& e) {
        throw EQuantityError(std::string(e.what()) + "; " + std::string(SizeForms));
    }
}

SizeOrFile SizeOrFileIn(const std::string& text, bool plainIsBytes)
{
    try {
        return {plainIsBytes ? ParseBytes(text) : ParseSize(text), text};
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

} // namespace lumeto::cli
