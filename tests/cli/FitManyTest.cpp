// SPDX-License-Identifier: MIT
// Several films under one budget: the shares, the outputs' names, and whole runs through a
// simulated encoder (what the films come to, what is kept from a run before, a film the encoder
// makes no smaller than its share). Real encodes are in e2e/cli_fit_many.sh.
#include "cli/Fit.h"
#include "fit/FilmEncoder.h"
#include "fit/FittingMany.h"
#include "fit/Shares.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <fstream>
#include <map>
#include <sstream>

using namespace lumeto;
using namespace lumeto::test;
namespace fs = std::filesystem;

namespace {

// ---- the shares ----

struct ShareCase {
    const char* Name;
    std::vector<fit::FilmCost> Films;
    std::uint64_t Budget;
    fit::ShareBy By;
    std::vector<std::uint64_t> Bytes;
    std::vector<fit::ShareBound> Bounds;
};

using B = fit::ShareBound;
constexpr auto Need = fit::ShareBy::Need, Length = fit::ShareBy::Length, Score = fit::ShareBy::Score;

class Shares : public testing::TestWithParam<ShareCase> {};

TEST_P(Shares, AreWhatTheFilmsNeedWithinTheirBounds)
{
    const ShareCase& c = GetParam();
    const auto shares = fit::ShareBudget(c.Films, c.Budget, c.By);
    ASSERT_TRUE(shares.has_value());
    ASSERT_EQ(shares->size(), c.Bytes.size());
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < c.Bytes.size(); ++i) {
        // Worked out by hand; a byte either way is the rounding.
        EXPECT_NEAR(static_cast<double>((*shares)[i].Bytes), static_cast<double>(c.Bytes[i]), 1.0) << "film " << i;
        EXPECT_EQ((*shares)[i].Bound, c.Bounds[i]) << "film " << i;
        sum += (*shares)[i].Bytes;
    }
    EXPECT_LE(sum, c.Budget);
}

// {seconds, other bytes, need bit/s, least, most, score slope, shortfall, near low, near high}
INSTANTIATE_TEST_SUITE_P(Table, Shares,
                         testing::Values(
                             // Alike, the rest of each film taken first: (1000 - 200) / 2 more each.
                             ShareCase{"AlikeFilmsShareAlike", {{60, 100, 8000, 0, 0}, {60, 100, 8000, 0, 0}}, 1000, Need, {500, 500}, {B::Need, B::Need}},
                             // Three times the need, three times the video: 800 as 600 and 200.
                             ShareCase{"ThreeTimesTheNeedThreeTimesTheVideo", {{60, 0, 24000, 0, 0}, {60, 0, 8000, 0, 0}}, 800, Need, {600, 200}, {B::Need, B::Need}},
                             // By length, the needs are left out: 10 s and 30 s of 800.
                             ShareCase{"ByLengthOnlyTheLengthCounts", {{10, 0, 24000, 0, 0}, {30, 0, 8000, 0, 0}}, 800, Length, {200, 600}, {B::Need, B::Need}},
                             // A film that uses no more than 200 gives the rest to the other.
                             ShareCase{"WhatAFilmCannotUseGoesToTheOther", {{60, 0, 8000, 0, 200}, {60, 0, 8000, 0, 0}}, 1000, Need, {200, 800}, {B::Most, B::Need}},
                             // A film that needs almost nothing still gets its least, 100; the rest 900.
                             ShareCase{"TheLeastIsGivenWhateverTheNeed", {{60, 0, 80, 100, 0}, {60, 0, 8000, 0, 0}}, 1000, Need, {100, 900}, {B::Least, B::Need}},
                             // Films that all use less than the budget each get their most.
                             ShareCase{"EveryFilmAtItsMostLeavesTheRest", {{60, 0, 8000, 0, 300}, {60, 0, 8000, 0, 200}}, 1000, Need, {300, 200}, {B::Most, B::Most}},
                             // 1000 in three: never a byte more than the budget.
                             ShareCase{"RoundedNeverAboveTheBudget", {{60, 0, 8000, 0, 0}, {60, 0, 8000, 0, 0}, {60, 0, 8000, 0, 0}}, 1000, Need, {333, 333, 333}, {B::Need, B::Need, B::Need}},
                             // By score: what a byte buys each, three times as much for the first: 750 and 250.
                             ShareCase{"ByScoreWhatAByteBuysEach", {{60, 0, 8000, 0, 0, 0.03, 0.1, 100, 2000}, {60, 0, 8000, 0, 0, 0.01, 0.1, 100, 2000}}, 1000, Score, {750, 250}, {B::Need, B::Need}},
                             // Alike in what a byte lifts, the first three times as far short of a perfect score: 750 and 250.
                             ShareCase{"ByScoreTheFurtherShortIsGivenMore", {{60, 0, 8000, 0, 0, 0.02, 0.3, 100, 2000}, {60, 0, 8000, 0, 0, 0.02, 0.1, 100, 2000}}, 1000, Score, {750, 250}, {B::Need, B::Need}},
                             // Nine times as much would be 900, but its score was measured up to 600.
                             ShareCase{"ByScoreHeldWhereItWasMeasured", {{60, 0, 8000, 0, 0, 0.09, 0.1, 250, 600}, {60, 0, 8000, 0, 0, 0.01, 0.1, 250, 1000}}, 1000, Score, {600, 400}, {B::ScoredHigh, B::Need}},
                             // Nine times as much would leave the other 100, but its score was measured down to 400.
                             ShareCase{"ByScoreHeldNoLowerThanWhereItWasMeasured", {{60, 0, 8000, 0, 0, 0.09, 0.1, 100, 2000}, {60, 0, 8000, 0, 0, 0.01, 0.1, 400, 2000}}, 1000, Score, {600, 400}, {B::Need, B::ScoredLow}},
                             // A film whose score bytes do not lift is given what the other cannot take.
                             ShareCase{"ByScoreAFlatFilmTakesWhatTheOtherCannot", {{60, 0, 8000, 0, 0, 0.05, 0.1, 100, 500}, {60, 0, 8000, 0, 0, 0, 0.1, 100, 900}}, 1000, Score, {500, 500}, {B::ScoredHigh, B::Need}},
                             // Where they were measured cannot hold 1000 (300 each at the most): left out.
                             ShareCase{"ByScoreBoundsThatCannotHoldTheBudgetAreLeftOut", {{60, 0, 8000, 0, 0, 0.03, 0.1, 100, 300}, {60, 0, 8000, 0, 0, 0.01, 0.1, 100, 300}}, 1000, Score, {750, 250}, {B::Need, B::Need}}),
                         [](const testing::TestParamInfo<ShareCase>& info) { return info.param.Name; });

TEST(Shares, NoneWhereTheFilmsLeastComeToMoreThanTheBudget)
{
    const std::vector<fit::FilmCost> films = {{60, 0, 8000, 600, 0}, {60, 0, 8000, 500, 0}};
    EXPECT_FALSE(fit::ShareBudget(films, 1000).has_value());
    EXPECT_TRUE(fit::ShareBudget(films, 1100).has_value());
}

// ---- the outputs' names ----

struct NamesCase {
    const char* Name;
    std::vector<std::string> Films;
    std::string Ending;
    std::vector<std::string> Outputs;
};

class OutputNames : public testing::TestWithParam<NamesCase> {};

TEST_P(OutputNames, AreTheFilmsOwnAndNeverAFilmOrEachOther)
{
    const NamesCase& c = GetParam();
    std::vector<std::string> expected;
    for (const std::string& name : c.Outputs)
        expected.push_back(TextOf(PathOf("out") / PathOf(name)));
    EXPECT_EQ(fit::OutputNames(c.Films, "out", c.Ending), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, OutputNames,
                         testing::Values(NamesCase{"TheFilmsOwnNameAndEnding", {"a/ep1.mkv", "b/ep2.mp4"}, "", {"ep1.mkv", "ep2.mp4"}},
                                         NamesCase{"TheSameNameFromTwoFolders", {"a/ep1.mkv", "b/ep1.mkv", "c/ep1.mkv"}, "", {"ep1.mkv", "ep1-2.mkv", "ep1-3.mkv"}},
                                         NamesCase{"AnEndingFitDoesNotWriteIsMkv", {"tv/news.ts", "phone/clip.MOV"}, "", {"news.mkv", "clip.mkv"}},
                                         NamesCase{"TheEndingAskedFor", {"a/ep1.mkv", "b/ep2.webm"}, ".mp4", {"ep1.mp4", "ep2.mp4"}},
                                         NamesCase{"NeverTheFilmItself", {"out/ep1.mkv", "a/ep1.mkv"}, "", {"ep1-fit.mkv", "ep1-fit-2.mkv"}},
                                         NamesCase{"ANameInAnyScript", {"a/映画.mkv", "b/映画.mkv"}, "", {"映画.mkv", "映画-2.mkv"}}),
                         [](const testing::TestParamInfo<NamesCase>& info) { return info.param.Name; });

// ---- whole runs, their encoder simulated ----

// A film as the probe gives it, and how the simulated encoder makes it.
struct SimFilm {
    double Seconds = 60;
    // Its video's bit/s at one quality.
    double NeedBps = 1'000'000;
    // The least rate the encoder takes for it (0: any); it makes the film no smaller below it.
    std::int64_t LeastBps = 0;
    // The most its video comes to whatever it is given (0: no most), as a still film.
    std::int64_t MostBps = 0;
    // What its SSIM gains for each doubling of its rate, as its samples are scored, and its
    // SSIM at 1.33 Mbit/s, where the films of the tests that score them have their shares by
    // need.
    double SsimSlope = 0;
    double Ssim = 0.8;
};

struct World {
    std::map<std::string, SimFilm> Films;
    // Every encode: the film and its rate.
    std::vector<std::pair<std::string, std::int64_t>> Encodes;
    // Every sample scored: the film and its rate.
    std::vector<std::pair<std::string, std::int64_t>> Scored;
    // Where it is cancelled, as the film named begins its encodes.
    std::string CancelAt;
    CancelToken* Cancel = nullptr;
    // Told of each encode as it begins, on the film's own thread.
    std::function<void(const std::string& film)> OnEncode;
    std::mutex Lock;
};

class Simulated final : public fit::FilmEncoder {
public:
    Simulated(World& world, const fit::FitPlan& plan) : world_(world), plan_(plan), film_(world.Films.at(plan.Input)) {}

    std::optional<fit::FirstPassFacts> FirstPass(std::int64_t) override
    {
        if (world_.Cancel && world_.CancelAt == plan_.Input) {
            world_.Cancel->Cancel();
            throw fit::EStatus(fit::Exit::Interrupted, "cancelled: FFmpeg was stopped, and nothing it wrote is left behind");
        }
        return fit::FirstPassFacts{static_cast<std::uint64_t>(Other()), std::llround(film_.Seconds * 25), film_.Seconds, 0};
    }
    fit::Encoded Encode(int, std::int64_t bps, const fs::path& file) override
    {
        if (world_.OnEncode)
            world_.OnEncode(plan_.Input);
        {
            const std::lock_guard<std::mutex> hold(world_.Lock);
            world_.Encodes.emplace_back(plan_.Input, bps);
        }
        if (bps < film_.LeastBps)
            throw fit::ERateTooLow("too low", film_.LeastBps);
        const std::int64_t spent = film_.MostBps > 0 ? std::min(bps, film_.MostBps) : bps;
        // A thousandth over its rate, as an encoder that keeps close to it.
        const double bytes = Other() + static_cast<double>(spent) * film_.Seconds / 8 * 1.001;
        std::ofstream(file, std::ios::binary).close();
        fs::resize_file(file, static_cast<std::uintmax_t>(bytes));
        return {2, 0};
    }
    std::optional<std::uint64_t> OtherBytes(const fs::path&) override { return static_cast<std::uint64_t>(Other()); }
    bool Copy(const fs::path&) override { return false; }
    void Score(std::vector<fit::Candidate>& candidates, std::int64_t bps) override
    {
        {
            const std::lock_guard<std::mutex> hold(world_.Lock);
            for (const fit::Candidate& c : candidates)
                world_.Scored.emplace_back(plan_.Input, c.Bps > 0 ? c.Bps : bps);
        }
        for (fit::Candidate& c : candidates) {
            const auto rate = static_cast<double>(c.Bps > 0 ? c.Bps : bps);
            c.Ssim = film_.Ssim + film_.SsimSlope * std::log2(rate / 1'331'800);
            c.SampleBps = rate;
        }
    }
    double NeedBps() override { return film_.NeedBps; }

private:
    double Other() const { return 700 + 7.2 * film_.Seconds * 25; }
    World& world_;
    const fit::FitPlan& plan_;
    SimFilm film_;
};

fit::Services SimulatedServices(World& world)
{
    fit::Services services;
    services.FilmFactsOf = [&world](const std::string& path, const std::string&, const CancelToken*) {
        const SimFilm& f = world.Films.at(path);
        fit::FilmFacts facts;
        facts.Length = {std::llround(f.Seconds * 1e6)};
        facts.FrameRate = 25;
        facts.FrameRateNum = 25;
        facts.FrameRateDen = 1;
        facts.Width = 1280;
        facts.Height = 720;
        return facts;
    };
    services.FileSize = [](const std::string& path) -> std::optional<std::uint64_t> {
        std::error_code error;
        const auto bytes = fs::file_size(PathOf(path), error);
        return error ? std::nullopt : std::optional<std::uint64_t>(bytes);
    };
    services.EncoderFor = [&world](const fit::FitPlan& plan, fit::Scratch&, fit::ProgressSink&, const CancelToken*) {
        return std::make_unique<Simulated>(world, plan);
    };
    return services;
}

// The picture each film's encodes were planned at, and why.
class Pictures final : public fit::FitEvents {
public:
    void Progressed(const fit::RunProgress&) override {}
    void RunEnded() override {}
    void Planned(const fit::FitPlan&) override {}
    void NotCopied(const fit::FitPlan&, const std::string&) override {}
    void Scored(const fit::FitPlan&) override {}
    void Encoding(const fit::FitPlan& plan) override { Chosen[plan.Input] = {plan.OutSize().second, plan.Out.HowChosen}; }
    void Encoded(const fit::FitPlan&, const fit::LoopOutcome&) override {}
    void SourceSizeInstead(const fit::FitPlan&, const fit::LoopOutcome&, int, int) override {}
    void Ended(const fit::FitPlan&, const fit::LoopOutcome&) override {}
    void Written(const fit::FitPlan&, const fit::FilmFacts&) override {}
    std::map<std::string, std::pair<int, std::string>> Chosen;
};

// What a run told, in order.
class Heard final : public fit::ManyEvents {
public:
    fit::FitEvents& Of(std::size_t) override { return Seen; }
    void Measured(const fit::ManyRecord&, std::size_t n) override { Said.push_back("measured " + std::to_string(n)); }
    void Shared(const fit::ManyRecord& r) override
    {
        Said.push_back("shared");
        SharedWhy.clear();
        for (const fit::ManyFilm& f : r.Films)
            SharedWhy.push_back(f.ShareWhy);
    }
    void Starting(const fit::ManyRecord&, std::size_t n) override { Said.push_back("start " + std::to_string(n)); }
    void Retrying(const fit::ManyRecord&, std::size_t n, const std::string&) override { Said.push_back("again " + std::to_string(n)); }
    void Done(const fit::ManyRecord&, std::size_t n) override { Said.push_back("done " + std::to_string(n)); }
    std::vector<std::string> Said;
    // Why each film has its share, as they are said before any encode.
    std::vector<std::string> SharedWhy;
    Pictures Seen;
};

// The films, as sparse files large enough never to be copied as they are, in `folder`.
fit::ManyOptions Films(const fs::path& folder, World& world, const std::vector<SimFilm>& films, std::uint64_t size)
{
    fit::ManyOptions o;
    o.Each.Names = {"-o", "--size", "--passes", "--audio", "--audio-track", "--no-audio", "--scale", "--fps", "--from", "--to",
                    "--length", "--ffmpeg", "--force", "the options after --"};
    o.Each.Scale = {fit::ScaleChoice::Kind::Source, 0, 0, "source"};
    o.Each.Fps = {fit::FpsChoice::Kind::Source, 0, "source"};
    o.Each.NoAudio = true;
    for (std::size_t i = 0; i < films.size(); ++i) {
        const std::string path = TextOf(folder / ("film" + std::to_string(i + 1) + ".mkv"));
        std::ofstream(PathOf(path), std::ios::binary).close();
        fs::resize_file(PathOf(path), 4'000'000'000);
        world.Films[path] = films[i];
        o.Films.push_back(path);
    }
    o.Folder = TextOf(folder / "out");
    o.Size = {size, std::to_string(size) + "B"};
    o.Jobs = 1;
    return o;
}

std::uint64_t SizeOf(const std::string& path) { return fs::file_size(PathOf(path)); }

TEST(FitMany, OneBudgetLandsWithinItsWindowTheHardFilmGivenMoreThanTheEasy)
{
    TempFolder folder;
    World world;
    // A quiet talk, a detailed film and fast motion under grain, of 60, 90 and 60 s.
    fit::ManyOptions o = Films(folder.Path(), world, {{60, 200'000}, {90, 1'500'000}, {60, 6'000'000}}, 50'000'000);
    Heard heard;
    const fit::ManyRecord r = fit::RunMany(o, SimulatedServices(world), heard, nullptr);
    ASSERT_EQ(r.Status(), fit::Exit::Answer);
    std::uint64_t total = 0;
    for (const fit::ManyFilm& f : r.Films) {
        ASSERT_EQ(f.Now, fit::ManyFilm::State::Made) << f.Failure;
        EXPECT_EQ(SizeOf(f.Output), f.Bytes);
        EXPECT_LE(f.Bytes, f.Share) << f.Input;
        total += SizeOf(f.Output);
    }
    EXPECT_LE(total, 50'000'000u);
    EXPECT_GE(total, 49'800'000u);
    // By length the quiet film would have 60/210 of the budget, 14.3 MB; by need it has far
    // less, the grain far more.
    EXPECT_LT(r.Films[0].Share, 4'000'000u);
    EXPECT_GT(r.Films[2].Share, 30'000'000u);
    EXPECT_GT(r.Films[1].Share, r.Films[0].Share);
    // Each film's need measured, the shares said, then the largest share last.
    EXPECT_EQ(heard.Said, (std::vector<std::string>{"measured 0", "measured 1", "measured 2", "shared", "start 0", "done 0",
                                                    "start 1", "done 1", "start 2", "done 2"}));
    // Nothing of the fit's own beside the films and what the next run reads.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(PathOf(o.Folder)))
        left.push_back(TextOf(entry.path().filename()));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".lumeto-fit.json", "film1.mkv", "film2.mkv", "film3.mkv"}));
}

struct ScoredCase {
    const char* Name;
    std::vector<SimFilm> Films;
    // The first film's video share over the second's.
    double Ratio;
};

class ScoredShares : public testing::TestWithParam<ScoredCase> {};

TEST_P(ScoredShares, FollowWhatAByteLiftsEachFilmsShortfallWhereItWasMeasured)
{
    const ScoredCase& c = GetParam();
    TempFolder folder;
    World world;
    fit::ManyOptions o = Films(folder.Path(), world, c.Films, 20'000'000);
    Heard heard;
    const fit::ManyRecord r = fit::RunMany(o, SimulatedServices(world), heard, nullptr);
    ASSERT_EQ(r.Status(), fit::Exit::Answer) << r.Films[0].Failure << r.Films[1].Failure;
    EXPECT_TRUE(r.Scored);
    // The container alone is 11,500 bytes of each.
    const double first = static_cast<double>(r.Films[0].Share) - 11'500, second = static_cast<double>(r.Films[1].Share) - 11'500;
    EXPECT_NEAR(first / second, c.Ratio, 0.01);
    ASSERT_TRUE(r.Films[0].ScoreSlope && r.Films[1].ScoreSlope);
    EXPECT_NEAR(*r.Films[0].ScoreSlope, c.Films[0].SsimSlope, 1e-9);
    EXPECT_NEAR(*r.Films[1].ScoreSlope, c.Films[1].SsimSlope, 1e-9);
    // Each scored about its share by need, 1.33 Mbit/s of video: at that over and times the
    // root of two.
    ASSERT_EQ(world.Scored.size(), 4u);
    for (const auto& [film, bps] : world.Scored)
        EXPECT_TRUE((bps > 935'000 && bps < 945'000) || (bps > 1'875'000 && bps < 1'890'000)) << film << " " << bps;
    const std::uint64_t total = SizeOf(r.Films[0].Output) + SizeOf(r.Films[1].Output);
    EXPECT_LE(total, 20'000'000u);
    EXPECT_GE(total, 19'920'000u);
}

// Alike in what they need at one quality, 60 s each: by need each would have half.
INSTANTIATE_TEST_SUITE_P(Table, ScoredShares,
                         testing::Values(
                             // 0.7 and 0.9 by SSIM, twice the bytes lifting each by 0.02: the
                             // first's shortfall three times the second's, which would give it
                             // three quarters; held where they were scored, the second keeps
                             // its share over the root of two, the first the rest: 2 root 2 - 1.
                             ScoredCase{"TheFurtherShortThatBytesLiftIsGivenMore", {{60, 1'000'000, 0, 0, 0.02, 0.7}, {60, 1'000'000, 0, 0, 0.02, 0.9}}, 2 * std::sqrt(2.0) - 1},
                             // The further short lifted less than the other: it still keeps its
                             // share by need, and the other can be given nothing more.
                             ScoredCase{"TheFurthestShortGivesNothing", {{60, 1'000'000, 0, 0, 0.005, 0.7}, {60, 1'000'000, 0, 0, 0.03, 0.9}}, 1.0}),
                         [](const testing::TestParamInfo<ScoredCase>& info) { return info.param.Name; });

TEST(FitMany, TheFurthestShortIsSaidToGiveNothing)
{
    TempFolder folder;
    World world;
    // The second the further short, lifted less: its share stays by need, and says why.
    fit::ManyOptions o = Films(folder.Path(), world, {{60, 1'000'000, 0, 0, 0.03, 0.9}, {60, 1'000'000, 0, 0, 0.005, 0.7}}, 20'000'000);
    Heard heard;
    ASSERT_EQ(fit::RunMany(o, SimulatedServices(world), heard, nullptr).Status(), fit::Exit::Answer);
    EXPECT_EQ(heard.SharedWhy, (std::vector<std::string>{"by what a byte buys its score",
                                                         "by what it needs: the furthest of them from a perfect score, it gives nothing to the others"}));
}

TEST(FitMany, AFilmGivenHalfWhatItNeedsKeepsThePictureItWasMeasuredAt)
{
    // 60 s each: a still interview that needs 20 kbit/s at one quality, beside a zoom that needs
    // 40,000. 300 MB gives each about 0.98 of its need; 60 MB about a fifth.
    for (const auto& [bytes, kept] : {std::pair{300'000'000ull, true}, {60'000'000ull, false}}) {
        TempFolder folder;
        World world;
        fit::ManyOptions o = Films(folder.Path(), world, {{60, 20'000}, {60, 40'000'000}}, bytes);
        o.Each.Scale = {};
        o.Each.Fps = {};
        Heard heard;
        const fit::ManyRecord r = fit::RunMany(o, SimulatedServices(world), heard, nullptr);
        ASSERT_EQ(r.Status(), fit::Exit::Answer) << bytes;
        const auto& [height, why] = heard.Seen.Chosen.at(o.Films[0]);
        if (kept) {
            // At 1280x720 a pixel of its frames gets a thousandth of a bit: the rule alone
            // would have shrunk it to the ladder's foot.
            EXPECT_EQ(height, 720) << why;
            EXPECT_NE(why.find("as its need was measured"), std::string::npos) << why;
        } else {
            EXPECT_LT(height, 720) << why;
            EXPECT_EQ(why.find("as its need was measured"), std::string::npos) << why;
        }
    }
}

TEST(FitMany, EachToItsOwnSizeLandsEachInItsWindow)
{
    TempFolder folder;
    World world;
    fit::ManyOptions o = Films(folder.Path(), world, {{60, 200'000}, {30, 6'000'000}}, 10'000'000);
    o.Shared = false;
    o.Jobs = 2;
    Heard heard;
    const fit::ManyRecord r = fit::RunMany(o, SimulatedServices(world), heard, nullptr);
    ASSERT_EQ(r.Status(), fit::Exit::Answer);
    for (const fit::ManyFilm& f : r.Films) {
        EXPECT_LE(SizeOf(f.Output), 10'000'000u) << f.Input;
        EXPECT_GE(SizeOf(f.Output), 9'960'000u) << f.Input;
    }
    // No need is measured for sizes of their own.
    EXPECT_EQ(std::count(heard.Said.begin(), heard.Said.end(), "measured 0"), 0);
}

TEST(FitMany, AFilmTheEncoderMakesNoSmallerThanItsShareIsThatSmallestFileAndTheRestLandTheTotal)
{
    for (const int jobs : {1, 2}) {
        TempFolder folder;
        World world;
        // The quiet film's share by need is about 450 kB; the encoder takes no rate below
        // 200 kbit/s for it: 11,500 bytes of container and 1,501,500 of video over 60 s.
        fit::ManyOptions o = Films(folder.Path(), world, {{60, 100'000, 200'000}, {60, 6'000'000}}, 30'000'000);
        o.Jobs = jobs;
        Heard heard;
        const fit::ManyRecord r = fit::RunMany(o, SimulatedServices(world), heard, nullptr);
        ASSERT_EQ(r.Status(), fit::Exit::Answer) << jobs << r.Films[0].Failure << r.Films[1].Failure;
        // Kept as the encoder made it at its least, not fitted again for the same file.
        EXPECT_EQ(std::find(heard.Said.begin(), heard.Said.end(), "again 0"), heard.Said.end()) << jobs;
        // A byte either way is the simulated encoder's rounding.
        EXPECT_NEAR(static_cast<double>(SizeOf(r.Films[0].Output)), 1'513'000, 1) << jobs;
        EXPECT_EQ(r.Films[0].Share, SizeOf(r.Films[0].Output)) << jobs;
        ASSERT_TRUE(r.Films[0].Record.has_value());
        EXPECT_TRUE(r.Films[0].Record->Outcome.SmallestTaken) << jobs;
        const std::uint64_t total = SizeOf(r.Films[0].Output) + SizeOf(r.Films[1].Output);
        EXPECT_LE(total, 30'000'000u) << jobs;
        EXPECT_GE(total, 29'880'000u) << jobs;
        // Only the fit's own record beside the films: no encode left over.
        EXPECT_EQ(std::distance(fs::directory_iterator(PathOf(o.Folder)), fs::directory_iterator()), 3) << jobs;
    }
}

// Each film's encodes held until the film landing the total has made one of its own, or a
// while has gone by: a run that began it only after them would wait that long, and say so.
void HoldUntilTheLastHasEncoded(World& world, const std::string& last, std::function<void()> then = {})
{
    struct Held {
        std::mutex Lock;
        std::condition_variable Encoded;
        bool Began = false;
    };
    auto held = std::make_shared<Held>();
    world.OnEncode = [held, last, then](const std::string& film) {
        std::unique_lock<std::mutex> hold(held->Lock);
        if (film == last) {
            held->Began = true;
            held->Encoded.notify_all();
            return;
        }
        held->Encoded.wait_for(hold, std::chrono::seconds(10), [&] { return held->Began; });
        hold.unlock();
        if (then)
            then();
    };
}

TEST(FitMany, TheLastFilmBeginsBesideTheOthersAndLandsTheTotalWhereOneEndsFarUnderItsShare)
{
    TempFolder folder;
    World world;
    // The first film's video comes to no more than 100 kbit/s whatever it is given: it ends
    // under its share of some 8.8 MB by about 8 MB, which the largest, the last, has to take.
    fit::ManyOptions o = Films(folder.Path(), world, {{60, 2'000'000, 0, 100'000}, {60, 1'000'000}, {60, 6'000'000}}, 40'000'000);
    o.Jobs = 3;
    HoldUntilTheLastHasEncoded(world, o.Films[2]);
    Heard heard;
    const fit::ManyRecord r = fit::RunMany(o, SimulatedServices(world), heard, nullptr);
    ASSERT_EQ(r.Status(), fit::Exit::Answer) << r.Films[0].Failure << r.Films[1].Failure << r.Films[2].Failure;
    const auto at = [&](const std::string& said) { return std::find(heard.Said.begin(), heard.Said.end(), said) - heard.Said.begin(); };
    EXPECT_LT(at("start 2"), at("done 0"));
    EXPECT_LT(at("start 2"), at("done 1"));
    EXPECT_LT(at("done 0"), at("done 2"));
    EXPECT_LT(at("done 1"), at("done 2"));
    EXPECT_LT(SizeOf(r.Films[0].Output), 1'000'000u);
    std::uint64_t total = 0;
    for (const fit::ManyFilm& f : r.Films) {
        EXPECT_EQ(SizeOf(f.Output), f.Bytes) << f.Input;
        EXPECT_LE(f.Bytes, f.Share) << f.Input;
        total += f.Bytes;
    }
    EXPECT_LE(total, 40'000'000u);
    EXPECT_GE(total, 39'840'000u);
}

TEST(FitMany, StoppedWhileTheLastWaitsForTheOthersNothingOfItIsMade)
{
    TempFolder folder;
    World world;
    fit::ManyOptions o = Films(folder.Path(), world, {{60, 1'000'000}, {60, 6'000'000}}, 30'000'000);
    o.Jobs = 2;
    CancelToken cancel;
    // The first film is stopped once the last has made an encode, which lands where it is.
    HoldUntilTheLastHasEncoded(world, o.Films[1], [&cancel] {
        cancel.Cancel();
        throw fit::EStatus(fit::Exit::Interrupted, "cancelled: FFmpeg was stopped, and nothing it wrote is left behind");
    });
    Heard heard;
    const fit::ManyRecord r = fit::RunMany(o, SimulatedServices(world), heard, &cancel);
    EXPECT_EQ(r.Status(), fit::Exit::Interrupted);
    for (const fit::ManyFilm& f : r.Films) {
        EXPECT_EQ(f.Now, fit::ManyFilm::State::Failed) << f.Input;
        EXPECT_FALSE(fs::exists(PathOf(f.Output))) << f.Input;
    }
    // Nothing half-made: the fit's record alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(PathOf(o.Folder)), fs::directory_iterator()), 1);
}

TEST(FitMany, ABudgetThatCannotGiveEveryFilmItsLeastSaysWhichBeforeAnyEncode)
{
    TempFolder folder;
    World world;
    // A container alone of 700 bytes and 7.2 a frame: 11,500 bytes for 60 s, 22,300 for 120 s.
    fit::ManyOptions o = Films(folder.Path(), world, {{60, 1'000'000}, {120, 1'000'000}}, 30'000);
    Heard heard;
    try {
        fit::RunMany(o, SimulatedServices(world), heard, nullptr);
        FAIL() << "the budget was shared";
    } catch (const fit::EStatus& e) {
        EXPECT_EQ(e.Status, fit::Exit::NoAnswer);
        const std::string said = e.what();
        EXPECT_NE(said.find("cannot give every film the least"), std::string::npos) << said;
        EXPECT_NE(said.find("film2.mkv' needs"), std::string::npos) << said;
    }
    EXPECT_TRUE(world.Encodes.empty());
    // Not even the folder is made.
    EXPECT_FALSE(fs::exists(PathOf(o.Folder)));
}

TEST(FitMany, StoppedItKeepsTheFilmsMadeAndTheSameRunAgainGoesOnWithTheRest)
{
    TempFolder folder;
    World world;
    fit::ManyOptions o = Films(folder.Path(), world, {{60, 500'000}, {60, 4'000'000}, {60, 1'000'000}}, 40'000'000);
    CancelToken cancel;
    world.Cancel = &cancel;
    // The largest share goes last, so the second film to begin is film 3.
    world.CancelAt = o.Films[2];
    Heard first;
    const fit::ManyRecord stopped = fit::RunMany(o, SimulatedServices(world), first, &cancel);
    EXPECT_EQ(stopped.Status(), fit::Exit::Interrupted);
    ASSERT_EQ(stopped.Films[0].Now, fit::ManyFilm::State::Made);
    const std::uint64_t made = SizeOf(stopped.Films[0].Output);
    EXPECT_FALSE(fs::exists(PathOf(stopped.Films[1].Output)));
    EXPECT_FALSE(fs::exists(PathOf(stopped.Films[2].Output)));

    world.Cancel = nullptr;
    world.Encodes.clear();
    Heard again;
    const fit::ManyRecord resumed = fit::RunMany(o, SimulatedServices(world), again, nullptr);
    ASSERT_EQ(resumed.Status(), fit::Exit::Answer);
    EXPECT_EQ(resumed.Films[0].Now, fit::ManyFilm::State::Kept);
    EXPECT_EQ(SizeOf(resumed.Films[0].Output), made);
    // Nothing of the film kept encoded again, and no need measured again.
    for (const auto& [film, bps] : world.Encodes)
        EXPECT_NE(film, o.Films[0]);
    EXPECT_EQ(std::count_if(again.Said.begin(), again.Said.end(), [](const std::string& s) { return s.rfind("measured", 0) == 0; }), 0);
    std::uint64_t total = 0;
    for (const fit::ManyFilm& f : resumed.Films)
        total += SizeOf(f.Output);
    EXPECT_LE(total, 40'000'000u);
    EXPECT_GE(total, 39'840'000u);
}

TEST(FitMany, AnOutputThatIsThereIsKeptUnlessItIsTheRunsOwn)
{
    TempFolder folder;
    World world;
    fit::ManyOptions o = Films(folder.Path(), world, {{60, 500'000}, {60, 4'000'000}}, 20'000'000);
    fs::create_directory(PathOf(o.Folder));
    // Someone's own file where the first film would go.
    const fs::path theirs = PathOf(o.Folder) / "film1.mkv";
    std::ofstream(theirs) << "mine";
    Heard heard;
    EXPECT_THROW(fit::RunMany(o, SimulatedServices(world), heard, nullptr), fit::EStatus);
    EXPECT_TRUE(world.Encodes.empty());
    fs::remove(theirs);

    // Made by this fit, then asked again for another size: refused without --resume; with it,
    // kept where within its share.
    ASSERT_EQ(fit::RunMany(o, SimulatedServices(world), heard, nullptr).Status(), fit::Exit::Answer);
    const std::uint64_t first = SizeOf(TextOf(theirs));
    o.Size = {21'000'000, "21000000B"};
    world.Encodes.clear();
    try {
        fit::RunMany(o, SimulatedServices(world), heard, nullptr);
        FAIL() << "the films made for another size were replaced";
    } catch (const fit::EStatus& e) {
        EXPECT_NE(std::string(e.what()).find("--resume"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(world.Encodes.empty());
    o.Resume = true;
    const fit::ManyRecord resumed = fit::RunMany(o, SimulatedServices(world), heard, nullptr);
    ASSERT_EQ(resumed.Status(), fit::Exit::Answer);
    EXPECT_EQ(resumed.Films[0].Now, fit::ManyFilm::State::Kept);
    EXPECT_EQ(SizeOf(TextOf(theirs)), first);
    EXPECT_EQ(resumed.Films[1].Now, fit::ManyFilm::State::Made);
    const std::uint64_t total = first + SizeOf(resumed.Films[1].Output);
    EXPECT_LE(total, 21'000'000u);
    EXPECT_GE(total, 20'916'000u);
}

TEST(FitMany, TheCommandReportsEachFilmAndTheTotalInJson)
{
    TempFolder folder;
    World world;
    const fit::ManyOptions o = Films(folder.Path(), world, {{60, 300'000}, {60, 3'000'000}}, 20'000'000);
    const fit::Services services = SimulatedServices(world);
    std::vector<std::string> args = {"fit", o.Films[0], o.Films[1], "-o", o.Folder, "--size", "20000000B", "--scale", "source",
                                     "--fps", "source", "--no-audio", "--jobs", "1", "--json"};
    args.erase(args.begin());
    const cli::FitCommand command = cli::ReadFitCommand(args);
    std::ostringstream out, err;
    ASSERT_EQ(cli::Fit(command, out, err, services), fit::Exit::Answer) << err.str();
    const auto doc = nlohmann::json::parse(out.str());
    EXPECT_EQ(doc["target_bytes"], 20'000'000);
    EXPECT_EQ(doc["shared"], true);
    // Their scores do not move with their bytes here: shared by need alone.
    EXPECT_EQ(doc["shared_by"], "need");
    EXPECT_TRUE(doc["films"][0]["ssim_slope"].is_null());
    EXPECT_EQ(doc["within_window"], true);
    std::uint64_t total = 0;
    for (const auto& f : doc["films"]) {
        EXPECT_EQ(f["state"], "made");
        EXPECT_EQ(f["bytes"].get<std::uint64_t>(), SizeOf(f["output"].get<std::string>()));
        EXPECT_GT(f["need_kbps"].get<double>(), 0);
        EXPECT_FALSE(f["encodes"].empty());
        total += f["bytes"].get<std::uint64_t>();
    }
    EXPECT_EQ(doc["bytes"].get<std::uint64_t>(), total);
    EXPECT_NEAR(doc["films"][0]["need_kbps"].get<double>(), 300, 1e-9);
    EXPECT_LT(doc["films"][0]["share_bytes"].get<std::uint64_t>(), doc["films"][1]["share_bytes"].get<std::uint64_t>());
}

struct UsageCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Says;
};

class ManyUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(ManyUsage, IsRefusedWithItsReason)
{
    const UsageCase& c = GetParam();
    TempFolder folder;
    World world;
    const fit::Services services = SimulatedServices(world);
    std::ostringstream out, err;
    EXPECT_EQ(cli::Fit(cli::ReadFitCommand(c.Args), out, err, services), fit::Exit::Usage);
    EXPECT_NE(err.str().find(c.Says), std::string::npos) << err.str();
}

INSTANTIATE_TEST_SUITE_P(Table, ManyUsage,
                         testing::Values(UsageCase{"BothSizeAndEach", {"a.mkv", "b.mkv", "-o", "out/", "--size", "dvd", "--each", "25MB"}, "not both"},
                                         UsageCase{"NeitherSizeNorEach", {"a.mkv", "b.mkv", "-o", "out/"}, "--size or --each"},
                                         UsageCase{"APartOfSeveralFilms", {"a.mkv", "b.mkv", "-o", "out/", "--size", "dvd", "--to", "1:00"}, "cut a part of one film"},
                                         UsageCase{"ResumeForOneFilm", {"a.mkv", "-o", "a-small.mkv", "--size", "25MB", "--resume"}, "is for several films"}),
                         [](const testing::TestParamInfo<UsageCase>& info) { return info.param.Name; });

} // namespace
