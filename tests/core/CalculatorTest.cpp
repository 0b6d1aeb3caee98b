// SPDX-License-Identifier: MIT
#include "core/Calculator.h"
#include "core/ErrorText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

using namespace lumeto;

namespace {

// Overhead keeps its default here, so a test that depends on it sets it afterwards. The suffixes
// begin with a space because the expected texts, such as "951853 bps", have one there.
CalculatorState Inputs(std::int32_t length, std::int32_t size, std::int32_t audio, std::int32_t mode)
{
    CalculatorState s;
    s.LengthMin = length;
    s.SizeMB = size;
    s.AudioKbps = audio;
    s.Mode = mode;
    s.BpsSuffix = " bps";
    s.KbpsSuffix = " kbps";
    return s;
}

struct EngineCase {
    std::int32_t Length, Size, Audio, Mode;
    double StartOverhead;
    const char* Bps;
    const char* Kbps;
    // ComputeVideoBitrate writes the overhead of the chosen mode into the state, so a case also
    // gives the value expected there after the call.
    double OverheadAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EngineCase; otherwise a failing case is no longer printed in this form.
void PrintTo(const EngineCase& c, std::ostream* os)
{
    *os << c.Length << " min, " << c.Size << " MB, audio " << c.Audio << ", mode " << c.Mode;
}

class EngineCases : public ::testing::TestWithParam<EngineCase> {};

} // namespace

TEST_P(EngineCases, ShowsTheResultLines)
{
    const EngineCase& c = GetParam();
    CalculatorState s = Inputs(c.Length, c.Size, c.Audio, c.Mode);
    s.Overhead = c.StartOverhead;
    const ResultTexts texts = FormatResult(ComputeVideoBitrate(s), s);
    EXPECT_EQ(texts.Bps, c.Bps);
    EXPECT_EQ(texts.Kbps, c.Kbps);
    EXPECT_DOUBLE_EQ(s.Overhead, c.OverheadAfter);
}

// The first row worked: 700 x 1048576 x 8 bits / 5400 s = 1087412.15; / 1.007 = 1079853.18; -
// 128000 = 951853.18, cut to 951853 bit/s and 951 kbit/s. With 10 MB and 448 kbit/s of audio, the
// audio alone exceeds the budget, so a dash is shown.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineCases,
    ::testing::Values(
        EngineCase{90, 700, 128, 1, 0.0, "951853 bps", "951 kbps", 0.007},
        EngineCase{90, 700, 128, 2, 0.0, "981604 bps", "981 kbps", -0.02},
        EngineCase{90, 700, 128, 4, 0.0, "993043 bps", "993 kbps", -0.03},
        EngineCase{90, 700, 128, 8, 0.0, "950781 bps", "950 kbps", 0.008},
        EngineCase{90, 700, 128, 16, 0.0, "959412 bps", "959 kbps", 0.0},
        // Several bits: the last hit of the order 4, 8, 2, 1 wins.
        EngineCase{90, 700, 128, 3, 0.0, "951853 bps", "951 kbps", 0.007},
        EngineCase{90, 700, 128, 6, 0.0, "981604 bps", "981 kbps", -0.02},
        EngineCase{90, 700, 128, 12, 0.0, "950781 bps", "950 kbps", 0.008},
        // No mode bit keeps whatever overhead was there (the tuned one).
        EngineCase{90, 700, 128, 32, 0.5, "596941 bps", "596 kbps", 0.5},
        // Nothing to show.
        EngineCase{0, 700, 128, 1, 0.0, "-", "-", 0.007},
        EngineCase{0, 0, 0, 8, 0.0, "-", "-", 0.008},
        EngineCase{90, 10, 448, 1, 0.0, "-", "-", 0.007},
        EngineCase{90, 0, 128, 1, 0.0, "-", "-", 0.007},
        // A result of exactly zero is no rate either.
        EngineCase{90, 0, 0, 1, 0.0, "-", "-", 0.007},
        // A film of negative length has no bitrate, whatever the size.
        EngineCase{-90, 700, 128, 1, 0.0, "-", "-", 0.007},
        EngineCase{-90, -700, 128, 1, 0.0, "-", "-", 0.007},
        // The kbit/s line is the bit/s integer over 1000, so exact thousands agree.
        EngineCase{1, 7, 0, 16, 0.0, "978670 bps", "978 kbps", 0.0},
        // Results past 2^31 bit/s and lengths whose seconds pass 2^31 are shown in full.
        EngineCase{1, 2000000, 0, 16, 0.0, "279620266666 bps", "279620266 kbps", 0.0},
        EngineCase{40000000, 2147483647, 0, 16, 0.0, "7505999 bps", "7505 kbps", 0.0}),
    // Named by the inputs: Length90Size700Audio128Mode8.
    [](const ::testing::TestParamInfo<EngineCase>& info) {
        // GoogleTest does not accept a minus sign in a test name, so it is spelled out. Widening
        // to 64 bits before negating keeps INT32_MIN from overflowing. The start overhead is not
        // part of the name, so two rows with the same four inputs would clash.
        const auto part = [](const char* what, std::int32_t v) {
            return what + (v < 0 ? "Minus" + std::to_string(-static_cast<std::int64_t>(v)) : std::to_string(v));
        };
        const EngineCase& c = info.param;
        return part("Length", c.Length) + part("Size", c.Size) + part("Audio", c.Audio) + part("Mode", c.Mode);
    });

TEST(Engine, ExactThousandsShowTheSameThousand)
{
    CalculatorState s = Inputs(0, 0, 0, 0);
    const std::pair<double, const char*> cases[] = {
        {1000000.0, "1000 kbps"}, {500000.0, "500 kbps"}, {1200000.0, "1200 kbps"}, {950000.0, "950 kbps"}};
    for (const auto& [x, kbps] : cases)
        EXPECT_EQ(FormatResult(x, s).Kbps, kbps) << x;
}

TEST(Engine, NonFiniteOrHugeRatesDoNotBreakTheDisplay)
{
    EXPECT_EQ(DisplayedBps(1.0 / 0.0), std::nullopt);
    EXPECT_EQ(DisplayedBps(std::nan("")), std::nullopt);
    // A rate beyond 64 bits is capped, since converting such a double to an integer is undefined
    // in C++. 0.5 gives the value 0, not a missing one as infinity and NaN do.
    EXPECT_EQ(DisplayedBps(1e30), INT64_MAX);
    EXPECT_EQ(DisplayedBps(0.5), 0);
}

TEST(Engine, TruncatedKbpsGoesTowardZeroOnBothSides)
{
    // Flooring would turn -999.9 into -1 and -432573.6 into -433. The huge rates end at the 64-bit
    // limits divided by 1000, and NaN gives 0 here although DisplayedBps has no value for it.
    const std::pair<double, std::int64_t> cases[] = {
        {951853.9, 951}, {999.9, 0}, {0.0, 0}, {-1.0, 0}, {-999.9, 0}, {-1000.0, -1},
        {-432573.6, -432}, {1e30, INT64_MAX / 1000}, {-1e30, INT64_MIN / 1000}, {std::nan(""), 0}};
    for (const auto& [x, kbps] : cases)
        EXPECT_EQ(TruncatedKbps(x), kbps) << x;
}

TEST(Modes, SelectModeRemembersOnlyProfiles)
{
    CalculatorState s;
    SelectMode(s, ModeNewOnePass);
    EXPECT_EQ(s.LastProfileMode, 2);
    // Mode 8 becomes the current mode while the remembered profile stays 2, until ModeMultiPass
    // sets it to 1.
    SelectMode(s, ModeTwoPass);
    EXPECT_EQ(s.Mode, 8);
    EXPECT_EQ(s.LastProfileMode, 2);
    SelectMode(s, ModeMultiPass);
    EXPECT_EQ(s.LastProfileMode, 1);
}

TEST(Modes, SelectAudioIsStrict)
{
    CalculatorState s;
    SelectAudio(s, "192");
    EXPECT_EQ(s.AudioKbps, 192);
    // A refused text must throw before anything is stored, so the earlier 192 is still there.
    EXPECT_THROW(SelectAudio(s, ""), std::runtime_error);
    EXPECT_EQ(s.AudioKbps, 192);
}

// Each step is a change of text ('C') or leaving the field ('L').
struct FieldStep {
    char Kind;
    const char* Text;
    std::int32_t Value, Remembered;
    // Null for a change of text, because the loop reads this field only on a leave step.
    const char* TextAfterLeave;
};

TEST(FieldRules, FollowTypingAndLeaving)
{
    // A text that is not a number, such as "90a", leaves the last good value 90, and leaving the
    // field puts "90" back. "0" and an empty text do set 0, but "00" keeps 90. "$5A" is
    // hexadecimal: 5 x 16 + 10 = 90.
    const std::vector<std::vector<FieldStep>> scripts = {
        {{'C', "9", 9, 9, nullptr}, {'C', "90", 90, 90, nullptr}, {'C', "90a", 90, 90, nullptr},
         {'L', "90a", 90, 90, "90"}},
        {{'C', "90", 90, 90, nullptr}, {'C', "0", 0, 0, nullptr}, {'L', "0", 0, 0, "0"}},
        {{'C', "90", 90, 90, nullptr}, {'C', "", 0, 0, nullptr}, {'L', "", 0, 0, "0"}},
        {{'C', "90", 90, 90, nullptr}, {'C', "00", 90, 90, nullptr}, {'L', "00", 90, 90, "90"}},
        {{'C', "$5A", 90, 90, nullptr}, {'L', "$5A", 90, 90, "90"}},
        {{'C', " 45", 45, 45, nullptr}, {'L', " 45", 45, 45, "45"}},
        {{'C', "-20", -20, -20, nullptr}, {'L', "-20", -20, -20, "-20"}},
        {{'C', "12", 12, 12, nullptr}, {'C', "abc", 12, 12, nullptr}, {'L', "abc", 12, 12, "12"}},
    };
    for (const auto& script : scripts) {
        // The state is new for each script but shared by its steps, so a later step can fall back
        // on the value an earlier one stored.
        CalculatorState s;
        for (const FieldStep& step : script) {
            SCOPED_TRACE(std::string(1, step.Kind) + " '" + step.Text + "'");
            if (step.Kind == 'C') {
                FieldChanged(LengthField(s), step.Text);
            } else {
                EXPECT_EQ(FieldLeft(LengthField(s), step.Text), step.TextAfterLeave);
            }
            EXPECT_EQ(s.LengthMin, step.Value);
            EXPECT_EQ(s.LastLengthMin, step.Remembered);
        }
    }
}

TEST(FieldRules, SizeFieldUsesItsOwnValues)
{
    CalculatorState s;
    FieldChanged(SizeField(s), "700");
    EXPECT_EQ(s.SizeMB, 700);
    EXPECT_EQ(s.LastSizeMB, 700);
    // Length and size have separate pairs of current and remembered values, so typing a size must
    // leave both length members at 0.
    EXPECT_EQ(s.LengthMin, 0);
    EXPECT_EQ(s.LastLengthMin, 0);
}

TEST(Tuning, MeasuresTheOverheadOfARealEncode)
{
    CalculatorState s = Inputs(90, 700, 128, 8);
    // The expected size is 5400 s x (950 + 128) x 1000 / 8 = 727650000 bytes, and 734003200 /
    // 727650000 - 1 = 0.0087311.
    TuneOverhead(s, 90, 128, 950, 734003200.0);
    EXPECT_NEAR(s.Overhead, 0.008731120731120732, 1e-15);
    // The tuned mode makes the next ComputeVideoBitrate keep the measured overhead; mode 8 would
    // put 0.008 back. The same film then gives 950000 bit/s again, the rate passed to
    // TuneOverhead.
    EXPECT_EQ(s.Mode, ModeTuned);
    const ResultTexts t = FormatResult(ComputeVideoBitrate(s), s);
    EXPECT_EQ(t.Bps, "950000 bps");
    EXPECT_EQ(t.Kbps, "950 kbps");
}

TEST(Tuning, SizesPastFourGigabytesStayExact)
{
    CalculatorState s;
    // 90 minutes at 6000 + 128 kbit/s is 4136400000 bytes: past the 32-bit range.
    TuneOverhead(s, 90, 128, 6000, 4700000000.0);
    EXPECT_NEAR(s.Overhead, 4700000000.0 / 4136400000.0 - 1.0, 1e-15);
}

TEST(Tuning, NothingToDivideByLeavesTheStateAlone)
{
    struct Case {
        std::int32_t Length, Audio, Video;
    };
    // Besides a length of zero or less, rates that add up to zero are refused, as with 128 and
    // -128: the expected size would be 0 bytes.
    for (const Case c : {Case{0, 128, 950}, Case{-90, 128, 950}, Case{90, 0, 0}, Case{90, 128, -128}}) {
        CalculatorState s;
        // Values set beforehand show that the exception comes before TuneOverhead has changed
        // either member.
        s.Mode = 8;
        s.Overhead = 0.25;
        try {
            TuneOverhead(s, c.Length, c.Audio, c.Video, 734003200.0);
            ADD_FAILURE() << "tuned with length " << c.Length;
        } catch (const EZeroDivide& e) {
            EXPECT_STREQ(e.what(), "Floating point division by zero");
        }
        EXPECT_EQ(s.Mode, 8);
        EXPECT_EQ(s.Overhead, 0.25);
    }
}

TEST(ErrorReport, AddsAFullStopAfterLettersAndQuotesOnly)
{
    EXPECT_EQ(ErrorReportText("Floating point division by zero"), "Floating point division by zero.");
    EXPECT_EQ(ErrorReportText("'' is not a valid integer value"), "'' is not a valid integer value.");
    EXPECT_EQ(ErrorReportText("Done."), "Done.");
    // A question mark gets a full stop as well, while texts ending in a full stop, an exclamation
    // mark or a closing bracket, and the empty text, stay as they are.
    EXPECT_EQ(ErrorReportText("What?"), "What?.");
    EXPECT_EQ(ErrorReportText("Stop!"), "Stop!");
    EXPECT_EQ(ErrorReportText("failed (x)"), "failed (x)");
    EXPECT_EQ(ErrorReportText(""), "");
}

TEST(FilmBudget, WorkedExamplesOfFilmsTheWindowsCannotTake)
{
    struct Case {
        const char* What;
        // Holds seconds, size in bytes, audio in bit/s, extras in bytes, then overhead. Extras of
        // 50000000 bytes over 7200 s are 400000000 / 7200 = 55555.56 bit/s.
        FilmBudget Film;
        std::int64_t Bps;
    };
    // By hand: bits / seconds / (1 + overhead) - audio - extra bits / seconds.
    const Case cases[] = {
        // 26214400 x 8 / 205 = 1023000.976; / 1.008 = 1014881.92; - 128000.
        {"a 3:25 clip under 25 MiB", {205.0L, 26214400.0L, 128000, 0, 0.008}, 886881},
        // 4700372992 x 8 / 7200 = 5222636.66; / 1.008 = 5181187.16; - 320000 - 55555.56.
        {"two hours on a DVD, two audio tracks, 50 MB of subtitles",
         {7200.0L, 4700372992.0L, 320000, 50000000.0L, 0.008}, 4805631},
        {"no length", {0.0L, 734003200.0L, 128000, 0, 0.008}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const double x = VideoBitrate(c.Film);
        EXPECT_EQ(c.Bps < 0 ? -1 : DisplayedBps(x).value_or(-2), c.Bps);
    }
}

TEST(FilmBudget, TheWindowsComputationIsOneCaseOfItToTheBit)
{
    // The windows' inputs, as a film budget of whole minutes and sizes in MB.
    const auto same = [](std::int32_t length, std::int32_t size, std::int32_t audio, std::int32_t mode) {
        CalculatorState s = Inputs(length, size, audio, mode);
        const double windows = ComputeVideoBitrate(s);
        const double general = VideoBitrate({.Seconds = length * 60.0L,
                                             .SizeBytes = size * 1048576.0L,
                                             .AudioBps = audio * std::int64_t{1000},
                                             .Overhead = *ModeOverhead(mode)});
        // The comparison is exact, so ComputeVideoBitrate and VideoBitrate must round alike at
        // each step; a difference in the last bit fails.
        EXPECT_EQ(windows, general) << length << " min, " << size << " MB, " << audio << " kbit/s, mode " << mode;
    };
    // ModeOverhead is dereferenced above, so the modes listed must be ones that have an overhead.
    // 35791394 is the largest number of minutes whose seconds, 2147483640, still fit in a signed
    // 32-bit integer.
    for (const std::int32_t mode : {1, 2, 4, 8})
        for (const std::int32_t length : {1, 45, 90, 185, 35791394})
            for (const std::int32_t size : {0, 1, 650, 700, 1400, 2147483647})
                for (const std::int32_t audio : {0, 32, 128, 448})
                    same(length, size, audio, mode);
}

TEST(FilmBudget, TuningPastTheDialogsRangeWithTracksAndExtras)
{
    // 120 min of 4800 kbit/s video, 192 + 128 kbit/s audio and 50 MB of extras: 4658000000 bytes
    // expected; a 4.4 GB encode came out 5.5389 % under.
    EXPECT_EQ(ExpectedBytes(7200.0L, 320, 4800, 50000000.0L), 4658000000.0L);
    // The expected size is (320 + 4800) x 125 x 7200 = 4608000000 bytes plus the extras, and
    // 4400000000 / 4658000000 - 1 = -0.0553886. A negative overhead means the encode came out
    // smaller than reckoned.
    EXPECT_NEAR(TunedOverhead(7200.0L, 320, 4800, 50000000.0L, 4400000000.0L), -0.05538857878917991, 1e-15);
    // The dialog's inputs give the dialog's overhead to the bit.
    CalculatorState s;
    TuneOverhead(s, 90, 128, 950, 734003200.0);
    EXPECT_EQ(TunedOverhead(5400.0L, 128, 950, 0, 734003200.0L), s.Overhead);
    EXPECT_THROW(TunedOverhead(0.0L, 128, 950, 0, 734003200.0L), EZeroDivide);
}
