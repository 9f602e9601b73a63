/*
 * Turns the text of ads.json into an AdConfig, falling back to the defaults when that fails.
 * ReadAdConfig loads the file and hands its text to ParseAdConfig, which applies the fields
 * declared in DeclareFields, routes "fillRate" to ReadFillRates and then checks the form of the
 * identifiers. A stage that fails passes its reason up as text, and ReadAdConfig puts it in the
 * log. Parsing fills a local AdConfig, so the caller's copy changes only after the last check.
 */
#include "AdConfig.h"

#include "AdRecords.h"
#include "DataFile.h"
#include "FieldJson.h"
#include "Log.h"

#include <algorithm>

namespace eng {

using nlohmann::json;

namespace {

constexpr Range kShare{0, 1};

// The length test is what rejects an empty string, since all_of alone accepts one.
bool AllOf(const std::string& s, size_t length, bool (*ok)(char)) {
    return s.size() == length && std::all_of(s.begin(), s.end(), ok);
}
// Explicit ranges rather than isxdigit, which would also accept 'A' to 'F'.
bool LowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
bool LowerAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// "fillRate": one share for every format, or {"rewarded", "interstitial", "banner"}.
bool ReadFillRates(const json& value, AdConfig& c, std::string& why) {
    if (value.is_object()) {
        return ApplyDeclaredFields([&c](FieldVisitor& f) { c.DeclareFillRates(f); }, value,
                                   [](const std::string& key, const json&, std::string& unknown) {
                                       unknown = "unknown key \"fillRate." + key +
                                                 "\" (rewarded, interstitial, banner)";
                                       return false;
                                   },
                                   why, FieldContext{{}, false, nullptr, "fillRate."});
    }
    if (value.is_number()) {
        // The bare number goes through a one-field declaration so that it gets the same kShare
        // range check as the per-format form. With 0.25, share becomes 0.25 and then all three
        // rates do; a rejected value leaves the rates alone.
        float share = 1;
        if (!ApplyDeclaredFields([&share](FieldVisitor& f) { f("fillRate", share, kShare); },
                                 json{{"fillRate", value}}, {}, why))
            return false;
        c.rewardedFillRate = c.interstitialFillRate = c.bannerFillRate = share;
        return true;
    }
    why = "\"fillRate\" must be a number or {\"rewarded\", \"interstitial\", \"banner\"}";
    return false;
}

// The identifiers the file gives must have the service's form (an empty one too: it is a typo,
// not a missing identifier).
bool CheckIdentifiers(const json& given, const AdConfig& c, std::string& error) {
    // An absent identifier and an empty one both leave an empty string in c, so `given` tells them
    // apart: absent passes, while "" fails the length test.
    if (given.contains("appKey") && !ValidAppKey(c.appKey)) {
        error = "\"appKey\" must be 9 lowercase hexadecimal characters";
        return false;
    }
    for (const auto& [key, id] : {std::pair{"bannerAdUnitId", &c.bannerAdUnitId},
                                  std::pair{"interstitialAdUnitId", &c.interstitialAdUnitId}}) {
        if (given.contains(key) && !ValidAdUnitId(*id)) {
            error = std::string("\"") + key + "\" must be 16 lowercase letters and digits";
            return false;
        }
    }
    return true;
}

} // namespace

// "fillRate" is not declared here because its value may be a number or an object; it reaches the
// callback in ParseAdConfig instead. retrySeconds starts at 0.1, so a zero wait between retries is
// refused.
void AdConfig::DeclareFields(FieldVisitor& f) {
    f("appKey", appKey);
    f("bannerAdUnitId", bannerAdUnitId);
    f("interstitialAdUnitId", interstitialAdUnitId);
    f("initSucceeds", initSucceeds);
    f("loadDelaySeconds", loadDelaySeconds, Range{0, 60});
    f("retrySeconds", retrySeconds, Range{0.1f, 3600});
    f("showFails", showFails);
    f("countdownSeconds", countdownSeconds, Range{0, 600});
    f("rewardedAvailableAfterClose", rewardedAvailableAfterClose);
    f("seed", seed);
}

void AdConfig::DeclareFillRates(FieldVisitor& f) {
    f("rewarded", rewardedFillRate, kShare);
    f("interstitial", interstitialFillRate, kShare);
    f("banner", bannerFillRate, kShare);
}

bool ValidAppKey(const std::string& key) {
    return AllOf(key, 9, LowerHex);
}

bool ValidAdUnitId(const std::string& id) {
    return AllOf(id, 16, LowerAlnum);
}

const char* SetOrMissing(const std::string& identifier) {
    return identifier.empty() ? "missing" : "set";
}

bool ParseAdConfig(const std::string& text, AdConfig& out, std::string& error) {
    // No parser callback, no exceptions, comments ignored: malformed text comes back as a
    // discarded value, which has to be tested before any other use of j.
    const json j = json::parse(text, nullptr, false, true);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    // Text such as [] or 3 is valid JSON but has no members to apply.
    if (!j.is_object()) {
        error = "the file must hold one JSON object";
        return false;
    }
    AdConfig c;
    const bool read = ApplyDeclaredFields([&c](FieldVisitor& f) { c.DeclareFields(f); }, j,
                                          [&c](const std::string& key, const json& value, std::string& why) {
                                              if (key == "fillRate") return ReadFillRates(value, c, why);
                                              why = "unknown key \"" + key + "\"";
                                              return false;
                                          },
                                          error);
    // CheckIdentifiers reads what the field pass stored in c, so it runs second, and only if that
    // pass succeeded; otherwise it could overwrite the first error.
    if (!read || !CheckIdentifiers(j, c, error)) return false;
    out = c;
    return true;
}

AdConfig ReadAdConfig(const std::string& dataDir) {
    const std::string path = dataDir + "/Config/ads.json";
    // A few hundred bytes in the game; the limit only keeps a device or a huge file out.
    constexpr size_t kMaxConfigBytes = 1u << 20;
    const DataFileRead read = ReadDataFile(path, kMaxConfigBytes, dataDir);
    AdConfig config;
    // Tested before ok because a missing file is an ordinary case, logged as information, while a
    // file that can't be read gets a warning.
    if (read.missing) {
        LogInfo("ads: no Config/ads.json in the data folder, using the defaults (no ad identifiers)");
    } else if (!read.ok) {
        LogWarning("ads: Config/ads.json " + read.why + ", using the defaults (no ad identifiers)");
    } else {
        std::string error;
        if (ParseAdConfig(read.text, config, error)) {
            LogInfo(std::string("ads: configuration read (appKey: ") + SetOrMissing(config.appKey) +
                    ", banner unit: " + SetOrMissing(config.bannerAdUnitId) +
                    ", interstitial unit: " + SetOrMissing(config.interstitialAdUnitId) +
                    ", fill: rewarded " + AdNumber(config.rewardedFillRate) + ", interstitial " +
                    AdNumber(config.interstitialFillRate) + ", banner " + AdNumber(config.bannerFillRate) +
                    ")");
        } else {
            config = AdConfig{};
            LogWarning("ads: Config/ads.json is damaged (" + error +
                       "), using the defaults (no ad identifiers)");
        }
    }
    return config;
}

} // namespace eng
