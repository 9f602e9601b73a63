// "Play again" on either result panel starts a new match of the same map, mode and character at
// once, in the player's language, without the way through the menu.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Ends a match on purpose, presses "Play again" on the panel that follows, and checks that the
// next match kept the choices but not the state of the old one. Each row becomes a timed script
// that stores the choices at 0 s, ends the match at 1 s, probes the finished match at 6 s, presses
// the button at 6.1 s and probes again at 6.6 s. The game runs the whole script first, and the
// checks then read the recorded values back by time, object and component. A probe's time in the
// script must therefore equal the time asked for in the checks.
TEST(PlayAgain, EitherResultPanelStartsTheSameMatchAgain) {
    struct Case {
        bool won;
        int map, mode, character, language;
    };
    // Each row has at least one choice of map, mode or character that is not 0, so a restart that
    // fell back to zeros would fail in every row.
    const Case cases[] = {
        {false, 2, 1, 1, 0},
        {true, 1, 1, 2, 1},
        {false, 0, 2, 0, 1},
        {true, 2, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.won ? "won" : "lost") + ", map " + std::to_string(c.map) + ", mode " +
                     std::to_string(c.mode) + ", character " + std::to_string(c.character));
        // Every entry this builds acts at 1 s, the moment the match is steered to its end.
        const auto set = [](const char* component, const char* field, int value) {
            return json{{"t", 1},
                        {"set", "#MainCamera"},
                        {"component", component},
                        {"field", field},
                        {"value", value}};
        };
        std::vector<json> script = {{{"t", 0}, {"pref", "Map"}, {"int", c.map}},
                                    {{"t", 0}, {"pref", "Mode"}, {"int", c.mode}},
                                    {{"t", 0}, {"pref", "Character"}, {"int", c.character}},
                                    {{"t", 0}, {"pref", "Language"}, {"int", c.language}}};
        if (!c.won) {
            // 1000 damage is meant to kill in one call. The probe at 6 s confirms it through
            // `Die`, so a character that survived would stop the test there and not at a confusing
            // later check.
            script.push_back({{"t", 1},
                              {"call", "#MainCamera"},
                              {"component", "StatisticManager"},
                              {"op", "TakeDamage"},
                              {"arg", 1000}});
        } else if (c.mode == 0) {
            // The match is moved close to its end instead of being played through. With `Timer` at
            // 2 from 1 s on, it has to be over by the probe at 6 s.
            script.push_back(set("GameModesContoller", "Wave", 5));
            script.push_back(set("GameModesContoller", "Timer", 2));
        } else if (c.mode == 1) {
            script.push_back(set("GameModesContoller", "Timer", 2));
        } else {
            for (int i = 0; i < 3; ++i)
                script.push_back({{"t", 1},
                                  {"call", "#MainCamera"},
                                  {"component", "GameModesContoller"},
                                  {"op", "ZoneCaptured"}});
        }
        // The panel name is the prefix of the button's object name: a won match presses
        // "WinPlayAgainButton", a lost one "LosePlayAgainButton".
        const std::string panel = c.won ? "Win" : "Lose";
        const json fields = {"ChoosedMap", "ChoosedMode", "Timer"};
        // The same fields are probed before and after the press, so `Die` and `Paused` can be seen
        // to change back.
        const json vitals = {"Die", "Paused", "ChoosedCharacter", "EnemiesPerRound"};
        script.push_back({{"t", 6}, {"texts", true}});
        script.push_back(
            {{"t", 6}, {"probe", "Main Camera"}, {"component", "StatisticManager"}, {"fields", vitals}});
        // The victory's advert covers the panel until it is closed (a match under it would pause).
        if (c.won) script.push_back({{"t", 6}, {"ad", "close"}});
        // The press comes after the probes at 6 s, which must still see the finished match, and
        // half a second before the next probe, which leaves the new match time to load.
        script.push_back({{"t", 6.1}, {"press", panel + "PlayAgainButton"}});
        script.push_back(
            {{"t", 6.6}, {"probe", "Main Camera"}, {"component", "GameModesContoller"}, {"fields", fields}});
        script.push_back(
            {{"t", 6.6}, {"probe", "Main Camera"}, {"component", "StatisticManager"}, {"fields", vitals}});
        script.push_back({{"t", 6.6}, {"texts", true}});
        script.push_back({{"t", 6.7}, {"quit", true}});
        test::GameOptions options;
        options.scene = 1;
        options.seed = 7;
        const test::GameRun run = test::RunGame(script, options);
        ASSERT_TRUE(run.Errors().empty()) << run.Errors()[0];

        const json over = run.Values(6, "Main Camera", "StatisticManager");
        ASSERT_EQ(over["Die"], !c.won) << "the match did not end the way the case asks";
        ASSERT_EQ(over["Paused"], true);
        const json match = run.Values(6.6, "Main Camera", "GameModesContoller");
        const json again = run.Values(6.6, "Main Camera", "StatisticManager");
        // This must come before the lookups below, because nlohmann's const `operator[]` with a
        // key throws on a null value.
        ASSERT_FALSE(match.is_null()) << "no match after Play again";
        EXPECT_EQ(match["ChoosedMap"], c.map);
        EXPECT_EQ(match["ChoosedMode"], c.mode);
        EXPECT_EQ(again["ChoosedCharacter"], c.character);
        EXPECT_EQ(again["Die"], false);
        EXPECT_EQ(again["Paused"], false);
        EXPECT_EQ(again["EnemiesPerRound"], 0);
        // A won row of mode 0 or 1 had set the timer to 2, so a clock carried over from the old
        // match could not be above 2.
        EXPECT_GT(match["Timer"].get<int>(), 2) << "the clock starts over";
    }
}

// Both panels name the button in the player's language.
TEST(PlayAgain, TheButtonSpeaksThePlayersLanguage) {
    for (int language : {0, 1}) {
        const test::GameRun run = test::RunGame({{{"t", 0}, {"pref", "Language"}, {"int", language}},
                                                 {{"t", 1},
                                                  {"call", "#MainCamera"},
                                                  {"component", "StatisticManager"},
                                                  {"op", "TakeDamage"},
                                                  {"arg", 1000}},
                                                 {{"t", 4}, {"texts", true}},
                                                 {{"t", 4.1}, {"quit", true}}});
        ASSERT_TRUE(run.Errors().empty()) << run.Errors()[0];
        const json* texts = run.At(4, "texts");
        // The labels are read through this pointer, so a run that recorded no texts at 4 s has to
        // stop here.
        ASSERT_TRUE(texts);
        std::vector<std::string> labels;
        for (const json& t : (*texts)["texts"])
            if (t["object"] == "Label") labels.push_back(t["text"]);
        const std::string playAgain = language == 0 ? "Ещё раз" : "Play again";
        // Other labels may be on the screen too, so the caption only has to be among them, in any
        // order. On failure the message lists all labels found.
        EXPECT_NE(std::find(labels.begin(), labels.end(), playAgain), labels.end())
            << testing::PrintToString(labels);
    }
}

} // namespace
