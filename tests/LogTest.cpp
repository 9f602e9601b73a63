// The developer log's sink: whoever installs one hears every line, and gives the log back when done.
#include "LogCapture.h"

#include <gtest/gtest.h>

TEST(Log, ASinkHearsEveryLevelAndHandsTheLogBackToTheOneBeforeIt) {
    test::LogCapture outer;
    eng::LogInfo("before");
    {
        test::LogCapture inner;
        eng::LogInfo("started");
        eng::LogWarning("profile: damaged");
        eng::LogError("");
        EXPECT_EQ(inner.Take(), "[info] started\n[warn] profile: damaged\n[error] \n");
        EXPECT_EQ(inner.Take(), "");
    }
    eng::LogInfo("after");
    EXPECT_EQ(outer.Take(), "[info] before\n[info] after\n");
}
