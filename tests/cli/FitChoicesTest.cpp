// SPDX-License-Identifier: MIT
// What fit chooses of a film before it encodes: the picture, the frames a second, the audio
// tracks and their rates, and the part. Films of 60 s into MKV by libx264 in two passes, each
// with what the probe would give. Every expected figure is worked out in the case's comment:
// the container's costs are 694 bytes, 7.20 a frame and 7.02 an audio packet of 1,024 samples
// (2,813 in 60 s at 48 kHz), and each rate is aimed at the window's middle, 0.2 % under the
// target.
#include "cli/Fit.h"
#include "fit/Planning.h"
#include "fit/Services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace lumeto;
namespace {

fit::AudioTrack Track(int channels, const char* codec, double kbps)
{
    fit::AudioTrack t{48000, channels, codec, {}};
    t.Bytes.Add(0, static_cast<std::uint64_t>(kbps * 1000 * 60 / 8));
    return t;
}

fit::FilmFacts Film(int width, int height, std::int64_t fps, std::vector<fit::AudioTrack> audio)
{
    fit::FilmFacts f;
    f.Length = {60'000'000};
    f.FrameRate = static_cast<double>(fps);
    f.FrameRateNum = fps;
    f.FrameRateDen = 1;
    f.Width = width;
    f.Height = height;
    f.Audio = std::move(audio);
    return f;
}

fit::FilmFacts Hd() { return Film(1920, 1080, 30, {Track(2, "aac", 128)}); }

struct ChoiceCase {
    const char* Name;
    fit::FilmFacts Facts;
    std::string Size;
    std::vector<std::string> Options;
    // 0 x 0: the source's own size; "": its own frames.
    int Width, Height;
    std::string Fps;
    // Each track kept: its place in the source, its kbit/s, and its channels (0: the source's).
    std::vector<std::vector<int>> Tracks;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.Name; }

// Read by fit's own option definitions, as the command line gives them.
fit::FitOptions OptionsOf(const std::string& size, const std::vector<std::string>& options)
{
    std::vector<std::string> args{"film.mkv", "--size", size};
    if (std::find(options.begin(), options.end(), "-o") == options.end())
        args.insert(args.end(), {"-o", "fitted-film-that-is-not-there.mkv"});
    args.insert(args.end(), options.begin(), options.end());
    return cli::ReadFitOptions(args);
}

fit::FitPlan PlanFor(const fit::FilmFacts& facts, const std::string& size, const std::vector<std::string>& options)
{
    fit::Services services;
    services.FilmFactsOf = [&](const std::string&, const std::string&, const CancelToken*) { return facts; };
    return fit::MakePlan(OptionsOf(size, options), services);
}

class Choices : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(Choices, AreWhatTheBudgetGives)
{
    const ChoiceCase& c = GetParam();
    const fit::FitPlan plan = PlanFor(c.Facts, c.Size, c.Options);
    EXPECT_EQ(plan.Out.Width, c.Width) << plan.Out.HowChosen;
    EXPECT_EQ(plan.Out.Height, c.Height) << plan.Out.HowChosen;
    EXPECT_EQ(plan.Out.Fps, c.Fps) << plan.Out.FpsHowChosen;
    std::vector<std::vector<int>> tracks;
    for (const fit::PlannedTrack& t : plan.Tracks)
        tracks.push_back({t.Source, t.Kbps, t.Channels});
    EXPECT_EQ(tracks, c.Tracks);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Choices,
    ::testing::Values(
        // 10 MB in 60 s is 1,333,333 bit/s, an eighth of it 166,667 for the sound: the stereo
        // ceiling of 160, and the source's 128 below it. The rest: 960,000 bytes of audio, 694,
        // 12,960 and 19,747 of container; (9,980,000 - 993,401) x 8 / 60 = 1,198,000 bit/s. At
        // 1080p30 that is 0.0193 bits a pixel, under libx264's 0.042; at 720p 0.0433, over it.
        ChoiceCase{"ScarceBitsStepDownTillAPixelGetsTheFloor", Hd(), "10000000B", {}, 1280, 720, "", {{0, 128, 0}}},
        // 40 MB: (39,920,000 - 993,401) x 8 / 60 = 5,190,000 bit/s, 0.0834 bits a pixel at 1080p30.
        ChoiceCase{"GenerousBitsKeepTheSourcesSize", Hd(), "40000000B", {}, 0, 0, "", {{0, 128, 0}}},
        ChoiceCase{"ScaleSourceKeepsEveryPixel", Hd(), "10000000B", {"--scale", "source"}, 0, 0, "", {{0, 128, 0}}},
        // 1920 / 1080 x 480 = 853.3: the nearest even width.
        ChoiceCase{"AHeightGivenTakesTheSourcesAspect", Hd(), "10000000B", {"--scale", "480"}, 854, 480, "", {{0, 128, 0}}},
        ChoiceCase{"AWidthAndHeightGivenAreKept", Hd(), "10000000B", {"--scale", "640x480"}, 640, 480, "", {{0, 128, 0}}},
        ChoiceCase{"AFilterAfterTheDashesLeavesThePictureToIt", Hd(), "10000000B", {"--", "-vf", "scale=640:-2"}, 0, 0, "",
                   {{0, 128, 0}}},
        // PAL 16:9, 720x576 of pixels 64:45: 1.7778 wide for 1 high. 2 MB: the sound's share,
        // 33,333, is 32 kbit/s in whole eighths; (1,996,000 - 271,241) x 8 / 60 = 230,000 bit/s.
        // 0.0222 bits a pixel at 720x576; 540 lines, 960x540, would be more pixels and is
        // passed by; 854x480 0.0224, 640x360 0.0399, then 426x240.
        ChoiceCase{"AnAnamorphicPictureKeepsItsDisplayAspect",
                   [] {
                       fit::FilmFacts f = Film(720, 576, 25, {Track(2, "aac", 128)});
                       f.PixelWidth = 64;
                       f.PixelHeight = 45;
                       return f;
                   }(),
                   "2000000B", {}, 426, 240, "", {{0, 32, 0}}},
        // 720p60 into 5 MB: the sound 80 kbit/s; (4,990,000 - 646,361) x 8 / 60 = 579,000 bit/s,
        // 0.0105 bits a pixel. Halved, 1,800 frames cost 12,960 bytes less: 581,000 bit/s, 0.0210
        // at 720p30, 0.0374 at 540p, 0.0472 at 854x480.
        ChoiceCase{"SixtyFramesAreHalvedWhereBitsAreScarce", Film(1280, 720, 60, {Track(2, "aac", 128)}), "5000000B", {},
                   854, 480, "60/2", {{0, 80, 0}}},
        // Kept at 60: 0.0186 at 540p, 0.0235 at 854x480, 0.04188 at 640x360, still under.
        ChoiceCase{"FpsSourceKeepsSixtyAndStepsFurtherDown", Film(1280, 720, 60, {Track(2, "aac", 128)}), "5000000B",
                   {"--fps", "source"}, 426, 240, "", {{0, 80, 0}}},
        ChoiceCase{"AFrameRateGivenIsKept", Hd(), "40000000B", {"--fps", "24"}, 0, 0, "24", {{0, 128, 0}}},
        // 166,667 bit/s is below 5.1's floor of 192: stereo, at its ceiling of 160.
        ChoiceCase{"ASurroundTrackWithTooLittleIsMixedDownToStereo", Film(1920, 1080, 30, {Track(6, "aac", 384)}),
                   "10000000B", {}, 1280, 720, "", {{0, 160, 2}}},
        // 20 MB: 333,333 bit/s for the sound, within 5.1's 192 to 384; 328 in whole eighths.
        // The video: (19,960,000 - 2,493,401) x 8 / 60 = 2,329,000 bit/s, 0.0374 bits a pixel.
        ChoiceCase{"ASurroundTrackWithEnoughKeepsItsChannels", Film(1920, 1080, 30, {Track(6, "aac", 384)}), "20000000B", {},
                   1280, 720, "", {{0, 328, 0}}},
        // 166,667 / 2 = 83,333 a track: 80.
        ChoiceCase{"TwoTracksShareTheSoundsBudget", Film(1920, 1080, 30, {Track(2, "aac", 128), Track(2, "aac", 128)}),
                   "10000000B", {}, 1280, 720, "", {{0, 80, 0}, {1, 80, 0}}},
        // Mono's ceiling is 96; the source has 48.
        ChoiceCase{"NoTrackIsSetAboveItsSourcesRate", Film(1920, 1080, 30, {Track(1, "aac", 48)}), "40000000B", {}, 0, 0, "",
                   {{0, 48, 0}}},
        // 96 kbit/s is below the 192 that 5.1 takes: that track is mixed down to stereo.
        ChoiceCase{"ARateGivenHoldsForEveryTrack", Film(1920, 1080, 30, {Track(2, "aac", 128), Track(6, "ac3", 448)}),
                   "40000000B", {"--audio", "96"}, 0, 0, "", {{0, 96, 0}, {1, 96, 2}}},
        ChoiceCase{"ARateGivenBelowTheFloorIsRaisedToIt", Hd(), "40000000B", {"--audio", "8"}, 0, 0, "", {{0, 32, 0}}},
        // MP3 holds two channels: the budget's 666 kbit/s for one track is stereo's ceiling, 160.
        ChoiceCase{"SurroundIntoAviIsStereo", Film(1920, 1080, 30, {Track(6, "ac3", 384)}), "40000000B", {"-o", "out.avi"}, 0, 0,
                   "", {{0, 160, 2}}},
        // 960,000 bytes over 60 s.
        ChoiceCase{"ACopyIsCountedAtItsOwnRate", Hd(), "40000000B", {"--audio", "copy"}, 0, 0, "", {{0, 128, 0}}},
        // 166,667 bit/s for the one track kept: the ceiling of 160, then the source's 128.
        ChoiceCase{"OnlyTheTracksAskedForAreKept", Film(1920, 1080, 30, {Track(2, "aac", 128), Track(2, "aac", 256)}),
                   "10000000B", {"--audio-track", "2"}, 1280, 720, "", {{1, 160, 0}}},
        // 2 MB over the 15 s of the part: 1,066,667 bit/s, an eighth of it 133 kbit/s, 128 in
        // whole eighths. Over the whole film's 60 s it would be 32. The video gets about 930,000
        // bit/s, 0.060 bits a pixel at 540p30.
        ChoiceCase{"APartsAudioIsBudgetedOverThePart", Film(1920, 1080, 30, {Track(2, "aac", 256)}), "2000000B", {"--to", "15s"},
                   960, 540, "", {{0, 128, 0}}},
        // A track of 256 kbit/s for its first 30 s and 64 for its last: copied from 30 s on, the
        // part's 240,000 bytes over its 30 s, 64 kbit/s; the first 30 s would give 256, the
        // whole track's bytes 320.
        ChoiceCase{"ACopyOfAPartCountsThePartsOwnAudio",
                   [] {
                       fit::AudioTrack t{48000, 2, "aac", {}};
                       for (int second = 0; second < 60; ++second)
                           t.Bytes.Add(second, second < 30 ? 32'000 : 8'000);
                       return Film(1920, 1080, 30, {t});
                   }(),
                   "40000000B", {"--audio", "copy", "--from", "30s"}, 0, 0, "", {{0, 64, 0}}},
        ChoiceCase{"NoAudioKeepsNone", Film(1920, 1080, 30, {Track(2, "aac", 128), Track(2, "aac", 256)}), "40000000B",
                   {"--no-audio"}, 0, 0, "", {}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.Name); });

TEST(Choices, APartIsBudgetedForItsOwnLengthAndSubtitles)
{
    // Subtitles of 100 bytes at 5, 25, 45 and 55 s and of 300 at 35 s: the part from 20 s to
    // 50 s holds 500 bytes of them, where as many seconds from the film's start hold 200.
    fit::FilmFacts facts = Hd();
    facts.SubtitleStreams = 1;
    for (int second : {5, 25, 35, 45, 55})
        facts.Subtitles.Add(second + 0.5, second == 35 ? 300 : 100);
    const fit::FitPlan plan = PlanFor(facts, "10000000B", {"--from", "20s", "--to", "50s"});
    EXPECT_EQ(plan.Start.Microseconds, 20'000'000);
    ASSERT_TRUE(plan.Cut);
    EXPECT_EQ(plan.Cut->Microseconds, 30'000'000);
    EXPECT_EQ(plan.Budget.ExtraBytes(), 500u);
    ASSERT_EQ(plan.Notes.size(), 1u);
    EXPECT_EQ(plan.Notes[0], "the 30 s from 20 s to 50 s of the film's 60 s are encoded");
    // A part from 30 s on, of a given length: 300 bytes, where the first 10 s hold 100.
    const fit::FitPlan later = PlanFor(facts, "10000000B", {"--from", "30s", "--length", "10s"});
    EXPECT_EQ(later.Cut->Microseconds, 10'000'000);
    EXPECT_EQ(later.Budget.ExtraBytes(), 300u);
}

TEST(Choices, ScaleBestScoresEveryRungFromTheSourcesDownToAStepBelowTheRules)
{
    const auto sizes = [](const fit::FitPlan& plan) {
        std::vector<std::vector<int>> s;
        for (const fit::Candidate& c : plan.Candidates)
            s.push_back({c.Width, c.Height});
        return s;
    };
    // The rule's 1280x720 (as in ScarceBitsStepDownTillAPixelGetsTheFloor), and the steps either side.
    EXPECT_EQ(sizes(PlanFor(Hd(), "10000000B", {"--scale", "best"})),
              (std::vector<std::vector<int>>{{1920, 1080}, {1280, 720}, {960, 540}}));
    // The rule's 426x240 (as in FpsSourceKeepsSixtyAndStepsFurtherDown), the lowest rung: every
    // rung above it up to the source's own size, none left out between.
    EXPECT_EQ(sizes(PlanFor(Film(1280, 720, 60, {Track(2, "aac", 128)}), "5000000B", {"--fps", "source", "--scale", "best"})),
              (std::vector<std::vector<int>>{{1280, 720}, {960, 540}, {854, 480}, {640, 360}, {426, 240}}));
    // Where the source's size is kept, it and the step below.
    EXPECT_EQ(sizes(PlanFor(Hd(), "40000000B", {"--scale", "best"})), (std::vector<std::vector<int>>{{1920, 1080}, {1280, 720}}));
    // The rule's choice stands until the candidates are scored; none for the other scales.
    EXPECT_TRUE(PlanFor(Hd(), "10000000B", {}).Candidates.empty());
}

struct RefusedCase {
    const char* Name;
    fit::FilmFacts Facts;
    std::vector<std::string> Options;
    int Status;
    const char* Says;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.Name; }

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, WithWhatIsWrong)
{
    const RefusedCase& c = GetParam();
    try {
        PlanFor(c.Facts, "10000000B", c.Options);
        ADD_FAILURE() << "no refusal";
    } catch (const fit::EStatus& e) {
        EXPECT_EQ(static_cast<int>(e.Status), c.Status);
        EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refused,
    ::testing::Values(
        RefusedCase{"ATrackThatIsNotThere", Hd(), {"--audio-track", "2"}, 2, "--audio-track 2: the film has 1 audio track(s)"},
        RefusedCase{"ATrackNumberedZero", Hd(), {"--audio-track", "0"}, 2, "the first audio track is 1"},
        RefusedCase{"NoAudioWithARate", Hd(), {"--no-audio", "--audio", "96"}, 2, "--no-audio: the film is to have no audio"},
        RefusedCase{"ACopyTheContainerTakesNot", Film(1920, 1080, 30, {Track(2, "pcm_s16le", 1536)}),
                    {"--audio", "copy", "-o", "out.mp4"}, 2, "a file ending in .mp4 takes no pcm_s16le audio as it is"},
        RefusedCase{"APictureBiggerThanTheSource", Hd(), {"--scale", "2160"}, 2, "the source is 1080 pixels high"},
        RefusedCase{"AnOddHeight", Hd(), {"--scale", "719"}, 2, "even numbers of pixels"},
        RefusedCase{"AHeightForASourceOfNoKnownSize", Film(0, 0, 30, {Track(2, "aac", 128)}), {"--scale", "480"}, 1,
                    "the probe gave the source no size whose shape a height could keep; give WxH"},
        RefusedCase{"AScaleThatIsNoSize", Hd(), {"--scale", "big"}, 2, "is neither auto, best, source, a height"},
        RefusedCase{"AScaleBesideAFilterOfTheOptions", Hd(), {"--scale", "720", "--", "-vf", "hflip"}, 2,
                    "the options after -- set the picture of their own"},
        RefusedCase{"AFrameRateOfNothing", Hd(), {"--fps", "0"}, 2, "--fps: '0' is neither"},
        RefusedCase{"AStartPastTheEnd", Hd(), {"--from", "70s"}, 1, "--from 70s: the film is only 60 s long"},
        RefusedCase{"AnEndBeforeTheStart", Hd(), {"--from", "20s", "--to", "10s"}, 2, "the part ends before it starts"},
        RefusedCase{"AStartInPlainMinutesSaysSo", Hd(), {"--from", "3"}, 1,
                    "--from 3 (minutes: 180 s; give 3s for seconds): the film is only 60 s long"},
        RefusedCase{"MoreFramesThanTheSource", Hd(), {"--fps", "100"}, 2,
                    "--fps 100: the source has 30 frames a second, and more frames hold no more of it"},
        RefusedCase{"AnEndAndALength", Hd(), {"--to", "10s", "--length", "5s"}, 2, "not both"},
        RefusedCase{"AFilmShorterThanAFrame",
                    [] {
                        fit::FilmFacts f = Hd();
                        f.Length = {20'000};
                        return f;
                    }(),
                    {}, 1, "shorter than one of its frames"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.Name); });

} // namespace

namespace {

struct EndingCase {
    const char* Name;
    std::vector<std::string> Options;
    const char* Encoder;
    int Passes;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.Name; }

class ByTheEnding : public ::testing::TestWithParam<EndingCase> {};

// With no --encoder, what players of each container expect; each in two passes where it has a
// second, else in one.
TEST_P(ByTheEnding, TheEncoderAndPasses)
{
    const EndingCase& c = GetParam();
    const fit::FitPlan plan = PlanFor(Hd(), "10000000B", c.Options);
    EXPECT_EQ(plan.With->Name, c.Encoder);
    EXPECT_EQ(plan.Passes, c.Passes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ByTheEnding,
    ::testing::Values(EndingCase{"MatroskaTakesX264", {"-o", "out.mkv"}, "libx264", 2},
                      EndingCase{"Mp4TakesX264", {"-o", "out.MP4"}, "libx264", 2},
                      EndingCase{"WebmTakesVp9", {"-o", "out.webm"}, "libvpx-vp9", 2},
                      EndingCase{"AviTakesXvid", {"-o", "out.avi"}, "libxvid", 2},
                      EndingCase{"AnEncoderNamedStands", {"-o", "out.mkv", "--encoder", "libx265"}, "libx265", 2},
                      EndingCase{"AnEncoderOfOnePassRunsOne", {"-o", "out.webm", "--encoder", "libsvtav1"}, "libsvtav1", 1},
                      EndingCase{"OnePassAsked", {"-o", "out.webm", "--passes", "1"}, "libvpx-vp9", 1}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.Name); });

} // namespace

namespace {

struct PartCase {
    const char* Name;
    std::vector<std::string> Options;
    // Where the part starts and how long it is, in seconds; whether it leaves out any of the film.
    double From, Seconds;
    bool Cut;
    const char* Note;
};

void PrintTo(const PartCase& c, std::ostream* os) { *os << c.Name; }

class Part : public ::testing::TestWithParam<PartCase> {};

TEST_P(Part, IsTheOneAskedForAndSaidSo)
{
    const PartCase& c = GetParam();
    const fit::FitPlan plan = PlanFor(Hd(), "10000000B", c.Options);
    EXPECT_EQ(static_cast<double>(plan.Start.Microseconds) / 1e6, c.From);
    EXPECT_EQ(plan.Seconds(), c.Seconds);
    EXPECT_EQ(plan.Cut.has_value(), c.Cut);
    std::string notes;
    for (const std::string& n : plan.Notes)
        notes += n + "\n";
    EXPECT_NE(notes.find(c.Note), std::string::npos) << notes;
}

// The film is 60 s long.
INSTANTIATE_TEST_SUITE_P(
    Table, Part,
    ::testing::Values(PartCase{"AnEndPastTheFilmsIsItsEnd", {"--from", "10s", "--to", "90s"}, 10, 50, true,
                               "--to 90s: the film ends at 60 s, so the part runs to its end"},
                      PartCase{"AnEndAtTheFilmsIsTheWholeFilm", {"--to", "60s"}, 0, 60, false,
                               "--to 60s: the film ends at 60 s, so the part runs to its end"},
                      PartCase{"AnEndInPlainMinutesSaysSo", {"--to", "2"}, 0, 60, false,
                               "--to 2 (minutes: 120 s; give 2s for seconds): the film ends at 60 s"},
                      PartCase{"AFractionOfASecondIsKept", {"--from", "2.05s", "--to", "3.5s"}, 2.05, 1.45, true,
                               "the 1.45 s from 2.05 s to 3.5 s of the film's 60 s are encoded"}),
    [](const ::testing::TestParamInfo<PartCase>& info) { return std::string(info.param.Name); });

} // namespace

TEST(ChoicesSaid, ASmallSourceBelowTheFloorIsSaidToBeSo)
{
    // 300 kB in 60 s leaves the video about 30 kbit/s, 0.016 bits a pixel at 320x240x25:
    // below the floor, with no rung of the ladder below 240 lines.
    const fit::FitPlan plan = PlanFor(Film(320, 240, 25, {Track(2, "aac", 128)}), "300000B", {});
    EXPECT_EQ(plan.Out.Height, 0);
    EXPECT_NE(plan.Out.HowChosen.find("below libx264's floor of 0.042, but the ladder has no rung below its 240 lines"),
              std::string::npos)
        << plan.Out.HowChosen;
}

TEST(ChoicesSaid, FiftyAndFiftyNineNinetyFourAreHalvedWhereBitsAreScarce)
{
    // 720p into 5 MB over 60 s: 0.0126 bits a pixel at 50 frames a second, below the floor.
    fit::FilmFacts pal = Film(1280, 720, 50, {Track(2, "aac", 128)});
    EXPECT_EQ(PlanFor(pal, "5000000B", {}).Out.Fps, "50/2");
    fit::FilmFacts ntsc = Film(1280, 720, 60, {Track(2, "aac", 128)});
    ntsc.FrameRate = 60000.0 / 1001;
    ntsc.FrameRateNum = 60000;
    ntsc.FrameRateDen = 1001;
    EXPECT_EQ(PlanFor(ntsc, "5000000B", {}).Out.Fps, "60000/2002");
    // 29.97 is no rate to halve, however scarce.
    fit::FilmFacts film = Film(1280, 720, 30, {Track(2, "aac", 128)});
    film.FrameRate = 30000.0 / 1001;
    film.FrameRateNum = 30000;
    film.FrameRateDen = 1001;
    EXPECT_EQ(PlanFor(film, "1000000B", {}).Out.Fps, "");
}
