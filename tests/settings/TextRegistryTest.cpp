// SPDX-License-Identifier: MIT
// A store that takes each settings operation in one write, as the page's storage does: over a
// text kept in memory that counts its writes and can refuse them.
#include "settings/TestStore.h"
#include "settings/TextRegistry.h"
#include "core/Calculator.h"

#include <gtest/gtest.h>

#include <optional>

using namespace lumeto;
using namespace lumeto::test;

namespace {

constexpr const char* AudioItems[] = {"128", "192"};
constexpr const char* LanguageItems[] = {"English", "Italiano"};

struct Kept {
    std::optional<std::string> Text;
    std::optional<std::string> Aside;
    int Writes = 0;
    const char* Refusal = nullptr; // every write refused with this reason
};

class MemoryRegistry : public TextRegistry {
public:
    explicit MemoryRegistry(Kept& kept) : TextRegistry(std::string(SettingsKeyPath), Writes::AtCommit), kept_(kept) {}

protected:
    Found ReadText(std::string& text, std::string&) override
    {
        if (!kept_.Text)
            return Found::Missing;
        text = *kept_.Text;
        return Found::Text;
    }
    void ReplaceText(const std::string& text) override
    {
        if (kept_.Refusal)
            throw StoreFailure(kept_.Refusal);
        ++kept_.Writes;
        kept_.Text = text;
    }
    void SetAsideUnreadable() override { kept_.Aside = kept_.Text; }
    bool RemoveText() override
    {
        kept_.Text.reset();
        return true;
    }
    std::string UnreadableMessage(const RegParseError& error) const override
    {
        return "memory: line " + std::to_string(error.Line) + ": " + error.What;
    }

private:
    Kept& kept_;
};

RegistryFactory Over(Kept& kept)
{
    return [&kept] { return std::unique_ptr<Registry>(std::make_unique<MemoryRegistry>(kept)); };
}

WindowSnapshot Window() { return {100, 50, "128", "English"}; }

} // namespace

TEST(OneWriteStore, ASaveIsOneWriteOfTheWholeSet)
{
    Kept kept;
    RecordingUi ui;
    CalculatorState s;
    SetStartupDefaults(s);
    s.LengthMin = 95;
    ASSERT_TRUE(SaveSettings(Over(kept), s, Window(), ui));
    EXPECT_EQ(kept.Writes, 1);
    ASSERT_TRUE(kept.Text);
    EXPECT_EQ(*kept.Text, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\n"
                          "\"WndPosX\"=dword:00000064\n\"WndPosY\"=dword:00000032\n\"Durata\"=dword:0000005f\n"
                          "\"Audio\"=\"128\"\n\"Dimensione\"=dword:000002bc\n\"Modalita\"=dword:00000001\n"
                          "\"Lingua\"=\"English\"\n");
    CalculatorState back;
    SetStartupDefaults(back);
    ASSERT_TRUE(LoadSettings(Over(kept), back, {AudioItems, LanguageItems}, ui));
    EXPECT_EQ(back.LengthMin, 95);
    EXPECT_EQ(back.PosX, 100);
}

TEST(OneWriteStore, ARefusedWriteIsTheFirstValuesErrorAndLeavesTheOldSet)
{
    Kept kept;
    kept.Text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\n"
                "\"Durata\"=dword:0000002a\n";
    const std::string old = *kept.Text;
    kept.Refusal = "The quota has been exceeded.";
    RecordingUi ui;
    CalculatorState s;
    SetStartupDefaults(s);
    EXPECT_FALSE(SaveSettings(Over(kept), s, Window(), ui));
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"Failed to set data for 'WndPosX': The quota has been exceeded."});
    EXPECT_EQ(kept.Text, old);
    EXPECT_EQ(ui.Ended, 0);
}

TEST(OneWriteStore, AnUnreadableTextIsSetAsideWholeAtTheNextSave)
{
    Kept kept;
    kept.Text = "not the format";
    RecordingUi ui;
    CalculatorState s;
    SetStartupDefaults(s);
    EXPECT_FALSE(LoadSettings(Over(kept), s, {AudioItems, LanguageItems}, ui));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].rfind("memory: line 1: ", 0), 0u) << ui.Messages[0];
    EXPECT_EQ(s.LengthMin, StartupDefaults().LengthMin);
    ASSERT_TRUE(SaveSettings(Over(kept), s, Window(), ui));
    EXPECT_EQ(kept.Aside, "not the format");
    ASSERT_TRUE(kept.Text);
    EXPECT_EQ(kept.Text->rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
}
