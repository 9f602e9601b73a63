// Any bytes may sit where the advert configuration should be (a player's edit, a damaged install):
// reading must refuse or accept, never crash; an accepted one drives the advert stand-in through a
// player's afternoon of rewarded videos, interstitials and banners without a crash, and its queue
// of notifications stays that of a few adverts.
#include "AdService.h"
#include "BannerAd.h"
#include "InterstitialAd.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::AdConfig config;
    config.appKey = "kept";
    std::string error;
    if (!eng::ParseAdConfig(text, config, error)) {
        if (error.empty() || config.appKey != "kept") std::abort(); // refused with a reason, nothing taken
        return 0;
    }
    for (float share : {config.rewardedFillRate, config.interstitialFillRate, config.bannerFillRate})
        if (!(share >= 0 && share <= 1)) std::abort();

    eng::AdService ads;
    ads.Configure(config);
    int rewards = 0;
    ads.rewarded.onRewarded.Add([&rewards](const eng::AdPlacement&, const eng::AdInfo&) { ++rewards; });
    ads.Init(config.appKey, "player",
             {eng::AdFormat::RewardedVideo, eng::AdFormat::Interstitial, eng::AdFormat::Banner});
    auto banner =
        ads.CreateBanner(config.bannerAdUnitId, {}, eng::BannerPosition::BottomCenter, "menu", true, true);
    auto interstitial = ads.CreateInterstitial(config.interstitialAdUnitId);
    banner->Load();
    interstitial->Load();
    for (int step = 0; step < 600; ++step) {
        ads.Update(0.25f);
        switch (step % 40) {
        case 5:
            ads.ShowRewardedVideo("coins");
            break;
        case 12:
            ads.Tap({960, 540});
            break;
        case 20:
            ads.CloseAd(step % 80 == 20);
            break;
        case 25:
            if (interstitial->IsReady())
                interstitial->Show("victory");
            else
                interstitial->Load();
            break;
        case 30:
            ads.SetPaused(step % 120 == 30);
            break;
        case 33:
            ads.CloseAd(false);
            break;
        case 37:
            (step % 80 == 37) ? banner->Hide() : banner->Display();
            break;
        }
        (void)ads.Overlay();
        if (ads.PendingNotifications() > 64) std::abort();
    }
    if (rewards > 600) std::abort();
    banner->Destroy();
    interstitial->Destroy();
    ads.Update(1);
    return 0;
}
