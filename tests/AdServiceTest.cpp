// The ad service stand-in: notification order, fill and failure paths, ad objects, the screen and config.
#include "AdService.h"
#include "Log.h"
#include "LogCapture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using eng::AdError;
using eng::AdFormat;
using eng::AdInfo;
using eng::AdPlacement;
using eng::AdService;
using testing::ElementsAre;
using testing::IsEmpty;

// Drives the ad service through simulated time and writes each notification it sends as a short
// string into one list, so a test can compare the exact order of arrival. Calls such as Init, Load
// and Show only ask; the answers come from later Update calls, which is why nearly every check
// follows Run or Update. Handlers must be added before the step that delivers what they listen
// for. The overlay, in contrast, is read directly and changes as soon as an advert is shown or
// closed. The AdConfigFile tests at the end work without the fixture, on parsing, defaults and
// what reaches the log.
constexpr const char* kAppKey = "0a1b2c3d4";
constexpr const char* kBannerUnit = "bannerunit000001";
constexpr const char* kInterstitialUnit = "interunit0000001";

// The handlers capture this fixture and write into events and lastError. Reset runs at both ends
// of a test, so handlers and waiting answers don't outlive it. A test that changes config has to
// call Reconfigure before Init for the change to count.
class Ads : public testing::Test {
  protected:
    void SetUp() override {
        ads.Reset();
        config.appKey = kAppKey;
        config.bannerAdUnitId = kBannerUnit;
        config.interstitialAdUnitId = kInterstitialUnit;
        ads.Configure(config);
    }
    void TearDown() override { ads.Reset(); }

    void Reconfigure() { ads.Configure(config); }
    // Runs the service's main-loop step for `seconds` of simulated time.
    void Run(double seconds, float dt = 0.1f) {
        // Run(0.5) makes five updates of 0.1 s; the slack keeps a rounding error from adding a
        // sixth.
        for (double t = 0; t < seconds - 1e-6; t += dt) ads.Update(dt);
    }
    void Record(const std::string& what) { events.push_back(what); }
    // The tag is copied into each handler, so two registrations on the same events can be told
    // apart in the list.
    void ListenToRewarded(const std::string& tag = "") {
        auto& r = ads.rewarded;
        r.onOpened.Add([this, tag](const AdInfo&) { Record("opened" + tag); });
        r.onClosed.Add([this, tag](const AdInfo&) { Record("closed" + tag); });
        r.onAvailable.Add([this, tag](const AdInfo&) { Record("available" + tag); });
        r.onUnavailable.Add([this, tag] { Record("unavailable" + tag); });
        // The comma joins two actions: the event is recorded and its error kept for a later check
        // of the code.
        r.onShowFailed.Add(
            [this, tag](const AdError& e, const AdInfo&) { Record("showFailed" + tag), lastError = e; });
        r.onRewarded.Add([this, tag](const AdPlacement&, const AdInfo&) { Record("rewarded" + tag); });
        r.onClicked.Add([this, tag](const AdPlacement&, const AdInfo&) { Record("clicked" + tag); });
    }
    void ListenToInit() {
        ads.onInitCompleted.Add([this](const eng::AdInitConfiguration&) { Record("initCompleted"); });
        ads.onInitFailed.Add([this](const AdError& e) { Record("initFailed"), lastError = e; });
    }
    void InitWithRewarded() {
        ads.Init(kAppKey, "", {AdFormat::RewardedVideo});
        Run(1.0); // initialised at 0.5 s, the first rewarded video is there at 1 s
    }
    void Listen(eng::BannerAd& b) {
        b.onLoaded.Add([this](const AdInfo&) { Record("banner loaded"); });
        b.onLoadFailed.Add([this](const AdError& e) { Record("banner loadFailed"), lastError = e; });
        b.onDisplayed.Add([this](const AdInfo&) { Record("banner displayed"); });
        // A banner's display failure is recorded without its error, so lastError keeps whatever it
        // held before.
        b.onDisplayFailed.Add([this](const AdError&, const AdInfo&) { Record("banner displayFailed"); });
        b.onClicked.Add([this](const AdInfo&) { Record("banner clicked"); });
        b.onLeftApplication.Add([this](const AdInfo&) { Record("banner leftApplication"); });
        b.onCollapsed.Add([this](const AdInfo&) { Record("banner collapsed"); });
        b.onExpanded.Add([this](const AdInfo&) { Record("banner expanded"); });
    }
    void Listen(eng::InterstitialAd& i) {
        i.onLoaded.Add([this](const AdInfo&) { Record("inter loaded"); });
        i.onLoadFailed.Add([this](const AdError& e) { Record("inter loadFailed"), lastError = e; });
        i.onDisplayed.Add([this](const AdInfo&) { Record("inter displayed"); });
        i.onDisplayFailed.Add(
            [this](const AdError& e, const AdInfo&) { Record("inter displayFailed"), lastError = e; });
        i.onClicked.Add([this](const AdInfo&) { Record("inter clicked"); });
        i.onClosed.Add([this](const AdInfo&) { Record("inter closed"); });
        i.onInfoChanged.Add([this](const AdInfo&) { Record("inter infoChanged"); });
    }
    std::shared_ptr<eng::BannerAd> MakeBanner() {
        return ads.CreateBanner(kBannerUnit, eng::BannerSize{}, eng::BannerPosition::BottomCenter, "", true,
                                false);
    }

    AdService ads;
    eng::AdConfig config;
    std::vector<std::string> events;
    AdError lastError;
};

// Each kind of notification goes to both registrations, in the order they were added, before the
// next kind starts. The reward comes ahead of the closing.
TEST_F(Ads, RewardedVideoDeliversOpenedRewardedClosedToEveryRegistration) {
    ListenToRewarded("#1");
    ListenToRewarded("#2");
    InitWithRewarded();
    EXPECT_THAT(events, ElementsAre("available#1", "available#2"));
    ASSERT_TRUE(ads.IsRewardedVideoAvailable());
    events.clear();

    ads.ShowRewardedVideo();
    EXPECT_THAT(events, IsEmpty()); // nothing from inside the call
    EXPECT_TRUE(ads.Overlay().fullScreen);
    // The video is used up by the call itself, before its opening has been announced.
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    ads.Update(0.1f);
    EXPECT_THAT(events, ElementsAre("opened#1", "opened#2"));

    std::string error;
    // The scripted close works although only 0.1 s of the three-second countdown has passed.
    ASSERT_TRUE(ads.HandleCommand("close", error)) << error;
    EXPECT_FALSE(ads.Overlay().fullScreen);
    ads.Update(0.1f);
    EXPECT_THAT(events,
                ElementsAre("opened#1", "opened#2", "rewarded#1", "rewarded#2", "closed#1", "closed#2"));

    events.clear();
    Run(0.5); // a new one loads after each close
    EXPECT_THAT(events, ElementsAre("available#1", "available#2"));
}

TEST_F(Ads, CloseButtonAppearsWhenTheCountdownEnds) {
    ListenToRewarded();
    InitWithRewarded();
    ads.ShowRewardedVideo("MenuCoins");
    ads.Update(0.5f);
    eng::AdOverlay o = ads.Overlay();
    EXPECT_EQ(o.title, "AD");
    EXPECT_EQ(o.kind, "rewarded");
    // Three seconds by default, less the 0.5 s update.
    EXPECT_FLOAT_EQ(o.secondsLeft, 2.5f);
    EXPECT_FALSE(o.closeVisible);
    const eng::Vec2 onClose{o.closeButton.x + o.closeButton.w / 2, o.closeButton.y + o.closeButton.h / 2};
    EXPECT_TRUE(ads.Tap(onClose)); // the button is not there yet: a tap on the ad clicks it
    // With false the close obeys the countdown, so it is refused while 2.5 s are left.
    EXPECT_FALSE(ads.CloseAd(false));
    EXPECT_TRUE(ads.Overlay().fullScreen);
    // This uses up exactly the 2.5 s left, and the same tap that was a click before now closes the
    // advert.
    ads.Update(2.5f);
    EXPECT_TRUE(ads.Overlay().closeVisible);
    EXPECT_TRUE(ads.Tap(onClose));
    EXPECT_FALSE(ads.Overlay().fullScreen);
    ads.Update(0.1f);
    EXPECT_THAT(events, ElementsAre("available", "opened", "clicked", "rewarded", "closed"));
}

TEST_F(Ads, ZeroCountdownShowsTheCloseButtonAtOnce) {
    config.countdownSeconds = 0;
    Reconfigure();
    InitWithRewarded();
    ads.ShowRewardedVideo();
    // No update has run since the show, so the button doesn't wait for a first step.
    EXPECT_TRUE(ads.Overlay().closeVisible);
}

TEST_F(Ads, FailedShowDeliversShowFailedOnlyAndNoReward) {
    config.showFails = true;
    Reconfigure();
    ListenToRewarded();
    InitWithRewarded();
    // Drops the "available" from the start, so that only the outcome of the show is compared.
    events.clear();
    ads.ShowRewardedVideo();
    EXPECT_FALSE(ads.Overlay().fullScreen);
    // Longer than the countdown and a load together, so a late reward, closing or new "available"
    // would turn up in the list.
    Run(5);
    EXPECT_THAT(events, ElementsAre("showFailed"));
    EXPECT_EQ(lastError.code, eng::kAdErrorShowFailed);
}

TEST_F(Ads, NoFillMakesRewardedUnavailableAndShowingThenDoesNothing) {
    config.rewardedFillRate = 0;
    Reconfigure();
    ListenToRewarded();
    InitWithRewarded();
    Run(30); // no retries that could change the answer
    EXPECT_THAT(events, ElementsAre("unavailable"));
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    events.clear();
    // With nothing loaded the call is silent: it doesn't even send a show failure, so a caller has
    // to check availability first.
    ads.ShowRewardedVideo();
    Run(5);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_FALSE(ads.Overlay().fullScreen);
}

// With a fill rate of 0.3 a load may find nothing, and the service tries again after a second. The
// seed fixes the draws, so the waiting time can be compared between two runs.
TEST_F(Ads, PartialFillRetriesAndRepeatsWithTheSameSeed) {
    config.rewardedFillRate = 0.3f;
    config.retrySeconds = 1;
    config.seed = 7;
    // Restarts the service's use from its configuration and returns the simulated seconds until a
    // video is there, in steps of 0.5. The limit of 600 ends the loop if none ever comes.
    auto availableAt = [&] {
        Reconfigure();
        events.clear();
        ListenToRewarded();
        ads.Init(kAppKey, "", {AdFormat::RewardedVideo});
        double t = 0;
        while (!ads.IsRewardedVideoAvailable() && t < 600) ads.Update(0.5f), t += 0.5;
        return t;
    };
    const double first = availableAt();
    EXPECT_LT(first, 600);
    // One "unavailable" however many retries found nothing, then the fill.
    EXPECT_THAT(events, ElementsAre("unavailable", "available"));
    // A first try that succeeds is there at 1 s, so a time above 2 proves that at least one retry
    // took place.
    EXPECT_GT(first, 2);
    ads.Reset();
    // Reset makes a new Init count and the draws start over. Exact comparison is fine because sums
    // of 0.5 have no rounding error in a double.
    EXPECT_EQ(availableAt(), first);
}

TEST_F(Ads, InitFailureIsReportedAndLeavesTheGameWithoutAds) {
    config.initSucceeds = false;
    Reconfigure();
    ListenToInit();
    ListenToRewarded();
    auto banner = MakeBanner();
    Listen(*banner);
    ads.Init(kAppKey, "", {AdFormat::RewardedVideo});
    // Asked for while initialisation is still open, so the banner's answer waits and comes after
    // the initialisation failure.
    banner->Load();
    EXPECT_THAT(events, IsEmpty());
    Run(3);
    EXPECT_THAT(events, ElementsAre("initFailed", "banner loadFailed"));
    // The banner's failure came last, so this is its code and not that of the initialisation. The
    // rewarded handlers heard nothing at all, not even "unavailable".
    EXPECT_EQ(lastError.code, eng::kAdErrorNotInitialised);
    EXPECT_FALSE(ads.Initialized());
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
}

TEST_F(Ads, MalformedOrForeignAppKeysFailInitialisation) {
    // In turn: empty, capital letters, one character short, one too many, a letter outside
    // hexadecimal, and a well-formed key that differs from the configured one.
    for (const char* key : {"", "0A1B2C3D4", "0a1b2c3d", "0a1b2c3d45", "0a1b2c3g4", "ffffffff0"}) {
        SCOPED_TRACE(key);
        // Needed on each pass: a second Init is ignored, and the handlers of the last pass would
        // record the failure again.
        ads.Reset();
        ads.Configure(config);
        events.clear();
        ListenToInit();
        ads.Init(key, "", {AdFormat::RewardedVideo});
        Run(1);
        EXPECT_THAT(events, ElementsAre("initFailed"));
        EXPECT_EQ(lastError.code, eng::kAdErrorInvalidAppKey);
    }
}

TEST_F(Ads, SecondInitIsIgnored) {
    ListenToInit();
    ads.Init(kAppKey, "", {AdFormat::RewardedVideo});
    // Comes while the first one is still waiting for its answer, and adds no second completion.
    ads.Init(kAppKey, "", {AdFormat::RewardedVideo});
    Run(2);
    EXPECT_THAT(events, ElementsAre("initCompleted"));
}

TEST_F(Ads, BannerLoadsDisplaysHidesReloadsAndIsDestroyed) {
    InitWithRewarded();
    auto banner = MakeBanner();
    Listen(*banner);
    banner->Load();
    // Loading alone puts nothing on screen; the banner appears when its load is answered.
    EXPECT_FALSE(ads.Overlay().banner);
    Run(0.5);
    EXPECT_THAT(events, ElementsAre("banner loaded", "banner displayed"));
    eng::AdOverlay o = ads.Overlay();
    ASSERT_TRUE(o.banner);
    EXPECT_EQ(o.bannerText, "AD");
    EXPECT_FLOAT_EQ(o.bannerRect.x + o.bannerRect.w / 2, 960); // bottom centre
    EXPECT_FLOAT_EQ(o.bannerRect.y + o.bannerRect.h, 1080);

    std::string error;
    // With no full-screen advert up, the click goes to the banner. It gives two notifications, the
    // click and the leaving of the application.
    ASSERT_TRUE(ads.HandleCommand("click", error)) << error;
    ads.Update(0.1f);
    // Hiding takes the banner off at once and sends nothing.
    banner->Hide();
    EXPECT_FALSE(ads.Overlay().banner);
    banner->Load(); // showing again means loading again
    Run(0.5);
    EXPECT_TRUE(ads.Overlay().banner);
    EXPECT_THAT(events, ElementsAre("banner loaded", "banner displayed", "banner clicked",
                                    "banner leftApplication", "banner loaded", "banner displayed"));

    events.clear();
    // The banner is on screen and has a load waiting. Destroy has to clear both, and the zero
    // count below shows that nothing stays queued for it.
    banner->Load();
    banner->Destroy(); // its answer is dropped
    Run(2);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_FALSE(ads.Overlay().banner);
    EXPECT_EQ(ads.PendingNotifications(), 0u);
}

// A fill rate of zero makes the load fail with its own code, different from the one given when the
// service never initialised.
TEST_F(Ads, BannerWithoutFillFailsToLoad) {
    config.bannerFillRate = 0;
    Reconfigure();
    InitWithRewarded();
    auto banner = MakeBanner();
    Listen(*banner);
    banner->Load();
    Run(1);
    EXPECT_THAT(events, ElementsAre("banner loadFailed"));
    EXPECT_EQ(lastError.code, eng::kAdErrorNoFill);
    EXPECT_FALSE(ads.Overlay().banner);
}

TEST_F(Ads, AdsAskedForBeforeInitialisationEndsAreAnsweredAfterIt) {
    ListenToInit();
    ads.Init(kAppKey, "", {AdFormat::RewardedVideo});
    auto inter = ads.CreateInterstitial(kInterstitialUnit);
    Listen(*inter);
    // The load waits for initialisation at 0.5 s and then takes its own delay of 0.5 s, so one
    // second is just enough for both.
    inter->Load();
    Run(1.0);
    EXPECT_THAT(events, ElementsAre("initCompleted", "inter loaded"));
}

TEST_F(Ads, InterstitialLoadsShowsAndCloses) {
    InitWithRewarded();
    auto inter = ads.CreateInterstitial(kInterstitialUnit);
    Listen(*inter);
    // The refusal is a notification too, so it shows up only after the next update.
    inter->Show(); // not loaded yet
    ads.Update(0.1f);
    EXPECT_THAT(events, ElementsAre("inter displayFailed"));
    EXPECT_EQ(lastError.code, eng::kAdErrorNotLoaded);
    events.clear();

    inter->Load();
    Run(0.5);
    EXPECT_TRUE(inter->IsReady());
    // The refresh is announced as "infoChanged" and not as a second "loaded".
    inter->Load(); // loading a loaded one refreshes it
    Run(0.5);
    inter->Show("Victory");
    EXPECT_EQ(ads.Overlay().kind, "interstitial");
    ads.Update(0.1f);
    std::string error;
    ASSERT_TRUE(ads.HandleCommand("click", error)) << error;
    ASSERT_TRUE(ads.HandleCommand("close", error)) << error; // before the countdown: scripts may
    ads.Update(0.1f);
    EXPECT_THAT(events, ElementsAre("inter loaded", "inter infoChanged", "inter displayed", "inter clicked",
                                    "inter closed"));
    EXPECT_FALSE(inter->IsReady()); // shown once; it has to load again
}

// With every delay at zero the answers are due at once, so only the queue keeps them from arriving
// inside the calls that caused them.
TEST_F(Ads, NotificationsArriveOnlyInsideUpdate) {
    config.loadDelaySeconds = 0;
    config.countdownSeconds = 0;
    // Keeps a further "available" from following the close, so the list ends with the
    // interstitial.
    config.rewardedAvailableAfterClose = false;
    Reconfigure();
    ListenToInit();
    ListenToRewarded();
    auto inter = ads.CreateInterstitial(kInterstitialUnit);
    Listen(*inter);
    int impressions = 0;
    ads.onImpressionData.Add([&](const eng::AdImpressionData& d) {
        ++impressions;
        EXPECT_NE(d.allData.find("\"adUnit\""), std::string::npos);
    });

    ads.Init(kAppKey, "", {AdFormat::RewardedVideo});
    inter->Load();
    EXPECT_THAT(events, IsEmpty());
    // One update of zero length completes the initialisation and answers the load that was waiting
    // for it. The rewarded video is first asked for here, so it needs the next update.
    ads.Update(0);
    EXPECT_THAT(events, ElementsAre("initCompleted", "inter loaded"));
    ads.Update(0); // the rewarded video asked for by the initialisation
    // A whole show and close followed by another show, with no update between. All of it is
    // queued, so the list still holds the three earlier entries, and one update then delivers the
    // four new ones in call order.
    ads.ShowRewardedVideo();
    ads.CloseAd(false);
    inter->Show();
    EXPECT_EQ(events.size(), 3u);
    ads.Update(0);
    EXPECT_THAT(events, ElementsAre("initCompleted", "inter loaded", "available", "opened", "rewarded",
                                    "closed", "inter displayed"));
    // One for the rewarded video and one for the interstitial.
    EXPECT_EQ(impressions, 2);
}

TEST_F(Ads, DroppedOrDestroyedAdObjectsLoseTheirPendingNotifications) {
    InitWithRewarded();
    auto dropped = ads.CreateInterstitial(kInterstitialUnit);
    Listen(*dropped);
    dropped->Load();
    // Lets go of the last owner while its load is waiting. The single "inter loaded" below
    // therefore belongs to the second advert.
    dropped.reset();

    auto shown = ads.CreateInterstitial(kInterstitialUnit);
    Listen(*shown);
    shown->Load();
    Run(0.5);
    EXPECT_THAT(events, ElementsAre("inter loaded"));
    shown->Show();
    // Destroy follows Show with no update between, so the waiting "displayed" is dropped, and the
    // later close isn't reported to its handlers either.
    shown->Destroy();
    EXPECT_TRUE(ads.Overlay().fullScreen); // the ad on screen stays until it is closed
    std::string error;
    ASSERT_TRUE(ads.HandleCommand("close", error)) << error;
    Run(1);
    EXPECT_THAT(events, ElementsAre("inter loaded"));
    shown->Load(); // a destroyed ad does nothing
    Run(1);
    EXPECT_THAT(events, ElementsAre("inter loaded"));
}

TEST_F(Ads, HandlersCanBeRemovedByTokenOrAllAtOnce) {
    int a = 0, b = 0;
    // A token is good for one removal: the second Remove returns false and leaves the other
    // handler in place.
    eng::AdToken ta = ads.rewarded.onAvailable.Add([&](const AdInfo&) { ++a; });
    ads.rewarded.onAvailable.Add([&](const AdInfo&) { ++b; });
    EXPECT_TRUE(ads.rewarded.onAvailable.Remove(ta));
    EXPECT_FALSE(ads.rewarded.onAvailable.Remove(ta));
    InitWithRewarded();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    ads.ClearAllHandlers();
    EXPECT_EQ(ads.rewarded.onAvailable.Count(), 0u);
}

TEST_F(Ads, PauseIsForwardedAndHoldsTheCountdown) {
    InitWithRewarded();
    ads.ShowRewardedVideo();
    ads.SetPaused(true);
    // Five seconds would have ended the three-second countdown, but paused time doesn't count. The
    // one second after resuming does, leaving two.
    ads.Update(5);
    EXPECT_FLOAT_EQ(ads.Overlay().secondsLeft, 3);
    ads.SetPaused(false);
    ads.Update(1);
    EXPECT_FLOAT_EQ(ads.Overlay().secondsLeft, 2);
    // Both calls are kept in the order they were made.
    EXPECT_THAT(ads.PauseCalls(), ElementsAre(true, false));
    EXPECT_FALSE(ads.Paused());
}

TEST_F(Ads, AdCommandNeedsAnAdvertOnScreen) {
    std::string error;
    EXPECT_FALSE(ads.HandleCommand("close", error));
    EXPECT_THAT(error, testing::HasSubstr("no advert is on screen"));
    EXPECT_FALSE(ads.HandleCommand("click", error));
    EXPECT_THAT(error, testing::HasSubstr("no advert is on screen"));
    // An unknown word gets its own message even with no advert up, so a misspelt command isn't
    // mistaken for a missing advert.
    EXPECT_FALSE(ads.HandleCommand("skip", error));
    EXPECT_THAT(error, testing::HasSubstr("unknown ad command 'skip'"));
    // False means the tap was not taken by an advert.
    EXPECT_FALSE(ads.Tap({960, 540}));
}

TEST(AdConfigFile, ParsesTheBehaviourAndRefusesDamage) {
    eng::AdConfig c;
    std::string error;
    ASSERT_TRUE(AdService::ParseConfig(R"({"appKey": "abcdef012", "bannerAdUnitId": "abcdefghij012345",
        "fillRate": {"rewarded": 0.5, "banner": 0}, "showFails": true, "countdownSeconds": 0, "seed": 9,
        // a comment
        "loadDelaySeconds": 0.25})",
                                       c, error))
        << error;
    EXPECT_EQ(c.appKey, "abcdef012");
    EXPECT_FLOAT_EQ(c.rewardedFillRate, 0.5f);
    // The text names no interstitial rate, so the default of 1 stays, although its neighbours
    // under fillRate were set.
    EXPECT_FLOAT_EQ(c.interstitialFillRate, 1);
    EXPECT_FLOAT_EQ(c.bannerFillRate, 0);
    EXPECT_TRUE(c.showFails);
    EXPECT_EQ(c.seed, 9u);
    EXPECT_FLOAT_EQ(c.loadDelaySeconds, 0.25f);
    EXPECT_TRUE(c.initSucceeds);

    // Each text has one fault, and the message must name it. A rate of 1.5 lies above the limit of
    // 1, and "fillrate" shows that key names are matched by case.
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"{\"appKey\": ", "not valid JSON"},
        {"[1, 2]", "one JSON object"},
        {R"({"appKey": "ABCDEF012"})", "9 lowercase hexadecimal"},
        {R"({"interstitialAdUnitId": "short"})", "16 lowercase letters and digits"},
        {R"({"fillRate": {"rewarded": 1.5}})", "fillRate.rewarded"},
        {R"({"fillRate": {"video": 1}})", "fillRate.video"},
        {R"({"showFails": "yes"})", "showFails"},
        {R"({"fillrate": 1})", "unknown key \"fillrate\""},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        // Starts from an empty configuration on each pass, so nothing accepted earlier can hide a
        // key that was taken from refused text.
        eng::AdConfig untouched;
        EXPECT_FALSE(AdService::ParseConfig(b.text, untouched, error));
        EXPECT_THAT(error, testing::HasSubstr(b.message));
        EXPECT_TRUE(untouched.appKey.empty());
    }
}

TEST(AdConfigFile, ShippedConfigurationIsWellFormed) {
    std::ifstream in(std::string(ZS_TEST_FIXTURES) + "/../../Assets/Config/ads.json");
    ASSERT_TRUE(in);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eng::AdConfig c;
    std::string error;
    ASSERT_TRUE(AdService::ParseConfig(text, c, error)) << error;
    // Parsing accepts a file with identifiers left out, so their presence has to be checked
    // separately.
    EXPECT_FALSE(c.appKey.empty());
    EXPECT_FALSE(c.bannerAdUnitId.empty());
    EXPECT_FALSE(c.interstitialAdUnitId.empty());
    EXPECT_LT(c.loadDelaySeconds, 1);
}

TEST(AdConfigFile, MissingOrDamagedFileGivesDefaultsAndTheLogNeverShowsIdentifiers) {
    namespace fs = std::filesystem;
    AdService ads;
    // The process id keeps test processes running side by side out of each other's files.
    const fs::path dir = fs::path(testing::TempDir()) / ("zs_ads_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Config");

    ads.Reset();
    test::LogCapture captured;
    // The directory doesn't exist. Loading reports that in the log and falls back to the defaults,
    // such as the three-second countdown.
    ads.LoadConfig((dir / "nowhere").string());
    EXPECT_TRUE(ads.Config().appKey.empty());
    EXPECT_FLOAT_EQ(ads.Config().countdownSeconds, 3);
    std::string log = captured.Take();
    EXPECT_THAT(log, testing::HasSubstr("using the defaults"));

    { std::ofstream(dir / "Config" / "ads.json") << R"({"appKey": "0a1b2c3d4", "seed": -1})"; }
    captured.Clear();
    ads.LoadConfig(dir.string());
    log = captured.Take();
    // The key in this file is well formed, but the bad seed makes the whole file count as damaged,
    // so nothing is taken from it.
    EXPECT_TRUE(ads.Config().appKey.empty());
    // One line break means one log line for the damage, and that line must not quote the key.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_THAT(log, testing::HasSubstr("damaged"));
    EXPECT_THAT(log, testing::Not(testing::HasSubstr("0a1b2c3d4")));

    {
        std::ofstream(dir / "Config" / "ads.json")
            << R"({"appKey": "0a1b2c3d4", "bannerAdUnitId": "bannerunit000001",
                   "interstitialAdUnitId": "interunit0000001", "loadDelaySeconds": 0})";
    }
    captured.Clear();
    ads.LoadConfig(dir.string());
    ads.ValidateIntegration();
    ads.Init(ads.Config().appKey, "player", {AdFormat::RewardedVideo});
    auto banner =
        ads.CreateBanner(ads.Config().bannerAdUnitId, {}, eng::BannerPosition::BottomCenter, "", true, false);
    banner->Load();
    // Writes the advert's own description to the log, so the search for identifiers below covers
    // that text as well.
    ads.rewarded.onAvailable.Add([](const AdInfo& info) { eng::LogInfo(info.ToString()); });
    // The file sets the load delay to zero, so updates without any time passing are enough;
    // several are needed because one answer can lead to the next request.
    for (int i = 0; i < 5; ++i) ads.Update(0);
    ads.ShowRewardedVideo();
    // No simulated time has passed, so the default countdown is still full; hence true here, where
    // the countdown tests pass false.
    ads.CloseAd(true);
    ads.Update(0);
    log = captured.Take();
    // The integration check says that a key is present without printing it.
    EXPECT_THAT(log, testing::HasSubstr("appKey: set"));
    for (const char* secret : {"0a1b2c3d4", "bannerunit000001", "interunit0000001"})
        EXPECT_THAT(log, testing::Not(testing::HasSubstr(secret)));
    ads.Reset();
    std::error_code ec;
    // This form reports a failure in ec and doesn't throw, so a leftover directory can't fail the
    // test.
    fs::remove_all(dir, ec);
}

} // namespace
