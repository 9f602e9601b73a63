// A window's frame pacing on a simulated clock: sleeps fill each frame to its target, and where the
// display paces presents the present is the only wait.
#include "FramePacing.h"

#include <gtest/gtest.h>

TEST(FramePacing, SleepsTheRestOfTheFrameWithoutVsync) {
    struct Case {
        const char* what;
        double frameStart, now;
        int targetFps;
        double sleep;
    };
    const Case cases[] = {
        {"a quick frame sleeps the rest of its 1/120 s", 10.0, 10.002, 120, 1.0 / 120 - 0.002},
        {"a frame that took its whole time does not sleep", 10.0, 10.0 + 1.0 / 120, 120, 0},
        {"a late frame does not sleep", 10.0, 10.05, 120, 0},
        {"the background's slow rate", 10.0, 10.001, 10, 0.099},
        {"no target, no sleep", 10.0, 10.001, 0, 0},
        {"a negative target, no sleep", 10.0, 10.001, -5, 0},
    };
    for (const Case& c : cases) {
        eng::FramePacer pacer(0);
        EXPECT_NEAR(pacer.SleepSeconds(c.frameStart, c.now, c.targetFps), c.sleep, 1e-9) << c.what;
        EXPECT_FALSE(pacer.PacedByDisplay());
    }
}

TEST(FramePacing, WithVsyncThePresentIsTheWaitUnlessTheTargetIsSlower) {
    eng::FramePacer pacer(60);
    double start = 0;
    // Presents at 60 Hz: frames start a refresh apart and never sleep for a 120 fps target.
    for (int frame = 0; frame < 100; ++frame, start += 1.0 / 60)
        ASSERT_EQ(pacer.SleepSeconds(start, start + 0.002, 120), 0) << frame;
    EXPECT_TRUE(pacer.PacedByDisplay());
    // A target below the refresh (a game in the background) sleeps to its own rate.
    EXPECT_NEAR(pacer.SleepSeconds(start, start + 0.002, 20), 0.048, 1e-9);
    EXPECT_TRUE(pacer.PacedByDisplay());
}

TEST(FramePacing, ADriverThatClaimsVsyncButDoesNotWaitIsPacedBySleeping) {
    eng::FramePacer pacer(60);
    double start = 0;
    int frame = 0;
    // Frames 1 ms apart: the presents do not wait for anything.
    for (; frame < eng::FramePacer::kUnpacedFramesToGiveUp; ++frame, start += 0.001)
        EXPECT_EQ(pacer.SleepSeconds(start, start + 0.0005, 120), 0) << frame;
    EXPECT_TRUE(pacer.PacedByDisplay()) << "one frame short of giving up";
    EXPECT_NEAR(pacer.SleepSeconds(start, start + 0.0005, 120), 1.0 / 120 - 0.0005, 1e-9);
    EXPECT_FALSE(pacer.PacedByDisplay());
    // It does not come back: from now on every frame sleeps to the target.
    start += 1.0 / 60;
    EXPECT_NEAR(pacer.SleepSeconds(start, start + 0.001, 120), 1.0 / 120 - 0.001, 1e-9);
}

TEST(FramePacing, AnOccasionalQuickFrameUnderVsyncDoesNotCountAgainstIt) {
    eng::FramePacer pacer(60);
    double start = 0;
    for (int frame = 0; frame < 200; ++frame) {
        // Every other frame comes early (a late frame caught the next refresh): never ten in a row.
        start += frame % 2 ? 0.001 : 1.0 / 60;
        pacer.SleepSeconds(start, start + 0.0005, 120);
    }
    EXPECT_TRUE(pacer.PacedByDisplay());
}

TEST(FramePacing, AFrameLeftOutWaitedForNothingAndSleepsToTheNextRefreshAtMost) {
    struct Case {
        const char* what;
        int vsyncHz, targetFps;
        double sleep; // after a frame that took 2 ms
    };
    const Case cases[] = {
        {"under vsync, one refresh", 60, 120, 1.0 / 60 - 0.002},
        {"under vsync, a target slower than the refresh", 60, 20, 1.0 / 20 - 0.002},
        {"under vsync without a target, one refresh", 60, 0, 1.0 / 60 - 0.002},
        {"a display as quick as the target", 120, 120, 1.0 / 120 - 0.002},
        {"without vsync, the target", 0, 120, 1.0 / 120 - 0.002},
        {"without vsync or a target, no sleep", 0, 0, 0},
    };
    for (const Case& c : cases) {
        eng::FramePacer pacer(c.vsyncHz);
        EXPECT_NEAR(pacer.SleepSeconds(10.0, 10.002, c.targetFps, false), c.sleep, 1e-9) << c.what;
    }
}

TEST(FramePacing, FramesLeftOutDoNotCountAgainstVsync) {
    eng::FramePacer pacer(60);
    double start = 0;
    // A menu standing still: many frames left out, each as quick as its work, then one presented.
    for (int round = 0; round < 5; ++round) {
        for (int frame = 0; frame < 3 * eng::FramePacer::kUnpacedFramesToGiveUp; ++frame, start += 0.0005)
            EXPECT_GT(pacer.SleepSeconds(start, start + 0.0002, 120, false), 0.016);
        EXPECT_EQ(pacer.SleepSeconds(start, start + 0.0002, 120, true), 0);
        start += 1.0 / 60;
    }
    EXPECT_TRUE(pacer.PacedByDisplay());
}
