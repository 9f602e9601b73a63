#pragma once
// The advert service's configuration, `<data>/Config/ads.json`: the identifiers of the
// game's account with the service, and how the local stand-in behaves, so that no-fill and
// failure paths can be played. Its members are declared fields, read as scene data is.
#include <cstdint>
#include <string>

namespace eng {

class FieldVisitor;

struct AdConfig {
    std::string appKey;               // 9 lowercase hexadecimal characters
    std::string bannerAdUnitId;       // 16 lowercase letters and digits
    std::string interstitialAdUnitId; // 16 lowercase letters and digits
    bool initSucceeds = true;
    float rewardedFillRate = 1, interstitialFillRate = 1, bannerFillRate = 1; // "fillRate": {...}
    float loadDelaySeconds = 0.5f;           // from a request to its answer (initialisation too)
    float retrySeconds = 10;                 // a rewarded video without fill is asked for again after this
    bool showFails = false;                  // every show (and banner display) fails
    float countdownSeconds = 3;              // 0: the close button shows at once
    bool rewardedAvailableAfterClose = true; // a new rewarded video loads after each close
    uint64_t seed = 1;                       // fill decisions

    // Every member but the fill rates, which "fillRate" gives as one number or per format.
    void DeclareFields(FieldVisitor& f);
    void DeclareFillRates(FieldVisitor& f);
};

// The text of ads.json (JSON with comments). False, with `out` untouched and the first
// problem in `error`, for anything but one object of known members with values in range.
bool ParseAdConfig(const std::string& text, AdConfig& out, std::string& error);
// `<dataDir>/Config/ads.json`; a missing or damaged file gives the defaults (no identifiers,
// so initialisation fails), with a log line that never shows an identifier.
AdConfig ReadAdConfig(const std::string& dataDir);

bool ValidAppKey(const std::string& key);
bool ValidAdUnitId(const std::string& id);
// How the log shows an identifier: "set" or "missing", never the identifier itself.
const char* SetOrMissing(const std::string& identifier);

} // namespace eng
