// The match HUD tells a new player what the mode asks and how far along they are, in the
// language of the profile: the goal under the clock, the time on the clock bar, the numbers on the
// health and ammunition bars, and the progress line of the race and capture modes.
#include "HudReadout.h"
#include "GameRun.h"
#include "GameText.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Minutes stay unpadded while seconds take two digits: 299 is 4 * 60 + 59, so "4:59", and 9
// becomes "0:09". A count that has gone below zero, such as -2, reads as "0:00" and shows no minus
// sign.
TEST(HudReadout, ClockReadsMinutesAndSeconds) {
    struct Case {
        int seconds;
        const char* shown;
    };
    for (const Case& c : {Case{0, "0:00"}, Case{9, "0:09"}, Case{59, "0:59"}, Case{60, "1:00"},
                          Case{299, "4:59"}, Case{300, "5:00"}, Case{-2, "0:00"}})
        EXPECT_EQ(HudReadout::ClockText(c.seconds), c.shown) << c.seconds;
}

// Marks of another name stay in the text, so a line with several values can be filled one name at
// a time. In the last case a second look at the result would find fresh marks in the value just
// put in.
TEST(HudReadout, FillReplacesEveryMarkOfItsName) {
    EXPECT_EQ(GameText::Fill("{n} of {n}, {m}", "n", "3"), "3 of 3, {m}");
    EXPECT_EQ(GameText::Fill("no marks", "n", "3"), "no marks");
    EXPECT_EQ(GameText::Fill("{n}", "n", "{n}{n}"), "{n}{n}"); // a value is never read as a mark
}

// Walks the dumped texts in order and returns the first whose object name matches. The marker for
// a missing object differs from an empty string because the two mean different things here: mode 0
// expects Progress to be listed with empty text.
std::string TextOf(const json& texts, const std::string& object) {
    for (const json& t : texts)
        if (t["object"] == object) return t["text"];
    return "<not shown>";
}

// Each row runs a game of its own: the prefs go in at 0, the texts are dumped at 0.5 s, and the
// run quits at 0.6 s.
TEST(HudReadout, EachModeShowsItsGoalAndProgressInBothLanguages) {
    struct Case {
        int mode, language;
        const char *goal, *progress, *clock;
    };
    // Half a second in: the clock has stepped once, its first step running at the start.
    const Case cases[] = {
        {0, 0, "Переживите 5 волн", "", "0:59"},
        {0, 1, "Survive 5 waves", "", "0:59"},
        {1, 0, "Продержитесь, пока не кончится время", "Осталось 4:59", "4:59"},
        {1, 1, "Hold out until the clock runs out", "Time left 4:59", "4:59"},
        {2, 0, "Захватите 3 зоны: стойте в круге", "Зоны: 0/3", "4:59"},
        {2, 1, "Capture 3 zones: stand inside the ring", "Zones: 0/3", "4:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", language " + std::to_string(c.language));
        // The player starts in the middle of the village, away from every zone place.
        test::GameRun run = test::RunGame({{{"t", 0}, {"pref", "Map"}, {"int", 1}},
                                           {{"t", 0}, {"pref", "Mode"}, {"int", c.mode}},
                                           {{"t", 0}, {"pref", "Language"}, {"int", c.language}},
                                           {{"t", 0.5}, {"texts", true}},
                                           {{"t", 0.6}, {"quit", true}}});
        // The message is built only when the check fails, so taking the first error never touches
        // an empty list.
        ASSERT_TRUE(run.Errors().empty()) << run.Errors()[0];
        // The time and the key have to match the script step that asked for the dump. The pointer
        // is checked before it is followed.
        const json* line = run.At(0.5, "texts");
        ASSERT_TRUE(line);
        const json& texts = (*line)["texts"];
        EXPECT_EQ(TextOf(texts, "Goal"), c.goal);
        EXPECT_EQ(TextOf(texts, "Progress"), c.progress);
        EXPECT_EQ(TextOf(texts, "ClockValue"), c.clock);
        // Only the presence of the health and ammunition numbers matters here, so their values are
        // left open.
        EXPECT_NE(TextOf(texts, "HpValue"), "<not shown>");
        EXPECT_NE(TextOf(texts, "AmmoValue"), "<not shown>");
        if (c.mode == 0) {
            EXPECT_EQ(TextOf(texts, "WaveCounter"), c.language == 0 ? "Волна: 1" : "Wave: 1");
        }
    }
}

} // namespace

// Once the match is lost or won, its clock and every line of its mode leave the HUD with it: a
// "time left" or a wave frozen over the result panel reads as a match still running.
TEST(HudReadout, TheClockAndTheModeLinesGoWhenTheMatchIsLostOrWon) {
    // Both endings of all three modes, each in two languages, make twelve runs.
    struct Case {
        int mode;
        bool won;
    };
    const char* lines[] = {"ClockValue", "WaveCounter", "Progress", "Goal"};
    for (const Case& c :
         {Case{0, false}, Case{1, false}, Case{2, false}, Case{0, true}, Case{1, true}, Case{2, true}}) {
        for (int language : {0, 1}) {
            SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.won ? ", won" : ", lost") + ", language " +
                         std::to_string(language));
            // The steps at 1.5 s are added below, behind the one that quits at 6.1 s, so the test
            // counts on each step running at its "t" and not at its place in the list.
            std::vector<json> script = {{{"t", 0}, {"pref", "Map"}, {"int", 1}},
                                        {{"t", 0}, {"pref", "Mode"}, {"int", c.mode}},
                                        {{"t", 0}, {"pref", "Language"}, {"int", language}},
                                        {{"t", 1}, {"texts", true}},
                                        {{"t", 6}, {"texts", true}},
                                        {{"t", 6},
                                         {"probe", "Main Camera"},
                                         {"component", "StatisticManager"},
                                         {"fields", {"Die", "Paused"}}},
                                        {{"t", 6.1}, {"quit", true}}};
            const auto set = [](const char* field, int value) {
                return json{{"t", 1.5},
                            {"set", "#MainCamera"},
                            {"component", "GameModesContoller"},
                            {"field", field},
                            {"value", value}};
            };
            const auto call = [](const char* component, const char* op) {
                return json{{"t", 1.5}, {"call", "#MainCamera"}, {"component", component}, {"op", op}};
            };
            // Losing works the same way in every mode: one bite of 1000 at 1.5 s, well before the
            // look at 6 s.
            if (!c.won) {
                json bite = call("StatisticManager", "TakeDamage");
                bite["arg"] = 1000;
                script.push_back(bite);
            } else if (c.mode == 0) {
                // Wave 5 is the number the goal of this mode asks for. The timer is cut to 2 so
                // that this last wave ends before the look at 6 s.
                script.push_back(set("Wave", 5));
                script.push_back(set("Timer", 2));
            } else if (c.mode == 1) {
                script.push_back(set("Timer", 2));
            } else {
                // Three captures match the "0/3" of the progress line. Calling the controller
                // directly spares the script from walking the player into each ring.
                for (int i = 0; i < 3; ++i) script.push_back(call("GameModesContoller", "ZoneCaptured"));
            }
            test::GameRun run = test::RunGame(script);
            ASSERT_TRUE(run.Errors().empty()) << run.Errors()[0];
            const json& playing = (*run.At(1, "texts"))["texts"];
            // The clock and the goal have to be there at 1 s, or their absence at 6 s would prove
            // nothing.
            EXPECT_NE(TextOf(playing, "ClockValue"), "<not shown>");
            EXPECT_NE(TextOf(playing, "Goal"), "<not shown>");
            const json over = run.Values(6, "Main Camera", "StatisticManager");
            // Die tells the two endings apart, true for a loss and false for a win, while Paused
            // is true after both. Together they show that the HUD was read after the intended
            // ending.
            EXPECT_EQ(over["Die"], !c.won) << "the match ended the way the case asks";
            EXPECT_EQ(over["Paused"], true);
            const json& after = (*run.At(6, "texts"))["texts"];
            for (const char* line : lines) EXPECT_EQ(TextOf(after, line), "<not shown>") << line;
        }
    }
}

// The kill counter follows the count the result panel shows, as the kills come, in both languages.
TEST(HudReadout, TheKillCounterCountsUpWithTheMatchsKills) {
    for (int language : {0, 1}) {
        SCOPED_TRACE("language " + std::to_string(language));
        // Mode 1 starts with about five minutes on the clock, so all three samples up to 25 s fall
        // inside a running match.
        std::vector<json> script = {{{"t", 0}, {"pref", "Map"}, {"int", 0}},
                                    {{"t", 0}, {"pref", "Mode"}, {"int", 1}},
                                    {{"t", 0}, {"pref", "Language"}, {"int", language}}};
        const std::string sm = "StatisticManager";
        // Health and its maximum are both raised far beyond the usual, so that the player lives
        // through to the last sample and the kills go on.
        for (const char* field : {"_max_HP", "_hp"})
            script.push_back({{"t", 0.05},
                              {"set", "#MainCamera"},
                              {"component", sm},
                              {"field", field},
                              {"value", 100000}});
        const double times[] = {0.5, 12, 25};
        // The texts and the count are taken at the same moment; a kill between two separate times
        // would make them disagree.
        for (double t : times) {
            script.push_back({{"t", t}, {"texts", true}});
            script.push_back(
                {{"t", t}, {"probe", "Main Camera"}, {"component", sm}, {"fields", {"EnemiesPerRound"}}});
        }
        script.push_back({{"t", 25.1}, {"quit", true}});
        test::GameOptions options;
        options.scene = 1;
        options.seed = 7;
        options.extra = "--bot";
        const test::GameRun run = test::RunGame(script, options);
        ASSERT_TRUE(run.Errors().empty()) << run.Errors()[0];
        // Starting at -1 lets the first sample pass the "not less than before" check even with no
        // kills yet.
        int before = -1;
        for (double t : times) {
            SCOPED_TRACE("at " + std::to_string(t) + " s");
            const json* texts = run.At(t, "texts");
            ASSERT_TRUE(texts);
            const int kills = run.Values(t, "Main Camera", sm)["EnemiesPerRound"];
            // The expected line is built from the probed count, so the test does not depend on how
            // many zombies the bot kills by a given time.
            EXPECT_EQ(TextOf((*texts)["texts"], "KillCounter"),
                      (language == 0 ? "Убито: " : "Kills: ") + std::to_string(kills));
            EXPECT_GE(kills, before);
            before = kills;
        }
        EXPECT_GT(before, 0) << "the autoplay player killed nobody: the counter was never seen counting";
    }
}
