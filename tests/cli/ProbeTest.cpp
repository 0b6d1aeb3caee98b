// SPDX-License-Identifier: MIT
// A film as the probe reads it, through FFmpeg's library and through ffprobe alike: a phone's
// portrait clip, stored on its side with a turn in its display matrix, is read upright.
#include "fit/FilmProbe.h"
#include "fit/Services.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace lumeto;
using namespace lumeto::fit;
namespace fs = std::filesystem;

namespace {

// Writes a quarter turn into the display matrix of an MP4's first track, as phones store a
// portrait clip: the track header's nine 32-bit numbers, big-endian, a b u c d v x y w.
void Turn(const fs::path& file, int degrees)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string text(data.begin(), data.end());
    const std::size_t box = text.find("tkhd");
    ASSERT_NE(box, std::string::npos);
    const std::size_t at = box - 4 + (data[box + 4] == 1 ? 60 : 48);
    const std::int32_t one = 1 << 16;
    std::int32_t a = 0, b = 0, c = 0, d = 0;
    if (degrees == 90)
        b = one, c = -one;
    else if (degrees == 180)
        a = -one, d = -one;
    else
        b = -one, c = one;
    const std::int32_t matrix[9] = {a, b, 0, c, d, 0, 0, 0, 1 << 30};
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 4; ++k)
            data[at + static_cast<std::size_t>(i * 4 + k)] = static_cast<char>((static_cast<std::uint32_t>(matrix[i]) >> (24 - 8 * k)) & 0xff);
    std::ofstream(file, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

struct TurnCase {
    const char* Name;
    int Degrees;
    int Width, Height;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.Name; }

class Upright : public ::testing::TestWithParam<TurnCase> {};

TEST_P(Upright, ThroughTheLibraryAndFfprobe)
{
    const auto ffmpeg = FindProgram("ffmpeg");
    if (!ffmpeg || !FindProgram("ffprobe"))
        GTEST_SKIP() << "no ffmpeg and ffprobe here to make and read a film with";
    const TurnCase& c = GetParam();
    const fs::path folder = fs::temp_directory_path() / ("lumeto-turn-" + std::to_string(ProcessId()) + "-" + c.Name);
    fs::create_directories(folder);
    const fs::path film = folder / "phone.mp4";
    ASSERT_EQ(RunProgram({*ffmpeg,
                          {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-t", "1", "-c:v", "mpeg4",
                           film.string()},
                          nullptr, ""})
                  .ExitCode,
              0);
    Turn(film, c.Degrees);
    for (const FilmFacts& facts : {ProbeFilm(film.string(), false), ProbeFilmByFfprobe(film.string(), false, *ffmpeg)}) {
        EXPECT_EQ(facts.Rotation, c.Degrees);
        EXPECT_EQ(facts.Width, c.Width);
        EXPECT_EQ(facts.Height, c.Height);
    }
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Table, Upright,
                         ::testing::Values(TurnCase{"QuarterTurnStandsUp", 90, 48, 64}, TurnCase{"HalfTurnKeepsItsShape", 180, 64, 48},
                                           TurnCase{"ThreeQuartersStandsUp", 270, 48, 64}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Probe, ACancelledReadingStopsThroughTheLibraryAndFfprobeAlike)
{
    const auto ffmpeg = FindProgram("ffmpeg");
    if (!ffmpeg || !FindProgram("ffprobe"))
        GTEST_SKIP() << "no ffmpeg and ffprobe here to make and read a film with";
    const fs::path folder = fs::temp_directory_path() / ("lumeto-cancel-" + std::to_string(ProcessId()));
    fs::create_directories(folder);
    const fs::path film = folder / "film.mkv";
    ASSERT_EQ(RunProgram({*ffmpeg,
                          {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-t", "2", "-c:v", "mpeg4",
                           film.string()},
                          nullptr, ""})
                  .ExitCode,
              0);
    // Read whole where nothing stops it.
    CancelToken go;
    EXPECT_GT(ProbeFilm(film.string(), true, *ffmpeg, &go).Length.Microseconds, 0);
    CancelToken stop;
    stop.Cancel();
    for (const bool library : {true, false}) {
        SCOPED_TRACE(library ? "library" : "ffprobe");
        try {
            library ? ProbeFilm(film.string(), true, *ffmpeg, &stop) : ProbeFilmByFfprobe(film.string(), true, *ffmpeg, &stop);
            ADD_FAILURE() << "the reading went on";
        } catch (const EStatus& e) {
            EXPECT_EQ(e.Status, Exit::Interrupted);
            EXPECT_EQ(std::string(e.what()), "cancelled while '" + film.string() + "' was read");
        }
    }
    fs::remove_all(folder);
}

} // namespace
