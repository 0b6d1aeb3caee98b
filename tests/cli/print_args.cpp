// SPDX-License-Identifier: MIT
// A program that writes back the arguments it was given, each ended by a unit separator (after
// "--lines", each on a line of its own), and exits with their count: what a child started by
// RunProgram received. After "--crash" it crashes instead; after "--wait" it says "waiting" and
// waits a minute before it exits with 0, unless it is stopped first.
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include "core/Utf.h"

#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && std::wstring(argv[1]) == L"--crash") {
        // No box asking the user what to do about it, and no debugger: Wine ignores the error
        // mode and starts one that waits on a dialog, but a filter of our own comes first, and
        // its answer ends the process with the exception's code, as a crash ends with no debugger.
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
        SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
        RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    }
    if (argc > 1 && std::wstring(argv[1]) == L"--wait") {
        std::printf("waiting\n");
        std::fflush(stdout);
        Sleep(60000);
        return 0;
    }
    const bool lines = argc > 1 && std::wstring(argv[1]) == L"--lines";
    for (int i = lines ? 2 : 1; i < argc; ++i)
        std::printf(lines ? "%s\n" : "%s\x1f", lumeto::Narrow(argv[i]).c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "done");
    return argc - 1;
}
#else
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--crash")
        std::abort();
    if (argc > 1 && std::string(argv[1]) == "--wait") {
        std::printf("waiting\n");
        std::fflush(stdout);
        sleep(60);
        return 0;
    }
    const bool lines = argc > 1 && std::string(argv[1]) == "--lines";
    for (int i = lines ? 2 : 1; i < argc; ++i)
        std::printf(lines ? "%s\n" : "%s\x1f", argv[i]);
    std::fflush(stdout);
    std::fprintf(stderr, "done");
    return argc - 1;
}
#endif
