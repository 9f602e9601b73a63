// The autoplay player on the real match scene: it plays with --bot and leaves
// a match that a person started to the person.
#include "AutoPlayer.h"
#include "SceneLoader.h"
#include "TestWorld.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The sticks and buttons as the pilot would take them, with a person who has just touched the screen.
struct Controls : eng::PilotControls {
    int heldOff = 0; // holds with a deflection other than (0, 0)
    int presses = 0;
    void HoldStick(const std::string&, eng::Vec2 deflection) override {
        if (deflection.x != 0 || deflection.y != 0) ++heldOff;
    }
    bool PressButton(const std::string&, const std::string&, int) override {
        ++presses;
        return true;
    }
    double IdleSeconds() const override { return 0.5; }
    bool Headless() const override { return false; }
};

} // namespace

TEST(AutoPlayer, PlaysWithBotButLeavesAPersonsMatchAlone) {
    for (bool bot : {true, false}) {
        SCOPED_TRACE(bot ? "--bot" : "a person's match");
        test::TestWorld w;
        std::string error;
        w.scene = eng::LoadSceneFile(std::string(ZS_DATA_DIR) + "/Scenes/scene1.json", w.services, error);
        ASSERT_TRUE(w.scene) << error;
        w.scene->RunCreation();
        AutoPlayer pilot(bot);
        Controls controls;
        while (w.Now() < 5) {
            pilot.Drive(*w.scene, controls);
            w.Frame();
        }
        EXPECT_EQ(controls.heldOff > 0, bot);
        if (!bot) {
            EXPECT_EQ(controls.presses, 0);
        }
    }
}
