// The game's events on its real scenes, heard through a recording sound back
// end: each plays its own clip at the player's effects volume, zombies groan
// now and then but never as a choir, and a burst of hits thuds once.
#include "AdService.h"
#include "AdsManager.h"
#include "Audio.h"
#include "ChangeCharacterPanel.h"
#include "EnemieController.h"
#include "GameModesContoller.h"
#include "SceneLoader.h"
#include "SettingsManager.h"
#include "StatisticManager.h"
#include "TestWorld.h"
#include "ZombieVoices.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Every start that reaches the back end: the clip, its volume and when.
class HeardSounds : public eng::AudioBackend {
  public:
    struct Heard {
        std::string clip;
        float volume;
        bool music;
        double at;
    };
    std::vector<Heard> heard;
    // While this is null, as it is during loading, a start is stamped with time 0; afterwards the
    // stamp is the scene's own clock.
    const eng::Scene* scene = nullptr;

    // The name and volume are copied at the moment of the start, so a later change to the source
    // does not alter what was recorded.
    void Play(eng::AudioSource& s) override {
        heard.push_back({s.clip.name, s.volume, s.music, scene ? scene->Time() : 0});
    }
    void Stop(eng::AudioSource&) override {}
    void VolumeChanged(eng::AudioSource&) override {}

    // The clips heard since `from`, in order, leaving out the music and the clips in `except`.
    std::vector<std::string> Clips(double from = 0, const std::vector<std::string>& except = {}) const {
        // A sound stamped exactly at `from` counts, so a test can read the clock, cause an event
        // and find its sound even within the same step.
        std::vector<std::string> clips;
        for (const Heard& h : heard)
            if (h.at >= from && !h.music && std::find(except.begin(), except.end(), h.clip) == except.end())
                clips.push_back(h.clip);
        return clips;
    }
    std::vector<double> Times(const std::string& clip) const {
        std::vector<double> times;
        for (const Heard& h : heard)
            if (h.clip == clip) times.push_back(h.at);
        return times;
    }
};

// Below every volume that scene data gives a sound of its own, so that one left unscaled shows.
constexpr float kEffectsVolume = 0.3f;
// A crowd in the match groans and gets hit on its own schedule, so tests that compare an exact
// list of clips pass these as the exceptions.
const std::vector<std::string> kZombieVoices = {"zombie_groan_1", "zombie_groan_2", "zombie_groan_3",
                                                "zombie_hit"};

// One of the game's scenes with settings already chosen and the recording back end.
struct RealScene {
    // The back end, the adverts and the settings go in before the scene is loaded and created, so
    // that anything read at creation sees them. A failed load returns early with no scene, which
    // is why each test asserts `w.scene` before going on.
    RealScene(const char* file, int mode = 0, eng::AdService* ads = nullptr) {
        w.services.Provide<eng::AudioBackend>(&sounds);
        if (ads) w.services.Provide<eng::AdService>(ads);
        w.Prefs().SetInt("FirstSession", 1);
        w.Prefs().SetFloat("SFX", kEffectsVolume);
        w.Prefs().SetFloat("Music", 0.5f);
        w.Prefs().SetInt("Mode", mode);
        std::string error;
        w.scene = eng::LoadSceneFile(std::string(ZS_DATA_DIR) + "/Scenes/" + file, w.services, error);
        EXPECT_TRUE(w.scene) << error;
        if (!w.scene) return;
        // The clock is connected before creation runs, so sounds that start on their own during
        // creation get a time from the scene.
        sounds.scene = w.scene.get();
        w.scene->RunCreation();
    }
    StatisticManager* Vitals() const { return w.Get<StatisticManager>("Main Camera"); }
    // The effects heard louder than the player's effects volume lets them be.
    std::vector<std::string> TooLoud() const {
        // Music has its own volume setting and is skipped. The small margin absorbs float
        // rounding, so a clip at exactly 0.3 passes while one left at 0.5 is reported.
        std::vector<std::string> loud;
        for (const auto& h : sounds.heard)
            if (!h.music && h.volume > kEffectsVolume + 1e-6f) loud.push_back(h.clip);
        return loud;
    }
    // Presses a button as a finger would and lets the frame run.
    void Press(const char* button) {
        w.Get<eng::Button>(button)->Press();
        w.Frames(2);
    }
    // Members are destroyed in reverse order, so this one has to stay declared above `w`.
    HeardSounds sounds; // outlives the scene, whose sources stop through it as it unloads
    test::TestWorld w;
};

} // namespace

TEST(SoundEvents, CapturedZonesSoundAndTheLastOneSoundsTheVictoryInstead) {
    RealScene match("scene1.json", 2);
    ASSERT_TRUE(match.w.scene);
    auto* controller = match.w.Get<GameModesContoller>("Main Camera");
    // Two frames pass after each capture, so the three are heard as separate events. The third has
    // to give "victory" in place of another "zone_captured", not in addition to it.
    for (int zone = 0; zone < 3; ++zone) {
        controller->ZoneCaptured();
        match.w.Frames(2);
    }
    EXPECT_EQ(match.sounds.Clips(0, kZombieVoices),
              (std::vector<std::string>{"zone_captured", "zone_captured", "victory"}));
    EXPECT_EQ(match.TooLoud(), std::vector<std::string>{});
}

TEST(SoundEvents, DefeatCriesAtOnceAndPlaysItsJingleOnceTheCryIsOver) {
    RealScene match("scene1.json");
    ASSERT_TRUE(match.w.scene);
    match.w.RunUntil(1);
    // One hit far larger than the health left goes through the heavy-damage branch and then the
    // defeat, so both cries are expected from a single call.
    match.Vitals()->TakeDamage(1000);
    const double death = match.w.Now();
    // Stopping 0.05 seconds before the delay ends proves that the jingle waits. Running on to five
    // seconds after the death then proves that it plays, and that it plays once.
    match.w.RunUntil(death + StatisticManager::kLoseJingleDelay - 0.05);
    EXPECT_EQ(match.sounds.Clips(death, kZombieVoices),
              (std::vector<std::string>{"player_hurt_heavy", "player_death"}));
    match.w.RunUntil(death + 5);
    EXPECT_EQ(match.sounds.Clips(death, kZombieVoices),
              (std::vector<std::string>{"player_hurt_heavy", "player_death", "defeat"}));
    EXPECT_EQ(match.TooLoud(), std::vector<std::string>{});
}

TEST(SoundEvents, ZombiesGroanNowAndThenNeverMoreThanTwoAtOnceAndNotWhilePaused) {
    RealScene match("scene1.json");
    ASSERT_TRUE(match.w.scene);
    match.Vitals()->_hp = match.Vitals()->_max_HP = 1e6f; // the first wave's twenty bite for a minute
    match.w.RunUntil(40);
    // Argument 0 opens the panel and pauses the match, and 1 closes it and resumes, so the match
    // is paused from 40 to 60 seconds.
    match.Vitals()->SettingsPanel(0);
    match.w.RunUntil(60);
    match.Vitals()->SettingsPanel(1);
    match.w.RunUntil(80);

    std::vector<double> groans;
    // `rfind` with position 0 can match just at the start, which makes this a prefix test that
    // takes in the numbered groans and leaves out "zombie_hit".
    for (const auto& h : match.sounds.heard)
        if (h.clip.rfind("zombie_groan_", 0) == 0) groans.push_back(h.at);
    ASSERT_FALSE(groans.empty());
    const float length = match.w.Get<ZombieVoices>("Main Camera")->_groanLength;
    // Comparing each groan with the one two places earlier is enough to rule out three at once.
    // With a length of 2, starts at 0, 1 and 1.5 would fail because 1.5 - 0 is less than 2, while
    // 0, 1 and 2 would pass.
    for (size_t i = 2; i < groans.size(); ++i)
        EXPECT_GE(groans[i] - groans[i - 2], length) << "a third groan over two at " << groans[i];
    // Each window is ten seconds long and needs at least one groan. The windows from 40 and 50 are
    // left out because the match is paused then.
    for (double from : {0.0, 10.0, 20.0, 30.0, 60.0, 70.0}) {
        SCOPED_TRACE(from);
        EXPECT_TRUE(
            std::any_of(groans.begin(), groans.end(), [&](double t) { return t >= from && t < from + 10; }));
    }
    // The 0.01 lets through a groan that starts in the very step in which the pause begins.
    EXPECT_FALSE(std::any_of(groans.begin(), groans.end(), [](double t) { return t > 40.01 && t < 60; }));
    EXPECT_EQ(match.TooLoud(), std::vector<std::string>{});
}

TEST(SoundEvents, HitZombiesThudButABurstOfHitsThudsOnce) {
    RealScene match("scene1.json");
    ASSERT_TRUE(match.w.scene);
    match.w.RunUntil(0.5);
    std::vector<eng::GameObject*> zombies = match.w.scene->FindAllWithTag("Enemie");
    // This is an assertion because the volley below indexes the first three zombies.
    ASSERT_GE(zombies.size(), 3u);
    eng::GameObject* bullet = match.w.scene->FindTemplate("PlayerBullet");
    ASSERT_TRUE(bullet);
    const double volley = match.w.Now();
    // Each bullet starts on top of its zombie, so the three hits land together instead of
    // depending on flight time.
    for (int i = 0; i < 3; ++i) match.w.scene->Instantiate(bullet, zombies[size_t(i)]->Position(), 0);
    match.w.RunUntil(volley + 1);
    EXPECT_EQ(match.sounds.Times("zombie_hit").size(), 1u) << "three hits in one step";
    // `Times` counts from the start of the scene, so the expected total rises from 1 to 2 with
    // this later hit.
    const double single = match.w.Now();
    match.w.scene->Instantiate(bullet, zombies[0]->Position(), 0);
    match.w.RunUntil(single + 1);
    EXPECT_EQ(match.sounds.Times("zombie_hit").size(), 2u) << "a hit of its own";
    EXPECT_EQ(match.TooLoud(), std::vector<std::string>{});
}

TEST(SoundEvents, ShopsRefuseWithoutCoinsSellWithThemAndClickWhenChoosing) {
    RealScene menu("scene0.json");
    ASSERT_TRUE(menu.w.scene);
    menu.w.RunUntil(0.5);
    // The steps share one scene and their order matters. Too few coins are refused, ten coins buy
    // the item, and the same button then clicks with no coins at all because the item is already
    // owned.
    struct Step {
        const char* button;
        int coins; // stored before the press
        const char* heard;
    };
    const Step steps[] = {
        {"CharacterAction", 0, "ui_denied"}, {"CharacterAction", 10, "ui_buy"},
        {"CharacterAction", 0, "ui_click"},  {"GunAction", 5, "ui_denied"},
        {"GunAction", 10, "ui_buy"},         {"GunAction", 0, "ui_click"},
    };
    menu.w.Get<eng::Button>("CharactersButton")->Press();
    menu.w.RunUntil(menu.w.Now() + 1);
    menu.w.Get<ChangeCharacterPanel>("CharacterPanel")->Next(); // the soldier, not bought yet
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.button) + " with " + std::to_string(step.coins) + " coins");
        // The change to the gun shop happens once, at the first gun step; the later gun steps find
        // the panel already active.
        if (std::string(step.button) == "GunAction" && !menu.w.Find("GunPanel")->ActiveSelf()) {
            menu.Press("CloseCharacters");
            menu.w.RunUntil(menu.w.Now() + 1);
            menu.Press("ChangeGunsButton");
            menu.w.RunUntil(menu.w.Now() + 1);
            menu.Press("GunNext"); // the second pistol, not bought yet
        }
        menu.w.Prefs().SetInt("Coins", step.coins);
        menu.w.Frames(2);
        // The time is taken after the navigation presses and two more frames, so their clicks fall
        // before it. The list must then hold exactly one clip, which also shows that a refusal or
        // a purchase does not add a click of its own.
        const double at = menu.w.Now();
        menu.Press(step.button);
        EXPECT_EQ(menu.sounds.Clips(at), std::vector<std::string>{step.heard});
    }
    EXPECT_EQ(menu.TooLoud(), std::vector<std::string>{});
}

TEST(SoundEvents, AClosedRewardedAdvertSoundsItsRewardOnce) {
    // Declared before the scene, so it is destroyed after the scene that was given a pointer to
    // it.
    eng::AdService ads;
    ads.Reset();
    eng::AdConfig config;
    config.appKey = "0a1b2c3d4";
    config.countdownSeconds = 0;
    ads.Configure(config);
    RealScene menu("scene0.json", 0, &ads);
    ASSERT_TRUE(menu.w.scene);
    // The advert service has a clock of its own, so it is advanced by the same time step as each
    // frame. The 1e-9 keeps rounding in the summed time from adding one frame too many.
    auto run = [&](double seconds) {
        const double end = menu.w.Now() + seconds;
        while (menu.w.Now() + 1e-9 < end) {
            menu.w.Frame();
            ads.Update(menu.w.Dt());
        }
    };
    run(1.5);
    ASSERT_TRUE(ads.IsRewardedVideoAvailable());
    menu.w.Get<AdsManager>("Menu")->ShowRewarded();
    run(0.1);
    const double shown = menu.w.Now();
    // Showing the advert must stay silent; the reward sound belongs to its closing.
    EXPECT_TRUE(menu.sounds.Clips(shown).empty());
    ASSERT_TRUE(ads.CloseAd(true));
    run(0.1);
    EXPECT_EQ(menu.sounds.Clips(shown), std::vector<std::string>{"ad_reward"});
    EXPECT_EQ(menu.TooLoud(), std::vector<std::string>{});
    ads.Reset();
}

TEST(SoundEvents, TurningTheEffectsDownSilencesTheButtonsToo) {
    RealScene menu("scene0.json");
    ASSERT_TRUE(menu.w.scene);
    auto* settings = menu.w.Get<SettingsManager>("SettingsCanvas");
    ASSERT_TRUE(settings);
    while (settings->SFX > 0) settings->ChangeAudio(2);
    menu.Press("PlayButton");
    // Guards the calls to `back()` below, which need at least one recorded sound.
    ASSERT_FALSE(menu.sounds.heard.empty());
    EXPECT_EQ(menu.sounds.heard.back().clip, "ui_click");
    // The click still reaches the back end at volume 0, so silence is checked by volume and not by
    // a missing start.
    EXPECT_EQ(menu.sounds.heard.back().volume, 0);
    // Argument 3 raises the effects by a step, where 2 lowered them, and the next click must carry
    // exactly the new setting.
    settings->ChangeAudio(3);
    menu.Press("PlayClose");
    EXPECT_EQ(menu.sounds.heard.back().volume, settings->SFX);
}

TEST(SoundEvents, ACrowdBitingAtOnceSnapsOnce) {
    RealScene match("scene1.json", 1);
    ASSERT_TRUE(match.w.scene);
    match.w.RunUntil(0.5);
    eng::GameObject* zombie = match.w.scene->FindTemplate("SimpleZombie1");
    const eng::Vec3 player = match.w.scene->FindWithTag("Player")->Position();
    const float health = match.Vitals()->_hp;
    // All three stand on the player, so their bites fall together within the second that follows.
    for (int i = 0; i < 3; ++i) match.w.scene->Instantiate(zombie, player, 0);
    match.w.RunUntil(1.5);
    // The health lost proves that three bites landed, so the single sound below comes from merging
    // them and not from two zombies missing.
    EXPECT_EQ(match.Vitals()->_hp, health - 3 * EnemieController::kBite);
    EXPECT_EQ(match.sounds.Times("zombie_bite").size(), 1u);
    EXPECT_EQ(match.TooLoud(), std::vector<std::string>{});
}
