// SPDX-License-Identifier: MIT
// The settings file when the program is killed in the middle of a save: every value in it is the
// old one or the new one, and what a killed save leaves behind does not pile up.
#include "settings/FileRegistry.h"
#include "settings/RegFile.h"
#include "support/TempFolder.h"
#include "settings/TestStore.h"

#include "core/Calculator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace lumeto;
using namespace lumeto::test;
namespace fs = std::filesystem;

namespace {

struct Inputs {
    WindowSnapshot Window;
    std::int32_t Length, Size, Mode;
};
// Two complete sets that differ in every value, texts of other lengths included.
const Inputs Old{{100, 100, "128", "Italiano"}, 90, 700, 1};
const Inputs New{{1234, 567, "64", "English"}, 135, 1400, 8};

bool Save(const RegistryFactory& registry, const Inputs& in)
{
    CalculatorState s;
    s.LengthMin = in.Length;
    s.SizeMB = in.Size;
    s.Mode = in.Mode;
    RecordingUi ui;
    return SaveSettings(registry, s, in.Window, ui);
}

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The value `name` as one of the two sets has it.
RegValue Expected(const std::string& name, const Inputs& in)
{
    if (name == "Audio")
        return RegValue::String(name, in.Window.AudioText);
    if (name == "Lingua")
        return RegValue::String(name, in.Window.LanguageText);
    const std::int32_t number = name == "WndPosX"  ? in.Window.Left
                                : name == "WndPosY" ? in.Window.Top
                                : name == "Durata"  ? in.Length
                                : name == "Dimensione" ? in.Size
                                                       : in.Mode;
    return RegValue::Integer(name, number);
}

bool Same(const RegValue& a, const RegValue& b)
{
    return a.Type == b.Type && a.Form == b.Form && a.Text == b.Text && a.Bytes == b.Bytes;
}

std::vector<fs::path> Temporaries(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with(".Lumeto.reg."))
            found.push_back(e.path());
    return found;
}

} // namespace

TEST(KilledSave, EveryValueIsTheOldOrTheNewOneAndNothingPilesUp)
{
    const TempFolder folder;
    const fs::path file = folder / "Pardovi" / "Lumeto.reg";
    const RegistryFactory registry = [f = file.string()] {
        return std::unique_ptr<Registry>(std::make_unique<FileRegistry>(f, std::string(SettingsKeyPath)));
    };
    ASSERT_TRUE(Save(registry, Old));

    // Kills land anywhere in a save: at random moments within twice the time one takes here.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(Save(registry, New));
    ASSERT_TRUE(Save(registry, Old));
    const auto oneSave = (std::chrono::steady_clock::now() - started) / 2;
    std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<long long> moment(0, std::chrono::duration_cast<std::chrono::microseconds>(2 * oneSave).count());

    const char* names[] = {"WndPosX", "WndPosY", "Durata", "Audio", "Dimensione", "Modalita", "Lingua"};
    int kills = 0;
    int mixed = 0; // kills after which the file held some old values and some new ones
    // A count of kills, not a time: on a loaded machine the same test only takes longer.
    constexpr int Kills = 200;
    while (kills < Kills) {
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            for (bool flip = true;; flip = !flip)
                Save(registry, flip ? New : Old);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(pick)));
        kill(saver, SIGKILL);
        waitpid(saver, nullptr, 0);
        ++kills;

        SCOPED_TRACE("after kill " + std::to_string(kills));
        RegParseError error;
        const std::optional<RegDocument> doc = ParseRegFile(Read(file), error);
        ASSERT_TRUE(doc) << "line " << error.Line << ": " << error.What;
        RegDocument readBack = *doc;
        RegSection* key = readBack.Find("HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto");
        ASSERT_NE(key, nullptr);
        ASSERT_EQ(key->Values.size(), 7u);
        int old = 0;
        for (const char* name : names) {
            const RegValue* v = key->Find(name);
            ASSERT_NE(v, nullptr) << name << " is missing";
            old += Same(*v, Expected(name, Old));
            EXPECT_TRUE(Same(*v, Expected(name, Old)) || Same(*v, Expected(name, New))) << name << " is neither";
        }
        mixed += old != 0 && old != 7;
        if (testing::Test::HasFailure())
            break;
    }
    RecordProperty("kills", kills);
    const std::vector<fs::path> left = Temporaries(file.parent_path());
    std::printf("the settings file survived %d kills in the middle of a save (%d of them between two of its values, "
                "%zu temporary files left)\n",
                kills, mixed, left.size());

    // What the kills left behind is a minute old by the next save, which clears it; a fresh one
    // may be a second instance's save under way, and stays.
    const auto aMinuteAgo = fs::file_time_type::clock::now() - std::chrono::seconds(61);
    for (const fs::path& p : left)
        fs::last_write_time(p, aMinuteAgo);
    const fs::path fresh = file.parent_path() / ".Lumeto.reg.Fresh1";
    std::ofstream(fresh) << "a save under way";
    ASSERT_TRUE(Save(registry, New));
    EXPECT_EQ(Temporaries(file.parent_path()), std::vector<fs::path>{fresh}) << left.size() << " were left by the kills";
}
