// Capture zones filling under the player, and the arrow that points at them.
#include "Zone.h"
#include "Animator.h"
#include "ArrowToZone.h"
#include "GameModesContoller.h"
#include "Graphics.h"
#include "MatchFixtures.h"
#include "StatisticManager.h"

#include <vector>

using test::MatchScene;
using test::MatchSceneOptions;
using test::TestWorld;

namespace {

// Progress after n steps, added up in single precision as the zone does.
float FillAfter(int steps) {
    // The sum is built by repeated addition because 11 additions can round differently from 11 *
    // kFillStep, and the tests compare the zone's fill with EXPECT_EQ, bit for bit.
    float fill = 0;
    for (int i = 0; i < steps; ++i) fill += Zone::kFillStep;
    return fill;
}

// Loads a match in mode 2 and keeps hold of what the tests watch. A test must check `loaded`
// before it uses the pointers, and must call TakeCurrentZone again after a capture, since `zone`
// goes on referring to the removed one.
struct Capture {
    explicit Capture(const MatchSceneOptions& options = {}) {
        // The mode has to be stored before Load, because the match reads it as it starts.
        w.Prefs().SetInt("Mode", 2);
        loaded = w.Load(MatchScene(options));
        gmc = w.Get<GameModesContoller>("Main Camera");
        sm = w.Get<StatisticManager>("Main Camera");
        player = w.Find("Player");
        arrow = w.Find("Arrow");
        TakeCurrentZone();
    }
    void TakeCurrentZone() { zone = w.scene->FindWithTag("Zone"); }
    Zone* TheZone() const { return zone ? zone->GetComponent<Zone>() : nullptr; }
    // The fill is drawn by the zone's first child, whose alpha is the progress. The zone must
    // still exist here: nothing checks for an empty reference.
    float Alpha() const { return zone->Children().at(0)->GetComponent<eng::SpriteRenderer>()->color.a; }
    // Puts the player on the zone and runs frames until the zone has noticed; returns that time.
    double Enter() {
        // Setting the position does not raise isTouch by itself; a frame has to run first. The
        // time returned is that of the first fill step, so step n falls at entered + n - 1.
        player->SetPosition(zone->Position());
        return RunUntilTouch(true);
    }
    double Leave() {
        player->SetPosition({0, -60, 0});
        return RunUntilTouch(false);
    }
    // If the flag already has the wanted value no frame runs and the current time comes back.
    // Otherwise it gives up after ten frames and records a failure, but the test carries on. The
    // zone must exist throughout.
    double RunUntilTouch(bool touching) {
        for (int i = 0; i < 10 && TheZone()->isTouch != touching; ++i) w.Frame();
        EXPECT_EQ(TheZone()->isTouch, touching);
        return w.Now();
    }
    bool Won() const { return w.Get<eng::Animator>("WinPanel")->GetBool("Active"); }

    // Declared first, so the world is destroyed last, after the zone reference into its scene.
    TestWorld w;
    bool loaded = false;
    GameModesContoller* gmc = nullptr;
    StatisticManager* sm = nullptr;
    eng::GameObject* player = nullptr;
    eng::GameObject* arrow = nullptr;
    eng::Ref<eng::GameObject> zone; // reads empty once the zone removes itself
};

} // namespace

TEST(Zone, FillsOnceASecondAndIsCapturedOnTheTwentyFifthStep) {
    // Checks the arithmetic the timings below rest on: in single precision 24 steps must stay
    // short of 1 and the 25th must reach it. Were the rounding to differ, the capture would come a
    // second earlier or later.
    ASSERT_LT(FillAfter(24), 1.0f);
    ASSERT_GE(FillAfter(25), 1.0f);
    Capture c;
    ASSERT_TRUE(c.loaded) << c.w.lastError;
    EXPECT_TRUE(c.arrow->ActiveSelf());
    // Copied before the fill begins, to show after 24 steps that only the alpha of the child has
    // changed.
    const eng::Color color = c.TheZone()->color;
    const double entered = c.Enter();
    EXPECT_FALSE(c.arrow->ActiveSelf());
    EXPECT_EQ(c.Alpha(), FillAfter(1)); // the first step runs at once
    for (int step = 2; step <= 24; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Each step is pinned from both sides. Step 2, for example, is due at entered + 1: at
        // entered + 0.99 the alpha is still that of one step, and at entered + 1 that of two.
        c.w.RunUntil(entered + step - 1 - 0.01);
        EXPECT_EQ(c.Alpha(), FillAfter(step - 1));
        c.w.RunUntil(entered + step - 1);
        EXPECT_EQ(c.Alpha(), FillAfter(step));
        EXPECT_EQ(c.TheZone()->fill, FillAfter(step));
    }
    // Fetched while the zone still stands, as the next step captures and removes it.
    eng::SpriteRenderer* filled = c.zone->Children().at(0)->GetComponent<eng::SpriteRenderer>();
    EXPECT_EQ(filled->color.r, color.r);
    EXPECT_EQ(filled->color.g, color.g);
    EXPECT_EQ(filled->color.b, color.b);
    EXPECT_EQ(c.gmc->ZoneCounter, 0);
    // Step 25 falls 24 seconds after entry because step 1 took no waiting.
    c.w.RunUntil(entered + 24);
    EXPECT_EQ(c.gmc->ZoneCounter, 1);
    EXPECT_FALSE(c.zone);                                    // removed at the end of the capture's frame
    EXPECT_TRUE(c.arrow->ActiveSelf());                      // leaving by removal shows the arrow again
    EXPECT_EQ(c.w.scene->FindAllWithTag("Zone").size(), 1u); // the next one
}

TEST(Zone, ProgressWaitsWhileThePlayerIsOutside) {
    Capture c;
    ASSERT_TRUE(c.loaded) << c.w.lastError;
    const double entered = c.Enter();
    // Steps 1 to 10 fall at entered + 0 to entered + 9, so the player leaves before the eleventh
    // is due.
    c.w.RunUntil(entered + 9);
    EXPECT_EQ(c.TheZone()->fill, FillAfter(10));
    c.Leave();
    EXPECT_TRUE(c.arrow->ActiveSelf());
    c.w.RunUntil(entered + 30);
    EXPECT_EQ(c.TheZone()->fill, FillAfter(10));
    const double back = c.Enter();
    EXPECT_EQ(c.TheZone()->fill, FillAfter(11)); // 0.44 at once
    EXPECT_FLOAT_EQ(c.TheZone()->fill, 0.44f);
    // Step 11 ran on coming back, so back + 13 brings step 24 and back + 14 brings step 25, the
    // capture.
    c.w.RunUntil(back + 13);
    EXPECT_EQ(c.gmc->ZoneCounter, 0);
    c.w.RunUntil(back + 14);
    EXPECT_EQ(c.gmc->ZoneCounter, 1);
}

TEST(Zone, LeavingAndComingBackWithinASecondLeavesOneFillRunning) {
    Capture c;
    ASSERT_TRUE(c.loaded) << c.w.lastError;
    const double entered = c.Enter();
    // Step 1 ran on entry and step 2 was due at entered + 1. Leaving at 0.3 must cancel that one,
    // and coming back at about 0.6 runs step 2 at once.
    c.w.RunUntil(entered + 0.3);
    c.Leave();
    c.w.RunUntil(entered + 0.6);
    const double back = c.Enter();
    EXPECT_EQ(c.TheZone()->fill, FillAfter(2));
    c.w.RunUntil(entered + 1.05); // the stopped sequence does not come back
    EXPECT_EQ(c.TheZone()->fill, FillAfter(2));
    // The steps now keep time with the return: back + 1 gives the third, back + 3 the fifth. A
    // second sequence still running would push the fill ahead of these values.
    for (int s = 1; s <= 3; ++s) {
        c.w.RunUntil(back + s);
        EXPECT_EQ(c.TheZone()->fill, FillAfter(2 + s));
    }
}

TEST(Zone, AZombieInTheZoneChangesNothing) {
    MatchSceneOptions options;
    options.walker = true;
    Capture c(options);
    ASSERT_TRUE(c.loaded) << c.w.lastError;
    c.w.Find("Walker")->SetPosition(c.zone->Position());
    // Long enough for several steps, had the walker's touch counted as the player's.
    c.w.RunUntil(3);
    EXPECT_EQ(c.TheZone()->fill, 0);
    EXPECT_FALSE(c.TheZone()->isTouch);
    EXPECT_TRUE(c.arrow->ActiveSelf());
    c.w.Find("Walker")->SetPosition({-50, -50, 0});
    c.w.RunUntil(4);
    EXPECT_TRUE(c.arrow->ActiveSelf());
}

TEST(Zone, AZonePlacedWhileTheArrowIsHiddenStillDrivesTheArrow) {
    MatchSceneOptions options;
    options.zonePositions = 1; // every zone comes up where the last one was
    Capture c(options);
    ASSERT_TRUE(c.loaded) << c.w.lastError;
    const double entered = c.Enter();
    // Just before the capture the arrow is still hidden, which is the state in which the next zone
    // has to look it up.
    c.w.RunUntil(entered + 24 - 0.01);
    ASSERT_FALSE(c.arrow->ActiveSelf());
    c.w.RunUntil(entered + 24);
    ASSERT_EQ(c.gmc->ZoneCounter, 1);
    c.TakeCurrentZone();
    ASSERT_TRUE(c.zone);
    EXPECT_EQ(c.TheZone()->ArrowToZone.get(), c.arrow); // found while hidden
    EXPECT_EQ(c.TheZone()->GMC.get(), c.gmc);
    c.RunUntilTouch(true); // the player stands in the new zone too
    EXPECT_FALSE(c.arrow->ActiveSelf());
    c.Leave();
    EXPECT_TRUE(c.arrow->ActiveSelf());
}

TEST(Zone, APauseHoldsTheFillAndTheThirdCaptureWins) {
    MatchSceneOptions options;
    options.zonePositions = 1;
    Capture c(options);
    ASSERT_TRUE(c.loaded) << c.w.lastError;
    double at = c.Enter();
    // Six steps have run, at 0 to 5 seconds, and the seventh is half a second away when the pause
    // begins.
    c.w.RunUntil(at + 5.5);
    EXPECT_EQ(c.TheZone()->fill, FillAfter(6));
    // The settings panel stands the match still for 20 s: the zone fills nothing meanwhile and
    // its next step comes as far after the pause as it was due before it.
    c.sm->SettingsPanel(0);
    const double pausedAt = c.w.Now();
    c.w.RunUntil(pausedAt + 20);
    EXPECT_EQ(c.TheZone()->fill, FillAfter(6));
    EXPECT_EQ(c.Alpha(), FillAfter(6));
    c.sm->SettingsPanel(1);
    // Measured rather than taken as 20, since time moves in whole frames and may run slightly past
    // what was asked for.
    const double pause = c.w.Now() - pausedAt;
    // The half second left over must still pass after the pause, so step 7 is due at at + 6 +
    // pause. The 0.05 on either side leaves room for frame rounding.
    c.w.RunUntil(at + 6 + pause - 0.05);
    EXPECT_EQ(c.TheZone()->fill, FillAfter(6));
    c.w.RunUntil(at + 6 + pause + 0.05);
    EXPECT_EQ(c.TheZone()->fill, FillAfter(7));
    for (int capture = 1; capture <= 3; ++capture) {
        SCOPED_TRACE("capture " + std::to_string(capture));
        // Only the first zone lived through the pause. For the later ones `at` is the new zone's
        // own first touch, so 24 seconds are enough.
        c.w.RunUntil(at + 24 + (capture == 1 ? pause : 0) + 0.05);
        EXPECT_EQ(c.gmc->ZoneCounter, capture);
        EXPECT_EQ(c.Won(), capture == 3);
        // After the third capture there is no zone left to take or to wait for.
        if (capture < 3) {
            c.TakeCurrentZone();
            ASSERT_TRUE(c.zone);
            // The player has not moved and the new zone comes up in the same place, so waiting for
            // the touch is enough.
            at = c.RunUntilTouch(true);
        }
    }
    c.w.RunUntil(c.w.Now() + 30);
    EXPECT_TRUE(c.w.scene->FindAllWithTag("Zone").empty()); // no fourth zone
    EXPECT_TRUE(c.arrow->ActiveSelf());
}

namespace {

// The scene starts without a zone; tests bring one in from the Target template, whose tag is what
// the arrow looks for.
const char* kArrowScene = R"({"objects": [
    {"name": "Player", "tag": "Player", "position": [3, 4]},
    {"name": "Arrow", "tag": "HelpArrow", "components": [
        {"type": "ArrowToZone", "Player": "Player", "RotationSpeed": 1000}]}
], "templates": [{"name": "Target", "tag": "Zone"}]})";

struct Pointer {
    // Each frame the arrow covers the share speed * frame time of the angle left. At 1000 that
    // share is the whole angle, so one frame brings it on target; tests of the turning itself pass
    // 5.
    explicit Pointer(float speed = 1000) {
        loaded = w.Load(kArrowScene);
        arrow = w.Find("Arrow");
        arrow->GetComponent<ArrowToZone>()->RotationSpeed = speed;
    }
    // The arrow hovers at (3, 6) over the player.
    eng::GameObject* TargetAt(eng::Vec2 offsetFromArrow) {
        return w.scene->Instantiate(w.scene->FindTemplate("Target"),
                                    {3 + offsetFromArrow.x, 6 + offsetFromArrow.y, 0}, 0);
    }
    TestWorld w;
    bool loaded = false;
    eng::GameObject* arrow = nullptr;
};

} // namespace

TEST(ArrowToZone, TurnsTowardsTheZone) {
    struct Case {
        const char* where;
        eng::Vec2 offset;
        float angle;
    };
    // Angles are in degrees, counterclockwise from the right. A zone exactly on the arrow gives no
    // direction and counts as 0.
    const Case cases[] = {
        {"left", {-5, 0}, 180},  {"above", {0, 5}, 90},        {"right", {4, 0}, 0},
        {"below", {0, -2}, -90}, {"up and right", {3, 3}, 45}, {"on the arrow", {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // A new world for each case, so no earlier target or rotation carries over.
        Pointer p;
        ASSERT_TRUE(p.loaded) << p.w.lastError;
        p.TargetAt(c.offset);
        p.w.Frame();
        EXPECT_EQ(p.arrow->Position(), (eng::Vec3{3, 6, 0}));
        EXPECT_NEAR(p.arrow->Rotation(), c.angle, 1e-4);
    }
}

TEST(ArrowToZone, AHeldPlayClockHoldsItsTurnWhereItStands) {
    Pointer p(5);
    ASSERT_TRUE(p.loaded) << p.w.lastError;
    p.TargetAt({0, 5});
    p.w.Frame();
    const float turned = p.arrow->Rotation();
    p.w.scene->HoldPlayClock(true);
    // Ten seconds would finish the turn if held time counted. After the release a single frame's
    // share must follow, not a jump that makes up for the wait.
    p.w.RunUntil(p.w.Now() + 10);
    EXPECT_EQ(p.arrow->Rotation(), turned);
    p.w.scene->HoldPlayClock(false);
    p.w.Frame();
    const float t = 5 * p.w.Dt();
    EXPECT_NEAR(p.arrow->Rotation(), turned + (90 - turned) * t, 1e-4) << "one frame's turn on from there";
}

TEST(ArrowToZone, TurnsAtRotationSpeedTimesTheFrameTimeByTheShorterWay) {
    Pointer p(5);
    ASSERT_TRUE(p.loaded) << p.w.lastError;
    p.TargetAt({0, 5});
    p.w.Frame();
    const float t = 5 * p.w.Dt();
    EXPECT_NEAR(p.arrow->Rotation(), 90 * t, 1e-4);
    p.w.Frame();
    // The second frame takes its share of what is left, not of the full 90. Were t 0.1, the arrow
    // would stand at 9 and then at 9 + 81 * 0.1 = 17.1.
    EXPECT_NEAR(p.arrow->Rotation(), 90 * t + (90 - 90 * t) * t, 1e-4);

    Pointer q(5);
    ASSERT_TRUE(q.loaded) << q.w.lastError;
    q.arrow->SetRotation(170);
    q.TargetAt({-1, -1}); // -135: 55 degrees on through 180, not 305 back
    q.w.Frame();
    EXPECT_NEAR(q.arrow->Rotation(), 170 + 55 * (5 * q.w.Dt()), 1e-3);
}

TEST(ArrowToZone, WithoutAZoneItOnlyFollowsThePlayer) {
    Pointer p;
    ASSERT_TRUE(p.loaded) << p.w.lastError;
    p.arrow->SetRotation(30);
    p.w.Find("Player")->SetPosition({-7, 1, 5});
    p.w.Frame();
    // The arrow sits 2 above the player and keeps its own z of 0, although the player's is 5.
    EXPECT_EQ(p.arrow->Position(), (eng::Vec3{-7, 3, 0}));
    EXPECT_EQ(p.arrow->Rotation(), 30);
}

TEST(ArrowToZone, PicksUpTheNextZoneOnceTheLastOneIsGone) {
    Pointer p;
    ASSERT_TRUE(p.loaded) << p.w.lastError;
    eng::GameObject* first = p.TargetAt({-5, 0});
    p.w.Frame();
    EXPECT_NEAR(p.arrow->Rotation(), 180, 1e-4);
    p.w.scene->Destroy(first);
    // This frame completes the removal, so the arrow's reference is empty before the next target
    // appears. `first` must not be used after it.
    p.w.Frame();
    p.TargetAt({0, 5});
    p.w.Frame();
    EXPECT_NEAR(p.arrow->Rotation(), 90, 1e-4);
    EXPECT_EQ(p.arrow->GetComponent<ArrowToZone>()->Zone.get(), p.w.scene->FindWithTag("Zone"));
}
