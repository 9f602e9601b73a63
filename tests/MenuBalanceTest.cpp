// The main menu shows the coin balance; coins that come in show as a gain beside it for a moment,
// and never behind the advert that paid them: there the balance waits for the advert to go.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

std::string TextOf(const test::GameRun& run, double t, const std::string& object) {
    const json* line = run.At(t, "texts");
    if (!line) return "<no texts line>";
    for (const json& l : (*line)["texts"])
        if (l["object"] == object) return l["text"];
    return "<not shown>";
}

TEST(MenuBalance, ARewardShowsAsAGainOnceTheAdvertIsGoneAndASpendingShowsNone) {
    std::vector<json> script = {{{"t", 0}, {"pref", "Coins"}, {"int", 20}},
                                {{"t", 1}, {"press", {{"op", "ShowRewarded"}, {"component", "AdsManager"}}}},
                                // Coins paid while the advert is still up, as some advert networks do.
                                {{"t", 1.5}, {"pref", "Coins"}, {"int", 30}},
                                {{"t", 2}, {"ad", "close"}},
                                // A purchase in a shop.
                                {{"t", 5}, {"pref", "Coins"}, {"int", 25}},
                                {{"t", 6.1}, {"quit", true}}};
    for (double t : {0.5, 1.8, 2.3, 3.2, 4.5, 5.3}) script.push_back({{"t", t}, {"texts", true}});
    const test::GameRun run = test::RunGame(script, test::GameOptions{});
    ASSERT_TRUE(run.Errors().empty()) << run.Errors()[0];
    const struct {
        double t;
        const char *balance, *gain;
    } expected[] = {
        {0.5, "20", "<not shown>"}, {1.8, "20", "<not shown>"}, // behind the advert
        {2.3, "40", "+20"}, // what came in meanwhile and the reward paid at the close
        {3.2, "40", "+20"},         {4.5, "40", "<not shown>"}, {5.3, "25", "<not shown>"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE("at " + std::to_string(e.t) + " s");
        EXPECT_EQ(TextOf(run, e.t, "MenuCoins"), e.balance);
        EXPECT_EQ(TextOf(run, e.t, "MenuCoinsGain"), e.gain);
    }
}

} // namespace
