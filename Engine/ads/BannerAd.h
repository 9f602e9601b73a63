#pragma once
// A banner of the advert service: loaded, shown on load or later, hidden and destroyed by the
// game; the service draws the shown one and delivers its notifications.
#include "AdNotification.h"
#include "AdRecords.h"

#include <memory>
#include <string>

namespace eng {

class AdService;

class BannerAd : public std::enable_shared_from_this<BannerAd> {
  public:
    struct Key {
      private:
        friend class AdService;
        Key() = default;
    };
    BannerAd(Key, AdService& service, std::string unitId, BannerSize size, BannerPosition position,
             std::string placement, bool displayOnLoad, bool respectSafeArea);
    void Load();
    void Display(); // shows a loaded banner that was hidden (or not shown on load)
    void Hide();
    void Destroy(); // drops its pending notifications; every later call does nothing

    bool Loaded() const { return loaded_; }
    bool Visible() const { return loaded_ && visible_ && !destroyed_; }
    bool IsDestroyed() const { return destroyed_; }
    BannerSize Size() const { return size_; }
    BannerPosition Position() const { return position_; }
    const std::string& Placement() const { return placement_; }
    bool RespectsSafeArea() const { return respectSafeArea_; }

    AdNotification<const AdInfo&> onLoaded;
    AdNotification<const AdError&> onLoadFailed;
    AdNotification<const AdInfo&> onDisplayed;
    AdNotification<const AdError&, const AdInfo&> onDisplayFailed;
    AdNotification<const AdInfo&> onClicked;
    AdNotification<const AdInfo&> onCollapsed;
    AdNotification<const AdInfo&> onLeftApplication;
    AdNotification<const AdInfo&> onExpanded;

  private:
    friend class AdService;
    AdInfo Info() const;
    AdService& service_;
    std::string unitId_;
    BannerSize size_;
    BannerPosition position_;
    std::string placement_;
    bool displayOnLoad_, respectSafeArea_;
    bool loaded_ = false, visible_ = false, destroyed_ = false;
};

} // namespace eng
