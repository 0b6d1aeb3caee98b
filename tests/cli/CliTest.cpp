// SPDX-License-Identifier: MIT
// lumeto-cli's commands run in-process, against the windows' own handlers where the two meet.
#include "cli/Cli.h"

#include "core/Version.h"
#include "ui/FakeViews.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <random>
#include <sstream>

using namespace lumeto;
using namespace lumeto::test;
using C = mainwindow::Control;

namespace {

struct Outcome {
    int Status = -1;
    std::string Out;
    std::string Err;
};

Outcome RunCli(std::vector<std::string> args, const cli::Services& services = cli::SystemServices())
{
    args.insert(args.begin(), "lumeto-cli");
    std::ostringstream out, err;
    Outcome o;
    o.Status = cli::Run(args, out, err, services);
    o.Out = out.str();
    o.Err = err.str();
    return o;
}

struct CliCase {
    const char* Name;
    std::vector<std::string> Args;
    int Status;
    const char* Out;        // standard output, whole
    const char* ErrHas;     // a part of standard error; empty: nothing there at all
};

void PrintTo(const CliCase& c, std::ostream* os) { *os << c.Name; }

class Commands : public ::testing::TestWithParam<CliCase> {};

} // namespace

TEST_P(Commands, AnswerOnStandardOutputAndSayEverythingElseOnStandardError)
{
    const CliCase& c = GetParam();
    const Outcome o = RunCli(c.Args);
    EXPECT_EQ(o.Status, c.Status);
    EXPECT_EQ(o.Out, c.Out);
    if (*c.ErrHas == '\0') {
        EXPECT_EQ(o.Err, "");
    } else {
        EXPECT_NE(o.Err.find(c.ErrHas), std::string::npos) << o.Err;
        EXPECT_EQ(o.Err.rfind("lumeto-cli: ", 0), 0u) << o.Err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Commands,
    ::testing::Values(
        // The windows' worked example, and the same film in every mode.
        CliCase{"WindowsWorkedExample", {"rate", "--length", "90", "--size", "700", "--mode", "double"}, 0,
                "950781 bps  950 kbps  (5400 s, 734003200 bytes, audio 128 kbit/s, extra 0 bytes, overhead +0.8 %)\n", ""},
        CliCase{"DefaultModeIsMultiplePass", {"rate", "--length", "90", "--size", "700"}, 0,
                "951853 bps  951 kbps  (5400 s, 734003200 bytes, audio 128 kbit/s, extra 0 bytes, overhead +0.7 %)\n", ""},
        CliCase{"NewSinglePass", {"rate", "--length=90", "--size=700", "--mode=new-single", "--kbps"}, 0, "981\n", ""},
        CliCase{"SinglePass", {"rate", "--length", "90", "--size", "cd80", "--mode", "single", "--kbps"}, 0, "993\n", ""},
        CliCase{"OverheadGivenAsANegativePercentage", {"rate", "--length", "90", "--size", "700", "--overhead", "-2"}, 0,
                "981604 bps  981 kbps  (5400 s, 734003200 bytes, audio 128 kbit/s, extra 0 bytes, overhead -2 %)\n", ""},
        CliCase{"NoOverheadAtAll", {"rate", "--length", "90", "--size", "700", "--overhead=0"}, 0,
                "959412 bps  959 kbps  (5400 s, 734003200 bytes, audio 128 kbit/s, extra 0 bytes, overhead +0 %)\n", ""},
        // A clip in minutes and seconds, under an upload limit: 26214400 x 8 / 205 / 1.008 - 128000.
        CliCase{"ClipUnderAnUploadLimit", {"rate", "--length", "3:25", "--size", "25MiB", "--audio", "128", "--mode", "double"}, 0,
                "886881 bps  886 kbps  (205 s, 26214400 bytes, audio 128 kbit/s, extra 0 bytes, overhead +0.8 %)\n", ""},
        // Two hours on a DVD with two audio tracks and 50 MB of subtitles (worked in the core's tests).
        CliCase{"DvdWithTwoTracksAndExtras",
                {"rate", "--length", "2:00:00", "--size", "dvd", "--audio", "192", "--audio", "128", "--extra", "50MB", "--mode", "double"}, 0,
                "4805631 bps  4805 kbps  (7200 s, 4700372992 bytes, audio 192+128 kbit/s, extra 50000000 bytes, overhead +0.8 %)\n", ""},
        CliCase{"TargetsInTheOrderGiven", {"rate", "--length", "90", "--size", "1400", "--size", "700", "--kbps"}, 0, "2031\n951\n", ""},
        // No answer: exit status 1, and the size that would hold the audio.
        CliCase{"TargetTooSmallForTheAudio", {"rate", "--length", "90", "--size", "10", "--audio", "448"}, 1, "",
                "the smallest size that leaves the video a rate is 304516801 bytes"},
        CliCase{"OneTargetOfTwoTooSmall", {"rate", "--length", "90", "--size", "10", "--size", "700", "--audio", "448", "--kbps"}, 1,
                "631\n", "--size 10: 10485760 bytes cannot hold"},
        CliCase{"LengthOfZero", {"rate", "--length", "0", "--size", "700"}, 1, "", "--length: the film's length is 0"},
        CliCase{"LengthOfZeroSeconds", {"rate", "--length", "0:00", "--size", "700"}, 1, "", "the film's length is 0"},
        // Usage errors name the option and what it takes: exit status 2.
        CliCase{"LengthNotALength", {"rate", "--length", "9x", "--size", "700"}, 2, "", "--length: '9x': not a length; a length is whole minutes (90)"},
        CliCase{"SecondsPastSixty", {"rate", "--length", "3:75", "--size", "700"}, 2, "", "the seconds must be two digits below 60"},
        CliCase{"NegativeLength", {"rate", "--length=-90", "--size", "700"}, 2, "", "a length cannot be negative"},
        CliCase{"UnitInTheWrongCase", {"rate", "--length", "90", "--size", "700mb"}, 2, "", "--size: '700mb': not a size; a size is"},
        CliCase{"AudioNotARate", {"rate", "--length", "90", "--size", "700", "--audio", "-128"}, 2, "", "--audio: '-128' is not a bitrate"},
        CliCase{"ExtraNeitherSizeNorFile", {"rate", "--length", "90", "--size", "700", "--extra", "/no/such/subs.srt"}, 2, "",
                "--extra: '/no/such/subs.srt' is neither a size nor a readable file"},
        CliCase{"UnknownMode", {"rate", "--length", "90", "--size", "700", "--mode", "triple"}, 2, "", "--mode: 'triple' is not a mode"},
        CliCase{"ModeAndOverheadBoth", {"rate", "--length", "90", "--size", "700", "--mode", "double", "--overhead", "1"}, 2, "", "--mode excludes --overhead"},
        CliCase{"OverheadOfMinusAHundred", {"rate", "--length", "90", "--size", "700", "--overhead", "-100"}, 2, "", "above -100"},
        CliCase{"OverheadNotADecimal", {"rate", "--length", "90", "--size", "700", "--overhead", "1e3"}, 2, "", "--overhead: '1e3'"},
        CliCase{"NoSize", {"rate", "--length", "90"}, 2, "", "give the wanted size with --size"},
        CliCase{"NoLength", {"rate", "--size", "700"}, 2, "", "give the film's length with --length"},
        CliCase{"LengthTwice", {"rate", "--length", "90", "--length-of", "film.mkv", "--size", "700"}, 2, "", "--length excludes --length-of"},
        CliCase{"LengthGivenTwice", {"rate", "--length", "90", "--length", "80", "--size", "700"}, 2, "", "--length"},
        CliCase{"KbpsAndJsonBoth", {"rate", "--length", "90", "--size", "700", "--kbps", "--json"}, 2,
                "{\n  \"status\": 2,\n  \"error\": \"--kbps excludes --json\"\n}\n", "--kbps excludes --json"},
        CliCase{"UnknownOption", {"rate", "--length", "90", "--size", "700", "--fast"}, 2, "", "--fast"},
        CliCase{"OptionWithoutItsValue", {"rate", "--length", "90", "--size"}, 2, "", "--size"},
        CliCase{"NoCommand", {}, 2, "", "A subcommand is required"},
        CliCase{"UnknownCommand", {"frobnicate", "film.mkv"}, 2, "", "'frobnicate' is not a command"},
        // fit finds a wrong option before it starts FFmpeg.
        CliCase{"FitWithoutOutput", {"fit", "film.mkv", "--size", "700MB"}, 2, "", "--output is required"},
        CliCase{"FitWithAnUnknownEncoder", {"fit", "film.mkv", "-o", "out.mkv", "--size", "700MB", "--encoder", "mpeg2video"}, 2, "",
                "--encoder: 'mpeg2video' is not one fit knows"},
        CliCase{"FitIntoAContainerTheEncoderDoesNotSuit",
                {"fit", "film.mkv", "-o", "out.webm", "--size", "700MB", "--encoder", "libx264"}, 2, "",
                "libx264 goes into a file ending in .mkv or .mp4"},
        // A script that asked for a document gets one for a usage error too.
        CliCase{"FitWithJsonAndAWrongValue", {"fit", "film.mkv", "-o", "out.mkv", "--json", "--size", "big"}, 2,
                "{\n  \"fitted\": false,\n  \"status\": 2,\n  \"error\": \"--size: 'big': not a size; a size is the windows' "
                "MB of 1,048,576 bytes (700), a number and a unit (4.7GB, 25MiB, 700MB; B, kB, MB, GB, TB in powers of "
                "1000, KiB, MiB, GiB, TiB in powers of 1024) or a disc or service (cd74, cd80, 2cd74, 2cd80, dvd, "
                "dvd-dl, bd25, bd50, discord, gmail, telegram, and your own: --size list)\"\n}\n",
                "--size: 'big'"},
        CliCase{"FitIntoAnEndingItDoesNotWrite", {"fit", "film.mkv", "-o", "out.mov", "--size", "700MB"}, 2, "",
                "-o: 'out.mov': fit writes a file ending in .mkv, .mp4, .webm or .avi"},
        CliCase{"FitInThreePasses", {"fit", "film.mkv", "-o", "out.mkv", "--size", "700MB", "--passes", "3"}, 2, "", "--passes: '3' is neither 1 nor 2"},
        CliCase{"FitSvtAv1InTwoPasses",
                {"fit", "film.mkv", "-o", "out.mkv", "--size", "700MB", "--encoder", "libsvtav1", "--passes", "2"}, 2, "",
                "libsvtav1 encodes in one pass only"},
        CliCase{"FitToANegativeSize", {"fit", "film.mkv", "-o", "out.mkv", "--size=-2MB"}, 2, "", "--size: '-2MB': a size cannot be negative"},
        CliCase{"FitToNoSize", {"fit", "film.mkv", "-o", "out.mkv", "--size", "0"}, 2, "", "--size: a film of 0 bytes holds nothing"},
        CliCase{"FitWithABadAudioRate", {"fit", "film.mkv", "-o", "out.mkv", "--size", "cd80", "--audio", "0"}, 2, "", "--audio: '0'"},
        CliCase{"FitANameThatIsNoFile", {"fit", "/no/such/film.mkv", "-o", "out.mkv", "--size", "cd80"}, 1, "",
                "'/no/such/film.mkv' is no readable file"},
        // Tuning: the dialog's rule, and past its range.
        CliCase{"TuneTheDialogsExample", {"tune", "--length", "90", "--rate", "950", "--measured", "734003200"}, 0,
                "overhead +0.8731 %  (0.008731120731120732: 734003200 bytes measured, 727650000 expected from video 950 "
                "kbit/s, audio 128 kbit/s, extra 0 bytes over 5400 s)\n", ""},
        // 4.4 GB of a two-hour film at 4800 + 192 kbit/s: 4400000000 / 4492800000 - 1.
        CliCase{"TunePastFourGigabytes", {"tune", "--length", "2:00:00", "--rate", "4800", "--audio", "192", "--measured", "4.4GB", "--size", "dvd"}, 0,
                "overhead -2.0655 %  (-0.020655270655270654: 4400000000 bytes measured, 4492800000 expected from video "
                "4800 kbit/s, audio 192 kbit/s, extra 0 bytes over 7200 s)\n"
                "5140786 bps  5140 kbps  (7200 s, 4700372992 bytes, audio 192 kbit/s, extra 0 bytes, overhead -2.0655 %)\n", ""},
        CliCase{"TunedRatesAlone", {"tune", "--length", "90", "--rate", "950", "--measured", "734003200", "--size", "700", "--kbps"}, 0, "950\n", ""},
        // The overhead is told, but a target that holds no video has no tuned rate.
        CliCase{"TuneToASizeTooSmall", {"tune", "--length", "90", "--rate", "950", "--measured", "734003200", "--size", "1MB"}, 1,
                "overhead +0.8731 %  (0.008731120731120732: 734003200 bytes measured, 727650000 expected from video 950 kbit/s, "
                "audio 128 kbit/s, extra 0 bytes over 5400 s)\n",
                "--size 1MB: 1000000 bytes cannot hold 5400 s of audio at 128 kbit/s and 0 bytes of extras with an overhead of "
                "+0.8731 %; the smallest size that leaves the video a rate is 87154369 bytes"},
        // 740 as bytes, where 740 MB was meant: an overhead of -99.9999 % is refused, and what
        // the number was read as is said.
        CliCase{"TuneAMeasuredSizeThatMakesNoSense", {"tune", "--length", "90", "--rate", "950", "--measured", "740", "--size", "740"}, 2, "",
                "--measured 740: read as 740 bytes, -99.9999 % off the 727650000 bytes that video at 950 kbit/s and audio at 128 kbit/s "
                "come to over 5400 s; no encode lands that far from its rate; a plain number is bytes here (740MB is 740000000 bytes)"},
        CliCase{"TuneTwiceWhatTheRateGives", {"tune", "--length", "90", "--rate", "950", "--measured", "1455300001"}, 2, "",
                "--measured 1455300001: read as 1455300001 bytes, +100 % off"},
        CliCase{"TuneWithoutRate", {"tune", "--length", "90", "--measured", "734003200"}, 2, "", "--rate"},
        CliCase{"TuneWithRateZero", {"tune", "--length", "90", "--rate", "0", "--measured", "734003200"}, 2, "", "--rate: '0' is not a rate"},
        CliCase{"TuneMeasuringNothing", {"tune", "--length", "90", "--rate", "950", "--measured", "0"}, 2, "", "--measured: an encode of 0 bytes"},
        CliCase{"TuneKbpsWithoutSize", {"tune", "--length", "90", "--rate", "950", "--measured", "734003200", "--kbps"}, 2, "", "--kbps"},
        CliCase{"TuneWithNegativeAudio", {"tune", "--length", "90", "--rate", "950", "--audio", "-950", "--measured", "1"}, 2, "", "--audio"}),
    [](const ::testing::TestParamInfo<CliCase>& info) { return std::string(info.param.Name); });

// A Linux file name may hold any bytes: a document that quotes one is still a document.
TEST(Commands, AJsonDocumentQuotesBytesThatAreNoUtf8)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"rate", "--json", "--length", "9\xff", "--size", "700"},
                                                 std::vector<std::string>{"fit", "film\xff.mkv", "-o", "out.mkv", "--size", "1MB", "--json"}}) {
        const Outcome o = RunCli(args);
        EXPECT_NE(o.Status, 0) << args[0];
        const auto doc = nlohmann::json::parse(o.Out);
        EXPECT_NE(doc["error"].get<std::string>().find("\xef\xbf\xbd"), std::string::npos) << o.Out;
    }
}

TEST(Commands, HelpForEveryCommandAndTheVersion)
{
    for (const char* command : {"rate", "tune"}) {
        const Outcome o = RunCli({command, "--help"});
        EXPECT_EQ(o.Status, 0);
        EXPECT_NE(o.Out.find(std::string("Usage: lumeto-cli ") + command), std::string::npos) << o.Out;
        EXPECT_NE(o.Out.find("--length"), std::string::npos);
        EXPECT_EQ(o.Err, "");
    }
    const Outcome help = RunCli({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("rate"), std::string::npos);
    EXPECT_NE(help.Out.find("tune"), std::string::npos);
    const Outcome version = RunCli({"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, "lumeto-cli " + std::string(VersionText) + "\n");
}

TEST(Commands, TheSmallestSizeNamedIsTheSmallestThatAnswers)
{
    const Outcome none = RunCli({"rate", "--length", "3:25", "--size", "1MB", "--audio", "320", "--audio", "128", "--extra", "300kB"});
    ASSERT_EQ(none.Status, 1);
    const std::string marker = "is ";
    const std::size_t at = none.Err.rfind(marker);
    ASSERT_NE(at, std::string::npos) << none.Err;
    const std::uint64_t smallest = std::stoull(none.Err.substr(at + marker.size()));
    const auto rate = [](std::uint64_t bytes) {
        return RunCli({"rate", "--length", "3:25", "--size", std::to_string(bytes) + "B", "--audio", "320", "--audio", "128",
                       "--extra", "300kB"});
    };
    EXPECT_EQ(rate(smallest).Status, 0);
    EXPECT_EQ(rate(smallest - 1).Status, 1);
}

TEST(Commands, FilesCountBySize)
{
    TempFolder folder;
    const std::filesystem::path subs = folder.Path() / "film.en.srt";
    const std::filesystem::path encode = folder.Path() / "film 1.mkv";
    std::ofstream(subs, std::ios::binary) << std::string(50000, 's');
    std::ofstream(encode, std::ios::binary) << std::string(727650, 'v');
    const Outcome rate = RunCli({"rate", "--length", "90", "--size", "700", "--extra", subs.string(), "--kbps"});
    EXPECT_EQ(rate.Status, 0) << rate.Err;
    // 734003200 x 8 / 5400 / 1.007 - 128000 - 50000 x 8 / 5400 = 951779.
    EXPECT_EQ(rate.Out, "951\n");
    const Outcome tune = RunCli({"tune", "--length", "0:09", "--rate", "518", "--audio", "128", "--measured", encode.string()});
    EXPECT_EQ(tune.Status, 0) << tune.Err;
    // 9 s at 646 kbit/s is 726750 bytes; 727650 of them were measured.
    EXPECT_NE(tune.Out.find("overhead +0.1238 %"), std::string::npos) << tune.Out;
    // A folder is not a file.
    EXPECT_EQ(RunCli({"rate", "--length", "90", "--size", "700", "--extra", folder.Path().string()}).Status, 2);
}

TEST(Commands, OneJsonDocumentNamesEveryFigure)
{
    const Outcome o = RunCli({"rate", "--length", "1:32:10.48", "--size", "cd80", "--size", "1B", "--audio", "128",
                              "--audio", "64", "--extra", "1kB", "--mode", "double", "--json"});
    EXPECT_EQ(o.Status, 1);
    const auto doc = nlohmann::json::parse(o.Out);
    EXPECT_EQ(doc["command"], "rate");
    EXPECT_EQ(doc["film"]["microseconds"], 5530480000);
    EXPECT_EQ(doc["film"]["seconds"], 5530.48);
    EXPECT_EQ(doc["film"]["audio_kbps"], nlohmann::json::array({128, 64}));
    EXPECT_EQ(doc["film"]["extra_bytes"], nlohmann::json::array({1000}));
    EXPECT_EQ(doc["film"]["mode"], "double");
    EXPECT_EQ(doc["film"]["overhead"], 0.008);
    ASSERT_EQ(doc["targets"].size(), 2u);
    // 734003200 x 8 / 5530.48 / 1.008 - 192000 - 8000 / 5530.48 = 861328.87.
    EXPECT_EQ(doc["targets"][0]["size"], "cd80");
    EXPECT_EQ(doc["targets"][0]["bytes"], 734003200);
    EXPECT_EQ(doc["targets"][0]["shown_bps"], 861328);
    EXPECT_EQ(doc["targets"][0]["kbps"], 861);
    EXPECT_NEAR(doc["targets"][0]["bps"].get<double>(), 861328.87, 0.01);
    EXPECT_TRUE(doc["targets"][1]["bps"].is_null());
    EXPECT_GT(doc["targets"][1]["smallest_bytes"].get<std::uint64_t>(), 130000000u);
}

TEST(Commands, TheLengthOfAFilmComesFromItsProbe)
{
    cli::Services services = cli::SystemServices();
    services.FilmLengthOf = [](const std::string& path) -> FilmLength {
        if (path == "film.mkv")
            return {5400000000};
        throw cli::EProbeError("'" + path + "' is no film that FFmpeg can read");
    };
    EXPECT_EQ(RunCli({"rate", "--length-of", "film.mkv", "--size", "700", "--kbps"}, services).Out, "951\n");
    const Outcome bad = RunCli({"rate", "--length-of", "notes.txt", "--size", "700"}, services);
    EXPECT_EQ(bad.Status, 1);
    EXPECT_EQ(bad.Out, "");
    EXPECT_EQ(bad.Err, "lumeto-cli: --length-of: 'notes.txt' is no film that FFmpeg can read\n");
    // Bad options are found before a film is opened.
    services.FilmLengthOf = [](const std::string&) -> FilmLength { throw std::logic_error("opened"); };
    EXPECT_EQ(RunCli({"rate", "--length-of", "film.mkv", "--size", "700", "--audio", "x"}, services).Status, 2);
}

namespace {

// The main window, as a user fills it in: a length, a size, an audio rate and a mode.
struct WindowInputs {
    std::int32_t Length, Size;
    const char* Audio;
    std::int32_t Mode;
};

const char* ModeName(std::int32_t mode)
{
    switch (mode) {
    case 1: return "multi";
    case 2: return "new-single";
    case 4: return "single";
    default: return "double";
    }
}

void FillIn(FakeMainWindow& window, const WindowInputs& in)
{
    const bool profile = in.Mode == 1 || in.Mode == 2;
    if (window.Checked(C::CheckBox1) != profile)
        window.Click(C::CheckBox1);
    const C button = in.Mode == 1 ? C::RadioButton8 : in.Mode == 2 ? C::RadioButton7 : in.Mode == 4 ? C::RadioButton9 : C::RadioButton10;
    window.Click(button);
    window.Type(C::Edit1, std::to_string(in.Length));
    window.Type(C::Edit3, std::to_string(in.Size));
    window.Pick(C::ComboBox2, in.Audio);
}

} // namespace

TEST(Commands, AThousandWindowInputsGiveWhatTheMainWindowShows)
{
    FakeMainWindow window(MemoryRegistry(std::make_shared<MemoryKey>()));
    window.Show();
    window.Pick(C::ComboBox1, "English");
    std::mt19937 pick(20261217);
    const auto& audio = mainwindow::AudioRates;
    const std::int32_t modes[] = {1, 2, 4, 8};
    int answered = 0;
    for (int i = 0; i < 1000; ++i) {
        // Mostly films and clips, now and then lengths and sizes at the far end of the fields.
        const bool far = i % 10 == 0;
        const WindowInputs in{
            far ? std::uniform_int_distribution<std::int32_t>(1, 35791394)(pick) : std::uniform_int_distribution<std::int32_t>(1, 240)(pick),
            far ? std::uniform_int_distribution<std::int32_t>(1, 2147483647)(pick) : std::uniform_int_distribution<std::int32_t>(1, 4700)(pick),
            audio[std::uniform_int_distribution<std::size_t>(0, audio.size() - 1)(pick)],
            modes[std::uniform_int_distribution<int>(0, 3)(pick)]};
        FillIn(window, in);
        SCOPED_TRACE(std::to_string(in.Length) + " min, " + std::to_string(in.Size) + " MB, audio " + in.Audio + ", " + ModeName(in.Mode));
        ASSERT_EQ(window.Logic.State().Mode, in.Mode);
        const Outcome o = RunCli({"rate", "--length", std::to_string(in.Length), "--size", std::to_string(in.Size), "--audio",
                                  in.Audio, "--mode", ModeName(in.Mode), "--kbps"});
        const std::string shown = window.Text(C::Label7);
        if (shown == "-") {
            EXPECT_EQ(o.Status, 1);
            EXPECT_EQ(o.Out, "");
        } else {
            ++answered;
            EXPECT_EQ(o.Status, 0) << o.Err;
            EXPECT_EQ(o.Out + "", shown.substr(0, shown.size() - std::string(" kbps").size()) + "\n");
            const Outcome line = RunCli({"rate", "--length", std::to_string(in.Length), "--size", std::to_string(in.Size),
                                         "--audio", in.Audio, "--mode", ModeName(in.Mode)});
            EXPECT_EQ(line.Out.substr(0, line.Out.find("  ")), window.Text(C::Label5));
        }
    }
    // The draw reaches both outcomes.
    EXPECT_GT(answered, 500);
    EXPECT_LT(answered, 1000);
}

namespace {

// The user's folder of program settings, for as long as it lives: XDG_CONFIG_HOME, or APPDATA
// on Windows.
class ConfigFolderAt {
public:
    explicit ConfigFolderAt(const std::filesystem::path& folder)
    {
        const char* saved = std::getenv(Variable);
        had_ = saved != nullptr;
        before_ = saved ? saved : "";
        Set(folder.string());
    }
    ~ConfigFolderAt() { Set(had_ ? before_ : std::string()); }
    ConfigFolderAt(const ConfigFolderAt&) = delete;
    ConfigFolderAt& operator=(const ConfigFolderAt&) = delete;

private:
#ifdef _WIN32
    static constexpr const char* Variable = "APPDATA";
    static void Set(const std::string& value) { _putenv_s(Variable, value.c_str()); }
#else
    static constexpr const char* Variable = "XDG_CONFIG_HOME";
    static void Set(const std::string& value) { value.empty() ? unsetenv(Variable) : setenv(Variable, value.c_str(), 1); }
#endif
    bool had_ = false;
    std::string before_;
};

} // namespace

TEST(Targets, SizeListShowsTheDiscsTheServicesWithTheirDatesAndTheUsersOwnWhichEveryCommandTakes)
{
    const TempFolder config;
    Outcome list, rate;
    {
        const ConfigFolderAt at(config.Path());
        std::filesystem::create_directories(config / "Pardovi");
        std::ofstream(config / "Pardovi" / "Lumeto-targets.txt") << "work 20MB the office's mail\nwrong\n";
        list = RunCli({"fit", "--size", "list"});
        EXPECT_EQ(RunCli({"rate", "--size=list"}).Out, list.Out);
        rate = RunCli({"rate", "--length", "100s", "--size", "work", "--audio", "128", "--kbps"});
    }
    EXPECT_EQ(list.Status, 0);
    EXPECT_NE(list.Out.find("dvd           4700372992 bytes  a single-layer DVD+R"), std::string::npos) << list.Out;
    EXPECT_NE(list.Out.find("discord         10000000 bytes"), std::string::npos) << list.Out;
    EXPECT_NE(list.Out.find("checked 2027-01-03 against "), std::string::npos) << list.Out;
    EXPECT_NE(list.Out.find("work            20000000 bytes  the office's mail"), std::string::npos) << list.Out;
    EXPECT_NE(list.Err.find("Lumeto-targets.txt, line 2: "), std::string::npos) << list.Err;
    // The own name stands for its bytes.
    EXPECT_EQ(rate.Status, 0) << rate.Err;
    const Outcome plain = RunCli({"rate", "--length", "100s", "--size", "20000000B", "--audio", "128", "--kbps"});
    EXPECT_EQ(rate.Out, plain.Out);
    EXPECT_FALSE(rate.Out.empty());
}
