// The autoplay player on the real match scene: it plays with --bot and leaves
// a match that a person started to the person.
#include "AutoPlayer.h"
#include "SceneLoader.h"
#include "TestWorld.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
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

// The sticks as the pilot last held them.
struct HeldSticks : eng::PilotControls {
    std::map<std::string, eng::Vec2> held;
    void HoldStick(const std::string& role, eng::Vec2 deflection) override { held[role] = deflection; }
    bool PressButton(const std::string&, const std::string&, int) override { return false; }
    double IdleSeconds() const override { return 100; }
    bool Headless() const override { return true; }
};

} // namespace

TEST(AutoPlayer, ShootsOnlyWhatABulletCanReachPastTheScenery) {
    // The race on the valley, which starts empty: the player three units north of a rock, a zombie
    // six units south behind it and another seven units east in the open.
    test::TestWorld w;
    w.services.Prefs().SetInt("Mode", 1);
    std::string error;
    w.scene = eng::LoadSceneFile(std::string(ZS_DATA_DIR) + "/Scenes/scene1.json", w.services, error);
    ASSERT_TRUE(w.scene) << error;
    w.scene->RunCreation();
    eng::GameObject* rock = w.scene->FindByName("Rock8");
    ASSERT_NE(rock, nullptr);
    const eng::Vec3 at = rock->Position();
    w.scene->FindWithTag("Player")->SetPosition({at.x, at.y + 3, 0});
    eng::GameObject* walker = w.scene->FindTemplate("SimpleZombie1");
    ASSERT_NE(walker, nullptr);
    w.scene->Instantiate(walker, {at.x, at.y - 3, 0}, 0);
    eng::GameObject* inTheOpen = w.scene->Instantiate(walker, {at.x + 7, at.y + 3, 0}, 0);

    AutoPlayer pilot(true);
    HeldSticks sticks;
    pilot.Drive(*w.scene, sticks);
    EXPECT_NEAR(sticks.held["aim"].x, 1, 1e-4);
    EXPECT_NEAR(sticks.held["aim"].y, 0, 1e-4);

    // With only the hidden one left it holds its fire and steps sideways to see round the rock.
    w.scene->Destroy(inTheOpen);
    w.Frame();
    pilot.Drive(*w.scene, sticks);
    EXPECT_EQ(sticks.held["aim"].x, 0);
    EXPECT_EQ(sticks.held["aim"].y, 0);
    EXPECT_GT(std::fabs(sticks.held["move"].x), 0.3f);
}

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
