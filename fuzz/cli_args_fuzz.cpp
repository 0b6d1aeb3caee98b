// SPDX-License-Identifier: MIT
// lumeto-cli's arguments, one a line: whatever they are, the program neither crashes nor hangs,
// exits 0, 1 or 2, writes an answer only with status 0 or 1 (with status 2, only the document
// --json asks for), and a message with every status but 0.
#include "cli/Cli.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args = {"lumeto-cli"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);
    // No file is opened: a film lasts as long as its name is long, a file is as big.
    lumeto::cli::Services services;
    services.FilmLengthOf = [](const std::string& path) -> lumeto::FilmLength {
        if (path.size() % 3 == 0)
            throw lumeto::cli::EProbeError("no film");
        return {static_cast<std::int64_t>(path.size()) * 60000000};
    };
    // fit goes no further than its checks: no film is ever found, so no FFmpeg is started.
    services.FilmFactsOf = [](const std::string& path, const std::string&, const lumeto::CancelToken*) -> lumeto::cli::FilmFacts {
        throw lumeto::cli::EProbeError("'" + path + "' is no film");
    };
    services.FileSize = [](const std::string& path) -> std::optional<std::uint64_t> {
        if (path.size() % 2 == 0)
            return std::nullopt;
        return path.size() * 1000;
    };
    std::ostringstream out, err;
    const int status = lumeto::cli::Run(args, out, err, services);
    if (status < 0 || status > 2)
        std::abort();
    // A usage error answers nothing, but the document a script asked for with --json.
    const bool json = std::find(args.begin(), args.end(), "--json") != args.end();
    if (status == 2 && !out.str().empty() &&
        !(json && out.str().rfind("{", 0) == 0 && out.str().find("\"status\": 2") != std::string::npos))
        std::abort();
    if (status != 0 && err.str().rfind("lumeto-cli: ", 0) != 0)
        std::abort();
    return 0;
}
