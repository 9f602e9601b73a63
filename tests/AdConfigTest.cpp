// The advert configuration file against values out of shape: each is refused whole, with the
// member named, and the game plays on with the defaults (no identifiers, so no adverts).
#include "AdConfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace {

using eng::AdConfig;
using eng::ParseAdConfig;

// Drives ParseAdConfig from both sides of its limits: one test feeds it a table of bad texts, the
// other the outermost values it must still accept. A refusal is judged by the message and by the
// caller's config staying as it was, an acceptance by the fields read back. The two tests meet at
// the edges: retrySeconds 0 is refused and 0.1 taken, and seed is taken up to 2^64 - 1 but not at
// 2^64.
TEST(AdConfigValues, OutOfShapeValuesRefuseTheWholeFile) {
    // A fault inside fillRate must be named by its dotted path, and names are case-sensitive:
    // Banner is refused where banner is known.
    const struct {
        const char* text;
        const char* named; // what the message must name
    } bad[] = {
        {"null", "one JSON object"},
        {"\"loadDelaySeconds\"", "one JSON object"},
        {R"({"loadDelaySeconds": -0.01})", "loadDelaySeconds"},
        {R"({"loadDelaySeconds": 60.5})", "loadDelaySeconds"},
        {R"({"loadDelaySeconds": "0.5"})", "loadDelaySeconds"},
        {R"({"loadDelaySeconds": 1e39})", "loadDelaySeconds"}, // no float holds it
        {R"({"retrySeconds": 0})", "retrySeconds"},            // would ask again every frame
        {R"({"countdownSeconds": 601})", "countdownSeconds"},
        {R"({"countdownSeconds": null})", "countdownSeconds"},
        {R"({"initSucceeds": 1})", "initSucceeds"},
        {R"({"rewardedAvailableAfterClose": "true"})", "rewardedAvailableAfterClose"},
        {R"({"seed": -1})", "seed"},
        {R"({"seed": 1.5})", "seed"},
        {R"({"seed": "7"})", "seed"},
        {R"({"seed": 18446744073709551616})", "seed"}, // one past the largest
        {R"({"fillRate": -0.1})", "fillRate"},
        {R"({"fillRate": 2})", "fillRate"},
        {R"({"fillRate": "full"})", "fillRate"},
        {R"({"fillRate": [1, 1, 1]})", "fillRate"},
        {R"({"fillRate": {"banner": "none"}})", "fillRate.banner"},
        {R"({"fillRate": {"interstitial": null}})", "fillRate.interstitial"},
        {R"({"fillRate": {"rewarded": 0.5, "Banner": 0}})", "fillRate.Banner"},
        {R"({"appKey": 712345678})", "appKey"},
        {R"({"appKey": ""})", "appKey"},
        {R"({"appKey": "7c3e9a41f0"})", "appKey"},
        {R"({"appKey": "7c3e9a41g"})", "appKey"},
        {R"({"bannerAdUnitId": ""})", "bannerAdUnitId"},
        {R"({"interstitialAdUnitId": "ZSINTERST7P3W8V5"})", "interstitialAdUnitId"},
        {R"({"interstitialAdUnitId": ["zsinterst7p3w8v5"]})", "interstitialAdUnitId"},
        {R"({"appKey": "7c3e9a41f", "countdown": 3})", "countdown"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        AdConfig kept;
        // A marker no row contains, set afresh for each. The last row gives an appKey ahead of an
        // unknown member, so a parser that stored members as it met them would lose the marker
        // there.
        kept.appKey = "kept";
        std::string error;
        EXPECT_FALSE(ParseAdConfig(b.text, kept, error));
        EXPECT_THAT(error, testing::HasSubstr(b.named));
        EXPECT_EQ(kept.appKey, "kept"); // nothing of a refused file is taken
    }
}

TEST(AdConfigValues, TheEndsOfEveryRangeAreTaken) {
    AdConfig c;
    std::string error;
    ASSERT_TRUE(ParseAdConfig(R"({"loadDelaySeconds": 60, "retrySeconds": 0.1, "countdownSeconds": 0,
                                  "fillRate": 0, "seed": 18446744073709551615})",
                              c, error))
        << error;
    EXPECT_FLOAT_EQ(c.loadDelaySeconds, 60);
    EXPECT_FLOAT_EQ(c.retrySeconds, 0.1f);
    EXPECT_FLOAT_EQ(c.countdownSeconds, 0);
    // Compared exactly: a seed read by way of a double would round up to 2^64.
    EXPECT_EQ(c.seed, UINT64_MAX);
    // A single number for fillRate sets the rate of all three formats.
    EXPECT_FLOAT_EQ(c.rewardedFillRate, 0);
    EXPECT_FLOAT_EQ(c.interstitialFillRate, 0);
    EXPECT_FLOAT_EQ(c.bannerFillRate, 0);

    // Parses into the same c, whose rates are all 0 by now. The 1 expected below for rewarded
    // therefore shows that a parse starts from the defaults, not from what the caller's config
    // held.
    ASSERT_TRUE(ParseAdConfig(R"({"loadDelaySeconds": 0, "retrySeconds": 3600, "countdownSeconds": 600,
                                  "fillRate": {"interstitial": 1, "banner": 0.25}, "seed": 0})",
                              c, error))
        << error;
    EXPECT_FLOAT_EQ(c.retrySeconds, 3600);
    EXPECT_EQ(c.seed, 0u);
    EXPECT_FLOAT_EQ(c.rewardedFillRate, 1); // a format the file leaves out keeps its default
    EXPECT_FLOAT_EQ(c.bannerFillRate, 0.25f);
}

} // namespace
