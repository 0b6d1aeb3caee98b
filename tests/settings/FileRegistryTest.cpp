// SPDX-License-Identifier: MIT
// The .reg file backend: the exact file, what it keeps, and what it does when things go wrong.
#include "settings/FileRegistry.h"
#include "settings/TestStore.h"

#include "core/Calculator.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace lumeto;
using namespace lumeto::test;
namespace fs = std::filesystem;

namespace {

// Tests loading, saving and removing the settings against real files, in a temporary folder made
// anew for each test. The fixture gives those operations a factory for registries on one path,
// while Put and Contents go past the registry and handle the bytes directly. Results are judged by
// the returned state, the messages collected in RecordingUi and what is left on disk. Failed
// writes are staged with DiskFull, whose limit holds for the whole process and so is kept to the
// scope of the failing call.
constexpr const char* AudioItems[] = {"128", "192"};
constexpr const char* LanguageItems[] = {"English", "Italiano"};

// While it lives, a file size limit makes any write past `bytes` fail the way a full disk does.
// WebAssembly's system layer keeps no file size limit, so a full disk cannot be staged there.
#ifdef __EMSCRIPTEN__
#define SKIP_WITHOUT_FILE_SIZE_LIMIT() GTEST_SKIP() << "no file size limit to fill the disk with"
#else
// A macro and not a function, since GTEST_SKIP returns from the function it stands in, which has
// to be the test itself.
#define SKIP_WITHOUT_FILE_SIZE_LIMIT() (void)0
#endif

class DiskFull {
public:
    // A write past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error instead, and the code under test can handle it.
    explicit DiskFull(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        // Only the soft limit is lowered. A process without privileges cannot raise its hard limit
        // again, so the destructor could not undo a change to that.
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // The limit goes back before the handler, so at no moment is the low limit in force with the
    // signal's default action.
    ~DiskFull()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    // A copy's destructor would lift the limit while the first object still counts on it.
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

private:
    rlimit old_{};
    void (*handler_)(int);
};

class FileStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char pattern[] = "/tmp/lumeto-file-XXXXXX";
        dir_ = mkdtemp(pattern);
        // Only dir_ exists so far, so a first save has to create the Pardovi folder itself.
        file_ = dir_ + "/Pardovi/Lumeto.reg";
    }
    void TearDown() override { fs::remove_all(dir_); }

    RegistryFactory Factory() const
    {
        return [f = file_] { return std::unique_ptr<Registry>(std::make_unique<FileRegistry>(f, std::string(SettingsKeyPath))); };
    }
    // Replaces the whole file, the settings file when no other is named, and creates its folders.
    // The stream is a temporary, so the text is flushed and the file closed by the end of the
    // statement.
    void Put(const std::string& text, const std::string& file = {}) const
    {
        const std::string target = file.empty() ? file_ : file;
        fs::create_directories(fs::path(target).parent_path());
        std::ofstream(target, std::ios::binary) << text;
    }
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::string Contents(const std::string& file = {}) const
    {
        std::ifstream in(file.empty() ? file_ : file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Defaults are set first, as at a start, so a refused file shows up as untouched defaults:
    // length 0, size 700.
    CalculatorState Load(RecordingUi& ui) const
    {
        CalculatorState s;
        SetStartupDefaults(s);
        LoadSettings(Factory(), s, {AudioItems, LanguageItems}, ui);
        return s;
    }
    // With the default length this produces the text in Saved. Tests that save twice pass another
    // length, so that the second save has something different to write.
    bool Save(RecordingUi& ui, std::int32_t length = 95) const
    {
        CalculatorState s;
        s.LengthMin = length;
        s.SizeMB = 1400;
        s.Mode = 8;
        return SaveSettings(Factory(), s, {100, 100, "192", "English"}, ui);
    }

    std::string dir_;
    std::string file_;
};

// What Save writes with its default length. Numbers are eight lowercase hex digits: 100 is
// 00000064, 95 is 0000005f and 1400 is 00000578.
const std::string Saved = "Windows Registry Editor Version 5.00\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\n"
                          "\"WndPosX\"=dword:00000064\n"
                          "\"WndPosY\"=dword:00000064\n"
                          "\"Durata\"=dword:0000005f\n"
                          "\"Audio\"=\"192\"\n"
                          "\"Dimensione\"=dword:00000578\n"
                          "\"Modalita\"=dword:00000008\n"
                          "\"Lingua\"=\"English\"\n";

} // namespace

TEST_F(FileStore, ExitWritesExactlyThisFile)
{
    RecordingUi ui;
    ASSERT_TRUE(Save(ui));
    EXPECT_EQ(Contents(), Saved);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(FileStore, TheFileLivesUnderTheConfigFolder)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, since the setenv calls below may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/cfg", 1);
    EXPECT_EQ(DefaultSettingsFile(), "/somewhere/cfg/Pardovi/Lumeto.reg");
    // A relative setting is ignored, as the base directory rules say.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(DefaultSettingsFile(), "/home/someone/.config/Pardovi/Lumeto.reg");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(DefaultSettingsFile(), "/home/someone/.config/Pardovi/Lumeto.reg");
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST_F(FileStore, UnknownValuesAndSubkeysSurviveASave)
{
    // The later search looks for this text as one block, so the values must keep their order,
    // their spelling and the escaped quotes, not merely their meaning.
    const std::string others = "\"Expand\"=hex(2):25,00,41,00,00,00\n"
                               "\"Quad\"=hex(b):01,02,03,04,05,06,07,08\n"
                               "\"Blob\"=hex:de,ad\n"
                               "\"Big\"=hex(5):00,00,00,01\n"
                               "\"Multi\"=hex(7):61,00,00,00,00,00\n"
                               "\"Note\"=\"kept \\\"as is\\\"\"\n";
    const std::string sub = "\n[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto\\Profiles]\n\"Mine\"=dword:00000001\n";
    // The name is in lower case and holds a string where a number belongs, so the save must find
    // it regardless of case and change its type.
    Put("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\n"
        "\"durata\"=\"ninety\"\n" + others + sub);
    RecordingUi ui;
    ASSERT_TRUE(Save(ui));
    const std::string after = Contents();
    EXPECT_NE(after.find(others), std::string::npos) << after;
    EXPECT_NE(after.find(sub), std::string::npos) << after;
    // The wrong-typed value is replaced in place, keeping the name as first written.
    EXPECT_NE(after.find("\"durata\"=dword:0000005f\n"), std::string::npos) << after;
}

TEST_F(FileStore, APermissionSettingOfTheOldFileIsKept)
{
    RecordingUi ui;
    ASSERT_TRUE(Save(ui));
    // 0640 is neither the 0600 of a file from mkstemp nor the 0644 usual under a umask of 022, so
    // a newly created file would not have it by chance.
    ASSERT_EQ(chmod(file_.c_str(), 0640), 0);
    ASSERT_TRUE(Save(ui, 96));
    struct stat st {};
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileStore, ACorruptFileIsReportedAndKeptAsBad)
{
    const std::string junk = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\n"
                             "\"Durata\"=dword:0000005a\n\"Audio\"=\"19";
    Put(junk);
    RecordingUi ui;
    const CalculatorState s = Load(ui);
    ASSERT_EQ(ui.Messages.size(), 1u);
    const std::string& m = ui.Messages[0];
    EXPECT_NE(m.find(file_), std::string::npos) << m;
    EXPECT_NE(m.find("line 5"), std::string::npos) << m;
    EXPECT_NE(m.find("closing quote"), std::string::npos) << m;
    EXPECT_NE(m.find(file_ + ".bad"), std::string::npos) << m;
    EXPECT_EQ(s.LengthMin, 0) << "defaults stand";
    EXPECT_EQ(Contents(), junk) << "reading destroys nothing";

    RecordingUi saving;
    ASSERT_TRUE(Save(saving));
    // The bad file is set aside by the save, not by the load, which only names the place. The new
    // file then holds nothing taken from the old one.
    EXPECT_EQ(Contents(file_ + ".bad"), junk);
    EXPECT_EQ(Contents(), Saved);
}

TEST_F(FileStore, BinaryJunkAndHugeFilesAreRefusedWithTheDefaults)
{
    // The explicit length of 13 is needed because the text starts with a zero byte, where a plain
    // C string would end. The second file is 3 MiB, well over the limit.
    for (const std::string& junk : {std::string("\x00\x01\x02\xff\xfe garbage", 13), std::string(3 * 1024 * 1024, 'x')}) {
        Put(junk);
        RecordingUi ui;
        const CalculatorState s = Load(ui);
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_NE(ui.Messages[0].find("line "), std::string::npos);
        EXPECT_EQ(s.SizeMB, 700);
    }
}

// The file is read in pieces up to the limit; exactly at it is still a settings file.
TEST_F(FileStore, AFileExactlyAtTheSizeLimitLoadsAndOneByteMoreIsRefused)
{
    // The closing semicolon starts a comment, so the filler added below changes the file's size
    // and not its settings.
    const std::string head = "Windows Registry Editor Version 5.00\n\n"
                             "[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\n"
                             "\"Durata\"=dword:0000005f\n;";
    for (const std::size_t size : {RegFileLimit, RegFileLimit + 1}) {
        SCOPED_TRACE(size);
        // One byte is held back for the final newline, so head, filler and newline add up to
        // exactly size.
        Put(head + std::string(size - head.size() - 1, 'x') + "\n");
        ASSERT_EQ(fs::file_size(file_), size);
        RecordingUi ui;
        const CalculatorState s = Load(ui);
        if (size == RegFileLimit) {
            EXPECT_TRUE(ui.Messages.empty());
            // 95 is the 0x5f from the file, which shows that it was parsed and not just passed
            // over in silence.
            EXPECT_EQ(s.LengthMin, 95);
        } else {
            ASSERT_EQ(ui.Messages.size(), 1u);
            EXPECT_NE(ui.Messages[0].find("1 MiB"), std::string::npos) << ui.Messages[0];
            CalculatorState defaults;
            SetStartupDefaults(defaults);
            EXPECT_EQ(s.LengthMin, defaults.LengthMin);
        }
    }
}

TEST_F(FileStore, AnUnwritableFolderFailsTheSaveAndKeepsThePreviousFile)
{
    // The settings folder is taken by a plain file: nothing can be created under it.
    fs::create_directories(dir_);
    // Unlike permission bits, a plain file in the way stops root too, so the test holds for
    // whichever user runs it.
    Put("not a folder", dir_ + "/Pardovi");
    RecordingUi ui;
    EXPECT_FALSE(Save(ui));
    ASSERT_EQ(ui.Messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start. The rest of the message is
    // left open.
    EXPECT_EQ(ui.Messages[0].rfind("Failed to set data for 'WndPosX': ", 0), 0u) << ui.Messages[0];
    EXPECT_EQ(Contents(dir_ + "/Pardovi"), "not a folder");
}

TEST_F(FileStore, ADiskFullInTheMiddleOfASaveLeavesThePreviousFileWhole)
{
    SKIP_WITHOUT_FILE_SIZE_LIMIT();
    RecordingUi ui;
    ASSERT_TRUE(Save(ui));
    RecordingUi failing;
    // Declared outside the block so that the checks run after the limit is lifted. Test output
    // redirected to a file would come under the limit as well.
    bool saved = true;
    {
        const DiskFull full(64);
        saved = Save(failing, 120);
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(failing.Messages.size(), 1u);
    EXPECT_EQ(failing.Messages[0].rfind("Failed to set data for 'WndPosX': ", 0), 0u) << failing.Messages[0];
    EXPECT_EQ(Contents(), Saved);
    for (const auto& entry : fs::directory_iterator(dir_ + "/Pardovi"))
        EXPECT_EQ(entry.path().filename(), "Lumeto.reg") << "a temporary file was left behind";
}

TEST_F(FileStore, ATemporaryFileLeftByAKilledSaveIsIgnored)
{
    RecordingUi ui;
    ASSERT_TRUE(Save(ui));
    // The leftover holds a well-formed length of 1, so a load that took it up would return 1 and
    // not 95.
    Put("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\n\"Durata\"=dword:00000001",
        dir_ + "/Pardovi/.Lumeto.reg.Ab12Cd");
    RecordingUi loading;
    EXPECT_EQ(Load(loading).LengthMin, 95);
    EXPECT_TRUE(loading.Messages.empty());
}

TEST_F(FileStore, RemovingTheKeyRemovesTheFileAndKeepsTheFolder)
{
    RecordingUi ui;
    ASSERT_TRUE(Save(ui));
    CalculatorState s;
    RemoveSettings(Factory(), s, ui);
    // No other key was in the file, so nothing is left to keep it for.
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_TRUE(fs::is_directory(dir_ + "/Pardovi"));
    EXPECT_EQ(ui.Ended, 1);
}

TEST_F(FileStore, SectionsOfOtherKeysAreNotTheSettings)
{
    Put("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Other]\n\"Durata\"=dword:00000005\n");
    RecordingUi ui;
    // A 5 here would mean that the value was read from the other key's section.
    EXPECT_EQ(Load(ui).LengthMin, 0);
    CalculatorState s;
    RemoveSettings(Factory(), s, ui);
    // Removing settings that are not there must leave a file with other keys in place.
    EXPECT_NE(Contents().find("[HKEY_CURRENT_USER\\software\\Other]"), std::string::npos);
}

TEST_F(FileStore, OneAccessorReadsTheFileOnceForItsWholeOperation)
{
    RecordingUi ui;
    ASSERT_TRUE(Save(ui, 95));
    // Used directly and not through LoadSettings, so that the file can be changed between two
    // calls of one accessor.
    FileRegistry reg(file_, std::string(SettingsKeyPath));
    ASSERT_TRUE(reg.KeyExists(SettingsKeyPath));
    // Another program rewrites the file between the key test and the reads of the same load.
    Put("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\n"
        "\"Durata\"=dword:00000001\n");
    ASSERT_TRUE(reg.OpenKeyReadOnly(SettingsKeyPath));
    // 95 comes from the content read at the key test; a second reading would give 1.
    EXPECT_EQ(reg.ReadInteger("Durata"), 95);
    reg.CloseKey();
    // The next operation's accessor reads what is there now.
    FileRegistry next(file_, std::string(SettingsKeyPath));
    ASSERT_TRUE(next.OpenKeyReadOnly(SettingsKeyPath));
    EXPECT_EQ(next.ReadInteger("Durata"), 1);
}

TEST_F(FileStore, AKeyThatCouldNotBeRemovedIsReportedAndStays)
{
    SKIP_WITHOUT_FILE_SIZE_LIMIT();
    // Another key in the file, so removing ours rewrites the file; a full disk makes that fail.
    const std::string both = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Other]\n"
                             "\"A\"=dword:00000001\n\n[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\n"
                             "\"Durata\"=dword:0000005f\n";
    Put(both);
    RecordingUi ui;
    CalculatorState s;
    {
        // Sixteen bytes end within the header line, so the rewrite cannot complete whatever
        // follows it.
        const DiskFull full(16);
        RemoveSettings(Factory(), s, ui);
    }
    EXPECT_EQ(ui.Ended, 0) << "the program ended as if the settings were gone";
    // Comparing the whole list also rules out a second message.
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"Failed to remove the settings key 'software\\Pardovi\\Lumeto'"});
    EXPECT_EQ(Contents(), both);
}
