#pragma once
// The ad stand-in as the game's data sets it up (the game's application key and ad units), fresh
// for each test and reset after it, so no handler or queued notification reaches the next test.
#include "AdService.h"

#include <gtest/gtest.h>

namespace test {

class AdStandInTest : public testing::Test {
  protected:
    // `countdownSeconds`: how long a full-screen advert keeps its close button hidden.
    explicit AdStandInTest(float countdownSeconds = 0) : countdownSeconds_(countdownSeconds) {}
    void SetUp() override {
        ads.Reset();
        eng::AdConfig config;
        config.appKey = "0a1b2c3d4";
        config.bannerAdUnitId = "bannerunit000001";
        config.interstitialAdUnitId = "interunit0000001";
        config.countdownSeconds = countdownSeconds_;
        ads.Configure(config);
    }
    void TearDown() override { ads.Reset(); }

    eng::AdService ads;

  private:
    float countdownSeconds_;
};

} // namespace test
