// SPDX-License-Identifier: MIT
// The settings operations against the backend of the platform: the .reg file natively, the
// real registry API when built for Windows.
#include "settings/TestStore.h"

#include "core/Calculator.h"
#include "settings/Registry.h"

#include <gtest/gtest.h>

#include <memory>

using namespace lumeto;
using namespace lumeto::test;

namespace {

constexpr const char* AudioItems[] = {"0", "8", "16", "24", "32", "40", "48", "56", "64", "80", "96", "112", "128",
                                      "144", "160", "176", "192", "224", "256", "288", "320", "352", "384", "416", "448"};
constexpr const char* LanguageItems[] = {"English", "Italiano"};

RawValue Raw(std::uint32_t type, std::vector<std::uint8_t> bytes) { return {type, std::move(bytes)}; }

struct Loaded {
    std::int32_t PosX = 100, PosY = 100, Length = 0, Size = 700, Mode = 1;
    std::string Audio = "128", Language = "Italiano";
};

struct LoadCase {
    const char* Name;
    std::vector<std::pair<std::string, RawValue>> Stored;
    Loaded Expected;
};

CalculatorState LoadFrom(TestStore& store, RecordingUi& ui)
{
    CalculatorState s;
    SetStartupDefaults(s);
    EXPECT_TRUE(LoadSettings(store.Factory(), s, {AudioItems, LanguageItems}, ui));
    return s;
}

} // namespace

TEST(LoadSettings, ReadsWhatIsStoredAndPassesOverTheRest)
{
    const Loaded defaults;
    auto with = [](auto change) {
        Loaded l;
        change(l);
        return l;
    };
    const std::vector<LoadCase> cases = {
        {"no key", {}, defaults},
        {"all seven",
         {{"WndPosX", RawDword(40)}, {"WndPosY", RawDword(50)}, {"Durata", RawDword(95)}, {"Audio", RawString("192")},
          {"Dimensione", RawDword(1400)}, {"Modalita", RawDword(8)}, {"Lingua", RawString("English")}},
         {40, 50, 95, 1400, 8, "192", "English"}},
        {"negative and odd integers", {{"WndPosX", RawDword(0xFFFFFFFB)}, {"Modalita", RawDword(16)}},
         with([](Loaded& l) { l.PosX = -5; l.Mode = 16; })},
        {"names ignore case", {{"durata", RawDword(90)}}, with([](Loaded& l) { l.Length = 90; })},
        {"Durata as a string", {{"Durata", RawString("90")}}, defaults},
        {"Durata as expandable string", {{"Durata", Raw(2, RawString("90").Bytes)}}, defaults},
        {"Durata as big-endian dword", {{"Durata", Raw(5, {0, 0, 0, 90})}}, defaults},
        {"Durata as qword", {{"Durata", Raw(11, {90, 0, 0, 0, 0, 0, 0, 0})}}, defaults},
        {"Durata as binary", {{"Durata", Raw(3, {90, 0, 0, 0})}}, defaults},
        {"Audio as a dword", {{"Audio", RawDword(192)}}, defaults},
        {"Audio as expandable string", {{"Audio", Raw(2, RawString("192").Bytes)}}, defaults},
        {"Audio trimmed", {{"Audio", RawString(" 96 ")}}, with([](Loaded& l) { l.Audio = "96"; })},
        {"Audio with control characters", {{"Audio", RawString("\t64\r\n")}}, with([](Loaded& l) { l.Audio = "64"; })},
        {"Audio not in the list", {{"Audio", RawString("100")}}, defaults},
        {"Lingua trimmed, case ignored", {{"Lingua", RawString("  italiano")}},
         with([](Loaded& l) { l.Language = "italiano"; })},
        {"Lingua in capitals", {{"Lingua", RawString("ENGLISH")}}, with([](Loaded& l) { l.Language = "ENGLISH"; })},
        {"Lingua another language", {{"Lingua", RawString("Deutsch")}}, defaults},
        {"Lingua empty", {{"Lingua", RawString("   ")}}, defaults},
        {"Lingua as binary", {{"Lingua", Raw(3, {'E', 'n'})}}, defaults},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TestStore store;
        for (const auto& [name, value] : c.Stored)
            store.Seed(name, value);
        RecordingUi ui;
        const CalculatorState s = LoadFrom(store, ui);
        EXPECT_EQ(s.PosX, c.Expected.PosX);
        EXPECT_EQ(s.PosY, c.Expected.PosY);
        EXPECT_EQ(s.LengthMin, c.Expected.Length);
        EXPECT_EQ(s.SizeMB, c.Expected.Size);
        EXPECT_EQ(s.Mode, c.Expected.Mode);
        EXPECT_EQ(s.StoredAudioText, c.Expected.Audio);
        EXPECT_EQ(s.StoredLanguage, c.Expected.Language);
        EXPECT_TRUE(ui.Messages.empty());
        EXPECT_EQ(store.KeyExists(), !c.Stored.empty()) << "loading must create nothing";
    }
}

namespace {

// The platform's store, but reading one value fails as a damaged or locked store fails.
class FailingRead : public Registry {
public:
    FailingRead(std::unique_ptr<Registry> store, std::string failing) : store_(std::move(store)), failing_(std::move(failing)) {}
    bool KeyExists(std::string_view path) override { return store_->KeyExists(path); }
    bool OpenKeyReadOnly(std::string_view path) override { return store_->OpenKeyReadOnly(path); }
    bool OpenKey(std::string_view path, bool canCreate) override { return store_->OpenKey(path, canCreate); }
    bool ValueExists(std::string_view name) override { return store_->ValueExists(name); }
    RegDataType GetDataType(std::string_view name) override { return store_->GetDataType(name); }
    std::int32_t ReadInteger(std::string_view name) override
    {
        Check(name);
        return store_->ReadInteger(name);
    }
    std::string ReadString(std::string_view name) override
    {
        Check(name);
        return store_->ReadString(name);
    }
    void WriteInteger(std::string_view name, std::int32_t value) override { store_->WriteInteger(name, value); }
    void WriteString(std::string_view name, std::string_view value) override { store_->WriteString(name, value); }
    bool DeleteKey(std::string_view path) override { return store_->DeleteKey(path); }
    void CloseKey() override { store_->CloseKey(); }

private:
    void Check(std::string_view name)
    {
        if (name == failing_)
            throw ERegistryException("Invalid data type for '" + failing_ + "'");
    }
    std::unique_ptr<Registry> store_;
    std::string failing_;
};

} // namespace

TEST(LoadSettings, AFailedReadShowsItsMessageAndLeavesTheValuesAfterItAtTheirDefaults)
{
    // Integers first in the key's order, then the texts: what was read before the failure
    // stands, the rest keep their start-up values.
    const std::pair<const char*, Loaded> cases[] = {
        {"WndPosX", {}},
        {"Dimensione", {40, 50, 95, 700, 1, "128", "Italiano"}},
        {"Modalita", {40, 50, 95, 1400, 1, "128", "Italiano"}},
        {"Audio", {40, 50, 95, 1400, 8, "128", "Italiano"}},
        {"Lingua", {40, 50, 95, 1400, 8, "192", "Italiano"}},
    };
    for (const auto& [failing, expected] : cases) {
        SCOPED_TRACE(failing);
        TestStore store;
        for (const auto& [name, value] : std::vector<std::pair<std::string, RawValue>>{
                 {"WndPosX", RawDword(40)}, {"WndPosY", RawDword(50)}, {"Durata", RawDword(95)},
                 {"Audio", RawString("192")}, {"Dimensione", RawDword(1400)}, {"Modalita", RawDword(8)},
                 {"Lingua", RawString("English")}})
            store.Seed(name, value);
        const std::string name = failing;
        const RegistryFactory factory = [&store, name] { return std::make_unique<FailingRead>(store.Factory()(), name); };
        CalculatorState s;
        SetStartupDefaults(s);
        RecordingUi ui;
        EXPECT_FALSE(LoadSettings(factory, s, {AudioItems, LanguageItems}, ui));
        EXPECT_EQ(ui.Messages, std::vector<std::string>{"Invalid data type for '" + name + "'"});
        EXPECT_EQ(s.PosX, expected.PosX);
        EXPECT_EQ(s.PosY, expected.PosY);
        EXPECT_EQ(s.LengthMin, expected.Length);
        EXPECT_EQ(s.SizeMB, expected.Size);
        EXPECT_EQ(s.Mode, expected.Mode);
        EXPECT_EQ(s.StoredAudioText, expected.Audio);
        EXPECT_EQ(s.StoredLanguage, expected.Language);
    }
}

TEST(SaveSettings, WritesTheSevenValuesWithTheirTypes)
{
    TestStore store;
    store.Seed("Durata", RawString("90")); // a wrong type is replaced
    store.Seed("Other", Raw(11, {1, 2, 3, 4, 5, 6, 7, 8}));
    CalculatorState s;
    s.LengthMin = 95;
    s.SizeMB = 1400;
    s.Mode = 8;
    RecordingUi ui;
    ASSERT_TRUE(SaveSettings(store.Factory(), s, {123, -4, "192", "English"}, ui));
    EXPECT_TRUE(ui.Messages.empty());
    const std::pair<const char*, RawValue> expected[] = {
        {"WndPosX", RawDword(123)},     {"WndPosY", RawDword(0xFFFFFFFC)}, {"Durata", RawDword(95)},
        {"Audio", RawString("192")},    {"Dimensione", RawDword(1400)},    {"Modalita", RawDword(8)},
        {"Lingua", RawString("English")}, {"Other", Raw(11, {1, 2, 3, 4, 5, 6, 7, 8})},
    };
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        const auto got = store.Read(name);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->Type, value.Type);
        EXPECT_EQ(got->Bytes, value.Bytes);
    }
    RecordingUi again;
    const CalculatorState back = LoadFrom(store, again);
    EXPECT_EQ(back.LengthMin, 95);
    EXPECT_EQ(back.StoredLanguage, "English");
}

TEST(RemoveSettings, AsksFirstAndEndsOnlyAfterYes)
{
    {
        TestStore store;
        store.Seed("Durata", RawDword(90));
        RecordingUi ui;
        ui.Answer = false;
        CalculatorState s;
        s.UninstallPrompt = "Do you wish to continue?";
        RemoveSettings(store.Factory(), s, ui);
        EXPECT_EQ(ui.Questions, std::vector<std::string>{"Do you wish to continue?"});
        EXPECT_TRUE(store.KeyExists());
        EXPECT_EQ(ui.Ended, 0);
    }
    {
        TestStore store;
        store.Seed("Durata", RawDword(90));
        store.SeedSubkey("Extra");
        RecordingUi ui;
        CalculatorState s; // no language applied: the question is empty and Yes still removes
        RemoveSettings(store.Factory(), s, ui);
        EXPECT_EQ(ui.Questions, std::vector<std::string>{""});
        EXPECT_FALSE(store.KeyExists());
        EXPECT_FALSE(store.SubkeyExists("Extra"));
        EXPECT_EQ(ui.Ended, 1);
        EXPECT_TRUE(ui.Messages.empty());
    }
    {
        TestStore store; // nothing stored: nothing to remove, not an error
        RecordingUi ui;
        CalculatorState s;
        RemoveSettings(store.Factory(), s, ui);
        EXPECT_EQ(ui.Ended, 1);
        EXPECT_TRUE(ui.Messages.empty());
    }
}

TEST(RegistryLayer, ReadsFailWithThePlatformMessage)
{
    TestStore store;
    store.Seed("Durata", RawString("90"));
    auto reg = store.Factory()();
    ASSERT_TRUE(reg->OpenKeyReadOnly(SettingsKeyPath));
    EXPECT_EQ(reg->GetDataType("Durata"), RegDataType::String);
    EXPECT_EQ(reg->GetDataType("Missing"), RegDataType::Other);
    try {
        reg->ReadInteger("Durata");
        ADD_FAILURE() << "read a string as an integer";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to get data for 'Durata'");
    }
    EXPECT_THROW(reg->ReadString("Missing"), ERegistryException);
    reg->CloseKey();
    EXPECT_FALSE(reg->OpenKeyReadOnly("software\\Pardovi\\NoSuchKey"));
}

TEST(RegistryLayer, WritingWithoutAnOpenKeyFails)
{
    TestStore store;
    auto reg = store.Factory()();
    try {
        reg->WriteInteger("Durata", 1);
        ADD_FAILURE() << "wrote without an open key";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Failed to set data for 'Durata'", 0), 0u) << e.what();
    }
    EXPECT_FALSE(store.KeyExists());
}

TEST(NamedTexts, AreWrittenBesideTheSevenAndReadBackWithoutTouchingThem)
{
    TestStore store;
    store.Seed("Durata", RawDword(95));
    store.Seed("FitEncoder", RawDword(3)); // not a text: passed over, and replaced by a write
    RecordingUi ui;
    NamedText read[] = {{"FitPicture", "auto"}, {"FitEncoder", "auto"}};
    ASSERT_TRUE(LoadNamedTexts(store.Factory(), read, ui));
    EXPECT_EQ(read[0].Value, "auto");
    EXPECT_EQ(read[1].Value, "auto");

    const NamedText written[] = {{"FitPicture", "720"}, {"FitEncoder", "libx265"}};
    ASSERT_TRUE(SaveNamedTexts(store.Factory(), written, ui));
    EXPECT_TRUE(ui.Messages.empty());
    ASSERT_TRUE(store.Read("FitEncoder").has_value());
    EXPECT_EQ(store.Read("FitEncoder")->Bytes, RawString("libx265").Bytes);
    EXPECT_EQ(store.Read("Durata")->Bytes, RawDword(95).Bytes);
    ASSERT_TRUE(LoadNamedTexts(store.Factory(), read, ui));
    EXPECT_EQ(read[0].Value, "720");
    EXPECT_EQ(read[1].Value, "libx265");
    // A save of the seven leaves them.
    CalculatorState s;
    SetStartupDefaults(s);
    ASSERT_TRUE(SaveSettings(store.Factory(), s, {1, 2, "128", "English"}, ui));
    NamedText again[] = {{"FitPicture", ""}};
    ASSERT_TRUE(LoadNamedTexts(store.Factory(), again, ui));
    EXPECT_EQ(again[0].Value, "720");
}
