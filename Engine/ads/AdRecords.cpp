/*
 * Builds the text forms of the advert records and derives an impression record from an AdInfo. The
 * ToString methods format doubles through AdNumber, while the raw JSON in an impression is written
 * by the JSON library.
 */
#include "AdRecords.h"

#include <nlohmann/json.hpp>
#include <sstream>

namespace eng {

namespace {

const char* FormatName(AdFormat f) {
    switch (f) {
    case AdFormat::RewardedVideo:
        return "REWARDED_VIDEO";
    case AdFormat::Interstitial:
        return "INTERSTITIAL";
    case AdFormat::Banner:
        return "BANNER";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "?";
}

} // namespace

// Default stream formatting keeps six significant digits and drops trailing zeros: 0.50 gives
// "0.5" and 1234567 gives "1.23457e+06".
std::string AdNumber(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string AdInfo::ToString() const {
    return "AdInfo{adUnit: " + adUnit + ", adNetwork: " + adNetwork + ", instanceName: " + instanceName +
           ", placement: " + placement + ", revenue: " + AdNumber(revenue) + "}";
}

std::string AdError::ToString() const {
    return "AdError{code: " + std::to_string(code) + ", description: " + description + "}";
}

std::string AdPlacement::ToString() const {
    return "AdPlacement{name: " + name + ", reward: " + rewardName + " x" + std::to_string(rewardAmount) +
           "}";
}

std::string AdImpressionData::ToString() const {
    return "ImpressionData{adUnit: " + adUnit + ", adNetwork: " + adNetwork + ", placement: " + placement +
           ", country: " + country + ", revenue: " + AdNumber(revenue) + "}";
}

std::string AdInitConfiguration::ToString() const {
    std::string s = "Configuration{version: " + version + ", formats: [";
    for (size_t i = 0; i < formats.size(); ++i) s += (i ? ", " : "") + std::string(FormatName(formats[i]));
    return s + "]}";
}

// The country is not in AdInfo, so it keeps the record's default. instanceName has no member in
// AdImpressionData and survives only inside allData, which is built last because it reads the
// fields copied above it.
AdImpressionData ImpressionOf(const AdInfo& info) {
    AdImpressionData data;
    data.adUnit = info.adUnit;
    data.adNetwork = info.adNetwork;
    data.placement = info.placement;
    data.revenue = info.revenue;
    data.allData =
        nlohmann::json{
            {"adUnit", data.adUnit},       {"adNetwork", data.adNetwork}, {"instanceName", info.instanceName},
            {"placement", data.placement}, {"country", data.country},     {"revenue", data.revenue}}
            .dump();
    return data;
}

} // namespace eng
