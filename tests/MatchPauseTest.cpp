// The real game scene, run headless with scripts: a paused match stands still
// and hurts nobody, a match ends once, and a player called away comes back to
// a paused match with the settings open.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using test::GameRun;
constexpr auto Probe = test::ProbeLine;
using test::RunGame;

const std::string kCamera = "Main Camera";
const std::string kSm = "StatisticManager";
const std::string kGmc = "GameModesContoller";

json Pref(const char* key, int value) {
    return {{"t", 0}, {"pref", key}, {"int", value}};
}
json Set(double t, const std::string& object, const std::string& component, const std::string& field,
         json value) {
    return {{"t", t}, {"set", object}, {"component", component}, {"field", field}, {"value", value}};
}
json Press(double t, const std::string& object) {
    return {{"t", t}, {"press", object}};
}
json Settings(double t, int open) {
    return {{"t", t}, {"press", {{"op", "SettingsPanel"}, {"arg", open}}}};
}
json Stick(double t, const char* role, float x, float y) {
    return {{"t", t}, {"stick", role}, {"x", x}, {"y", y}};
}
json Count(double t, const std::string& tag) {
    return {{"t", t}, {"count", tag}};
}
json Quit(double t) {
    return {{"t", t}, {"quit", true}};
}
// The first zombie of the scene put against the player, who stands at the valley's spawn point.
json ZombieOnPlayer(double t) {
    return Set(t, "#Enemie", "Body", "position", {0.6, 0});
}

int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace

TEST(MatchPause, WithTheSettingsOpenNothingMovesOrHurtsAndTheBitesGoOnWhereTheyStood) {
    // A zombie bites at 1.2 s; the settings stand open from 1.5 to 8 s while both sticks are held.
    GameRun run =
        RunGame({Pref("Mode", 0), ZombieOnPlayer(1.2), Probe(1.4, kCamera, kSm, {"_hp"}),
                 Press(1.5, "SettingsButton"), Probe(1.55, "Player", "GameObject", {"position", "rotation"}),
                 Stick(1.6, "move", 1, 0), Stick(1.6, "aim", 1, 0),
                 Probe(7.8, "Player", "GameObject", {"position", "rotation"}),
                 Probe(7.8, kCamera, kSm,
                       {"_hp", "_bullets", "EnemiesPerRound", "JoystickMove.active", "JoystickRotate.active",
                        "ButtonChangeGun.active"}),
                 Stick(7.9, "move", 0, 0), Stick(7.9, "aim", 0, 0), Press(8, "CloseSettings"),
                 Probe(8.1, kCamera, kSm, {"JoystickMove.active", "JoystickRotate.active"}),
                 // The bite due at 3.2 s comes 6.5 s of pause later.
                 Probe(9.6, kCamera, kSm, {"_hp"}), Probe(9.85, kCamera, kSm, {"_hp"}), Quit(9.9)},
                1);
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
    ASSERT_EQ(run.Values(1.4, kCamera, kSm)["_hp"], 95);
    // It only settles against the zombie that it overlaps; a walk would be 6 units a second.
    const json stood = run.Values(1.55, "Player"), later = run.Values(7.8, "Player");
    EXPECT_NEAR(later["position"][0].get<float>(), stood["position"][0].get<float>(), 0.01);
    EXPECT_NEAR(later["position"][1].get<float>(), stood["position"][1].get<float>(), 0.01);
    EXPECT_EQ(later["rotation"], stood["rotation"]);
    EXPECT_EQ(run.Values(7.8, kCamera, kSm), json({{"_hp", 95},
                                                   {"_bullets", 250},
                                                   {"EnemiesPerRound", 0},
                                                   {"JoystickMove.active", false},
                                                   {"JoystickRotate.active", false},
                                                   {"ButtonChangeGun.active", false}}));
    EXPECT_EQ(run.Values(8.1, kCamera, kSm),
              json({{"JoystickMove.active", true}, {"JoystickRotate.active", true}}));
    EXPECT_EQ(run.Values(9.6, kCamera, kSm)["_hp"], 95);
    EXPECT_EQ(run.Values(9.85, kCamera, kSm)["_hp"], 90);
}

TEST(MatchPause, ACaptureZoneFillsNothingWhileTheSettingsAreOpen) {
    // No zombie comes, so that none pushes the player off the zone. Standing on it from 1 s, the
    // player takes it on the 25th step, 24 s later, plus the 25 s the settings were open.
    GameRun run =
        RunGame({Pref("Mode", 2), Pref("Map", 2), Set(0.5, kCamera, kGmc, "AllZombies", json::array()),
                 Set(1, "Player", "GameObject", "position", {14.5, 2.3}), Settings(5.5, 0),
                 Probe(5.6, "#Zone", "Zone", {"fill"}), Probe(30.4, "#Zone", "Zone", {"fill"}),
                 Settings(30.5, 1), Probe(49.5, kCamera, kGmc, {"ZoneCounter"}),
                 Probe(50.5, kCamera, kGmc, {"ZoneCounter"}), Quit(50.6)},
                1);
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
    EXPECT_EQ(run.Values(30.4, "#Zone"), run.Values(5.6, "#Zone"));
    EXPECT_EQ(run.Values(49.5, kCamera, kGmc)["ZoneCounter"], 0);
    EXPECT_EQ(run.Values(50.5, kCamera, kGmc)["ZoneCounter"], 1);
}

// A match played to its end with a zombie touching the player, the advert closed and the
// settings opened and closed on the result panel: one result, nothing after it.
TEST(MatchPause, AMatchEndsOnceAndStaysOverWhateverTheSettingsPanelDoes) {
    struct Case {
        const char* what;
        int mode;
        int clock;                // the race clock from 0.5 s: it runs out that many seconds later
        std::vector<json> ending; // with the zombie touching from 10 s
        bool won;
    };
    const Case cases[] = {
        // The first wave's crowd must not end the match first.
        {"waves, the last wave's clock runs out",
         0,
         60,
         {Set(0.5, kCamera, kSm, "_hp", 1000), Set(11, kCamera, kGmc, "Wave", 5),
          Set(11, kCamera, kGmc, "Timer", 1)},
         true},
        {"race, the clock runs out", 1, 12, {}, true},
        {"race, bitten to death before the clock runs out",
         1,
         20,
         {Set(10.5, kCamera, kSm, "_hp", 5)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<json> script = {
            Pref("Mode", c.mode),
            Set(0.5, kCamera, kGmc, "Timer", c.clock),
            ZombieOnPlayer(10),
            Probe(14, kCamera, kSm, {"_hp", "SFX_Source.plays"}),
            Count(14, "Enemie"),
            Settings(15, 0),
            Settings(16, 1),
            Probe(40, kCamera, kSm, {"_hp", "SFX_Source.plays", "Paused", "Die", "_losePanel.Active"}),
            Probe(40, kCamera, kGmc, {"WinPanel.Active"}),
            Count(40, "Enemie"),
            Quit(40.1)};
        script.insert(script.end(), c.ending.begin(), c.ending.end());
        if (c.won) script.push_back({{"t", 14.5}, {"ad", "close"}}); // the victory's advert
        test::GameOptions options;
        options.scene = 1;
        options.seed = 7;
        GameRun run = RunGame(script, options);
        ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
        const json atEnd = run.Values(14, kCamera, kSm);
        const json later = run.Values(40, kCamera, kSm);
        EXPECT_EQ(later["_hp"], atEnd["_hp"]) << "no bite after the end";
        EXPECT_EQ(later["SFX_Source.plays"], atEnd["SFX_Source.plays"]) << "no second jingle, no bite";
        EXPECT_EQ(later["Paused"], true);
        EXPECT_EQ(later["Die"], !c.won);
        EXPECT_EQ(later["_losePanel.Active"], !c.won);
        EXPECT_EQ(run.Values(40, kCamera, kGmc)["WinPanel.Active"], c.won);
        // Nothing spawns and nothing walks onto the player; a crowd only settles against itself.
        const json& crowd = (*run.At(14, "count", "Enemie"))["positions"];
        const json& crowdLater = (*run.At(40, "count", "Enemie"))["positions"];
        ASSERT_EQ(crowdLater.size(), crowd.size());
        for (size_t i = 0; i < crowd.size(); ++i)
            for (int axis : {0, 1})
                EXPECT_NEAR(crowdLater[i][axis].get<float>(), crowd[i][axis].get<float>(), 0.01)
                    << "zombie " << i;
        EXPECT_EQ(Occurrences(run.log, "InterstitialOnAdDisplayedEvent"), c.won ? 1 : 0);
        EXPECT_EQ(Occurrences(run.log, "InterstitialOnAdDisplayFailedEvent"), 0);
    }
}

// Another window, the minimised game, or a phone's home screen: the player comes back to the
// settings over a match that stood still meanwhile.
TEST(MatchPause, APlayerCalledAwayComesBackToThePausedMatchWithTheSettingsOpen) {
    struct Case {
        const char* what;
        json away, back;
    };
    const Case cases[] = {
        {"the window loses the focus", {{"focus", "lost"}}, {{"focus", "gained"}}},
        {"the application goes to the background", {{"app", "pause"}}, {{"app", "resume"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json away = c.away, back = c.back;
        away["t"] = 2;
        back["t"] = 12;
        GameRun run = RunGame({Pref("Mode", 0), ZombieOnPlayer(1.2), Probe(1.9, kCamera, kSm, {"_hp"}),
                               Probe(1.9, kCamera, kGmc, {"Timer"}), away, back,
                               Probe(14, kCamera, kSm, {"_hp", "Paused", "_settingsPanel.Active"}),
                               Probe(14, kCamera, kGmc, {"Timer"}), Quit(14.1)},
                              1);
        ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
        EXPECT_EQ(run.Values(14, kCamera, kSm), json({{"_hp", run.Values(1.9, kCamera, kSm)["_hp"]},
                                                      {"Paused", true},
                                                      {"_settingsPanel.Active", true}}));
        // At most the tick due as the player left: the clock stood still from then on.
        EXPECT_GE(run.Values(14, kCamera, kGmc)["Timer"].get<int>(),
                  run.Values(1.9, kCamera, kGmc)["Timer"].get<int>() - 1);
    }
}

// The sticks and the weapon button come back with the settings' close only into a match still
// played; over a victory or a defeat the result panel keeps the screen, whatever opened the
// settings and however they closed.
TEST(MatchPause, ClosingTheSettingsBringsTheControlsBackOnlyIntoAMatchStillPlayed) {
    const json openByButton = Press(14, "SettingsButton"), closeByButton = Press(16, "CloseSettings");
    const json openByKey = {{"t", 14}, {"key", "Escape"}}, closeByKey = {{"t", 16}, {"key", "Escape"}};
    const json away = {{"t", 14}, {"focus", "lost"}}, back = {{"t", 15}, {"focus", "gained"}};
    const json advertClosed = {{"t", 7}, {"ad", "close"}}; // the victory's
    const std::vector<json> bitten = {Set(10, kCamera, kSm, "_hp", 5), ZombieOnPlayer(10)};
    struct Case {
        const char* what;
        int clock; // the race clock from 0.5 s
        std::vector<json> ending;
        std::vector<json> openAndClose;
        bool played;
    };
    const Case cases[] = {
        {"played, the settings button and Close", 60, {}, {openByButton, closeByButton}, true},
        {"played, Esc and Esc", 60, {}, {openByKey, closeByKey}, true},
        {"played, called away and back, then Close", 60, {}, {away, back, closeByButton}, true},
        {"won, the settings button and Close", 5, {advertClosed}, {openByButton, closeByButton}, false},
        {"won, the settings button and Esc", 5, {advertClosed}, {openByButton, closeByKey}, false},
        {"lost, the settings button and Close", 60, bitten, {openByButton, closeByButton}, false},
        {"lost, the settings button and Esc", 60, bitten, {openByButton, closeByKey}, false},
    };
    const std::vector<std::string> controls = {"JoystickMove.active", "JoystickRotate.active",
                                               "ButtonChangeGun.active"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> afterFields = controls;
        afterFields.insert(afterFields.end(), {"Paused", "_settingsPanel.Active", "Weapons.active"});
        std::vector<json> script = {Pref("Mode", 1),
                                    Set(0.5, kCamera, kGmc, "Timer", c.clock),
                                    Probe(13, kCamera, kSm, controls),
                                    Probe(15.5, kCamera, kSm, controls),
                                    Probe(17, kCamera, kSm, afterFields),
                                    Quit(17.1)};
        script.insert(script.end(), c.ending.begin(), c.ending.end());
        script.insert(script.end(), c.openAndClose.begin(), c.openAndClose.end());
        test::GameOptions options;
        options.scene = 1;
        GameRun run = RunGame(script, options);
        ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
        const json shown = {{"JoystickMove.active", c.played},
                            {"JoystickRotate.active", c.played},
                            {"ButtonChangeGun.active", c.played}};
        const json hidden = {{"JoystickMove.active", false},
                             {"JoystickRotate.active", false},
                             {"ButtonChangeGun.active", false}};
        EXPECT_EQ(run.Values(13, kCamera, kSm), shown) << "before the settings";
        EXPECT_EQ(run.Values(15.5, kCamera, kSm), hidden) << "with the settings open";
        const json after = run.Values(17, kCamera, kSm);
        EXPECT_EQ(after["_settingsPanel.Active"], false);
        EXPECT_EQ(after["Paused"], !c.played);
        EXPECT_EQ(after["Weapons.active"], c.played) << "the weapon bar under a result panel";
        for (const std::string& field : controls) EXPECT_EQ(after[field], c.played) << field;
    }
}

// A bullet in flight when the settings open stands where it was for the whole pause, hits
// nothing and does not run out of time behind the panel; closed, it flies on and lives out the
// rest of its three seconds.
TEST(MatchPause, ABulletInFlightStandsStillThroughThePauseAndLivesOutItsTimeAfter) {
    // The pistol's first shot leaves 0.5 s after the aim is held, and flies for almost half a second.
    GameRun run =
        RunGame({Pref("Mode", 1), Stick(1, "aim", 0, 1), Stick(1.6, "aim", 0, 0), Count(1.55, "SimpleBullet"),
                 Press(1.7, "SettingsButton"), Count(1.75, "SimpleBullet"), Count(11.6, "SimpleBullet"),
                 Press(11.7, "CloseSettings"), Count(11.8, "SimpleBullet"), Count(14.45, "SimpleBullet"),
                 Count(14.6, "SimpleBullet"), Quit(14.7)},
                1);
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
    ASSERT_EQ(run.Count(1.55, "SimpleBullet"), 1) << "the shot has left";
    ASSERT_EQ(run.Count(1.75, "SimpleBullet"), 1);
    const json& paused = (*run.At(1.75, "count", "SimpleBullet"))["positions"];
    ASSERT_EQ(run.Count(11.6, "SimpleBullet"), 1) << "ten seconds of pause are no lifetime";
    EXPECT_EQ((*run.At(11.6, "count", "SimpleBullet"))["positions"], paused);
    ASSERT_EQ(run.Count(11.8, "SimpleBullet"), 1);
    EXPECT_GT((*run.At(11.8, "count", "SimpleBullet"))["positions"][0][1].get<float>(),
              paused[0][1].get<float>() + 1)
        << "it flies on from where it stood";
    // Fired at 1.5 s, paused 10 s: three seconds of match time end at 14.5 s.
    EXPECT_EQ(run.Count(14.45, "SimpleBullet"), 1);
    EXPECT_EQ(run.Count(14.6, "SimpleBullet"), 0);
}
