// SPDX-License-Identifier: MIT
// The files a fit makes beside its output, and what is left of fits that were killed.
#include "fit/Scratch.h"
#include "platform/Process.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>

using namespace lumeto;
using namespace lumeto::fit;
namespace fs = std::filesystem;


// What a fit killed outright left beside its output is removed by the next fit of it; what a fit
// still running has there is not.
TEST(Scratch, LeftoversOfFitsNoLongerRunningAreRemovedAndNoOthers)
{
    const lumeto::test::TempFolder folder;
    const fs::path out = folder.Path() / "film.mkv";
    // Process 1 runs as long as the system; no process has an id this high.
    const std::vector<std::string> running = {".film.mkv.lumeto-1-1.mkv", ".film.mkv.lumeto-1-pass-0.log",
                                              ".film.mkv.lumeto-" + std::to_string(getpid()) + "-first.mkv", ".other.mkv.lumeto-2000000000-1.mkv"};
    const std::vector<std::string> gone = {".film.mkv.lumeto-2000000000-1.mkv", ".film.mkv.lumeto-2000000000-pass-0.log.mbtree"};
    for (const auto& names : {running, gone})
        for (const std::string& name : names)
            std::ofstream(folder.Path() / name) << "x";
    Scratch scratch(out.string(), ProcessId());
    scratch.RemoveLeftovers();
    for (const std::string& name : running)
        EXPECT_TRUE(fs::exists(folder.Path() / name)) << name;
    for (const std::string& name : gone)
        EXPECT_FALSE(fs::exists(folder.Path() / name)) << name;
}
#endif
