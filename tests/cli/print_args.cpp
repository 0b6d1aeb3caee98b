// SPDX-License-Identifier: MIT
// A Windows program that writes back the arguments it was given, each ended by a unit
// separator (after "--lines", each on a line of its own), and exits with their count: what a
// child started by RunProgram received.
#include "core/Utf.h"

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    const bool lines = argc > 1 && std::wstring(argv[1]) == L"--lines";
    for (int i = lines ? 2 : 1; i < argc; ++i)
        std::printf(lines ? "%s\n" : "%s\x1f", lumeto::Narrow(argv[i]).c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "done");
    return argc - 1;
}
