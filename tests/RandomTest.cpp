// The game's random source: integers in [a, b), floats in [a, b], seeded.
#include "Random.h"

#include <gtest/gtest.h>
#include <set>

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
