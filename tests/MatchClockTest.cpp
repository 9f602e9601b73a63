// The match's clock on the real game scene: whatever holds the match (the settings panel, the
// application away, an advert over it), a camera shake, a zombie's walk and the match's one-second
// timeline stand where they were, however long the hold, and go on from there; the settings
// panel's own animation runs meanwhile. A won or lost match lets its last moment play out.
#include "AdService.h"
#include "Animator.h"
#include "CameraShake.h"
#include "GameModesContoller.h"
#include "Graphics.h"
#include "Physics.h"
#include "PlayerRotation.h"
#include "SceneLoader.h"
#include "StatisticManager.h"
#include "TestWorld.h"
#include "Ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

class MatchClock : public testing::Test {
  public:
    void SetUp() override {
        ads.Reset();
        eng::AdConfig config;
        config.appKey = "0a1b2c3d4";
        config.bannerAdUnitId = "bannerunit000001";
        config.interstitialAdUnitId = "interunit0000001";
        config.countdownSeconds = 0;
        ads.Configure(config);
        w.services.Provide<eng::AdService>(&ads);
    }
    void TearDown() override {
        if (w.scene) w.scene->Unload();
        w.scene.reset();
        ads.Reset();
    }
    // The first wave on the valley; the player does not fall to its bites.
    bool LoadMatch() {
        w.Prefs().SetInt("Mode", 0);
        w.Prefs().SetInt("Map", 0);
        std::string error;
        w.scene = eng::LoadSceneFile(std::string(ZS_DATA_DIR) + "/Scenes/scene1.json", w.services, error);
        EXPECT_TRUE(w.scene) << error;
        if (!w.scene) return false;
        w.scene->RunCreation();
        camera = w.scene->FindWithTag("MainCamera");
        sm = camera->GetComponent<StatisticManager>();
        gmc = camera->GetComponent<GameModesContoller>();
        shake = camera->GetComponent<CameraShake>();
        sm->_hp = sm->_max_HP = 100000;
        zombie = w.scene->FindWithTag("Enemie");
        EXPECT_TRUE(zombie);
        return zombie != nullptr;
    }
    // Frames with the ad service beside them, as the platform runs them.
    void Run(double seconds) {
        for (double left = seconds; left > 1e-9; left -= w.Dt()) {
            w.Frame();
            ads.Update(w.Dt());
        }
    }
    std::string ZombieSprite() const { return zombie->GetComponent<eng::SpriteRenderer>()->sprite.name; }
    eng::Vec2 SettingsWindow() const {
        return w.Find("Window")->GetComponent<eng::RectTransform>()->anchoredPosition;
    }
    // What the match shows and counts at one moment.
    struct Moment {
        eng::Vec3 camera;
        std::string zombieSprite;
        int timer = 0;
        bool operator==(const Moment&) const = default;
        friend void PrintTo(const Moment& m, std::ostream* out) {
            *out << "camera [" << m.camera.x << ", " << m.camera.y << ", " << m.camera.z << "], zombie "
                 << m.zombieSprite << ", clock " << m.timer;
        }
    };
    Moment Now() const { return {camera->LocalPosition(), ZombieSprite(), gmc->Timer}; }

    eng::AdService ads;
    test::TestWorld w{5};
    eng::GameObject* camera = nullptr;
    eng::GameObject* zombie = nullptr;
    StatisticManager* sm = nullptr;
    GameModesContoller* gmc = nullptr;
    CameraShake* shake = nullptr;
};

} // namespace

TEST_F(MatchClock, WhateverHoldsTheMatchItGoesOnFromWhereItStood) {
    struct Case {
        const char* what;
        void (*hold)(MatchClock&);
        void (*release)(MatchClock&);
    };
    const Case cases[] = {
        {"the settings panel", [](MatchClock& m) { m.sm->SettingsPanel(0); },
         [](MatchClock& m) { m.sm->SettingsPanel(1); }},
        // Away, no frame runs; back, the player finds the settings open over the paused match.
        {"the application away",
         [](MatchClock& m) {
             m.w.scene->ApplicationPause(true);
             m.w.scene->ApplicationPause(false);
         },
         [](MatchClock& m) { m.sm->SettingsPanel(1); }},
        // It takes the player away as another window does: the settings wait behind it.
        {"a rewarded advert", [](MatchClock& m) { m.ads.ShowRewardedVideo(); },
         [](MatchClock& m) {
             ASSERT_TRUE(m.ads.CloseAd(true));
             m.Run(0.5);
             m.sm->SettingsPanel(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_TRUE(LoadMatch());
        Run(2.3); // the wave's clock has had its first ticks; the advert is loaded
        const int timer = gmc->Timer;
        shake->TriggerShake(0.3f, 0.3f);
        Run(0.1);
        c.hold(*this);
        Run(w.Dt()); // the frame in which the hold began still ran
        EXPECT_TRUE(w.scene->PlayClockHeld());
        const Moment held = Now();
        EXPECT_EQ(held.timer, timer);
        EXPECT_FALSE(held.camera == (eng::Vec3{0, 0, -10})) << "mid-shake";
        const eng::Vec2 window = SettingsWindow();
        Run(0.1);
        EXPECT_FALSE(SettingsWindow() == window) << "the settings panel slides in while the match stands";
        Run(40);
        EXPECT_EQ(Now(), held);
        EXPECT_EQ(SettingsWindow(), (eng::Vec2{0, 0}));
        EXPECT_TRUE(sm->Paused);

        c.release(*this);
        const double played = w.scene->Time(eng::Clock::Play);
        Run(2 * w.Dt());
        EXPECT_FALSE(Now().camera == held.camera) << "the shake goes on";
        EXPECT_EQ(gmc->Timer, timer) << "the clock's second goes on from where it stood";
        // The shake had 0.2 s left; the next tick comes at the next whole second of play.
        Run(0.25);
        EXPECT_EQ(camera->LocalPosition(), (eng::Vec3{0, 0, -10}));
        while (gmc->Timer == timer && w.scene->Time(eng::Clock::Play) < played + 2) Run(w.Dt());
        EXPECT_EQ(gmc->Timer, timer - 1);
        const double tick = w.scene->Time(eng::Clock::Play);
        EXPECT_NEAR(tick, std::round(tick), w.Dt() / 2) << "ticks keep to whole seconds of play";
        EXPECT_NE(ZombieSprite(), held.zombieSprite) << "the walk cycle goes on";
    }
}

// A won match keeps its clock going: the shake of its last moment plays out behind the result
// panel and the victory's advert alike, so that how long the advert stays up changes nothing.
TEST_F(MatchClock, AWonMatchPlaysOutItsLastMomentBehindItsAdvert) {
    ASSERT_TRUE(LoadMatch());
    Run(1.5);
    gmc->Wave = GameModesContoller::kLastWave;
    gmc->Timer = 1; // the last wave's clock runs out at the next tick
    while (!sm->Won) Run(w.Dt());
    shake->TriggerShake(0.3f, 0.3f);
    Run(w.Dt());
    ASSERT_TRUE(ads.FullScreenAdShown());
    EXPECT_FALSE(camera->LocalPosition() == (eng::Vec3{0, 0, -10})) << "mid-shake";
    Run(0.5);
    EXPECT_EQ(camera->LocalPosition(), (eng::Vec3{0, 0, -10}));
    EXPECT_FALSE(w.scene->PlayClockHeld());
    auto* winPanel = gmc->WinPanel.get();
    ASSERT_TRUE(winPanel);
    EXPECT_TRUE(winPanel->GetBool("Active"));
    EXPECT_FALSE(winPanel->IsPlaying("Active")) << "the result panel is in place behind the advert";
    EXPECT_FALSE(sm->_settingsPanel->GetBool("Active")) << "the advert opens no settings over a result";
}

// A lost match keeps its clock going so that the shake of the fatal bite plays out behind the
// result; nothing of the match moves on with it: a grenade in flight hangs where it was, and
// neither bursts nor goes when its time is up.
TEST_F(MatchClock, ALostMatchPlaysOutItsShakeButNothingOfTheMatchExpires) {
    ASSERT_TRUE(LoadMatch());
    Run(1);
    auto* rotation = w.Find("Player")->GetComponent<PlayerRotation>();
    ASSERT_TRUE(rotation && rotation->Grenade);
    eng::GameObject* grenade = w.scene->Instantiate(rotation->Grenade.get(), {3, 3, 0}, 0);
    ASSERT_TRUE(grenade);
    Run(0.5);
    const eng::Vec3 flying = grenade->Position();
    sm->_hp = 5;
    sm->TakeDamage(5); // below 40 health it shakes the view, and at 0 the match is lost
    ASSERT_TRUE(sm->Die);
    Run(w.Dt());
    EXPECT_FALSE(camera->LocalPosition() == (eng::Vec3{0, 0, -10})) << "mid-shake";
    Run(0.5);
    EXPECT_EQ(camera->LocalPosition(), (eng::Vec3{0, 0, -10}));
    Run(30);
    ASSERT_FALSE(grenade->Destroyed() || grenade->PendingDestroy());
    EXPECT_EQ(grenade->Position(), flying);
    EXPECT_TRUE(w.scene->FindAllWithTag("Explosion").empty());
}
