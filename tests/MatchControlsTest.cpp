// The real game scene, run headless with scripts: the keyboard's aim keys
// alone fire, and the settings panel's post-processing switch reaches both
// screen effects.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using test::GameRun;
// A using-declaration cannot give a new name, so the shorter one is a constant.
constexpr auto Probe = test::ProbeLine;
using test::RunGame;

// The key stays down from a line with hold true until one with hold false, so a release needs its
// own line.
json Key(double t, const std::string& key, bool hold) {
    return {{"t", t}, {"key", key}, {"hold", hold}};
}
// Takes json because a press names either an object, such as "VideoTab", or an operation with its
// argument.
json Press(double t, json what) {
    return {{"t", t}, {"press", what}};
}
json Quit(double t) {
    return {{"t", t}, {"quit", true}};
}

} // namespace

TEST(MatchControls, AnAimKeyAloneTurnsAndFiresStraightUpOrDown) {
    struct Case {
        const char* key;
        float rotation;
    };
    // Degrees counted anticlockwise from facing right: up is 90, left 180. Each key gets a fresh
    // run, so no turn or spent bullet carries over.
    for (const Case& c : {Case{"Up", 90}, Case{"Down", -90}, Case{"Left", 180}}) {
        SCOPED_TRACE(c.key);
        GameRun run = RunGame({{{"t", 0}, {"pref", "Mode"}, {"int", 0}},
                               Key(1, c.key, true),
                               Probe(4, "Player", "GameObject", {"rotation"}),
                               Probe(4, "Main Camera", "StatisticManager", {"_bullets"}),
                               Probe(4, "AimStick", "Joystick", {"held"}),
                               Key(4.1, c.key, false),
                               Probe(4.2, "AimStick", "Joystick", {"held"}),
                               Quit(4.3)},
                              1);
        ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
        EXPECT_NEAR(run.Values(4, "Player")["rotation"].get<float>(), c.rotation, 1e-3);
        // An unfired match holds 250 bullets, so any lower count proves a shot in the 3 s the key
        // was down.
        EXPECT_LT(run.Values(4, "Main Camera")["_bullets"].get<float>(), 250);
        EXPECT_EQ(run.Values(4, "AimStick")["held"], true);
        // The key went up at 4.1 s, so the stick must let go within 0.1 s.
        EXPECT_EQ(run.Values(4.2, "AimStick")["held"], false);
    }
}

TEST(MatchControls, ThePostProcessingSwitchTurnsBothScreenEffectsOffAndOn) {
    const std::vector<std::string> effects = {"PostVignette", "PostChromatic"};
    // Both ChangeVideo presses carry the same argument 0: the one at 2 s turns the effects off,
    // the one at 3 s on again.
    std::vector<json> script = {{{"t", 0}, {"pref", "Mode"}, {"int", 0}},
                                Press(1, "SettingsButton"),
                                Press(1.5, "VideoTab"),
                                Press(2, {{"op", "ChangeVideo"}, {"arg", 0}}),
                                Press(3, {{"op", "ChangeVideo"}, {"arg", 0}}),
                                Quit(3.2)};
    // These probes land behind Quit in the list, which does no harm: a line runs by its time, not
    // its place.
    for (const std::string& e : effects) {
        script.push_back(Probe(1, e, "GameObject", {"active"}));
        script.push_back(Probe(2.1, e, "GameObject", {"active"}));
        script.push_back(Probe(3.1, e, "GameObject", {"active"}));
    }
    GameRun run = RunGame(script, 1);
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
    for (const std::string& e : effects) {
        SCOPED_TRACE(e);
        EXPECT_EQ(run.Values(1, e)["active"], true);
        EXPECT_EQ(run.Values(2.1, e)["active"], false);
        EXPECT_EQ(run.Values(3.1, e)["active"], true);
    }
}
