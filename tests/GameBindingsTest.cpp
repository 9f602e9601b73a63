// The game's keys on its real scenes: Esc (a pad's Start or Back) closes the
// panel that is open as its own close button does, and with none open opens
// the settings; Enter goes from the menu to the map and mode panel and on into the match.
#include "GameBindings.h"
#include "ChangeGunPanel.h"
#include "GameModesContoller.h"
#include "SceneLoader.h"
#include "StatisticManager.h"
#include "TestWorld.h"
#include "UiSystem.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Loads one of the game's real scene files into a test world, asks which button a key binding
// would press at that moment, presses it and lets a second pass. The tests walk through the menu
// and the match this way and read the result from the next bound button, from the active state of
// panels, or from the scene number left pending in the world's services. Each test checks that the
// scene loaded before it asks for a button, since the lookup dereferences it.
struct RealScene {
    explicit RealScene(const char* file) {
        std::string error;
        w.scene = eng::LoadSceneFile(std::string(ZS_DATA_DIR) + "/Scenes/" + file, w.services, error);
        EXPECT_TRUE(w.scene) << error;
        if (w.scene) w.scene->RunCreation();
    }
    // The button the binding would press now, by name ("" for none).
    std::string Bound(GameBinding binding) const {
        eng::Button* b = eng::UiSystem::FindBoundButton(*w.scene, GameBindings()[binding]);
        return b ? b->gameObject().Name() : "";
    }
    // Presses it, as the key would, and lets the panels' animations finish.
    void Press(GameBinding binding) {
        // With no bound button nothing is pressed, but the second still passes, so a missing
        // button shows up in the checks after the press.
        if (eng::Button* b = eng::UiSystem::FindBoundButton(*w.scene, GameBindings()[binding])) b->Press();
        w.RunUntil(w.Now() + 1);
    }
    test::TestWorld w;
};

} // namespace

TEST(GameBindings, EscClosesEachMenuPanelAndOtherwiseOpensTheSettings) {
    RealScene menu("scene0.json");
    ASSERT_TRUE(menu.w.scene);
    menu.w.RunUntil(0.5);
    EXPECT_EQ(menu.Bound(kBindingBack), "SettingsButton");
    menu.Press(kBindingBack);
    EXPECT_EQ(menu.Bound(kBindingBack), "CloseSettings") << "a second Esc closes what the first opened";
    menu.Press(kBindingBack);
    EXPECT_EQ(menu.Bound(kBindingBack), "SettingsButton");

    // Each round relies on the one before having closed its panel, so that the next opener is
    // pressed from the main panel.
    for (const auto& [opener, closer] :
         {std::pair{"CharactersButton", "CloseCharacters"}, std::pair{"ChangeGunsButton", "CloseGun"},
          std::pair{"PlayButton", "PlayClose"}}) {
        menu.w.Get<eng::Button>(opener)->Press();
        menu.w.RunUntil(menu.w.Now() + 1);
        EXPECT_EQ(menu.Bound(kBindingBack), closer) << opener;
        menu.Press(kBindingBack);
        EXPECT_TRUE(menu.w.Find("MainPanel")->ActiveSelf()) << closer;
    }
}

TEST(GameBindings, EnterGoesThroughTheMapAndModePanelIntoTheMatch) {
    RealScene menu("scene0.json");
    ASSERT_TRUE(menu.w.scene);
    EXPECT_EQ(menu.Bound(kBindingStart), "PlayButton");
    menu.Press(kBindingStart);
    EXPECT_EQ(menu.Bound(kBindingStart), "StartButton");
    menu.Press(kBindingStart);
    // The press leaves a request in the services for the test to take: 1 after the menu's start
    // button, 0 when a result panel leads back to the menu.
    EXPECT_EQ(menu.w.services.TakePendingScene(), 1);
}

TEST(GameBindings, EscOpensAndClosesTheMatchSettings) {
    RealScene match("scene1.json");
    ASSERT_TRUE(match.w.scene);
    auto* vitals = match.w.Get<StatisticManager>("Main Camera");
    match.w.RunUntil(0.5);
    EXPECT_EQ(match.Bound(kBindingBack), "SettingsButton");
    match.Press(kBindingBack);
    EXPECT_TRUE(vitals->Paused);
    EXPECT_EQ(match.Bound(kBindingBack), "CloseSettings");
    match.Press(kBindingBack);
    EXPECT_FALSE(vitals->Paused);
    EXPECT_FALSE(match.w.Find("SettingsPanel")->ActiveSelf());
}

TEST(GameBindings, EscAndEnterLeaveAResultPanelForTheMenuInsteadOfOpeningTheSettings) {
    for (bool won : {false, true}) {
        for (GameBinding binding : {kBindingBack, kBindingStart}) {
            SCOPED_TRACE(std::string(won ? "won" : "lost") + (binding == kBindingBack ? ", Esc" : ", Enter"));
            // Each pair of outcome and key gets a match of its own, since a press leaves a scene
            // request behind.
            RealScene match("scene1.json");
            ASSERT_TRUE(match.w.scene);
            match.w.RunUntil(0.5);
            if (won) {
                // This test stores no mode; three captures reported straight to the controller are
                // enough to win.
                for (int zone = 0; zone < 3; ++zone)
                    match.w.Get<GameModesContoller>("Main Camera")->ZoneCaptured();
            } else {
                match.w.Get<StatisticManager>("Main Camera")->TakeDamage(1000);
            }
            match.w.RunUntil(2);
            EXPECT_EQ(match.Bound(binding), won ? "WinMenuButton" : "LoseMenuButton");
            match.Press(binding);
            EXPECT_FALSE(match.w.Find("SettingsPanel")->ActiveSelf());
            EXPECT_EQ(match.w.services.TakePendingScene(), 0);
        }
    }
}
