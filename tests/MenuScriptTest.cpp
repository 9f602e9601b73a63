// A new player's whole way through the menu, played by the game binary from
// a script: English, a character and a pistol bought and chosen with the
// coins the script gave, map 1 and mode 2, the match with its settings, and
// back to the menu. Every step is probed and photographed.
#include "GameRun.h"
#include "WeaponData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Labels that still hold Cyrillic letters (UTF-8 lead bytes 0xD0 and 0xD1).
std::vector<std::string> CyrillicLabels(const json& texts) {
    std::vector<std::string> out;
    for (const json& t : texts) {
        const std::string s = t["text"].get<std::string>();
        // The bytes are read as unsigned char because a signed char holding 0xD0 is negative and
        // would never equal the constant.
        for (unsigned char c : s)
            if (c == 0xD0 || c == 0xD1) {
                out.push_back(t["object"].get<std::string>() + ": " + s);
                // One Cyrillic letter is enough, so a label is listed once however many it holds.
                break;
            }
    }
    return out;
}

// Returns the text of the first entry with this object name. A label that is absent gives a
// readable marker, so a failed comparison says what happened.
std::string TextOf(const json& texts, const std::string& object) {
    for (const json& t : texts)
        if (t["object"] == object) return t["text"];
    return "(not shown)";
}

} // namespace

TEST(MenuScript, ANewPlayerTapsEnglishShopsPicksAMapAndModePlaysAndComesBack) {
    fs::path dir = test::RunFolder("zs_menu_");
    // The whole walk is one run of the game. The steps below only read its reports, so they cannot
    // influence what the player does.
    test::GameRun run =
        test::RunGameScript(dir, fs::path(ZS_TEST_FIXTURES) / "scripts" / "menu_new_player.jsonl", 0);
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
    ASSERT_TRUE(run.Errors().empty()) << testing::PrintToString(run.Errors());

    // Reports are looked up by time, so the times in this test have to agree with those in the
    // script file. Moving a step there means moving it here too.
    const json russian = (*run.At(0.5, "texts"))["texts"];
    EXPECT_EQ(TextOf(russian, "PlayButtonLabel"), "Начать игру");
    EXPECT_EQ(TextOf(russian, "AdButtonLabel"), "+10 монет(Реклама)");
    const json english = (*run.At(1.7, "texts"))["texts"];
    EXPECT_EQ(TextOf(english, "PlayButtonLabel"), "Start Game");
    EXPECT_EQ(TextOf(english, "AdButtonLabel"), "+10 coins(AD)");
    // The Russian language button names its language in Russian, in either language.
    const std::vector<std::string> ownName = {"LanguageRussianLabel: Русский"};
    EXPECT_EQ(CyrillicLabels(english), ownName);

    // The coins can be followed through the walk: 20 here, 10 once the soldier is bought, and 0
    // after the pistol.
    json shop = run.Values(3.3, "CharacterPanel");
    EXPECT_EQ(shop["Coins"], 20);
    EXPECT_EQ(shop["CoinsCounter.text"], ":20");
    EXPECT_EQ(shop["ChooseButtonText.text"], "Choosed") << "opened after the switch, the shop speaks English";
    EXPECT_EQ(CyrillicLabels((*run.At(7.3, "texts"))["texts"]), std::vector<std::string>{})
        << "the soldier's description types out in English";
    shop = run.Values(8, "CharacterPanel");
    EXPECT_EQ(shop["Coins"], 10);
    // Buying does not choose. At 8 s the soldier is owned and the button offers to choose him;
    // only at 8.7 s is he the chosen character.
    EXPECT_EQ(shop["BoughtedCharacters"], json({1, 1, 0}));
    EXPECT_EQ(shop["ChooseButtonText.text"], "Choose");
    EXPECT_EQ(run.Values(8.7, "CharacterPanel")["ChoosedCharacter"], 1);

    json guns = run.Values(11.3, "GunPanel");
    EXPECT_EQ(guns["_id"], 3);
    EXPECT_EQ(guns["ButtonChooseText.text"], "Buy: 10");
    guns = run.Values(12, "GunPanel");
    EXPECT_EQ(guns["Coins"], 0);
    // The lists are as long as the pistol table, so adding a pistol does not break the test. The
    // copy into chosen is made while owned is still all zeros. Pistol 0 is owned from the start
    // and pistol 3 was bought, but only pistol 3 is chosen.
    std::vector<int> owned(test::WeaponCount(kPistol), 0), chosen(owned);
    owned[0] = owned[3] = chosen[3] = 1;
    EXPECT_EQ(guns["GunsCount"], json(owned));
    guns = run.Values(12.7, "GunPanel");
    EXPECT_EQ(guns["ChoosedGun"], json(chosen));
    EXPECT_EQ(guns["ButtonChooseText.text"], "Choosed");

    EXPECT_EQ(run.Values(15.6, "MapPanel")["MapName.text"], "Village");
    EXPECT_EQ(run.Values(15.6, "ModePanel")["ModeName.text"], "Capture a point");
    // The choices are checked in the stored preferences before the match starts, then again in the
    // match's own components, so a failure shows on which side a value was lost.
    const json stored = (*run.At(15.6, "prefs"))["prefs"];
    EXPECT_EQ(stored["Map"], 1);
    EXPECT_EQ(stored["Mode"], 2);
    EXPECT_EQ(stored["Character"], 1);
    EXPECT_EQ(stored["Gun3"], 1);
    EXPECT_EQ(stored["Coins"], 0);

    json match = run.Values(17.1, "Main Camera", "GameModesContoller");
    EXPECT_EQ(match["ChoosedMap"], 1);
    EXPECT_EQ(match["ChoosedMode"], 2);
    json vitals = run.Values(17.1, "Main Camera", "StatisticManager");
    EXPECT_EQ(vitals["ChoosedCharacter"], 1);
    EXPECT_EQ(vitals["Language"], 1);
    // The whole answer is compared, so opening the settings must both pause the match and show the
    // panel. The check at 19.7 s wants both undone.
    EXPECT_EQ(run.Values(18.4, "Main Camera", "StatisticManager"),
              json({{"Paused", true}, {"_settingsPanel.Active", true}}));
    const json settings = (*run.At(18.4, "texts"))["texts"];
    EXPECT_EQ(TextOf(settings, "ToMenuLabel"), "To Menu");
    EXPECT_EQ(CyrillicLabels(settings), std::vector<std::string>{}) << "the languages wait on the info page";
    EXPECT_EQ(run.Values(19.7, "Main Camera", "StatisticManager"),
              json({{"Paused", false}, {"_settingsPanel.Active", false}}));

    EXPECT_EQ(run.Values(22, "MapPanel"), json({{"_id", 1}, {"MapName.text", "Village"}}))
        << "back in the menu the choosers still show the match just played";
    EXPECT_EQ(run.Values(22, "ModePanel"), json({{"_id", 2}, {"ModeName.text", "Capture a point"}}));
    const json back = (*run.At(22, "prefs"))["prefs"];
    EXPECT_EQ(back["Map"], 1);
    EXPECT_EQ(back["Mode"], 2);
    EXPECT_EQ(back["Character"], 1);
    EXPECT_EQ(back["Language"], 1);
    EXPECT_EQ(CyrillicLabels((*run.At(22, "texts"))["texts"]), ownName);

    // These names must match the pictures the script asks for. The size is checked as well,
    // because a file that exists may still be empty.
    for (const char* shot : {"01_menu_russian", "02_menu_english", "03_soldier_for_sale", "04_soldier_chosen",
                             "05_pistol_3_for_sale", "06_pistol_3_chosen", "07_village_capture", "08_match",
                             "09_match_settings", "10_match_resumed", "11_back_in_the_menu"}) {
        fs::path png = dir / (std::string(shot) + ".png");
        EXPECT_TRUE(fs::exists(png) && fs::file_size(png) > 0) << png;
    }
    // A failed ASSERT returns before this line and leaves the folder with its pictures for
    // inspection; a failed EXPECT does not.
    fs::remove_all(dir);
}
