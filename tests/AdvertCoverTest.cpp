// A full-screen advert covers what is under it: keys press nothing there, the
// idle demonstration waits for it and plays on a scratch profile, a reward is
// the player's whenever it comes, and a player who asks for an advert when
// none can be shown is told so. On the real scenes.
#include "AdService.h"
#include "AdStandIn.h"
#include "AutoPlayer.h"
#include "GameModesContoller.h"
#include "GameRun.h"
#include "MenuAnimatorController.h"
#include "MenuBalance.h"
#include "SceneLoader.h"
#include "StatisticManager.h"
#include "TestWorld.h"
#include "UiSystem.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using test::GameRun;
constexpr auto Probe = test::ProbeLine;
using test::RunGame;

json Key(double t, const std::string& key) {
    return {{"t", t}, {"key", key}};
}

// The ad stand-in as the game's data sets it up, its close button shown at once.
class AdvertCover : public test::AdStandInTest {
  protected:
    void SetUp() override {
        AdStandInTest::SetUp();
        w.services.Provide<eng::AdService>(&ads);
    }
    void TearDown() override {
        if (w.scene) w.scene->Unload();
        w.scene.reset();
        AdStandInTest::TearDown();
    }
    bool LoadScene(int index) {
        std::string error;
        auto scene = eng::LoadSceneFile(
            std::string(ZS_DATA_DIR) + "/Scenes/scene" + std::to_string(index) + ".json", w.services, error);
        EXPECT_TRUE(scene) << error;
        if (!scene) return false;
        if (w.scene) w.scene->Unload();
        w.scene = std::move(scene);
        w.scene->RunCreation();
        return true;
    }
    // Frames with the service beside them, as the platform runs them; a requested scene comes in.
    void Run(double seconds, AutoPlayer* pilot = nullptr, eng::PilotControls* controls = nullptr) {
        for (double left = seconds; left > 1e-9; left -= w.Dt()) {
            if (pilot) pilot->Drive(*w.scene, *controls);
            w.Frame();
            ads.Update(w.Dt());
            if (auto next = w.services.TakePendingScene()) LoadScene(*next);
        }
    }
    bool InMatch() const { return !w.scene->ComponentsOf<GameModesContoller>().empty(); }
    bool InMenu() const { return !w.scene->ComponentsOf<MenuAnimatorController>().empty(); }

    test::TestWorld w{7};
};

// The pilot's hands on the real buttons, with a person who has been away for as long as `idle` says.
struct Hands : eng::PilotControls {
    eng::Scene* scene = nullptr;
    double idle = 100;
    void HoldStick(const std::string&, eng::Vec2) override {}
    bool PressButton(const std::string& component, const std::string& operation, int argument) override {
        eng::Button* b = eng::UiSystem::FindButtonFor(*scene, component, operation, argument);
        if (b) b->Press();
        return b != nullptr;
    }
    double IdleSeconds() const override { return idle; }
    bool Headless() const override { return false; }
};

} // namespace

TEST(AdvertCoverScript, KeysPressNothingUnderAFullScreenAdvert) {
    const std::vector<std::string> active = {"Active"};
    GameRun run = RunGame({{{"t", 2}, {"press", "AdButton"}},
                           Key(2.5, "Return"),
                           Key(3, "Return"),
                           Key(3.5, "Escape"),
                           Probe(4, "PlayPanel", "Animator", active),
                           Probe(4, "SettingsPanel", "Animator", active),
                           {{"t", 4}, {"count", "Enemie"}},
                           {{"t", 4.5}, {"ad", "close"}},
                           Key(5, "Return"),
                           Probe(5.5, "PlayPanel", "Animator", active),
                           {{"t", 5.6}, {"quit", true}}},
                          0);
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
    EXPECT_EQ(run.Values(4, "PlayPanel")["Active"], false);
    EXPECT_EQ(run.Values(4, "SettingsPanel")["Active"], false);
    EXPECT_NE(run.log.find("RewardedVideoOnAdOpenedEvent"), std::string::npos) << "the advert was on screen";
    EXPECT_EQ(run.Values(5.5, "PlayPanel")["Active"], true) << "with the advert gone the key works again";
}

TEST(AdvertCoverScript, ARewardPaidDuringAMatchIsKeptByTheNextCoinPickup) {
    GameRun run = RunGame({{{"t", 0}, {"pref", "Coins"}, {"int", 37}},
                           {{"t", 1.5}, {"call", "Ads"}, {"component", "AdsManager"}, {"op", "ShowRewarded"}},
                           {{"t", 2}, {"ad", "close"}},
                           {{"t", 3},
                            {"call", "#MainCamera"},
                            {"component", "StatisticManager"},
                            {"op", "ItemCollected"},
                            {"arg", 3}},
                           {{"t", 3.5}, {"prefs", true}},
                           {{"t", 3.6}, {"quit", true}}},
                          1);
    ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
    EXPECT_EQ((*run.At(3.5, "prefs"))["prefs"]["Coins"], 48);
}

TEST_F(AdvertCover, ThePlayerIsToldInTheirLanguageWhenNoRewardedAdvertCanBeShown) {
    struct Case {
        const char* what;
        float fillRate;
        bool showFails;
        int language;
        const char* text;
    };
    const Case cases[] = {
        {"no advert to show, Russian", 0, false, 0, "Реклама недоступна"},
        {"no advert to show, English", 0, false, 1, "No advert available"},
        {"the advert fails to show, Russian", 1, true, 0, "Реклама недоступна"},
        {"the advert fails to show, English", 1, true, 1, "No advert available"},
        {"a damaged language", 0, false, 7, "Реклама недоступна"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        eng::AdConfig config = ads.Config();
        config.rewardedFillRate = c.fillRate;
        config.showFails = c.showFails;
        ads.Configure(config);
        w.Prefs().SetInt("Coins", 5);
        w.Prefs().SetInt("Language", c.language);
        ASSERT_TRUE(LoadScene(0));
        Run(2);
        eng::GameObject* message = w.Find("AdUnavailable");
        ASSERT_TRUE(message);
        EXPECT_FALSE(message->ActiveInHierarchy());
        eng::UiSystem::FindButtonFor(*w.scene, "AdsManager", "ShowRewarded", 0)->Press();
        Run(0.5);
        EXPECT_FALSE(ads.FullScreenAdShown());
        EXPECT_TRUE(message->ActiveInHierarchy());
        EXPECT_EQ(w.Get<eng::Text>("AdUnavailableText")->text, c.text);
        Run(3);
        EXPECT_FALSE(message->ActiveInHierarchy()) << "the message goes by itself";
        EXPECT_EQ(w.Prefs().GetInt("Coins"), 5);
    }
}

TEST_F(AdvertCover, TheIdleDemonstrationWaitsForTheAdvertAndNeverTouchesThePlayersProfile) {
    w.Prefs().SetInt("Coins", 37);
    ASSERT_TRUE(LoadScene(0));
    Run(2);
    const eng::Profile::EntryMap before = w.services.LastingPrefs().Entries();
    AutoPlayer pilot(false);
    Hands hands;
    auto drive = [&](double seconds) {
        for (double left = seconds; left > 1e-9; left -= w.Dt()) {
            hands.scene = w.scene.get();
            Run(w.Dt(), &pilot, &hands);
        }
    };

    // A rewarded advert is watched, the menu untouched behind it for long past the idle minute.
    eng::UiSystem::FindButtonFor(*w.scene, "AdsManager", "ShowRewarded", 0)->Press();
    Run(0.5);
    ASSERT_TRUE(ads.FullScreenAdShown());
    drive(10);
    EXPECT_TRUE(InMenu()) << "no demonstration behind the advert";
    EXPECT_FALSE(w.services.UsingScratchProfile());
    ASSERT_TRUE(ads.CloseAd(true));
    drive(0.1);
    EXPECT_EQ(w.services.LastingPrefs().GetInt("Coins"), 47);

    // With the advert gone the idle menu shows its demonstration, on a scratch profile.
    drive(3);
    ASSERT_TRUE(InMatch());
    EXPECT_TRUE(w.services.UsingScratchProfile());
    auto* sm = w.scene->FindWithTag("MainCamera")->GetComponent<StatisticManager>();
    sm->ItemCollected(3); // the demonstration picks a coin up
    EXPECT_EQ(w.Prefs().GetInt("Coins"), 48);
    EXPECT_EQ(w.services.LastingPrefs().GetInt("Coins"), 47);
    // A rewarded advert closed while it plays pays the player.
    drive(1);
    ads.ShowRewardedVideo();
    drive(0.1);
    ASSERT_TRUE(ads.CloseAd(true));
    drive(0.1);
    EXPECT_EQ(w.services.LastingPrefs().GetInt("Coins"), 57);

    // A touch ends the demonstration: back in the menu on the player's own profile.
    hands.idle = 0;
    for (int i = 0; i < 600 && !InMenu(); ++i) drive(w.Dt());
    ASSERT_TRUE(InMenu());
    // From the menu's first frame: its balance was read from the player's profile when it was built.
    EXPECT_FALSE(w.services.UsingScratchProfile());
    ASSERT_FALSE(w.scene->ComponentsOf<MenuBalance>().empty());
    for (eng::Component* c : w.scene->ComponentsOf<MenuBalance>())
        EXPECT_EQ(static_cast<MenuBalance*>(c)->Balance->text, "57");
    drive(w.Dt());
    for (eng::Component* c : w.scene->ComponentsOf<MenuBalance>())
        EXPECT_FALSE(static_cast<MenuBalance*>(c)->Gain->gameObject().ActiveSelf())
            << "no gain that was none";
    drive(0.1);
    EXPECT_FALSE(w.services.UsingScratchProfile());
    EXPECT_EQ(w.Prefs().GetInt("Coins"), 57);
    eng::Profile::EntryMap after = w.services.LastingPrefs().Entries();
    after["Coins"] = before.at("Coins");
    EXPECT_EQ(after, before) << "nothing of the demonstration reached the player's profile";
}

TEST_F(AdvertCover, TheDemonstrationSaysSoInThePlayersLanguageUntilATouchEndsIt) {
    const struct {
        int language;
        const char* caption;
    } cases[] = {{0, "Демо — коснитесь, чтобы играть"}, {1, "Demo — tap to play"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("language " + std::to_string(c.language));
        TearDown();
        SetUp();
        w.Prefs().SetInt("Language", c.language);
        ASSERT_TRUE(LoadScene(0));
        AutoPlayer pilot(false);
        Hands hands;
        auto drive = [&](double seconds) {
            for (double left = seconds; left > 1e-9; left -= w.Dt()) {
                hands.scene = w.scene.get();
                Run(w.Dt(), &pilot, &hands);
            }
        };
        auto caption = [&]() { return w.Find("DemoCaption"); };
        drive(3);
        ASSERT_TRUE(InMatch());
        ASSERT_TRUE(caption());
        EXPECT_TRUE(caption()->ActiveInHierarchy());
        EXPECT_EQ(w.Get<eng::Text>("DemoCaptionText")->text, c.caption);
        drive(5);
        EXPECT_TRUE(caption()->ActiveInHierarchy()) << "it stays while the demonstration plays";
        // The settings panel over the demonstration (as after the game was called away): the caption
        // makes way for it and comes back when it closes.
        auto* sm = w.scene->FindWithTag("MainCamera")->GetComponent<StatisticManager>();
        sm->SettingsPanel(0);
        drive(0.1);
        EXPECT_FALSE(caption()->ActiveInHierarchy());
        sm->SettingsPanel(1);
        drive(0.5);
        EXPECT_TRUE(caption()->ActiveInHierarchy());

        // A touch: the caption goes at once and the menu comes back within a few frames.
        hands.idle = 0;
        drive(w.Dt());
        ASSERT_TRUE(InMatch());
        EXPECT_FALSE(caption()->ActiveInHierarchy());
        drive(0.25);
        EXPECT_TRUE(InMenu());
        EXPECT_FALSE(w.services.UsingScratchProfile());
    }
}

TEST_F(AdvertCover, AMatchThatIsNoDemonstrationHasNoCaption) {
    for (bool bot : {false, true}) {
        SCOPED_TRACE(bot ? "--bot" : "a person's match");
        TearDown();
        SetUp();
        ASSERT_TRUE(LoadScene(bot ? 0 : 1));
        AutoPlayer pilot(bot);
        Hands hands;
        hands.idle = bot ? 100 : 0.5;
        for (int i = 0; i < 8 * 120; ++i) {
            hands.scene = w.scene.get();
            Run(w.Dt(), &pilot, &hands);
        }
        ASSERT_TRUE(InMatch());
        ASSERT_TRUE(w.Find("DemoCaption"));
        EXPECT_FALSE(w.Find("DemoCaption")->ActiveInHierarchy());
    }
}
