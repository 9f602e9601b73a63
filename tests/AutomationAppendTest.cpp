// Script lines handed to a running game (the browser page does this): their times count from the
// moment they arrive, and a text with a bad line adds nothing.
#include "Automation.h"
#include "Platform.h"
#include "Profile.h"
#include "Scene.h"
#include "Services.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

// Does nothing and reports failure for screenshots, taps and ad commands. Its clock stays at 0, so
// the time a script sees is the one the test passes to RunTo.
class NoPlatform final : public eng::Platform {
  public:
    bool PollEvents(int&) override { return true; }
    void BeginFrame(eng::Scene&, float) override {}
    void UpdateServices(eng::Scene&, float) override {}
    void Draw(eng::Scene&) override {}
    void SceneLoaded(eng::Scene&) override {}
    void SceneUnloading(eng::Scene&) override {}
    void ApplicationPaused(bool) override {}
    bool Screenshot(eng::Scene&, const std::string&, std::string&) override { return false; }
    bool Tap(eng::Scene&, eng::Vec2, std::string&) override { return false; }
    bool AdCommand(const std::string&, std::string&) override { return false; }
    void HoldStick(const std::string&, eng::Vec2, bool) override {}
    void ScriptRan() override {}
    void LimitFrame(double, int) override {}
    double NowSeconds() override { return 0; }
};

struct Running {
    // The services and the output stream come before the automation and the scene, whose
    // initialisers use them.
    eng::Services services;
    std::ostringstream out;
    eng::Automation automation{out, services};
    eng::Scene scene{services};
    NoPlatform platform;
    // A failed ASSERT here leaves only this helper, and the test goes on with its own checks.
    void RunTo(double clock) {
        ASSERT_EQ(automation.RunDue(clock, scene, platform, true), eng::Automation::Result::Continue);
    }
};

TEST(AutomationAppend, LinesCountTheirTimeFromWhenTheyArrive) {
    Running game;
    std::string error;
    // The line arrives at 5 with a time of 1, so it is due at 6: silent at 5.5, answered at 6.0.
    // The answer carries the game's clock, not the 1 that was written.
    ASSERT_TRUE(game.automation.LoadText(R"({"t":1,"prefs":true})", error, 5.0)) << error;
    game.RunTo(5.5);
    EXPECT_EQ(game.out.str(), "");
    game.RunTo(6.0);
    EXPECT_EQ(game.out.str(), "{\"t\":6,\"prefs\":{}}\n");
}

TEST(AutomationAppend, ATextWithABadLineAddsNothing) {
    Running game;
    std::string error;
    // The first line is valid and would be due at 2, so the silence at 100 shows that it was
    // dropped with the bad one.
    EXPECT_FALSE(game.automation.LoadText("{\"t\":0,\"prefs\":true}\nnot a line\n", error, 2.0));
    EXPECT_EQ(error, "script line 2 is not a JSON object");
    EXPECT_TRUE(game.automation.Exhausted());
    game.RunTo(100);
    EXPECT_EQ(game.out.str(), "");
}

} // namespace
