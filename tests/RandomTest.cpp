// The game's random source: integers in [a, b), floats in [a, b], seeded.
#include "Random.h"
#include "Services.h"

#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

TEST(Random, IntegersNeverReachTheUpperBoundAndCoverTheRangeEvenly) {
    eng::Random r(42);
    std::vector<int> hits(4, 0);
    for (int i = 0; i < 40000; ++i) {
        int v = r.Range(0, 4);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 4);
        ++hits[v];
    }
    for (int h : hits) EXPECT_NEAR(h, 10000, 400);
    EXPECT_EQ(r.Range(5, 5), 5) << "an empty range gives its lower bound";
    EXPECT_EQ(r.Range(-3, -2), -3);
}

TEST(Random, FloatsStayInsideAndReachBothEnds) {
    eng::Random r(7);
    double sum = 0;
    for (int i = 0; i < 100000; ++i) {
        float v = r.Range(-1.0f, 1.0f);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
    }
    EXPECT_NEAR(sum / 100000, 0, 0.01);
    EXPECT_EQ(eng::Random::Unit(0), 0.0f);
    EXPECT_EQ(eng::Random::Unit(0xFFFFFFFFu), 1.0f);
}

TEST(Random, TheSameSeedGivesTheSameDraws) {
    eng::Random a(123), b(123), c(124);
    std::vector<int> da, db, dc;
    for (int i = 0; i < 50; ++i) {
        da.push_back(a.Range(0, 1000));
        db.push_back(b.Range(0, 1000));
        dc.push_back(c.Range(0, 1000));
    }
    EXPECT_EQ(da, db);
    EXPECT_NE(da, dc);
}

// The seeded mapping is the game's own: these draws are what every machine
// and every compiler must give, so a match replays the same anywhere.
TEST(Random, TheSeededMappingGivesTheSameValuesOnEveryMachine) {
    eng::Random bits(7);
    const uint32_t raw[] = {2583120287u, 2412258981u, 106934245u, 623792412u};
    for (uint32_t expected : raw) EXPECT_EQ(bits.NextU32(), expected);

    eng::Random ints(7);
    for (int expected : {87, 81, 45, 12, 61, 30}) EXPECT_EQ(ints.Range(0, 100), expected);

    eng::Random floats(7);
    for (float expected : {0.202859163f, 0.123295665f, -0.950204968f, -0.709524035f})
        EXPECT_EQ(floats.Range(-1.0f, 1.0f), expected);

    eng::Random zero(0);
    for (uint32_t expected : {4284376650u, 1555263592u, 1995837922u}) EXPECT_EQ(zero.NextU32(), expected);
}

// What only shows or sounds draws from a source of its own: however many draws it takes, the
// match's draws stay as they were. It starts from the match's state when a scene starts, so one
// seed (and one replay, which starts from the recorded state) looks and sounds the same each time.
TEST(Random, ThePresentationsDrawsNeverMoveTheMatchs) {
    using Draws = std::vector<uint32_t>;
    auto run = [](uint64_t seed, int presentationDraws) {
        eng::Services services;
        services.Rand().Seed(seed);
        services.StartPresentationRandom();
        Draws looks, match;
        for (int i = 0; i < presentationDraws; ++i) looks.push_back(services.PresentationRand().NextU32());
        for (int i = 0; i < 64; ++i) match.push_back(services.Rand().NextU32());
        return std::pair{match, looks};
    };
    const Draws quiet = run(5, 0).first;
    const auto [match, looks] = run(5, 1000);
    EXPECT_EQ(match, quiet);
    EXPECT_EQ(run(5, 1000).second, looks);
    EXPECT_NE(run(6, 1000).second, looks);
    // Nor is it the match's own sequence, in step or a step behind.
    EXPECT_NE(Draws(looks.begin(), looks.begin() + 64), quiet);
    EXPECT_NE(Draws(looks.begin() + 1, looks.begin() + 64), Draws(quiet.begin(), quiet.end() - 1));
}
