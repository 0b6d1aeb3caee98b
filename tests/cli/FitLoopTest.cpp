// SPDX-License-Identifier: MIT
// fit's loop against simulated encoders, through the whole command: a film of 100 s at 25 frames
// a second, 640x360, with one audio track at 128 kbit/s, fitted to 10,000,000 bytes. The window is 9,960,000 to
// 10,000,000 bytes and every rate is aimed at 9,980,000. In two passes the simulated first pass
// says the audio and container come to 1,650,000 bytes, so the first rate is
// (9,980,000 - 1,650,000) x 8 / 100 = 666,400 bit/s, 666 kbit/s for libx264.
#include "cli/Cli.h"
#include "cli/Fit.h"
#include "fit/FilmEncoder.h"
#include "fit/FitLoop.h"
#include "fit/Fitting.h"
#include "platform/Process.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace lumeto;
using namespace lumeto::test;
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t Target = 10'000'000;
constexpr std::uint64_t Low = 9'960'000;
constexpr double Other = 1'650'000;
constexpr double Seconds = 100;

// How a simulated encoder's file size follows the rate; `k` is the encode's number.
using SizeOf = std::function<std::uint64_t(int k, std::int64_t bps)>;

// What the tests read of the encoder after the fit.
struct Seen {
    int FirstPasses = 0;
    std::int64_t FirstPassBps = 0;
    int Copies = 0;
    std::vector<std::int64_t> Rates;
    bool OutputBeforeTheEnd = false;
    // The encodes whose packets were read for what beside the video they came to.
    int OtherReads = 0;
    // The picture's height at each encode (0: the source's own).
    std::vector<int> Heights;
    // Each picture scored: its width, height and kbit/s.
    std::vector<std::vector<int>> Scored;
};

// A film as the probe gives it, and what its first pass measures.
struct Film {
    std::int64_t Microseconds = 100'000'000;
    double OtherBytes = Other;
    std::string Size = "10000000B";
    // The source's own video rate, where it is known.
    double VideoBps = 0;
    // The input file's size, and what a copy of its streams comes to (nothing: the container
    // takes them not as they are).
    std::uint64_t SourceBytes = 50'000'000;
    std::optional<std::uint64_t> CopyBytes{};
    // What an encode measures beside its video, where not what the first pass did; and the
    // least rate the encoder takes (0: any).
    std::optional<std::uint64_t> EncodeOtherBytes{};
    std::int64_t LeastBps = 0;
    // Where it depends on the picture too: the size at each height (0: the source's own).
    std::function<std::uint64_t(int height, std::int64_t bps)> SizeByPicture{};
    // How a picture of each height scores on samples.
    std::function<double(int height)> Ssim = [](int) { return 0.9; };
    // What else happens to the output's name: before the fit starts, and as each encode runs.
    std::function<void(const fs::path& output)> Before{}, DuringEncode{};
    // Where a second pass's size depends on the rate its statistics were made at too.
    std::function<std::uint64_t(std::int64_t bps, std::int64_t statisticsBps)> OnStatistics{};
    // What the header of the file written says of its picture.
    int WrittenWidth = 0, WrittenHeight = 0;
    // Its video's bit/s at the encoder's one quality.
    double NeedBps = 1'000'000;
};

class Simulated final : public fit::FilmEncoder {
public:
    Simulated(SizeOf size, const Film& film, fs::path output, Seen& seen, const fit::FitPlan& plan)
        : size_(std::move(size)), film_(film), output_(std::move(output)), seen_(seen), plan_(plan)
    {
    }

    std::optional<fit::FirstPassFacts> FirstPass(std::int64_t bps) override
    {
        ++seen_.FirstPasses;
        seen_.FirstPassBps = bps;
        const double seconds = static_cast<double>(film_.Microseconds) / 1e6;
        // FFmpeg takes 2.5 s for a first pass, and no time for the rest.
        return fit::FirstPassFacts{static_cast<std::uint64_t>(film_.OtherBytes), std::llround(seconds * 25), seconds, 2.5};
    }
    fit::Encoded Encode(int k, std::int64_t bps, const fs::path& file) override
    {
        seen_.OutputBeforeTheEnd = seen_.OutputBeforeTheEnd || fs::exists(output_);
        if (film_.DuringEncode)
            film_.DuringEncode(output_);
        if (bps < film_.LeastBps)
            throw fit::ERateTooLow("too low", film_.LeastBps);
        seen_.Rates.push_back(bps);
        std::ofstream(file, std::ios::binary).close();
        seen_.Heights.push_back(plan_.Out.Height);
        fs::resize_file(file, film_.OnStatistics    ? film_.OnStatistics(bps, seen_.FirstPassBps)
                              : film_.SizeByPicture ? film_.SizeByPicture(plan_.Out.Height, bps)
                                                    : size_(k, bps));
        return {1, 0};
    }
    std::optional<std::uint64_t> OtherBytes(const fs::path& file) override
    {
        ++seen_.OtherReads;
        if (!fs::exists(file))
            return std::nullopt;
        // Whatever the rate, the audio and container come to what the first pass measured.
        return film_.EncodeOtherBytes.value_or(static_cast<std::uint64_t>(film_.OtherBytes));
    }
    void Score(std::vector<fit::Candidate>& candidates, std::int64_t bps) override
    {
        for (fit::Candidate& c : candidates) {
            seen_.Scored.push_back({c.Width, c.Height, static_cast<int>(bps / 1000)});
            c.Ssim = film_.Ssim(c.Height);
        }
        candidates.front().FfmpegSeconds = 1;
    }
    double NeedBps() override { return film_.NeedBps; }
    bool Copy(const fs::path& file) override
    {
        ++seen_.Copies;
        if (!film_.CopyBytes)
            return false;
        std::ofstream(file, std::ios::binary).close();
        fs::resize_file(file, *film_.CopyBytes);
        return true;
    }

private:
    SizeOf size_;
    Film film_;
    fs::path output_;
    Seen& seen_;
    const fit::FitPlan& plan_;
};

// The video at the rate it was set to, `share` of it over or under, and the rest.
SizeOf Proportional(double share)
{
    return [share](int, std::int64_t bps) {
        return static_cast<std::uint64_t>(Other + std::floor(static_cast<double>(bps) * Seconds / 8 * share));
    };
}

struct Fitted {
    int Status = -1;
    std::string Out, Err;
    Seen Encoder;
    std::optional<std::uint64_t> OutputBytes;
    // Files in the folder beside the output.
    std::vector<std::string> Left;
};

// The world of a film of 25 frames a second with one audio track, its encoder simulated.
fit::Services SimulatedWorld(const SizeOf& size, const Film& film, const fs::path& out, Seen& seen)
{
    fit::Services services;
    services.FilmFactsOf = [&film](const std::string&, const std::string&, const CancelToken*) {
        fit::FilmFacts facts;
        facts.Length = {film.Microseconds};
        facts.FrameRate = 25;
        facts.FrameRateNum = 25;
        facts.FrameRateDen = 1;
        facts.Width = 640;
        facts.Height = 360;
        facts.Audio = {{48000, 2, "aac", {}}};
        facts.VideoBps = film.VideoBps;
        return facts;
    };
    services.FileSize = [&film](const std::string&) -> std::optional<std::uint64_t> { return film.SourceBytes; };
    services.WrittenFilmOf = [&film](const std::string&, const std::string&) {
        fit::FilmFacts facts;
        facts.Width = film.WrittenWidth;
        facts.Height = film.WrittenHeight;
        facts.FrameRate = 25;
        return facts;
    };
    services.EncoderFor = [size, &film, out, &seen](const fit::FitPlan& plan, fit::Scratch&, fit::ProgressSink&, const CancelToken*) {
        return std::make_unique<Simulated>(size, film, out, seen, plan);
    };
    return services;
}

// A film of 25 frames a second with one audio track, fitted through the whole command.
Fitted RunFit(SizeOf size, std::vector<std::string> extra = {}, const std::string& output = "film.mkv", const Film& film = {})
{
    TempFolder folder;
    const fs::path out = folder.Path() / output;
    Fitted f;
    const fit::Services services = SimulatedWorld(size, film, out, f.Encoder);
    std::vector<std::string> args = {"lumeto-cli", "fit", "source.mkv", "-o", out.string(), "--size", film.Size, "--audio", "128"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream o, e;
    if (film.Before)
        film.Before(out);
    f.Status = cli::Run(args, o, e, services);
    f.Out = o.str();
    f.Err = e.str();
    std::error_code absent;
    if (const auto bytes = fs::file_size(out, absent); !absent)
        f.OutputBytes = bytes;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        if (entry.path() != out)
            f.Left.push_back(entry.path().filename().string());
    // The folder's name is the test's, not the user's.
    const std::string prefix = (folder.Path() / "").string();
    for (std::string* text : {&f.Out, &f.Err})
        for (std::size_t at; (at = text->find(prefix)) != std::string::npos;)
            text->erase(at, prefix.size());
    return f;
}

std::vector<std::int64_t> Kbps(const Seen& seen)
{
    std::vector<std::int64_t> k;
    for (std::int64_t bps : seen.Rates)
        k.push_back(bps / 1000);
    return k;
}

} // namespace

TEST(FitLoop, AnEncoderThatOvershootsByOnePerCentLandsInTwoAndTheReportSaysSo)
{
    // Encode 1, 666 kbit/s: 1,650,000 + 666,000 x 12.5 x 1.01 = 10,058,250 bytes. The dialog's
    // rule, with the 1,650,000 bytes beside the video as encode 1 measured them: 10,058,250 /
    // (666,000 x 12.5 + 1,650,000) - 1 = +0.8346 % overhead, and 9,980,000 x 8 / 100 / 1.008346
    // - 132,000 = 659,792 bit/s: 660 kbit/s, rounded. Its video as written: (9,982,500 -
    // 1,650,000) x 8 / 100 s = 666,600 bit/s, the 1 % it spent over what it was set to.
    const Fitted f = RunFit(Proportional(1.01));
    EXPECT_EQ(f.Status, 0) << f.Err;
    EXPECT_EQ(f.Out, "picture: 640x360, the source's own: each pixel of a frame gets 0.1156 bits, at or above "
                     "libx264's floor of 0.042\n"
                     "frames: 25 a second, the source's own\n"
                     "audio track 1: aac 128 kbit/s\n"
                     "first pass: 2500 frames; the audio, subtitles and container come to 1650000 bytes\n"
                     "encode 1: 666 kbps, 10058250 bytes, +58250 bytes (+0.583 %)\n"
                     "encode 2: 660 kbps, 9982500 bytes, -17500 bytes (-0.175 %)\n"
                     "film.mkv: 9982500 bytes, -17500 bytes (-0.175 %) from 10000000; its video 666.6 kbit/s as written, "
                     "set to 660\n");
    EXPECT_EQ(f.Err, "");
    EXPECT_EQ(f.OutputBytes, 9'982'500u);
    EXPECT_EQ(f.Encoder.FirstPasses, 1);
    EXPECT_EQ(f.Encoder.OtherReads, 1);
    EXPECT_FALSE(f.Encoder.OutputBeforeTheEnd);
    EXPECT_TRUE(f.Left.empty());
}

TEST(FitLoop, AFirstEncodeThatLandsIsNotReadAgain)
{
    // 666 kbit/s exactly: 9,975,000 bytes, within the window. Nothing follows it, so what its
    // audio and container came to is never needed, and the file (a film's gigabytes) is not
    // read for it.
    const Fitted f = RunFit(Proportional(1.0), {"--passes", "1"});
    EXPECT_EQ(f.Status, 0) << f.Err;
    EXPECT_EQ(Kbps(f.Encoder), (std::vector<std::int64_t>{666}));
    EXPECT_EQ(f.Encoder.OtherReads, 0);
    EXPECT_EQ(f.OutputBytes, 9'975'000u);
}

namespace {

// libx264 on fine noise: on statistics of its own rate the video comes to twice what it was set
// to; on statistics made at another rate, by as much again as that rate is above its own (the
// second pass spends what the statistics led it to expect).
std::uint64_t Noisy(std::int64_t bps, std::int64_t statisticsBps)
{
    const double misled = std::max(1.0, static_cast<double>(statisticsBps) / static_cast<double>(bps));
    return static_cast<std::uint64_t>(Other + 2 * static_cast<double>(bps) * Seconds / 8 * misled);
}

} // namespace

TEST(FitLoop, AnEncodeFarFromItsStatisticsRateRunsAFirstPassOfItsOwn)
{
    // Encode 1, 666 kbit/s on the first pass's own statistics: 1,650,000 + 2 x 666,000 x 12.5 =
    // 18,300,000 bytes. The dialog's rule: 18,300,000 / 9,975,000 - 1 = +83.459 % overhead, and
    // 9,980,000 x 8 / 100 / 1.83459 - 132,000 = 303,193 bit/s: 303 kbit/s, 2.2 times below the
    // statistics' rate, so a first pass runs at it. There: 1,650,000 + 2 x 303,000 x 12.5 =
    // 9,225,000 bytes, where on the old statistics it would have come to 2.2 times the video.
    Film film;
    film.OnStatistics = Noisy;
    const Fitted f = RunFit(Proportional(1.0), {"--json"}, "film.mkv", film);
    EXPECT_EQ(f.Status, 0) << f.Err;
    const auto doc = nlohmann::json::parse(f.Out);
    ASSERT_GE(doc["encodes"].size(), 2u);
    EXPECT_EQ(doc["encodes"][0]["kbps"], 666);
    EXPECT_FALSE(doc["encodes"][0].contains("own_first_pass"));
    EXPECT_EQ(doc["encodes"][1]["kbps"], 303);
    EXPECT_EQ(doc["encodes"][1]["bytes"], 9'225'000);
    EXPECT_EQ(doc["encodes"][1]["passes"], 2);
    // Its first pass's time is counted with it, the first encode's being the fit's first pass's.
    EXPECT_EQ(doc["encodes"][0]["ffmpeg_seconds"], 0.0);
    EXPECT_EQ(doc["encodes"][1]["ffmpeg_seconds"], 2.5);
    EXPECT_EQ(doc["encodes"][1]["own_first_pass"],
              "a first pass of its own: the statistics were made at 666 kbit/s, 2.2 times above its rate, further than "
              "libx264's second pass keeps to its rate on them");
    // Every later encode is within 2 % of a rate whose statistics were made, or made its own.
    EXPECT_EQ(doc["ending"], "landed");
    EXPECT_LE(doc["encodes"].size(), 4u);
}

TEST(FitLoop, AnEncodeThatMissedFarOnStatisticsOfAnotherRateIsFollowedByAFirstPassOfItsOwn)
{
    // libx265, which keeps to its rate within 1.25 times the statistics' rate, here misled by
    // the cube of the ratio. Encode 1, 666 kbit/s: 1,650,000 + 1.1 x 8,325,000 = 10,807,500
    // bytes; the dialog's rule gives 9,980,000 x 8 / 100 / 1.08346 - 132,000 = 604,898: 605
    // kbit/s, 1.10 times below, on the same statistics. There 1,650,000 + 1.1 x 7,562,500 x
    // (666 / 605)^3 = 12,747,490 bytes, 27.7 % above its aim: encode 3 runs its own first pass.
    Film film;
    film.OnStatistics = [](std::int64_t bps, std::int64_t statisticsBps) {
        const double misled = std::pow(static_cast<double>(statisticsBps) / static_cast<double>(bps), 3);
        return static_cast<std::uint64_t>(Other + 1.1 * static_cast<double>(bps) * Seconds / 8 * misled);
    };
    const Fitted f = RunFit(Proportional(1.0), {"--json", "--encoder", "libx265"}, "film.mkv", film);
    EXPECT_EQ(f.Status, 0) << f.Err;
    const auto doc = nlohmann::json::parse(f.Out);
    ASSERT_GE(doc["encodes"].size(), 3u);
    EXPECT_EQ(doc["encodes"][1]["kbps"], 605);
    EXPECT_FALSE(doc["encodes"][1].contains("own_first_pass"));
    EXPECT_NE(doc["encodes"][2].value("own_first_pass", "").find("encode 2 missed its aim by 27.7"), std::string::npos)
        << doc["encodes"][2];
    EXPECT_LE(f.OutputBytes, Target);
}

TEST(FitLoop, AnEncoderWhoseStatisticsDoNotDependOnTheRateRunsOneFirstPass)
{
    // libxvid's second passes come to the same bytes on any statistics: one first pass serves.
    Film film;
    film.OnStatistics = Noisy;
    const Fitted f = RunFit(Proportional(1.0), {"--json", "--encoder", "libxvid"}, "film.mkv", film);
    const auto doc = nlohmann::json::parse(f.Out);
    EXPECT_EQ(f.Encoder.FirstPasses, 1);
    for (const auto& e : doc["encodes"])
        EXPECT_FALSE(e.contains("own_first_pass")) << e;
}

TEST(FitLoop, AnEncoderWhoseSizeBendsAgainstTheRateLandsFromEveryEncodeSoFar)
{
    // The video comes to c x rate^0.8, 4 % over at the first rate. The dialog's rule from the
    // first encode leaves the second 0.62 % over; the third is set between the two, on the curve
    // through them.
    const double c = (10'400'000 - Other) / std::pow(666'000.0, 0.8);
    const Fitted f = RunFit([c](int, std::int64_t bps) {
        return static_cast<std::uint64_t>(Other + c * std::pow(static_cast<double>(bps), 0.8));
    });
    EXPECT_EQ(f.Status, 0) << f.Err;
    EXPECT_EQ(Kbps(f.Encoder), (std::vector<std::int64_t>{666, 634, 626}));
    EXPECT_EQ(f.OutputBytes, 9'976'991u);
    EXPECT_NE(f.Out.find("encode 2: 634 kbps, 10062015 bytes, +62015 bytes (+0.62 %)\n"), std::string::npos) << f.Out;
}

TEST(FitLoop, AnEncoderThatScattersByOneAndAHalfPerCentNeverLeavesAFileAboveOrNothing)
{
    // Each encode lands anywhere within 1.5 % of the size the rate would give: a draw of its own
    // for each of 200 films.
    int landed = 0;
    for (std::uint64_t film = 1; film <= 200; ++film) {
        SCOPED_TRACE("film " + std::to_string(film));
        std::vector<std::uint64_t> sizes;
        const Fitted f = RunFit([&](int k, std::int64_t bps) {
            // splitmix64, so that every standard library draws the same.
            std::uint64_t z = film * 0x9e3779b97f4a7c15u + static_cast<std::uint64_t>(k) * 0xbf58476d1ce4e5b9u;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
            z ^= z >> 31;
            const double scatter = (static_cast<double>(z >> 11) / 9007199254740992.0 * 2 - 1) * 0.015;
            const auto bytes = static_cast<std::uint64_t>(
                Other + static_cast<double>(bps) * Seconds / 8 * 1.01 * (1 + scatter));
            sizes.push_back(bytes);
            return bytes;
        });
        ASSERT_EQ(f.Status, 0) << f.Err;
        ASSERT_TRUE(f.OutputBytes);
        EXPECT_LE(*f.OutputBytes, Target);
        std::uint64_t best = 0;
        for (std::uint64_t s : sizes)
            if (s <= Target)
                best = std::max(best, s);
        EXPECT_EQ(*f.OutputBytes, best);
        EXPECT_LE(sizes.size(), 6u);
        EXPECT_TRUE(f.Left.empty());
        EXPECT_FALSE(f.Encoder.OutputBeforeTheEnd);
        landed += *f.OutputBytes >= Low;
    }
    // Within 0.2 % of the aim by chance alone for about one in three.
    EXPECT_GT(landed, 40);
}

TEST(FitLoop, AnEncoderThatCutsItsRateToWholeKbpsLandsFromTheMeasuredAudioAndContainer)
{
    // libxvid takes bit/s, but this one uses whole kbit/s and overshoots by 3 %: a clip of 30 s
    // fitted to 1,000,000 bytes, with 150,000 bytes beside the video, as encode 1 measures.
    const Fitted f = RunFit(
        [](int, std::int64_t bps) {
            return static_cast<std::uint64_t>(150'000 + static_cast<double>(bps / 1000 * 1000) * 30 / 8 * 1.03);
        },
        {"--encoder", "libxvid"}, "clip.avi", Film{30'000'000, 150'000, "1000000B"});
    EXPECT_EQ(f.Status, 0) << f.Err;
    // (998,000 - 150,000) x 8 / 30 = 226,133 bit/s, encoded at 226,000: 1,022,925 bytes. The
    // dialog's rule, the 150,000 bytes counted as an extra: 1,022,925 / (226,133 x 3.75 +
    // 150,000) - 1 = +2.4976 %, and 998,000 x 8 / 30 / 1.024976 - 40,000 = 219,648: 995,887
    // bytes, 113 short of the window. Between the two on their curve (exponent 0.9206),
    // 219,648 x (998,000 / 995,887)^(1 / 0.9206) = 220,154: 999,750 bytes, in.
    EXPECT_EQ(f.Encoder.Rates, (std::vector<std::int64_t>{226133, 219648, 220154}));
    EXPECT_EQ(f.OutputBytes, 999'750u);
}

TEST(FitLoop, AnEncoderAlwaysAboveEndsWithNothingAfterSixEncodesAndStatusOne)
{
    // A byte above the target, and a byte more for every bit/s of the rate.
    const auto above = [](int, std::int64_t bps) { return Target + 1 + static_cast<std::uint64_t>(bps); };
    const Fitted f = RunFit(above);
    EXPECT_EQ(f.Status, 1);
    EXPECT_EQ(f.Encoder.Rates.size(), 6u);
    EXPECT_FALSE(f.OutputBytes);
    EXPECT_TRUE(f.Left.empty()) << f.Left.front();
    EXPECT_NE(f.Err.find("lumeto-cli: all 6 encodes came above the target; nothing came within 10000000 bytes, so nothing "
                         "was written to 'film.mkv'\n"),
              std::string::npos)
        << f.Err;
    // Beyond the third, the report says why.
    EXPECT_NE(f.Out.find("encode 4: none of the first 3 encodes came under the target: aimed "), std::string::npos) << f.Out;
    const Fitted json = RunFit(above, {"--json"});
    EXPECT_EQ(json.Status, 1);
    const auto doc = nlohmann::json::parse(json.Out);
    EXPECT_EQ(doc["fitted"], false);
    EXPECT_EQ(doc["ending"], "all above");
    EXPECT_EQ(doc["encodes"].size(), 6u);
    // The first pass, six second passes, and a first pass of its own for each of the five set
    // more than 2 % below the rate of the statistics before it, libx264's reach.
    EXPECT_EQ(doc["passes"], 12);
}

TEST(FitLoop, AnEncoderThatGoesNoSmallerEndsOnceALowerRateCameToTheSameSize)
{
    // However low its rate, the film comes to 10,050,000 bytes at least, as xvid makes a film of
    // a few hundred kbit/s at its highest quantizer.
    const Fitted f = RunFit([](int k, std::int64_t bps) { return std::max<std::uint64_t>(10'050'000, Proportional(1.0)(k, bps)); },
                            {"--json"});
    EXPECT_EQ(f.Status, 1);
    // Each a step lower, as in proportion from the size it came to, until a rate 2 % below an
    // earlier one has come to the same size.
    EXPECT_EQ(Kbps(f.Encoder), (std::vector<std::int64_t>{666, 660, 659, 657, 652}));
    EXPECT_FALSE(f.OutputBytes);
    const auto doc = nlohmann::json::parse(f.Out);
    EXPECT_EQ(doc["ending"], "no smaller");
    EXPECT_NE(f.Err.find("lumeto-cli: libx264 makes this film no smaller than 10050000 bytes: lower rates, down to "), std::string::npos)
        << f.Err;
}

TEST(FitLoop, ThreeEncodesAboveTheTargetAreFollowedByOnesAimedLowerByTheScatterSeen)
{
    // The first comes out 0.5 % over, the next two 0.05 % over, whatever they are set to; from
    // the fourth on the encoder behaves, and the fourth, aimed lower, lands under. The first
    // was aimed by the container's figures, not from other encodes: its miss is not the
    // encoder's scatter, and is left out.
    const Fitted f = RunFit([](int k, std::int64_t bps) {
        return k == 1 ? Target + 50000 : k <= 3 ? Target + 5000 : Proportional(1.0)(k, bps);
    }, {"--json"});
    EXPECT_EQ(f.Status, 0) << f.Err;
    const auto doc = nlohmann::json::parse(f.Out);
    ASSERT_EQ(doc["encodes"].size(), 4u);
    EXPECT_TRUE(doc["encodes"][2].find("why") == doc["encodes"][2].end());
    EXPECT_EQ(doc["encodes"][3]["why"].get<std::string>().rfind("none of the first 3 encodes came under the target: aimed ", 0), 0u);
    // Encodes 2 and 3 were aimed at 9,980,000 and came to 10,005,000: 25,000 bytes off.
    EXPECT_EQ(doc["encodes"][3]["aim_bytes"], 9'955'000.0);
    EXPECT_LE(doc["bytes"].get<std::uint64_t>(), Target);
    EXPECT_EQ(doc["bytes"], *f.OutputBytes);
}

TEST(FitLoop, AThirdEncodeJustAboveTheTargetIsFollowedByOneBetweenItAndTheClosestUnder)
{
    const std::vector<std::uint64_t> sizes = {9'000'000, 10'100'000, 10'001'000, 9'990'000};
    const Fitted f = RunFit([&](int k, std::int64_t) { return sizes.at(static_cast<std::size_t>(k - 1)); }, {"--json"});
    EXPECT_EQ(f.Status, 0) << f.Err;
    const auto doc = nlohmann::json::parse(f.Out);
    ASSERT_EQ(doc["encodes"].size(), 4u);
    EXPECT_EQ(doc["encodes"][3]["why"], "encode 3 came 0.01 % above the target, the closest under 10.00 % under it: one more between them");
    // Between the rates of the closest under (the first) and of the third.
    EXPECT_GT(f.Encoder.Rates[3], f.Encoder.Rates[0]);
    EXPECT_LT(f.Encoder.Rates[3], f.Encoder.Rates[2]);
    EXPECT_EQ(f.OutputBytes, 9'990'000u);
}

namespace {

struct EdgeCase {
    const char* Name;
    std::vector<std::uint64_t> Sizes; // the encodes' sizes, one after another
    std::size_t Encodes;
    std::optional<std::uint64_t> Kept;
    const char* Ending;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.Name; }

class WindowEdges : public ::testing::TestWithParam<EdgeCase> {};

} // namespace

TEST_P(WindowEdges, TheWindowHoldsItsEdgesAndNoByteMore)
{
    const EdgeCase& c = GetParam();
    const Fitted f = RunFit([&](int k, std::int64_t) { return c.Sizes.at(static_cast<std::size_t>(k - 1)); }, {"--json"});
    EXPECT_EQ(f.Encoder.Rates.size(), c.Encodes);
    EXPECT_EQ(nlohmann::json::parse(f.Out)["ending"], c.Ending);
    EXPECT_EQ(f.OutputBytes, c.Kept);
    EXPECT_EQ(f.Status, c.Kept ? 0 : 1) << f.Err;
    EXPECT_TRUE(f.Left.empty());
    EXPECT_FALSE(f.Encoder.OutputBeforeTheEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowEdges,
    ::testing::Values(EdgeCase{"AtTheLowEdge", {9'960'000}, 1, 9'960'000, "landed"},
                      EdgeCase{"AByteUnderTheLowEdge", {9'959'999, 9'980'000}, 2, 9'980'000, "landed"},
                      EdgeCase{"AtTheTarget", {10'000'000}, 1, 10'000'000, "landed"},
                      EdgeCase{"AByteOverTheTarget", {10'000'001, 9'990'000}, 2, 9'990'000, "landed"},
                      // An encode under the window at a rate below one above the target: a rate
                      // between them is likely to land, and is tried, past three and up to six.
                      EdgeCase{"ABracketGoesOnPastThree", {9'900'000, 10'100'000, 9'950'000, 9'970'000}, 4, 9'970'000, "landed"},
                      // Till the rates of the two are a whole kbit/s apart, here at the fifth.
                      EdgeCase{"ABracketGoesOnTillNoRateLiesBetween",
                               {9'000'000, 10'100'000, 10'001'000, 9'950'000, 9'950'000, 9'950'000}, 5, 9'950'000, "no rate between"},
                      EdgeCase{"AClosestUnderFarUnderGoesOn", {8'000'000, 10'100'000, 10'080'000, 9'990'000}, 4, 9'990'000, "landed"},
                      EdgeCase{"FarUnderGoesOnToSixAtMost", {8'000'000, 10'100'000, 10'080'000, 9'000'000, 10'050'000, 9'500'000}, 6,
                               9'500'000, "no rate between"},
                      // Without one above, three under end it, however far under.
                      EdgeCase{"ThreeUnderAndNoneAboveEndAtThree", {9'000'000, 9'500'000, 9'800'000}, 3, 9'800'000, "closest under"},
                      // A third just above the target, the first under it: a fourth between them.
                      EdgeCase{"AThirdJustAboveGetsAFourth", {9'000'000, 10'100'000, 10'039'999, 9'990'000}, 4, 9'990'000, "landed"},
                      EdgeCase{"JustAboveGoesOnToSixAtMost",
                               {9'000'000, 10'100'000, 10'001'000, 10'001'000, 10'001'000, 10'001'000}, 6, 9'000'000, "closest under"},
                      EdgeCase{"SixAboveKeepNothing", {10'000'001, 10'000'002, 10'000'003, 10'000'004, 10'000'005, 10'000'006}, 6,
                               std::nullopt, "all above"},
                      EdgeCase{"TheFifthUnderEndsIt", {10'000'001, 10'000'002, 10'000'003, 10'000'004, 9'000'000}, 5,
                               9'000'000, "no rate between"}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.Name); });

TEST(FitLoop, WhereTheWindowFallsBetweenTwoWholeKbpsTheCloserUnderIsKeptAndSaid)
{
    // Up to 666 kbit/s the file is a thousand bytes short of the window; from 667 it is over.
    // The dialog's rule from the first sets the second to 668; between the two lies 667.
    const Fitted f = RunFit([](int, std::int64_t bps) { return bps <= 666'000 ? Low - 1000 : Target + 1000; });
    EXPECT_EQ(f.Status, 0) << f.Err;
    EXPECT_EQ(Kbps(f.Encoder), (std::vector<std::int64_t>{666, 668, 667}));
    EXPECT_EQ(f.OutputBytes, Low - 1000);
    EXPECT_NE(f.Out.find("; outside the window of 0.4 % under it: no rate lies between 666 kbit/s, under it, and 667 kbit/s, "
                         "over the target, as FFmpeg hands libx264 whole kbit/s; 3 encodes\n"),
              std::string::npos)
        << f.Out;
}

TEST(FitLoop, AFirstPassThatLeavesTheVideoNoRoomEndsBeforeAnyEncode)
{
    const Fitted f = RunFit([](int, std::int64_t) -> std::uint64_t { throw std::logic_error("encoded"); }, {}, "film.mkv",
                            Film{100'000'000, 9'990'000});
    EXPECT_EQ(f.Status, 1);
    // (9,990,000 + 1,000 x 100 / 8) / 0.998 = 10,022,545.09.
    EXPECT_NE(f.Err.find("the audio, subtitles and container alone come to 9990000 bytes, as the first pass measured them, and "
                         "leave the video no room; the smallest target with room for it is about 10022546 bytes; nothing came "
                         "within 10000000 bytes"),
              std::string::npos)
        << f.Err;
    EXPECT_FALSE(f.OutputBytes);
    EXPECT_TRUE(f.Left.empty());
}

namespace {

struct RateCase {
    const char* Name;
    std::vector<fit::Tried> Tried;
    double Aim;
    double Rate;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.Name; }

class NextRate : public ::testing::TestWithParam<RateCase> {};

double OnCurve(double rate, double k) { return 10 * std::pow(rate, k); }

} // namespace

TEST_P(NextRate, ComesFromEveryEncodeSoFar)
{
    const RateCase& c = GetParam();
    const auto rate = fit::RateFromEncodes(c.Tried, c.Aim);
    ASSERT_TRUE(rate);
    EXPECT_NEAR(*rate, c.Rate, c.Rate * 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NextRate,
    ::testing::Values(
        // On a curve size = 10 x rate^k, two encodes find any rate on it, between them or beyond.
        RateCase{"BetweenAnUnderAndAnOver", {{500'000, OnCurve(500'000, 0.8)}, {700'000, OnCurve(700'000, 0.8)}}, OnCurve(600'000, 0.8),
                 600'000},
        RateCase{"BeyondTwoOvers", {{500'000, OnCurve(500'000, 1.2)}, {520'000, OnCurve(520'000, 1.2)}}, OnCurve(450'000, 1.2),
                 450'000},
        RateCase{"TheClosestPairOfThreeBeyondThem",
                 {{300'000, 1.0}, {500'000, OnCurve(500'000, 0.9)}, {520'000, OnCurve(520'000, 0.9)}},
                 OnCurve(540'000, 0.9), 540'000},
        RateCase{"TheClosestUnderAndOverOfFour",
                 {{400'000, 1e6}, {500'000, OnCurve(500'000, 0.7)}, {560'000, OnCurve(560'000, 0.7)}, {900'000, 9e9}},
                 OnCurve(530'000, 0.7), 530'000},
        // libx264 on noise, on as many threads as it takes by itself: 9,445 kbit/s came to
        // 19,450,474 bytes, 5,763 to 23,248,978 and 341 to 589,881. Between 341 and 5,763, on
        // the curve through them, not up against 5,763 from the encode that came to fewer
        // bytes at a higher rate.
        RateCase{"BetweenTheRatesThatBracketItWhereALowerRateCameToMore",
                 {{9'445'000, 19'450'474}, {5'763'000, 23'248'978}, {341'000, 589'881}},
                 12e6, 3464350.8701674566},
        RateCase{"OneEncodeIsTakenAsProportional", {{1000, 2000}}, 1500, 750},
        // 1,100 x 1,800 / 1,900.
        RateCase{"MoreRateForLessSizeIsTakenAsProportionalFromTheClosest", {{1000, 2000}, {1100, 1900}}, 1800,
                 1042.1052631578948},
        // The curve through them would be almost flat; it is taken no flatter than rate^0.25:
        // 2,000 x (1,100 / 1,001)^4.
        RateCase{"AnAlmostFlatPairIsTakenNoFlatterThanAPowerOfAQuarter", {{1000, 1000}, {2000, 1001}}, 1100, 2916.516423538324},
        RateCase{"AnEncodeAtTheAimIsItsOwnRate", {{1000, 900}, {1200, 1000}, {1400, 1100}}, 1000, 1200}),
    [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.Name); });

namespace {

// The loop's rules after an encode, on a target of 1,000,000 bytes (its window 996,000 to
// 1,000,000, aimed at 998,000), libx264's whole kbit/s: each encode as (rate, bytes, where it
// was aimed), the one kept, and what comes next.
struct Encode {
    std::int64_t Bps;
    std::uint64_t Bytes;
};
struct DecisionCase {
    const char* Name;
    std::vector<Encode> Encodes;
    std::optional<std::size_t> Kept;
    std::int64_t MostBps = 0;
    std::optional<std::int64_t> LeastBps;
    // The ending, or the next rate, its aim and why.
    std::optional<fit::Ending> End;
    std::int64_t Bps = 0;
    double Aim = 0;
    std::string Why;
};

void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.Name; }

class Decisions : public ::testing::TestWithParam<DecisionCase> {};

} // namespace

TEST_P(Decisions, FollowFromThePlanAndTheEncodesSoFar)
{
    const DecisionCase& c = GetParam();
    fit::FitPlan plan;
    plan.Goal = fit::Window(1'000'000);
    plan.With = &fit::KnownEncoders()[0];
    ASSERT_EQ(plan.With->Name, "libx264");
    plan.MostBps = c.MostBps;
    fit::LoopOutcome sofar;
    for (const Encode& e : c.Encodes) {
        fit::EncodeRecord r;
        r.Number = static_cast<int>(sofar.Encodes.size()) + 1;
        r.Bps = e.Bps;
        r.Bytes = e.Bytes;
        r.AimBytes = 998'000;
        sofar.Encodes.push_back(r);
    }
    sofar.Kept = c.Kept;
    sofar.LeastBps = c.LeastBps;
    const fit::NextStep next = fit::DecideNext(plan, sofar);
    if (c.End) {
        ASSERT_TRUE(next.End) << "went on at " << next.Bps;
        EXPECT_EQ(fit::EndingName(*next.End), fit::EndingName(*c.End));
        return;
    }
    ASSERT_FALSE(next.End) << fit::EndingName(*next.End);
    EXPECT_EQ(next.Bps, c.Bps);
    EXPECT_DOUBLE_EQ(next.AimBytes, c.Aim);
    EXPECT_EQ(next.Why, c.Why);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Decisions,
    ::testing::Values(
        DecisionCase{"WithinTheWindowItLands", {{800'000, 900'000}, {880'000, 998'500}}, 1, 0, {}, fit::Ending::Landed, 0, 0, {}},
        DecisionCase{"UnderTheWindowAtTheSourcesOwnRateNoHigher", {{800'000, 900'000}}, 0, 800'000, {}, fit::Ending::SourceRate, 0, 0, {}},
        DecisionCase{"UnderAndOverOneStepApartLeaveNoRateBetween", {{800'000, 990'000}, {801'000, 1'001'000}}, 0, 0, {},
                     fit::Ending::NoRateBetween, 0, 0, {}},
        DecisionCase{"ThreeUnderTheWindowWithNothingOverStopAtTheClosest",
                     {{700'000, 900'000}, {750'000, 950'000}, {780'000, 985'000}}, 2, 0, {}, fit::Ending::ClosestUnder, 0, 0, {}},
        DecisionCase{"SixAboveTheTargetEnd",
                     {{900'000, 1'100'000}, {850'000, 1'080'000}, {800'000, 1'060'000}, {750'000, 1'040'000},
                      {700'000, 1'020'000}, {650'000, 1'010'000}},
                     {}, 0, {}, fit::Ending::AllAbove, 0, 0, {}},
        DecisionCase{"TheSameSizeAtAFifthLessRateIsTheEncodersFloor", {{500'000, 1'200'000}, {400'000, 1'200'100}}, {}, 0, {},
                     fit::Ending::NoSmaller, 0, 0, {}},
        DecisionCase{"AboveAtTheLeastRateTheEncoderTakes", {{300'000, 1'100'000}, {301'000, 1'090'000}}, {}, 0, 300'000,
                     fit::Ending::LeastAbove, 0, 0, {}},
        // Between 700 and 800 kbit/s on the curve through them:
        // 700,000 x (998,000 / 900,000)^(1 / (ln(1,002,000 / 900,000) / ln(8 / 7))) = 796,029.75.
        DecisionCase{"ABracketAfterThreeGoesOnBetweenItsEnds",
                     {{700'000, 900'000}, {900'000, 1'100'000}, {800'000, 1'002'000}}, 0, 0, {}, std::nullopt, 796'000, 998'000,
                     "encode 3 came 0.20 % above the target, the closest under 10.00 % under it: one more between them"},
        // The worst miss of an encode aimed from others is 32,000 bytes: aimed at 966,000,
        // along the closest two, no flatter than a power of a quarter:
        // 450,000 x (966,000 / 1,020,000)^4 = 362,009.8.
        DecisionCase{"NothingUnderAfterThreeAimsLowerByTheWorstMiss",
                     {{500'000, 1'050'000}, {470'000, 1'030'000}, {450'000, 1'020'000}}, {}, 0, {}, std::nullopt, 362'000, 966'000,
                     "none of the first 3 encodes came under the target: aimed 3.20 % lower, by the most an encode has missed "
                     "its aim"}),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.Name); });

namespace {

struct BoundCase {
    const char* Name;
    double SourceBps;
    double Share; // of the rate the simulated encoder gives the video
    std::vector<std::int64_t> Kbps;
    const char* Ending;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.Name; }

class SourceRate : public ::testing::TestWithParam<BoundCase> {};

} // namespace

TEST_P(SourceRate, NoEncodeIsSetAboveTheSourcesOwnVideoRate)
{
    const BoundCase& c = GetParam();
    Film film;
    film.VideoBps = c.SourceBps;
    const Fitted f = RunFit(Proportional(c.Share), {"--json"}, "film.mkv", film);
    EXPECT_EQ(f.Status, 0) << f.Err;
    EXPECT_EQ(Kbps(f.Encoder), c.Kbps);
    EXPECT_LE(f.Encoder.FirstPassBps, static_cast<std::int64_t>(c.SourceBps));
    const auto doc = nlohmann::json::parse(f.Out);
    EXPECT_EQ(doc["ending"], c.Ending);
    EXPECT_LE(*f.OutputBytes, Target);
}

// The first rate would be 666 kbit/s (the file's head says how).
INSTANTIATE_TEST_SUITE_P(
    Table, SourceRate,
    ::testing::Values(
        // 1,650,000 + 300,000 x 12.5 = 5,400,000 bytes: under the window, and no higher rate is
        // tried. 300,600.5 bit/s is not rounded up to 301 kbit/s, above it.
        BoundCase{"AFilmOfALowRateIsEncodedAtItAndNoHigher", 300'600.5, 1.0, {300}, "source rate"},
        // 666 kbit/s comes to 8,310,000 bytes; the dialog's rule would go above 700.
        BoundCase{"TheBoundHoldsForLaterEncodesToo", 700'000, 0.8, {666, 700}, "source rate"},
        // At 600 kbit/s, 12,900,000 bytes: above, so lower as ever. The dialog's rule, the
        // 1,650,000 bytes beside the video counted as they are: overhead 12,900,000 / 9,150,000
        // - 1, and 798,400 / 1.409836 - 132,000 = 434,306 bit/s, which comes to 9,787,500
        // bytes. Between the two on their curve (exponent 0.8525),
        // 434,000 x (9,980,000 / 9,787,500)^(1 / 0.8525) = 444,031: 9,975,000 bytes, in.
        BoundCase{"ABoundThatComesAboveTheTargetGoesLowerAsEver", 600'000, 1.5, {600, 434, 444}, "landed"}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.Name); });

TEST(FitLoop, AFilmLeftUnderTheWindowByItsOwnRateIsSaidSo)
{
    Film film;
    film.VideoBps = 300'000;
    const Fitted f = RunFit(Proportional(1.0), {}, "film.mkv", film);
    EXPECT_EQ(f.Status, 0) << f.Err;
    EXPECT_EQ(f.Out, "picture: 640x360, the source's own: each pixel of a frame gets 0.0521 bits, at or above "
                     "libx264's floor of 0.042\n"
                     "frames: 25 a second, the source's own\n"
                     "audio track 1: aac 128 kbit/s\n"
                     "first pass: 2500 frames; the audio, subtitles and container come to 1650000 bytes\n"
                     "encode 1: 300 kbps, 5400000 bytes, -4600000 bytes (-46 %)\n"
                     "film.mkv: 5400000 bytes, -4600000 bytes (-46 %) from 10000000; its video 300 kbit/s as written, set to 300; "
                     "outside the window of 0.4 % under it: "
                     "no encode is set above the source's own video rate, 300 kbit/s: more would make the film bigger, not "
                     "better; 1 encode\n");
}

namespace {

struct CopyCase {
    const char* Name;
    std::uint64_t SourceBytes;
    std::optional<std::uint64_t> CopyBytes{};
    std::vector<std::string> Extra;
    int Copies;
    std::size_t Encodes;
    const char* Ending;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.Name; }

class AsItIs : public ::testing::TestWithParam<CopyCase> {};

} // namespace

TEST_P(AsItIs, AFilmWithinTheTargetIsCopiedWhereItsContainerTakesItsStreams)
{
    const CopyCase& c = GetParam();
    Film film;
    film.SourceBytes = c.SourceBytes;
    film.CopyBytes = c.CopyBytes;
    std::vector<std::string> extra = {"--json"};
    extra.insert(extra.end(), c.Extra.begin(), c.Extra.end());
    const Fitted f = RunFit(Proportional(1.0), extra, "film.mkv", film);
    EXPECT_EQ(f.Status, 0) << f.Err;
    EXPECT_EQ(f.Encoder.Copies, c.Copies);
    EXPECT_EQ(f.Encoder.Rates.size(), c.Encodes);
    const auto doc = nlohmann::json::parse(f.Out);
    EXPECT_EQ(doc["ending"], c.Ending);
    EXPECT_EQ(doc["bytes"], *f.OutputBytes);
    EXPECT_LE(*f.OutputBytes, Target);
    EXPECT_TRUE(f.Left.empty());
    EXPECT_FALSE(f.Encoder.OutputBeforeTheEnd);
}

// An encode lands at once here: 666 kbit/s come to 9,975,000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, AsItIs,
    ::testing::Values(CopyCase{"WithinTheTargetItIsCopied", 6'000'000, 6'010'000, {}, 1, 0, "copied"},
                      CopyCase{"ACopyThatComesAboveTheTargetIsEncodedInstead", 9'999'000, 10'000'500, {}, 1, 1, "landed"},
                      CopyCase{"StreamsTheContainerTakesNotAsTheyAreAreEncoded", 6'000'000, std::nullopt, {}, 1, 1, "landed"},
                      CopyCase{"AFilmAByteAboveTheTargetIsNotTried", 10'000'001, 9'000'000, {}, 0, 1, "landed"},
                      CopyCase{"AFilmAtTheTargetIsCopied", 10'000'000, 10'000'000, {}, 1, 0, "copied"},
                      CopyCase{"ReencodeEncodesItAllTheSame", 6'000'000, 6'000'000, {"--reencode"}, 0, 1, "landed"},
                      CopyCase{"APartOfTheFilmIsEncoded", 6'000'000, 6'000'000, {"--length", "50s"}, 0, 1, "landed"},
                      CopyCase{"APartFromLaterOnIsEncoded", 6'000'000, 6'000'000, {"--from", "50s"}, 0, 1, "landed"},
                      CopyCase{"APictureAskedForIsEncoded", 6'000'000, 6'000'000, {"--scale", "240"}, 0, 1, "landed"},
                      CopyCase{"AFrameRateAskedForIsEncoded", 6'000'000, 6'000'000, {"--fps", "24"}, 0, 1, "landed"},
                      CopyCase{"TracksPickedAreEncoded", 6'000'000, 6'000'000, {"--audio-track", "1"}, 0, 1, "landed"},
                      CopyCase{"AnEncoderNamedIsAskedToEncode", 6'000'000, 6'000'000, {"--encoder", "libx264"}, 0, 1, "landed"}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.Name); });

namespace {

// The claim a fit lays beside its output, as process `id` would have.
void ClaimedBy(const fs::path& output, long id)
{
    std::ofstream(output.parent_path() / ("." + output.filename().string() + ".lumeto-claim")) << id;
}

} // namespace

TEST(FitLoop, AnOutputAnotherFitIsWritingIsRefusedBeforeAnyEncode)
{
    // The claim held as a fit holds it, for as long as the fit runs.
    std::optional<HeldFile> other;
    Film film;
    film.Before = [&](const fs::path& output) {
        auto taken = HeldFile::Take((output.parent_path() / ("." + output.filename().string() + ".lumeto-claim")).string(), "4242");
        ASSERT_TRUE(taken);
        other.emplace(std::move(*taken));
    };
    const Fitted f = RunFit(Proportional(1.0), {}, "film.mkv", film);
    EXPECT_NE(f.Err.find("another fit is writing 'film.mkv' (process 4242)"), std::string::npos) << f.Err;
    EXPECT_EQ(f.Status, 1);
    EXPECT_TRUE(f.Encoder.Rates.empty());
    EXPECT_EQ(f.Encoder.FirstPasses, 0);
    EXPECT_FALSE(f.OutputBytes);
    // Its claim is the other fit's to remove.
    EXPECT_EQ(f.Left, (std::vector<std::string>{".film.mkv.lumeto-claim"}));
}

TEST(FitLoop, TheClaimOfAFitNoLongerRunningIsTakenOver)
{
    // Left by a fit killed outright, whose id a running process may have by now: ours.
    Film film;
    film.Before = [](const fs::path& output) { ClaimedBy(output, ProcessId()); };
    const Fitted f = RunFit(Proportional(1.0), {}, "film.mkv", film);
    EXPECT_EQ(f.Status, 0) << f.Err;
    EXPECT_EQ(f.OutputBytes, 9'975'000u);
    EXPECT_TRUE(f.Left.empty());
}

TEST(FitLoop, AnOutputThatAppearsWhileTheFitRunsIsKept)
{
    Film film;
    film.DuringEncode = [](const fs::path& output) { std::ofstream(output) << "someone else's"; };
    const Fitted f = RunFit(Proportional(1.0), {}, "film.mkv", film);
    EXPECT_EQ(f.Status, 1);
    EXPECT_NE(f.Err.find("'film.mkv' appeared while the fit ran, and is kept"), std::string::npos) << f.Err;
    EXPECT_EQ(f.OutputBytes, 14u);
    EXPECT_TRUE(f.Left.empty());
}

TEST(FitLoop, APictureTheOptionsAfterTheDashesMakeIsReportedAsWritten)
{
    // The source is 640x360; scale=320:-2 makes it 320x180, which only the file can tell.
    Film film;
    film.WrittenWidth = 320;
    film.WrittenHeight = 180;
    const Fitted f = RunFit(Proportional(1.0), {"--", "-vf", "scale=320:-2"}, "film.mkv", film);
    EXPECT_EQ(f.Status, 0) << f.Err;
    EXPECT_EQ(f.Out.rfind("picture: as the options after -- set it\n", 0), 0u) << f.Out;
    EXPECT_NE(f.Out.find("\npicture: 320x180 at 25 frames a second, as the options after -- made it\n"), std::string::npos) << f.Out;
    EXPECT_EQ(f.Out.find("640x360"), std::string::npos) << f.Out;
    const Fitted json = RunFit(Proportional(1.0), {"--json", "--", "-vf", "scale=320:-2"}, "film.mkv", film);
    const auto doc = nlohmann::json::parse(json.Out);
    EXPECT_EQ(doc["picture"]["width"], 320);
    EXPECT_EQ(doc["picture"]["height"], 180);
}

TEST(FitLoop, ACopiedFilmIsSaidToBeOne)
{
    Film film;
    film.SourceBytes = 6'000'000;
    film.CopyBytes = 6'010'000;
    const Fitted f = RunFit(Proportional(1.0), {}, "film.mkv", film);
    EXPECT_EQ(f.Status, 0) << f.Err;
    EXPECT_EQ(f.Out, "film.mkv: 6010000 bytes, -3990000 bytes (-39.9 %) from 10000000; within the target as it is: its "
                     "streams were copied, not encoded (--reencode encodes it)\n");
    EXPECT_EQ(f.Encoder.FirstPasses, 0);
}

TEST(FitLoop, ScaleBestFitsAtThePictureThatScoresBest)
{
    // At 666 kbit/s a pixel of the 640x360 source gets 0.1156 bits, above libx264's floor: the
    // rule keeps the source's size, and the candidates are it and the rung below, 426x240.
    Film film;
    film.Ssim = [](int height) { return height == 240 ? 0.9731 : 0.9702; };
    const Fitted f = RunFit(Proportional(1.0), {"--scale", "best", "--json"}, "film.mkv", film);
    ASSERT_EQ(f.Status, 0) << f.Err;
    EXPECT_EQ(f.Encoder.Scored, (std::vector<std::vector<int>>{{640, 360, 666}, {426, 240, 666}}));
    const auto doc = nlohmann::json::parse(f.Out);
    EXPECT_EQ(doc["picture"]["width"], 426);
    EXPECT_EQ(doc["picture"]["height"], 240);
    ASSERT_EQ(doc["picture"]["candidates"].size(), 2u);
    EXPECT_EQ(doc["picture"]["candidates"][0]["ssim"], 0.9702);
    EXPECT_EQ(doc["picture"]["candidates"][1]["ssim"], 0.9731);
    EXPECT_EQ(doc["picture"]["scoring_seconds"], 1.0);
    EXPECT_EQ(doc["picture"]["why"], "--scale best: the best SSIM on samples of the film at 666 kbit/s (640x360 0.9702, 426x240 0.9731)");
    // The source's own size where it scores best.
    film.Ssim = [](int height) { return height == 360 ? 0.99 : 0.98; };
    const Fitted kept = RunFit(Proportional(1.0), {"--scale", "best"}, "film.mkv", film);
    ASSERT_EQ(kept.Status, 0) << kept.Err;
    EXPECT_EQ(kept.Out.substr(0, kept.Out.find('\n')),
              "picture: 640x360, --scale best: the best SSIM on samples of the film at 666 kbit/s (640x360 0.99, 426x240 0.98)");
}

TEST(FitLoop, AudioThatComesToMoreThanItsRateIsCountedByTheBytesEncodeOneMeasured)
{
    // One pass; the audio and container come to 2,500,000 bytes, not the 1.65 MB its nominal
    // 128 kbit/s and the container's costs make. Encode 1, at (9,980,000 - 1,651,604) x 8 / 100
    // = 666 kbit/s, comes to 2,500,000 + 8,325,000 = 10,825,000 bytes. Counted as the bytes they
    // are, the video was exact: 798,400 - 200,000 = 598,400 bit/s, 598 kbit/s, 9,975,000 bytes.
    // (Taken at 128 kbit/s, the miss would have gone into the overhead: 604 kbit/s, above.)
    Film film;
    film.OtherBytes = 2'500'000;
    const Fitted f = RunFit([](int, std::int64_t bps) { return static_cast<std::uint64_t>(2'500'000 + bps * 100 / 8); },
                            {"--passes", "1"}, "film.mkv", film);
    EXPECT_EQ(f.Status, 0) << f.Err;
    EXPECT_EQ(Kbps(f.Encoder), (std::vector<std::int64_t>{666, 598}));
    EXPECT_EQ(f.OutputBytes, 9'975'000u);
}

TEST(FitLoop, AtTheLeastRateTheEncoderTakesAboveTheTargetTheEncoderIsSaidToEndIt)
{
    // The first pass says 9,000,000 bytes beside the video: 78 kbit/s. The encoder takes no
    // less than 100, where the file, 10,100,000 bytes beside the video as encode 1 measures,
    // comes to 11,350,000: no rate leaves the video room, and the encoder's least is why.
    Film film;
    film.OtherBytes = 9'000'000;
    film.EncodeOtherBytes = 10'100'000;
    film.LeastBps = 100'000;
    const Fitted f = RunFit([](int, std::int64_t bps) { return static_cast<std::uint64_t>(10'100'000 + bps * 100 / 8); }, {},
                            "film.mkv", film);
    EXPECT_EQ(f.Status, 1);
    EXPECT_EQ(Kbps(f.Encoder), (std::vector<std::int64_t>{100}));
    EXPECT_NE(f.Err.find("libx264 takes no rate below 100 kbit/s for this film, and there it came to 11350000 bytes: the "
                         "smallest film it makes of it"),
              std::string::npos)
        << f.Err;
    EXPECT_FALSE(f.OutputBytes);
}

TEST(FitLoop, WhereTheSmallerPictureTheBudgetChoseComesAboveTheTargetTheSourcesOwnSizeIsFitted)
{
    // 3 MB for 100 s with 128 kbit/s of audio leaves the video about 107 kbit/s: 0.019 bits a
    // pixel at 640x360x25, below libx264's floor, so --scale auto steps down to 426x240, where
    // this encoder makes nothing under 3,001,000 bytes. The source's own size is fitted after.
    Film film;
    film.Size = "3000000B";
    film.SizeByPicture = [](int height, std::int64_t bps) {
        return height == 240 ? std::uint64_t{3'001'000} : static_cast<std::uint64_t>(Other + static_cast<double>(bps) * Seconds / 8);
    };
    const Fitted f = RunFit(Proportional(1.0), {}, "film.mkv", film);
    ASSERT_EQ(f.Status, 0) << f.Err;
    // At 240 lines until a lower rate came to the same size, then at the source's.
    ASSERT_GE(f.Encoder.Heights.size(), 2u);
    EXPECT_EQ(f.Encoder.Heights.front(), 240);
    EXPECT_EQ(f.Encoder.Heights.back(), 0);
    EXPECT_LE(f.OutputBytes, 3'000'000u);
    EXPECT_NE(f.Err.find("lumeto-cli: at 426x240 nothing came within the target"), std::string::npos) << f.Err;
}

TEST(FitLoop, WhereTheSmallerPictureChosenComesAboveTheTargetTheSourcesOwnSizeIsFitted)
{
    // --scale best picks 426x240, where this encoder makes the film no smaller than 10,001,000
    // bytes at any rate; at the source's 640x360 it is exact. After six encodes above, the
    // source's size is fitted, and lands at once: 666 kbit/s, 9,975,000 bytes.
    Film film;
    film.Ssim = [](int height) { return height == 240 ? 0.98 : 0.97; };
    film.SizeByPicture = [](int height, std::int64_t bps) {
        return height == 240 ? std::uint64_t{10'001'000} : static_cast<std::uint64_t>(Other + static_cast<double>(bps) * Seconds / 8);
    };
    const Fitted f = RunFit(Proportional(1.0), {"--scale", "best", "--json"}, "film.mkv", film);
    ASSERT_EQ(f.Status, 0) << f.Err;
    EXPECT_EQ(f.Encoder.Heights, (std::vector<int>{240, 240, 240, 240, 240, 240, 0}));
    EXPECT_EQ(f.OutputBytes, 9'975'000u);
    EXPECT_NE(f.Err.find("lumeto-cli: at 426x240 nothing came within the target (all 6 encodes came above the target): "
                         "fitted at the source's own size instead\n"),
              std::string::npos)
        << f.Err;
    const auto doc = nlohmann::json::parse(f.Out);
    EXPECT_EQ(doc["picture"]["width"], 640);
    EXPECT_EQ(doc["picture"]["tried_first"]["height"], 240);
    EXPECT_EQ(doc["picture"]["tried_first"]["ending"], "all above");
    EXPECT_EQ(doc["encodes"].size(), 1u);
    // A picture the user gave is kept, and nothing is written.
    const Fitted fixed = RunFit(Proportional(1.0), {"--scale", "240"}, "film.mkv", film);
    EXPECT_EQ(fixed.Status, 1);
    EXPECT_EQ(fixed.Encoder.Heights.size(), 6u);
    EXPECT_FALSE(fixed.OutputBytes);
}

namespace {

// What a front end hears of a fit, in order.
struct Heard final : fit::FitEvents {
    std::vector<std::string> Said;
    void Progressed(const fit::RunProgress&) override {}
    void RunEnded() override {}
    void Planned(const fit::FitPlan&) override { Said.push_back("planned"); }
    void NotCopied(const fit::FitPlan&, const std::string&) override { Said.push_back("not copied"); }
    void Scored(const fit::FitPlan& plan) override { Said.push_back("scored: " + std::to_string(plan.OutSize().second)); }
    void Encoding(const fit::FitPlan&) override { Said.push_back("encoding"); }
    void Encoded(const fit::FitPlan&, const fit::LoopOutcome& sofar) override
    {
        Said.push_back("encode " + std::to_string(sofar.Encodes.size()));
    }
    void SourceSizeInstead(const fit::FitPlan& plan, const fit::LoopOutcome&, int, int height) override
    {
        Said.push_back("at " + std::to_string(plan.OutSize().second) + " after " + std::to_string(height));
    }
    void Ended(const fit::FitPlan&, const fit::LoopOutcome& o) override { Said.push_back("ended: " + std::string(fit::EndingName(o.End))); }
    void Written(const fit::FitPlan&, const fit::FilmFacts&) override { Said.push_back("written"); }
};

struct EngineCase {
    const char* Name;
    std::vector<std::string> Options;
    Film World;
    std::vector<std::string> Said;
    bool Copied;
};

void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.Name; }

class Engine : public ::testing::TestWithParam<EngineCase> {};

Film SmallerPictureNoSmaller()
{
    Film film;
    film.Ssim = [](int height) { return height == 240 ? 0.98 : 0.97; };
    film.SizeByPicture = [](int height, std::int64_t bps) {
        return height == 240 ? std::uint64_t{10'001'000} : static_cast<std::uint64_t>(Other + static_cast<double>(bps) * Seconds / 8);
    };
    return film;
}

Film FitsAsItIs()
{
    Film film;
    film.SourceBytes = 6'000'000;
    film.CopyBytes = 6'000'000;
    return film;
}

} // namespace

// The engine as a window runs it, with no command line: each step told as it ends, and the
// record of the film written under the output's name.
TEST_P(Engine, TellsEachStepAsItEndsAndRecordsTheFilmWritten)
{
    const EngineCase& c = GetParam();
    TempFolder folder;
    const fs::path out = folder.Path() / "film.mkv";
    Seen seen;
    const fit::Services services = SimulatedWorld(Proportional(1.01), c.World, out, seen);
    std::vector<std::string> args = {"source.mkv", "-o", out.string(), "--size", c.World.Size, "--audio", "128"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    Heard heard;
    const fit::FitRecord record = fit::RunFit(cli::ReadFitOptions(args), services, heard, nullptr);
    EXPECT_EQ(heard.Said, c.Said);
    EXPECT_EQ(record.Copied, c.Copied);
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(record.Bytes, fs::file_size(out));
    EXPECT_LE(record.Bytes, Target);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Engine,
    ::testing::Values(
        EngineCase{"TwoEncodesLand", {}, {}, {"planned", "encoding", "encode 1", "encode 2", "ended: landed"}, false},
        EngineCase{"AFilmThatFitsIsCopied", {}, FitsAsItIs(), {"planned"}, true},
        EngineCase{"TheSourcesSizeAfterASmallerPictureCameAbove",
                   {"--scale", "best"},
                   SmallerPictureNoSmaller(),
                   {"planned", "scored: 240", "encoding", "encode 1", "encode 2", "encode 3", "encode 4", "encode 5", "encode 6",
                    "at 360 after 240", "encode 1", "ended: landed"},
                   false}),
    [](const ::testing::TestParamInfo<EngineCase>& info) { return std::string(info.param.Name); });
