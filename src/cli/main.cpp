// SPDX-License-Identifier: MIT
// lumeto-cli: the video bitrate at the command line.
#include "cli/Cli.h"
#include "platform/Process.h"

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "core/Utf.h"

#include <windows.h>
#endif

namespace {

int RunToTheEnd(const std::vector<std::string>& args)
{
    const int status = lumeto::cli::Run(args, std::cout, std::cerr, lumeto::cli::SystemServices());
    // An answer that could not be written is no answer ("lumeto-cli ... > /dev/full").
    std::cout.flush();
    std::cerr.flush();
    // Cleaned up after an interrupt, lumeto-cli ends by it, as a Unix tool does.
    lumeto::EndAsInterrupted();
    if (!std::cout) {
        std::cerr << "lumeto-cli: the answer could not be written\n";
        return static_cast<int>(lumeto::cli::Exit::NoAnswer);
    }
    return status;
}

} // namespace

#ifdef _WIN32
// Arguments arrive as UTF-16 on Windows; the program holds UTF-8, as Lumeto.exe does.
int wmain(int argc, wchar_t** argv)
{
    SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(lumeto::Narrow(argv[i]));
    return RunToTheEnd(args);
}
#else
int main(int argc, char** argv) { return RunToTheEnd(std::vector<std::string>(argv, argv + argc)); }
#endif
