#pragma once
// A full-screen advert between two moments of the game: loaded ahead, shown when the game
// asks, closed by the player.
#include "AdNotification.h"
#include "AdRecords.h"

#include <memory>
#include <string>

namespace eng {

class AdService;

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
  public:
    struct Key {
      private:
        friend class AdService;
        Key() = default;
    };
    InterstitialAd(Key, AdService& service, std::string unitId);
    void Load();
    void Show(const std::string& placement = "");
    void Destroy(); // drops its pending notifications; every later call does nothing

    bool IsReady() const { return loaded_ && !destroyed_; }
    bool IsDestroyed() const { return destroyed_; }

    AdNotification<const AdInfo&> onLoaded;
    AdNotification<const AdError&> onLoadFailed;
    AdNotification<const AdInfo&> onDisplayed;
    AdNotification<const AdError&, const AdInfo&> onDisplayFailed;
    AdNotification<const AdInfo&> onClicked;
    AdNotification<const AdInfo&> onClosed;
    AdNotification<const AdInfo&> onInfoChanged;

  private:
    friend class AdService;
    AdInfo Info(const std::string& placement = "") const;
    AdService& service_;
    std::string unitId_;
    bool loaded_ = false, destroyed_ = false;
};

} // namespace eng
