#pragma once
// What the advert service's notifications carry. Their text forms never contain the
// application key or the ad-unit ids.
#include <string>
#include <vector>

namespace eng {

enum class AdFormat { RewardedVideo, Interstitial, Banner };
enum class BannerPosition { TopCenter, Center, BottomCenter };

struct BannerSize {
    int width = 320, height = 50; // device-independent points
    std::string description = "BANNER";
};

struct AdInfo {
    std::string adUnit; // "rewarded_video", "interstitial" or "banner"
    std::string adNetwork = "standin";
    std::string instanceName = "standin";
    std::string placement;
    double revenue = 0;
    std::string ToString() const;
};

struct AdError {
    int code = 0;
    std::string description;
    std::string ToString() const;
};

struct AdPlacement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
    std::string ToString() const;
};

struct AdImpressionData {
    std::string adUnit;
    std::string adNetwork = "standin";
    std::string placement;
    std::string country = "ZZ";
    double revenue = 0;
    std::string allData; // the raw record, as JSON text
    std::string ToString() const;
};

struct AdInitConfiguration {
    std::string version;
    std::vector<AdFormat> formats;
    std::string ToString() const;
};

enum AdErrorCode {
    kAdErrorNoFill = 509,
    kAdErrorNotLoaded = 510,
    kAdErrorShowFailed = 520,
    kAdErrorAlreadyShowing = 521,
    kAdErrorNotInitialised = 600,
    kAdErrorInvalidAppKey = 601,
    kAdErrorInitFailed = 602,
    kAdErrorUnknownAdUnit = 603,
};

// The impression record of an advert shown, its raw JSON form included.
AdImpressionData ImpressionOf(const AdInfo& info);
// Shortest decimal text of a number, as the text forms and the log show it.
std::string AdNumber(double v);

} // namespace eng
