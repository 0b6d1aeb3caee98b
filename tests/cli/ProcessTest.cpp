// SPDX-License-Identifier: MIT
// Another program started with an argument vector, the same calls on Linux and on Windows:
// every argument arrives as it was given, the output comes through the pipe a line at a time,
// errors go to the log, the exit code is the child's, a crash is named, and PATH is searched
// without the current folder.
#include "cli/Cli.h"
#include "fit/FfmpegEncoder.h"
#include "fit/FilmProbe.h"
#include "fit/Progress.h"
#include "fit/Services.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <future>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include "platform/WinProcess.h"
#include "core/Utf.h"

#include <windows.h>
#else
#include <cstdlib>
#include <unistd.h>
#endif

using namespace lumeto;
using namespace lumeto::fit;
namespace fs = std::filesystem;

namespace {

// The folder of this test program, where print_args is built beside it.
std::string TestFolder()
{
#ifdef _WIN32
    wchar_t name[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    const std::wstring path(name, length);
    return Narrow(path.substr(0, path.find_last_of(L'\\')));
#else
    return fs::read_symlink("/proc/self/exe").parent_path().string();
#endif
}

std::string PrintArgs() { return *FindProgram("print_args", TestFolder()); }

std::string ReadAll(const std::string& file)
{
    std::ifstream in(PathOf(file), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Sets PATH for as long as it lives.
class PathSetTo {
public:
    explicit PathSetTo(const std::string& path)
    {
#ifdef _WIN32
        saved_.resize(32768);
        saved_.resize(GetEnvironmentVariableW(L"PATH", saved_.data(), 32768));
        SetEnvironmentVariableW(L"PATH", Widen(path).c_str());
#else
        if (const char* p = std::getenv("PATH"))
            saved_ = p;
        setenv("PATH", path.c_str(), 1);
#endif
    }
    ~PathSetTo()
    {
#ifdef _WIN32
        SetEnvironmentVariableW(L"PATH", saved_.c_str());
#else
        setenv("PATH", saved_.c_str(), 1);
#endif
    }

private:
#ifdef _WIN32
    std::wstring saved_;
#else
    std::string saved_;
#endif
};

} // namespace

TEST(Process, ArgumentsArriveAsTheyWereGiven)
{
    const std::vector<std::string> given = {"plain", "with space", "", "quote\"inside", "trailing\\", "C:\\films\\my film\\",
                                            "back\\\\slashes \"quoted\"", "tab\there", "\xc3\xa0 la Modalit\xc3\xa0 \xe6\x98\xa0\xe7\x94\xbb",
                                            "file:Z:\\tmp\\film.mkv", "&|<>^%PATH% $HOME `x`"};
    std::vector<std::string> args = {"print_args"};
    args.insert(args.end(), given.begin(), given.end());
    std::string out;
    const ProcessEnd end = RunProgram({PrintArgs(), args, [&](std::string_view line) { out += line; }, ""});
    ASSERT_TRUE(end.Started()) << end.Why;
    EXPECT_EQ(end.ExitCode, static_cast<int>(given.size()));
    std::string expected;
    for (const std::string& a : given)
        expected += a + "\x1f";
    // Without a log, standard error comes with the output.
    EXPECT_EQ(out, expected + "done");
}

TEST(Process, OutputComesLineByLineAndErrorsGoToTheLog)
{
    const std::string log = TestFolder() + "/print_args.log";
    std::vector<std::string> lines;
    const ProcessEnd end =
        RunProgram({PrintArgs(), {"print_args", "--lines", "out_time_us=1000000", "speed=2.5x", "progress=end"},
                    [&](std::string_view line) { lines.emplace_back(line); }, log});
    EXPECT_TRUE(end.Started());
    EXPECT_FALSE(end.Interrupted);
    EXPECT_EQ(end.ExitCode, 4);
    EXPECT_EQ(end.Crash, "");
    EXPECT_EQ(lines, (std::vector<std::string>{"out_time_us=1000000", "speed=2.5x", "progress=end"}));
    EXPECT_EQ(ReadAll(log), "done");
    fs::remove(PathOf(log));
}

// A window's Cancel, from its own thread, while the program runs: it is stopped where it
// would have waited a minute and exited with 0, and the run says it was cancelled.
TEST(Process, ACancelFromAnotherThreadStopsTheProgram)
{
    CancelToken cancel;
    std::thread canceller;
    ProgramRun run{PrintArgs(), {"print_args", "--wait"}, [&](std::string_view line) {
                       if (line == "waiting")
                           canceller = std::thread([&] { cancel.Cancel(); });
                   },
                   ""};
    run.Cancel = &cancel;
    const ProcessEnd end = RunProgram(run);
    if (canceller.joinable())
        canceller.join();
    ASSERT_TRUE(end.Started()) << end.Why;
    EXPECT_TRUE(cancel.Cancelled());
    EXPECT_TRUE(end.Cancelled);
    EXPECT_FALSE(end.Interrupted);
    EXPECT_FALSE(end.ExitCode == 0 && end.Crash.empty()) << "the program ran to its end";
}

// Several films fitted at once start programs side by side: one started while another runs
// holds nothing of the other's, whose log can be written again by its next run as soon as it
// has ended. (On Windows every inheritable handle open as a program starts is its own too.)
TEST(Process, AProgramStartedBesideAnotherHoldsNothingOfItsLog)
{
    const std::string log = TestFolder() + "/beside.log";
    // The first, waiting with its errors going to the log, till it is stopped.
    CancelToken first, second;
    std::promise<void> firstWaits, secondWaits;
    std::thread running([&] {
        ProgramRun run{PrintArgs(), {"print_args", "--wait"}, [&](std::string_view line) {
                           if (line == "waiting")
                               firstWaits.set_value();
                       },
                       log};
        run.Cancel = &first;
        RunProgram(run);
    });
    firstWaits.get_future().wait();
    // The second started while the first runs, and left running.
    std::thread beside([&] {
        ProgramRun run{PrintArgs(), {"print_args", "--wait"}, [&](std::string_view line) {
                           if (line == "waiting")
                               secondWaits.set_value();
                       },
                       ""};
        run.Cancel = &second;
        RunProgram(run);
    });
    secondWaits.get_future().wait();
    first.Cancel();
    running.join();
    // The first's next run, its log the same, while the second still runs.
    const ProcessEnd again = RunProgram({PrintArgs(), {"print_args", "a"}, nullptr, log});
    second.Cancel();
    beside.join();
    EXPECT_EQ(again.How, ProcessEnd::Start::Started) << again.Why;
    EXPECT_EQ(again.ExitCode, 1);
    EXPECT_EQ(ReadAll(log), "done");
    fs::remove(PathOf(log));
}

TEST(Process, WhatKeepsAProgramFromStartingIsSaid)
{
    const ProcessEnd missing = RunProgram({TestFolder() + "/no_such_program", {"no_such_program"}, nullptr, ""});
    EXPECT_EQ(missing.How, ProcessEnd::Start::NotFound);
    EXPECT_FALSE(missing.Started());
    // The log in a folder that is not there: the folder is at fault, not the program.
    const ProcessEnd noLog = RunProgram({PrintArgs(), {"print_args"}, nullptr, TestFolder() + "/no/such/folder/err.log"});
    EXPECT_EQ(noLog.How, ProcessEnd::Start::NoLog);
    EXPECT_NE(noLog.Why, "");
}

TEST(Process, ACrashIsNamedAsOne)
{
    const ProcessEnd end = RunProgram({PrintArgs(), {"print_args", "--crash"}, nullptr, ""});
    ASSERT_TRUE(end.Started());
#ifdef _WIN32
    EXPECT_EQ(end.Crash, "exception 0xC0000005");
#else
    EXPECT_EQ(end.Crash.rfind("signal 6 (", 0), 0u) << end.Crash;
#endif
    EXPECT_EQ(end.ExitCode, -1);
}

TEST(Process, PathIsSearchedButNotTheCurrentFolder)
{
    const std::string folder = TestFolder();
    {
        const PathSetTo path(std::string("/no/such/folder") + (fs::path::preferred_separator == '\\' ? ";" : ":") + folder);
        EXPECT_EQ(FindProgram("print_args"), PrintArgs());
    }
    // A copy planted in the current folder, as a film's folder might hold one.
    const fs::path planted = fs::temp_directory_path() / ("lumeto-planted-" + std::to_string(ProcessId()));
    fs::create_directories(planted);
    const fs::path copy = planted / PathOf(PrintArgs()).filename();
    fs::copy_file(PathOf(PrintArgs()), copy);
    const fs::path before = fs::current_path();
    fs::current_path(planted);
    {
        // An empty entry names the current folder to some shells; it is not searched.
        const PathSetTo path(fs::path::preferred_separator == '\\' ? "C:\\no\\such\\folder;" : "/no/such/folder::");
#ifdef _WIN32
        // On Windows the one beside this program is found, never the planted one.
        EXPECT_EQ(FindProgram("print_args"), PrintArgs());
#else
        EXPECT_EQ(FindProgram("print_args"), std::nullopt);
        EXPECT_EQ(RunProgram({"print_args", {"print_args"}, nullptr, ""}).How, ProcessEnd::Start::NotFound);
#endif
    }
    fs::current_path(before);
    fs::remove_all(planted);
}

TEST(Process, LinesEndAtAnEndOfLineOfEitherKind)
{
    EXPECT_EQ(SplitLines("one\ntwo\r\n\nthree"), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(SplitLines(""), (std::vector<std::string>{}));
    std::vector<std::string> lines;
    LineFeed feed([&](std::string_view line) { lines.emplace_back(line); });
    for (const char* chunk : {"fra", "me=1\r", "\nfps=2", "5\n", "progress=end"})
        feed.Add(chunk);
    EXPECT_EQ(lines, (std::vector<std::string>{"frame=1", "fps=25"}));
    feed.Finish();
    EXPECT_EQ(lines.back(), "progress=end");
}

TEST(Process, ThisProcessIsAliveAndNoProcessZeroIs)
{
    EXPECT_TRUE(ProcessAlive(ProcessId()));
    EXPECT_FALSE(ProcessAlive(0));
}

#ifdef _WIN32
TEST(Process, QuotingFollowsTheRunTimesRules)
{
    EXPECT_EQ(QuoteArgument(L"plain"), L"plain");
    EXPECT_EQ(QuoteArgument(L""), L"\"\"");
    EXPECT_EQ(QuoteArgument(L"a b"), L"\"a b\"");
    EXPECT_EQ(QuoteArgument(L"a\\b c\\"), L"\"a\\b c\\\\\"");
    EXPECT_EQ(QuoteArgument(L"say \"hi\""), L"\"say \\\"hi\\\"\"");
}
#endif

#ifndef _WIN32
// Where FFmpeg's library cannot be loaded, the film is read by the ffprobe beside the FFmpeg the
// user named, PATH or no PATH.
TEST(Process, FfprobeIsLookedForBesideTheFfmpegNamed)
{
    const auto ffmpeg = FindProgram("ffmpeg");
    const auto ffprobe = FindProgram("ffprobe");
    if (!ffmpeg || !ffprobe)
        GTEST_SKIP() << "no ffmpeg and ffprobe here to make and read a film with";
    const fs::path folder = fs::temp_directory_path() / ("lumeto-probe-" + std::to_string(ProcessId()));
    fs::create_directories(folder / "bin");
    fs::create_symlink(*ffprobe, folder / "bin" / "ffprobe");
    const std::string film = (folder / "film.mkv").string();
    ASSERT_EQ(RunProgram({*ffmpeg, {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-t", "2", film},
                          nullptr, ""})
                  .ExitCode,
              0);
    {
        const PathSetTo path("/no/such/folder");
        const FilmFacts facts = ProbeFilmByFfprobe(film, true, (folder / "bin" / "ffmpeg").string());
        EXPECT_EQ(facts.Length.Microseconds, 2000000);
        EXPECT_EQ(facts.FrameRate, 25);
        EXPECT_THROW(ProbeFilmByFfprobe(film, true, "ffmpeg"), EProbeError);
    }
    fs::remove_all(folder);
}
#endif

#ifndef _WIN32
// A fit cancelled from another thread, as a window's Cancel is, once its encode has begun:
// FFmpeg is stopped, the fit says so, and nothing of it is left beside the film.
TEST(Process, AFitCancelledMidEncodeLeavesNothingBehind)
{
    const auto ffmpeg = FindProgram("ffmpeg");
    if (!ffmpeg)
        GTEST_SKIP() << "no ffmpeg here to make a film and encode it";
    const fs::path folder = fs::temp_directory_path() / ("lumeto-cancel-" + std::to_string(ProcessId()));
    fs::create_directories(folder);
    const std::string film = (folder / "film.mkv").string();
    ASSERT_EQ(RunProgram({*ffmpeg, {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25", "-t", "20", "-c:v",
                                    "libx264", "-preset", "ultrafast", film},
                          nullptr, ""})
                  .ExitCode,
              0);
    CancelToken cancel;
    std::thread canceller;
    struct CancelOnProgress final : ProgressSink {
        std::function<void()> OnUnderWay;
        bool Told = false;
        void Progressed(const RunProgress& p) override
        {
            if (p.Share > 0 && !Told) {
                Told = true;
                OnUnderWay();
            }
        }
        void RunEnded() override {}
    } sink;
    sink.OnUnderWay = [&] { canceller = std::thread([&] { cancel.Cancel(); }); };
    Services services = cli::SystemServices();
    services.EncoderFor = [&](const FitPlan& plan, Scratch& scratch, ProgressSink&, const CancelToken*) {
        return FfmpegEncoder(plan, scratch, sink, &cancel);
    };
    std::ostringstream out, err;
    const int status = cli::Run({"lumeto-cli", "fit", film, "-o", (folder / "fitted.mkv").string(), "--size", "1MB", "--passes", "1",
                                 "--", "-preset", "slower"},
                                out, err, services);
    if (canceller.joinable())
        canceller.join();
    EXPECT_TRUE(sink.Told) << "the encode never got under way";
    EXPECT_EQ(status, 130);
    EXPECT_NE(err.str().find("cancelled: FFmpeg was stopped, and nothing it wrote is left behind"), std::string::npos) << err.str();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"film.mkv"});
    fs::remove_all(folder);
}
#endif
