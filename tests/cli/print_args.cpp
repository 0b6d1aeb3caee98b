// SPDX-License-Identifier: MIT
// A Windows program that writes back the arguments it was given, each ended by a unit
// separator, and exits with their count: what a child started by RunProgram received.
#include "core/Utf.h"

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    for (int i = 1; i < argc; ++i)
        std::printf("%s\x1f", lumeto::Narrow(argv[i]).c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "done");
    return argc - 1;
}
