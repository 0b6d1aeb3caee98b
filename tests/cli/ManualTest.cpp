// SPDX-License-Identifier: MIT
// The manual page against the options the program defines: every option in both, with the
// help's own words, and the same exit statuses.
#include "cli/Cli.h"
#include "cli/Options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using namespace lumeto;

namespace {

// The manual's text as a reader sees it, without roff's fonts and escapes.
std::string Plain(std::string line)
{
    for (const char* font : {"\\fB", "\\fI", "\\fR", "\\fP", "\\&"})
        for (std::size_t at; (at = line.find(font)) != std::string::npos;)
            line.erase(at, std::string(font).size());
    for (std::size_t at; (at = line.find("\\-")) != std::string::npos;)
        line.replace(at, 2, "-");
    if (line.empty() || line[0] != '.')
        return line;
    // A font macro: its arguments, quoted or not; the alternating ones join them up.
    const std::size_t space = line.find(' ');
    const std::string macro = line.substr(0, space);
    std::vector<std::string> args;
    std::string arg;
    bool quoted = false, any = false;
    for (std::size_t i = space == std::string::npos ? line.size() : space + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any || !arg.empty())
                args.push_back(arg);
            arg.clear();
            any = false;
        } else {
            arg += c;
        }
    }
    if (any || !arg.empty())
        args.push_back(arg);
    std::string text;
    const bool alternating = macro.size() == 3;
    for (const std::string& a : args)
        text += (text.empty() || alternating ? "" : " ") + a;
    return text;
}

struct Entry {
    std::string Section;
    std::string Tag;
    std::string Body;
};

std::vector<Entry> ManualEntries()
{
    std::ifstream in(LUMETO_MANUAL);
    EXPECT_TRUE(in) << LUMETO_MANUAL;
    std::vector<Entry> entries;
    std::string section, line;
    bool tagNext = false;
    while (std::getline(in, line)) {
        if (line.rfind(".\\\"", 0) == 0)
            continue;
        if (line.rfind(".SH ", 0) == 0) {
            section = line.substr(4);
            tagNext = false;
            entries.push_back({section, "", ""});
            continue;
        }
        if (line == ".TP") {
            tagNext = true;
            continue;
        }
        if (line == ".PP" || line == ".br" || line == ".EX" || line == ".EE")
            continue;
        const std::string text = Plain(line);
        if (tagNext) {
            entries.push_back({section, text, ""});
            tagNext = false;
        } else if (!entries.empty()) {
            Entry& e = entries.back();
            e.Body += (e.Body.empty() || text.empty() ? "" : " ") + text;
        }
    }
    return entries;
}

std::set<std::string> OptionNamesIn(const std::string& tag)
{
    std::set<std::string> names;
    const std::regex option("(^|[ ,(])(--?[a-z][a-z0-9-]*)");
    for (auto it = std::sregex_iterator(tag.begin(), tag.end(), option); it != std::sregex_iterator(); ++it)
        names.insert((*it)[2]);
    return names;
}

std::vector<std::string> NamesOf(const std::string& names)
{
    std::vector<std::string> each;
    std::stringstream in(names);
    for (std::string name; std::getline(in, name, ',');)
        each.push_back(name);
    return each;
}

} // namespace

TEST(Manual, DescribesEveryOptionInTheHelpsOwnWords)
{
    const std::vector<Entry> entries = ManualEntries();
    for (const cli::OptionText& o : cli::OptionTexts()) {
        if (o.Names.rfind("-", 0) != 0)
            continue; // a positional argument, in the synopsis
        const std::vector<std::string> names = NamesOf(o.Names);
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
            const std::set<std::string> tagged = OptionNamesIn(e.Tag);
            return e.Section == "OPTIONS" &&
                   std::all_of(names.begin(), names.end(), [&](const std::string& n) { return tagged.count(n) > 0; }) &&
                   e.Body.find(o.Description) != std::string::npos;
        });
        EXPECT_TRUE(found != entries.end()) << o.Command << ' ' << o.Names << ": the manual has no entry for it that says \""
                                        << o.Description << '"';
    }
}

TEST(Manual, HasNoOptionTheProgramLacks)
{
    std::set<std::string> defined{"-h", "--help", "--version"};
    for (const cli::OptionText& o : cli::OptionTexts())
        for (const std::string& n : NamesOf(o.Names))
            defined.insert(n);
    for (const Entry& e : ManualEntries()) {
        if (e.Section != "OPTIONS")
            continue;
        for (const std::string& n : OptionNamesIn(e.Tag)) {
            EXPECT_TRUE(defined.count(n)) << "the manual describes " << n << ", which no command takes";
        }
    }
}

TEST(Manual, GivesTheExitStatusesThereAre)
{
    std::set<std::string> listed;
    for (const Entry& e : ManualEntries())
        if (e.Section == "EXIT STATUS" && !e.Tag.empty())
            listed.insert(e.Tag.substr(0, e.Tag.find(',')));
    std::set<std::string> statuses;
    for (const cli::ExitMeaning& m : cli::ExitMeanings)
        statuses.insert(std::to_string(static_cast<int>(m.Status)));
    EXPECT_EQ(listed, statuses);
}
