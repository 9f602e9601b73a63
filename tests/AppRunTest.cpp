// The game binary's own rules for a run: its command line, how long a
// headless run lasts, what a window needs, and which frame script commands
// belong to.
#include "GameRun.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;
using testing::HasSubstr;

TEST(AppRun, ABadNumberOfSecondsIsRefused) {
    for (const char* bad : {"abc", "-1", "0", "nan", "inf", "1e999", "5s", ""}) {
        SCOPED_TRACE(bad);
        test::GameOptions o;
        o.extra = std::string("--seconds '") + bad + "'";
        test::GameRun run = test::RunGame("", o);
        EXPECT_EQ(run.status, 2);
        EXPECT_THAT(run.log, HasSubstr("--seconds needs a number of seconds above 0"));
    }
}

TEST(AppRun, AHeadlessRunLastsAsLongAsAskedEvenPastItsScript) {
    test::GameOptions o;
    o.extra = "--fps 10 --seconds 700";
    test::GameRun run = test::RunGame("{\"t\":0,\"count\":\"Player\"}\n", o);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_THAT(run.log, HasSubstr("headless run ends after 700 s of game time"));
}

TEST(AppRun, AHeadlessRunWithoutScriptOrSecondsSaysWhenItStops) {
    test::GameOptions o;
    o.withScript = false;
    o.extra = "--fps 5";
    test::GameRun run = test::RunGame("", o);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_THAT(run.log, HasSubstr("stopping after 600 s of game time"));
}

TEST(AppRun, AWindowWithoutADisplayStopsAndPointsAtHeadless) {
    test::GameOptions o;
    o.headless = false;
    o.withScript = false;
    o.environment = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy";
    o.timeoutSeconds = 30;
    test::GameRun run = test::RunGame("", o);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.log, HasSubstr("no display found"));
    EXPECT_THAT(run.log, HasSubstr("--headless"));
}

// A script command belongs to the frame it runs in, as a tap does: a 0.2 s
// camera shake started by a command moves the camera on 24 frames at 120 fps,
// the same as one started inside a frame.
TEST(AppRun, ASequenceStartedByAScriptCommandKeepsItsFrames) {
    std::vector<json> script = {
        {{"t", 1}, {"probe", "Main Camera"}, {"component", "GameObject"}, {"fields", {"localPosition"}}},
        {{"t", 1},
         {"call", "Main Camera"},
         {"component", "StatisticManager"},
         {"op", "TakeDamage"},
         {"arg", 90}},
    };
    const int kFrames = 40;
    for (int k = 1; k <= kFrames; ++k)
        script.push_back({{"t", 1 + k / 120.0},
                          {"probe", "Main Camera"},
                          {"component", "GameObject"},
                          {"fields", {"localPosition"}}});
    script.push_back({{"t", 2}, {"quit", true}});
    test::GameOptions o;
    o.scene = 1;
    o.seed = 7;
    test::GameRun run = test::RunGame(script, o);
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
    const json rest = run.Values(1, "Main Camera", "GameObject")["localPosition"];
    ASSERT_TRUE(rest.is_array());
    int moved = 0, lastMoved = 0;
    for (int k = 1; k <= kFrames; ++k) {
        const json p = run.Values(1 + k / 120.0, "Main Camera", "GameObject")["localPosition"];
        ASSERT_TRUE(p.is_array()) << "no probe at frame " << k;
        if (p != rest) ++moved, lastMoved = k;
    }
    EXPECT_EQ(moved, 24);
    EXPECT_EQ(lastMoved, 24) << "the camera is back at rest once the shake is over";
}

} // namespace
