// SPDX-License-Identifier: MIT
#include "platform/Places.h"

#include "platform/Paths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include "core/Utf.h"
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace lumeto {

std::string UserConfigFolder()
{
#ifdef _WIN32
    const wchar_t* appData = _wgetenv(L"APPDATA");
    return appData ? Narrow(appData) : std::string();
#else
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config";
#endif
}

std::string OwnTargetsFile() { return TextOf(PathOf(UserConfigFolder()) / "Pardovi" / "Lumeto-targets.txt"); }

std::vector<OwnTarget> ReadOwnTargets(std::vector<std::string>* problems)
{
    const std::string file = OwnTargetsFile();
    std::ifstream in(PathOf(file), std::ios::binary);
    if (!in)
        return {};
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> found;
    std::vector<OwnTarget> own = ParseOwnTargets(text.str(), &found);
    if (problems)
        for (const std::string& p : found)
            problems->push_back(file + ", " + p);
    return own;
}

} // namespace lumeto
