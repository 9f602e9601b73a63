// The ad glue: start-up, rewarded coins (once per closed advert, however many
// glues and scene loads), the victory interstitial, pause forwarding, clean-up.
#include "AdService.h"
#include "AdStandIn.h"
#include "AdsManager.h"
#include "MervaneSample.h"
#include "StatisticManager.h"
#include "TestWorld.h"

#include <gtest/gtest.h>
#include <string>

using test::TestWorld;

namespace {

// Runs scenes holding ad glue components against one advert service, the fixture's ads, which
// outlives each TestWorld. A test hands the service to the world before loading the scene, then
// moves both forward together with Run, since adverts load and their notifications arrive over
// time. Coins are checked in the stored preferences and in the glues' own copies.
class AdGlueTest : public test::AdStandInTest {
  protected:
    // Runs scene frames (the service runs with them, as the platform does).
    void Run(TestWorld& w, double seconds) {
        const double end = w.Now() + seconds;
        // The small allowance keeps a sum of frame times that lands a hair short of the end from
        // costing one more frame.
        while (w.Now() + 1e-9 < end) {
            w.Frame();
            ads.Update(w.Dt());
        }
    }
    // Shows a rewarded advert through the glue and closes it.
    void WatchRewarded(TestWorld& w, const char* object) {
        Run(w, 1.5); // initialised and a rewarded advert loaded
        ASSERT_TRUE(ads.IsRewardedVideoAvailable());
        // The object holds one kind of glue or the other; the lookup that finds nothing is
        // skipped, so one advert is asked for.
        if (auto* m = w.Get<AdsManager>(object)) m->ShowRewarded();
        if (auto* m = w.Get<MervaneSample>(object)) m->ShowRewarded();
        Run(w, 0.1);
        ASSERT_TRUE(ads.FullScreenAdShown());
        ASSERT_TRUE(ads.CloseAd(true));
        Run(w, 0.1);
    }
};

// Two glues of different types listen to the same service, so a reward counted per glue would show
// as 20 coins instead of 10.
const char* kMenuAds = R"({"objects": [
    {"name": "Ads", "components": [{"type": "AdsManager"}]},
    {"name": "Twin", "components": [{"type": "MervaneSample"}]}
]})";

} // namespace

TEST_F(AdGlueTest, AClosedRewardedAdvertAddsTenCoinsOnceWhateverTheGluesAndRuns) {
    TestWorld w;
    w.services.Provide<eng::AdService>(&ads);
    w.Prefs().SetInt("Coins", 37);
    ASSERT_TRUE(w.Load(kMenuAds)) << w.lastError;
    EXPECT_EQ(w.Get<AdsManager>("Ads")->glue.Coins, 37);
    Run(w, 1.0); // the initialisation has run EnableAds a second time
    // Each glue has enabled its adverts twice by now; registering every time would make this 4.
    EXPECT_EQ(ads.rewarded.onClosed.Count(), 2u) << "one registration per glue";
    w.Prefs().SetInt("Coins", 37);
    WatchRewarded(w, "Ads");
    // Both handlers hear the one close: 37 + 10 = 47, where a reward from each would give 57.
    EXPECT_EQ(w.Prefs().GetInt("Coins"), 47);
    EXPECT_EQ(w.Get<AdsManager>("Ads")->glue.Coins, 47);
    EXPECT_EQ(w.Get<MervaneSample>("Twin")->glue.Coins, 47);
}

TEST_F(AdGlueTest, ARewardStopsAtTheLargestBalanceInsteadOfWrapping) {
    // The first row reaches the 32-bit limit exactly, 2147483637 + 10; the second would pass it by
    // 3, and the third is there already.
    for (const auto& [stored, after] : {std::pair{2147483637, 2147483647}, std::pair{2147483640, 2147483647},
                                        std::pair{2147483647, 2147483647}}) {
        SCOPED_TRACE(stored);
        TestWorld w;
        w.services.Provide<eng::AdService>(&ads);
        ASSERT_TRUE(w.Load(kMenuAds)) << w.lastError;
        // Stored after the load, so the glues' copies are out of date when the reward comes.
        w.Prefs().SetInt("Coins", stored);
        WatchRewarded(w, "Ads");
        EXPECT_EQ(w.Prefs().GetInt("Coins"), after);
        EXPECT_EQ(w.Get<MervaneSample>("Twin")->glue.Coins, after);
        // GoogleTest runs SetUp once per test, so the loop renews the service by hand for the next
        // row.
        ads.Reset();
        SetUp();
    }
}

TEST_F(AdGlueTest, AfterAMatchTheRewardIsStillTenOnceOntoTheStoredCoins) {
    {
        TestWorld menu;
        menu.services.Provide<eng::AdService>(&ads);
        menu.Prefs().SetInt("Coins", 37);
        ASSERT_TRUE(menu.Load(kMenuAds)) << menu.lastError;
        Run(menu, 1.0);
    }
    // The menu is gone, a match scene with its own glue came and went, and the menu is back.
    {
        TestWorld match;
        match.services.Provide<eng::AdService>(&ads);
        match.Prefs().SetInt("Coins", 37);
        ASSERT_TRUE(match.Load(R"({"objects": [{"name": "Ads", "components": [{"type": "AdsManager"}]}]})"));
        Run(match, 1.0);
    }
    // Both worlds ended with their blocks while the service lived on; a handler left behind would
    // be called on a destroyed glue at the next close.
    EXPECT_EQ(ads.rewarded.onClosed.Count(), 0u) << "an unloaded scene leaves no handler behind";
    TestWorld menu;
    menu.services.Provide<eng::AdService>(&ads);
    menu.Prefs().SetInt("Coins", 37);
    ASSERT_TRUE(menu.Load(kMenuAds)) << menu.lastError;
    WatchRewarded(menu, "Twin");
    EXPECT_EQ(menu.Prefs().GetInt("Coins"), 47);
    // The glues still hold 47 from the last reward; adding to that copy would give 57 instead of
    // 30.
    menu.Prefs().SetInt("Coins", 20); // spent in a shop since the start-up
    WatchRewarded(menu, "Ads");
    EXPECT_EQ(menu.Prefs().GetInt("Coins"), 30) << "the reward goes onto what is stored at the close";
}

TEST_F(AdGlueTest, NoRewardedAdvertNoCoins) {
    eng::AdConfig config = ads.Config();
    config.rewardedFillRate = 0;
    ads.Configure(config);
    TestWorld w;
    w.services.Provide<eng::AdService>(&ads);
    w.Prefs().SetInt("Coins", 5);
    ASSERT_TRUE(w.Load(kMenuAds)) << w.lastError;
    // Longer than the 1.5 seconds that load an advert in the other tests, so its absence comes
    // from the fill rate and not from the wait.
    Run(w, 2);
    w.Get<AdsManager>("Ads")->ShowRewarded();
    Run(w, 1);
    EXPECT_FALSE(ads.FullScreenAdShown());
    EXPECT_EQ(w.Prefs().GetInt("Coins"), 5);
}

TEST_F(AdGlueTest, WinningShowsTheInterstitialAndTheMatchEndsAllTheSame) {
    for (bool ready : {true, false}) {
        SetUp();
        TestWorld w;
        w.services.Provide<eng::AdService>(&ads);
        ASSERT_TRUE(w.Load(R"({"objects": [
            {"name": "Ads", "components": [{"type": "AdsManager"}]},
            {"name": "Vitals", "components": [{"type": "StatisticManager", "AM": "Ads"}]}]})"))
            << w.lastError;
        // Without these frames nothing has had time to load, and Win must cope with having no
        // advert to show.
        if (ready) Run(w, 1.5);
        w.Get<StatisticManager>("Vitals")->Win();
        // Checked before another frame runs: the match stops at once, with or without an advert.
        EXPECT_TRUE(w.Get<StatisticManager>("Vitals")->Paused);
        Run(w, 0.1);
        EXPECT_EQ(ads.FullScreenAdShown(), ready);
    }
}

TEST_F(AdGlueTest, TheTwinOnlyLoadsItsInterstitialWhenAShowIsAskedFor) {
    TestWorld w;
    w.services.Provide<eng::AdService>(&ads);
    ASSERT_TRUE(w.Load(kMenuAds)) << w.lastError;
    Run(w, 1.5);
    auto* twin = w.Get<MervaneSample>("Twin");
    EXPECT_FALSE(twin->glue.interstitialAd->IsReady());
    EXPECT_TRUE(w.Get<AdsManager>("Ads")->glue.interstitialAd->IsReady());
    // With nothing ready, the request only starts a load: a second later the advert is there, but
    // it has not been shown.
    twin->ShowInterstitial();
    Run(w, 1);
    EXPECT_TRUE(twin->glue.interstitialAd->IsReady());
    EXPECT_FALSE(ads.FullScreenAdShown());
}

TEST_F(AdGlueTest, PausesGoToTheServiceAndAnUnloadedSceneDestroysItsAdverts) {
    // Held outside the block so that the banner can still be asked about its state once the world
    // is gone.
    std::shared_ptr<eng::BannerAd> banner;
    {
        TestWorld w;
        w.services.Provide<eng::AdService>(&ads);
        ASSERT_TRUE(w.Load(R"({"objects": [{"name": "Ads", "components": [{"type": "AdsManager"}]}]})"));
        auto* glue = w.Get<AdsManager>("Ads");
        glue->OnApplicationPause(true);
        glue->OnApplicationPause(false);
        EXPECT_EQ(ads.PauseCalls(), (std::vector<bool>{true, false}));
        glue->ShowBanner();
        Run(w, 1.5);
        banner = glue->glue.bannerAd;
        EXPECT_TRUE(banner->Visible());
        glue->HideBanner();
        // No frames run in between, so hiding must take effect within the call.
        EXPECT_FALSE(banner->Visible());
    }
    EXPECT_TRUE(banner->IsDestroyed());
}
