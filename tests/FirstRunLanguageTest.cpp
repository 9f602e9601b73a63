// A new player meets the game in the device's language: Russian on a Russian device, English on
// any other. A language already in the profile stands whatever the device says.
#include "FirstRunLanguage.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

TEST(FirstRunLanguage, ReadsTheLanguageCodeOfDesktopAndBrowserLocales) {
    const struct {
        const char* locale;
        int language;
    } cases[] = {
        {"ru_RU.UTF-8", FirstRunLanguage::kRussian},
        {"ru", FirstRunLanguage::kRussian},
        {"ru-RU", FirstRunLanguage::kRussian},
        {"RU_ru@euro", FirstRunLanguage::kRussian},
        {"ru_UA.KOI8-U", FirstRunLanguage::kRussian},
        {"en_US.UTF-8", FirstRunLanguage::kEnglish},
        {"de-DE", FirstRunLanguage::kEnglish},
        {"uk_UA.UTF-8", FirstRunLanguage::kEnglish},
        {"rue_SK", FirstRunLanguage::kEnglish},
        {"C", FirstRunLanguage::kEnglish},
        {"POSIX", FirstRunLanguage::kEnglish},
        {"", FirstRunLanguage::kEnglish},
        {"r", FirstRunLanguage::kEnglish},
    };
    for (const auto& c : cases) EXPECT_EQ(FirstRunLanguage::ForLocale(c.locale), c.language) << c.locale;
}

// The menu's first frame and the profile after a first run on a device with these settings.
TEST(FirstRunLanguage, TheMenuOfAFirstRunSpeaksTheDevicesLanguageAndAChoiceStands) {
    const struct {
        const char* environment;
        const char* chosen; // a language already in the profile, or null for a first run
        const char* playButton;
        int stored;
    } cases[] = {
        {"LANG=ru_RU.UTF-8", nullptr, "Начать игру", 0},
        {"LANG=en_GB.UTF-8", nullptr, "Start Game", 1},
        {"LANG=de_DE.UTF-8", nullptr, "Start Game", 1},
        {"LANG=", nullptr, "Start Game", 1},
        // The categories the C library reads before LANG win.
        {"LANG=en_US.UTF-8 LC_ALL=ru_RU.UTF-8", nullptr, "Начать игру", 0},
        {"LANG=ru_RU.UTF-8 LC_MESSAGES=en_US.UTF-8", nullptr, "Start Game", 1},
        {"LANG=ru_RU.UTF-8", "1", "Start Game", 1},
        {"LANG=en_US.UTF-8", "0", "Начать игру", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + (c.chosen ? std::string(", chosen ") + c.chosen : ""));
        std::string script;
        if (c.chosen)
            script += json{{"t", 0}, {"pref", "Language"}, {"int", std::stoi(c.chosen)}}.dump() + "\n";
        script += R"({"t": 0.2, "texts": true})"
                  "\n"
                  R"({"t": 0.2, "prefs": true})"
                  "\n";
        test::GameOptions options;
        options.environment = c.environment;
        const test::GameRun run = test::RunGame(script, options);
        ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
        const json* texts = run.At(0.2, "texts");
        const json* prefs = run.At(0.2, "prefs");
        ASSERT_TRUE(texts && prefs);
        std::string play;
        for (const json& t : (*texts)["texts"])
            if (t["object"] == "PlayButtonLabel") play = t["text"];
        EXPECT_EQ(play, c.playButton);
        EXPECT_EQ((*prefs)["prefs"]["Language"], c.stored);
    }
}

} // namespace
