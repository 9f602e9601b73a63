/*
 * Connects one component to the app's ad service: starts the service, keeps a banner and an
 * interstitial, and pays coins when a rewarded advert closes. Start has to come first, since it
 * finds the service; without one, adverts stay off. The service's events reach every registered
 * glue, so a shared list settles which one pays, and a flag in each marks which one asked. Adverts
 * are made in Start and again when the service reports its initialisation complete, with the wish
 * for a banner carried over.
 */
#include "AdGlue.h"

#include "Component.h"
#include "GameText.h"
#include "Log.h"
#include "Profile.h"
#include "Services.h"
#include "VectorMath.h"

#include <algorithm>
#include <utility>

namespace {
// Every glue alive, oldest first.
std::vector<const AdGlue*>& LiveGlues() {
    static std::vector<const AdGlue*> live;
    return live;
}
} // namespace

// The service holds lambdas with this glue's address, so they are taken away before the members
// go. A glue that never started has no registrations and no adverts, and both calls then do
// nothing.
AdGlue::~AdGlue() {
    RemoveServiceHandlers();
    Disable();
}

void AdGlue::Log(const std::string& line) const {
    eng::LogInfo(std::string(name_) + ": " + line);
}

// Glues join the list as they register, so one that found no service never pays. When the front
// one is erased, the next oldest pays from then on.
bool AdGlue::Pays() const {
    const auto& live = LiveGlues();
    return !live.empty() && live.front() == this;
}

void AdGlue::Start(eng::Component& owner) {
    owner_ = &owner;
    ads_ = owner.Services().Find<eng::AdService>();
    if (!ads_) {
        Log("no ad service in this run: adverts are off");
        return;
    }
    eng::AdService& ads = *ads_;
    const eng::AdConfig& config = ads.Config();
    appKey = config.appKey;
    bannerAdUnitId = config.bannerAdUnitId;
    interstitialAdUnitId = config.interstitialAdUnitId;

    Coins = owner.Prefs().GetInt("Coins");
    Log("checking the ad integration");
    ads.ValidateIntegration();
    Log("ad service version " + ads.Version());
    Log("initialising the ad service");
    ads.Init(appKey, "", {eng::AdFormat::RewardedVideo});
    RegisterServiceHandlers();
    // This does not wait for the service to finish initialising: the adverts made here are
    // replaced when onInitCompleted calls EnableAds again.
    EnableAds();
}

// The service's own notifications are process-wide and outlive scenes, so
// this glue registers for them once and takes its handlers away when it goes.
void AdGlue::RegisterServiceHandlers() {
    // EnableAds comes through here on each run. Adding the handlers twice would lose the first
    // tokens and pay one closed advert twice, 20 coins instead of 10.
    if (registrations_) return;
    if (!ads_) return;
    registrations_ = std::make_unique<Registrations>();
    LiveGlues().push_back(this);
    eng::AdService& ads = *ads_;
    Registrations& r = *registrations_;
    r.initCompleted = ads.onInitCompleted.Add([this](const eng::AdInitConfiguration& configuration) {
        Log("SdkInitializationCompletedEvent " + configuration.ToString());
        EnableAds();
    });
    r.initFailed = ads.onInitFailed.Add(
        [this](const eng::AdError& error) { Log("SdkInitializationFailedEvent " + error.ToString()); });
    r.impression = ads.onImpressionData.Add([this](const eng::AdImpressionData& data) {
        Log("ImpressionDataReadyEvent " + data.ToString());
        Log("ImpressionDataReadyEvent raw " + data.allData);
    });
    auto& v = ads.rewarded;
    r.opened = v.onOpened.Add(
        [this](const eng::AdInfo& info) { Log("RewardedVideoOnAdOpenedEvent " + info.ToString()); });
    r.closed = v.onClosed.Add([this](const eng::AdInfo& info) { RewardedClosed(info); });
    r.available = v.onAvailable.Add(
        [this](const eng::AdInfo& info) { Log("RewardedVideoOnAdAvailable " + info.ToString()); });
    r.unavailable = v.onUnavailable.Add([this] { Log("RewardedVideoOnAdUnavailable"); });
    r.showFailed = v.onShowFailed.Add([this](const eng::AdError& error, const eng::AdInfo& info) {
        Log("RewardedVideoOnAdShowFailedEvent " + error.ToString() + " " + info.ToString());
        // Every registered glue hears the failure, but only the one that asked shows the message;
        // the exchange clears the flag, so one request gives one message at most.
        if (std::exchange(rewardedAsked_, false)) TellNoAdvert();
    });
    // Logged only: the coins are paid in RewardedClosed, and paying here too would double them.
    r.rewarded = v.onRewarded.Add([this](const eng::AdPlacement& placement, const eng::AdInfo& info) {
        Log("RewardedVideoOnAdRewardedEvent " + placement.ToString() + " " + info.ToString());
    });
    r.clicked = v.onClicked.Add([this](const eng::AdPlacement& placement, const eng::AdInfo& info) {
        Log("RewardedVideoOnAdClickedEvent " + placement.ToString() + " " + info.ToString());
    });
}

void AdGlue::RemoveServiceHandlers() {
    if (!registrations_ || !ads_) return;
    eng::AdService& ads = *ads_;
    const Registrations& r = *registrations_;
    ads.onInitCompleted.Remove(r.initCompleted);
    ads.onInitFailed.Remove(r.initFailed);
    ads.onImpressionData.Remove(r.impression);
    auto& v = ads.rewarded;
    v.onOpened.Remove(r.opened);
    v.onClosed.Remove(r.closed);
    v.onAvailable.Remove(r.available);
    v.onUnavailable.Remove(r.unavailable);
    v.onShowFailed.Remove(r.showFailed);
    v.onRewarded.Remove(r.rewarded);
    v.onClicked.Remove(r.clicked);
    registrations_.reset();
    std::erase(LiveGlues(), this);
}

// Runs in every registered glue, but only the one Pays picks adds the coins; the others just
// refresh Coins from the profile.
void AdGlue::RewardedClosed(const eng::AdInfo& info) {
    rewardedAsked_ = false;
    Log("RewardedVideoOnAdClosedEvent " + info.ToString());
    if (!owner_) return;
    eng::Profile& prefs = owner_->Prefs();
    // The reward goes onto what is stored now: coins spent or earned since the start-up count.
    if (Pays()) {
        // A reward is the player's even while a demonstration plays on a scratch profile.
        eng::Profile& lasting = owner_->Services().LastingPrefs();
        // Outside a demonstration both names mean one profile, and without this test 40 coins
        // would become 60 instead of 50. With a scratch profile each gets its own 10: 200 lasting
        // and 35 scratch become 210 and 45.
        if (&lasting != &prefs)
            lasting.SetInt("Coins", eng::SaturatingAdd(lasting.GetInt("Coins"), kRewardCoins));
        prefs.SetInt("Coins", eng::SaturatingAdd(prefs.GetInt("Coins"), kRewardCoins));
        if (SFX_Source && !RewardSFX.Empty()) {
            SFX_Source->SetClip(RewardSFX);
            SFX_Source->Play();
        }
    }
    Coins = prefs.GetInt("Coins");
}

void AdGlue::EnableAds() {
    RegisterServiceHandlers();
    ReplaceBanner();
    ReplaceInterstitial();
    if (mode_ == Interstitial::LoadOnEnable) interstitialAd->Load();
}

// A banner of an earlier run is destroyed rather than left behind with
// handlers on this glue; a banner the player was shown stays shown.
void AdGlue::ReplaceBanner() {
    if (bannerAd) bannerAd->Destroy();
    if (!ads_) return;
    bannerAd = ads_->CreateBanner(bannerAdUnitId, eng::BannerSize{}, eng::BannerPosition::BottomCenter, "",
                                  true, false);
    eng::BannerAd& b = *bannerAd;
    auto logInfo = [this](const char* event) {
        // The inner lambda copies only the pointer, which is enough because the names passed in
        // are string literals. The inner brackets make a std::string first; two char pointers
        // cannot be added.
        return [this, event](const eng::AdInfo& info) { Log(event + (" " + info.ToString())); };
    };
    b.onLoaded.Add(logInfo("BannerOnAdLoadedEvent"));
    b.onLoadFailed.Add([this](const eng::AdError& e) { Log("BannerOnAdLoadFailedEvent " + e.ToString()); });
    b.onDisplayed.Add(logInfo("BannerOnAdDisplayedEvent"));
    b.onDisplayFailed.Add([this](const eng::AdError& e, const eng::AdInfo& info) {
        Log("BannerOnAdDisplayFailedEvent " + e.ToString() + " " + info.ToString());
    });
    b.onClicked.Add(logInfo("BannerOnAdClickedEvent"));
    b.onCollapsed.Add(logInfo("BannerOnAdCollapsedEvent"));
    b.onLeftApplication.Add(logInfo("BannerOnAdLeftApplicationEvent"));
    b.onExpanded.Add(logInfo("BannerOnAdExpandedEvent"));
    // A ShowBanner that came before this banner existed, or while an earlier one was up, takes
    // effect here.
    if (bannerWanted_) b.Load();
}

void AdGlue::ReplaceInterstitial() {
    if (interstitialAd) interstitialAd->Destroy();
    if (!ads_) return;
    interstitialAd = ads_->CreateInterstitial(interstitialAdUnitId);
    eng::InterstitialAd& a = *interstitialAd;
    auto logInfo = [this](const char* event) {
        return [this, event](const eng::AdInfo& info) { Log(event + (" " + info.ToString())); };
    };
    a.onLoaded.Add(logInfo("InterstitialOnAdLoadedEvent"));
    a.onLoadFailed.Add(
        [this](const eng::AdError& e) { Log("InterstitialOnAdLoadFailedEvent " + e.ToString()); });
    a.onDisplayed.Add(logInfo("InterstitialOnAdDisplayedEvent"));
    a.onDisplayFailed.Add([this](const eng::AdError& e, const eng::AdInfo& info) {
        Log("InterstitialOnAdDisplayFailedEvent " + e.ToString() + " " + info.ToString());
    });
    a.onClicked.Add(logInfo("InterstitialOnAdClickedEvent"));
    a.onClosed.Add(logInfo("InterstitialOnAdClosedEvent"));
    a.onInfoChanged.Add(logInfo("InterstitialOnAdInfoChangedEvent"));
}

// The player pressed for an advert: without one to show they are told so, not left waiting.
void AdGlue::ShowRewarded() {
    if (ads_ && ads_->IsRewardedVideoAvailable()) {
        // Set before the call, so that a failure reported from inside it still finds the flag.
        rewardedAsked_ = true;
        ads_->ShowRewardedVideo();
    } else {
        TellNoAdvert();
    }
}

void AdGlue::TellNoAdvert() {
    if (!NoAdvertMessage || NoAdvertKey.empty() || !owner_) return;
    NoAdvertMessage->SetText(GameText::Say(*owner_, NoAdvertKey));
    if (eng::GameObject* shown = NoAdvertShown()) shown->SetActive(true);
    // Set, not added: a second request after 2 of 3 seconds leaves 3 seconds from now, not 4.
    messageLeft_ = NoAdvertSeconds;
}

eng::GameObject* AdGlue::NoAdvertShown() {
    if (NoAdvertPanel) return NoAdvertPanel.get();
    return NoAdvertMessage ? &NoAdvertMessage->gameObject() : nullptr;
}

void AdGlue::Update(float dt) {
    // Zero or less means no message is being timed, so the hiding below happens once, on the frame
    // that reaches or crosses zero: 0.01 left less 0.016 gives -0.006.
    if (messageLeft_ <= 0) return;
    messageLeft_ -= dt;
    if (messageLeft_ <= 0)
        if (eng::GameObject* shown = NoAdvertShown()) shown->SetActive(false);
}

void AdGlue::ShowInterstitial() {
    if (!interstitialAd) return;
    if (mode_ == Interstitial::LoadOnShow)
        interstitialAd->Load();
    else
        interstitialAd->Show();
}

void AdGlue::ShowBanner() {
    bannerWanted_ = true;
    if (bannerAd) bannerAd->Load();
}

void AdGlue::HideBanner() {
    // Also keeps a banner made later by ReplaceBanner from loading.
    bannerWanted_ = false;
    if (bannerAd) bannerAd->Hide();
}

void AdGlue::ApplicationPause(bool paused) {
    Log(std::string("application paused: ") + (paused ? "true" : "false"));
    if (ads_) ads_->SetPaused(paused);
}

// Keeps the pointers and the service registrations: a switched-off glue still hears closed adverts
// and holds its place in the paying order until it is destroyed. A later EnableAds makes new
// adverts.
void AdGlue::Disable() {
    if (bannerAd) bannerAd->Destroy();
    if (interstitialAd) interstitialAd->Destroy();
}
