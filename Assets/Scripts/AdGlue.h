#pragma once
// What the game's two ad components (AdsManager and its twin MervaneSample)
// share: starting the ad service, the banner and the interstitial, rewarded
// adverts and their coins, pause forwarding and clean-up.
#include "AdService.h"
#include "Audio.h"
#include "Registry.h"
#include "Ui.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {
class Component;
}

class AdGlue {
  public:
    enum class Interstitial {
        LoadOnEnable, // EnableAds loads it and ShowInterstitial shows it
        LoadOnShow,   // EnableAds leaves it; ShowInterstitial only loads it
    };
    static constexpr int kRewardCoins = 10; // what the menu's advert button announces

    AdGlue(Interstitial mode, const char* name) : mode_(mode), name_(name) {}
    // A copy starts a glue of its own: it shares no ads and no registrations.
    AdGlue(const AdGlue& o)
        : RewardSFX(o.RewardSFX), SFX_Source(o.SFX_Source), NoAdvertPanel(o.NoAdvertPanel),
          NoAdvertMessage(o.NoAdvertMessage), NoAdvertKey(o.NoAdvertKey), NoAdvertSeconds(o.NoAdvertSeconds),
          mode_(o.mode_), name_(o.name_) {
        Coins = o.Coins;
    }
    AdGlue& operator=(const AdGlue&) = delete;
    ~AdGlue();

    int Coins = 0;
    // Heard when a closed rewarded advert pays, through the scene's effects source.
    eng::AudioClip RewardSFX;
    eng::Ref<eng::AudioSource> SFX_Source;
    // Shown for a while when a rewarded advert was asked for and none can be
    // shown: the panel that holds it (the label's own object when there is
    // none) and the name of its text in the language tables (none: no message).
    eng::Ref<eng::GameObject> NoAdvertPanel;
    eng::Ref<eng::Text> NoAdvertMessage;
    std::string NoAdvertKey;
    float NoAdvertSeconds = 3;
    std::shared_ptr<eng::BannerAd> bannerAd;
    std::shared_ptr<eng::InterstitialAd> interstitialAd;
    std::string appKey, bannerAdUnitId, interstitialAdUnitId;

    // The creation steps, for the component that owns this glue.
    void Start(eng::Component& owner);
    void EnableAds();
    void ShowRewarded();
    void ShowInterstitial();
    void ShowBanner();
    void HideBanner();
    void ApplicationPause(bool paused);
    // The owner is switched off or its scene unloaded: its ads go.
    void Disable();
    // Once a frame: the no-advert message goes when its time is up.
    void Update(float dt);

  private:
    void Log(const std::string& line) const;
    void RegisterServiceHandlers();
    void RemoveServiceHandlers();
    void ReplaceBanner();
    void ReplaceInterstitial();
    void RewardedClosed(const eng::AdInfo& info);
    void TellNoAdvert();
    eng::GameObject* NoAdvertShown();
    // Exactly one live glue pays for a closed rewarded advert: the oldest.
    bool Pays() const;

    Interstitial mode_;
    const char* name_;
    eng::Component* owner_ = nullptr;
    eng::AdService* ads_ = nullptr; // the app's, found at Start; it outlives every scene
    bool bannerWanted_ = false;
    bool rewardedAsked_ = false; // this glue asked for the rewarded advert on its way
    float messageLeft_ = 0;      // seconds the no-advert message stays
    // Tokens of the process-wide registrations, removed when this glue goes.
    struct Registrations {
        eng::AdToken initCompleted = 0, initFailed = 0, impression = 0;
        eng::AdToken opened = 0, closed = 0, available = 0, unavailable = 0, showFailed = 0, rewarded = 0,
                     clicked = 0;
    };
    std::unique_ptr<Registrations> registrations_;
};

// The component face of a glue: `class AdsManager : public AdGlueComponent<AdsManager>`,
// with the class's interstitial behaviour in `T::kInterstitial`.
template <class T> class AdGlueComponent : public eng::Behaviour<T> {
  public:
    AdGlue glue{T::kInterstitial, T::kName};

    void DeclareFields(eng::FieldVisitor& f) override {
        f("Coins", glue.Coins);
        f("RewardSFX", glue.RewardSFX);
        f.Optional("SFX_Source", glue.SFX_Source);
        f.Optional("NoAdvertPanel", glue.NoAdvertPanel);
        f.Optional("NoAdvertMessage", glue.NoAdvertMessage);
        f("NoAdvertKey", glue.NoAdvertKey);
        f("NoAdvertSeconds", glue.NoAdvertSeconds);
    }
    static void DeclareOperations(eng::OperationList<T>& ops) {
        ops("ShowRewarded", &AdGlueComponent::ShowRewarded);
        ops("ShowInterstitial", &AdGlueComponent::ShowInterstitial);
        ops("ShowBanner", &AdGlueComponent::ShowBanner);
        ops("HideBanner", &AdGlueComponent::HideBanner);
    }
    void OnCreate() override { glue.Start(*this); }
    void OnApplicationPause(bool paused) override { glue.ApplicationPause(paused); }
    void OnDisable() override { glue.Disable(); }
    void Update() override { glue.Update(this->DeltaTime()); }

    void ShowRewarded() { glue.ShowRewarded(); }
    void ShowInterstitial() { glue.ShowInterstitial(); }
    void ShowBanner() { glue.ShowBanner(); }
    void HideBanner() { glue.HideBanner(); }
};
