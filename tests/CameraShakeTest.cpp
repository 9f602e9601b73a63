// Camera shake: random offsets of the local position, one per frame, and
// back to the rest position at the end.
#include "CameraShake.h"
#include "GameObject.h"
#include "Random.h"
#include "TestWorld.h"

#include <cmath>
#include <vector>

using test::TestWorld;

namespace {

const char* kCameraScene = R"({"objects": [
    {"name": "Rig", "position": [5, 5], "children": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [1, 2, -10],
         "components": [{"type": "CameraShake"}]}]}
]})";

struct Rig {
    explicit Rig(uint64_t seed = 3) : w(seed) {
        loaded = w.Load(kCameraScene);
        camera = w.Find("Main Camera");
        cs = camera->GetComponent<CameraShake>();
    }
    bool Running() const { return w.scene->GetScheduler().RunningSequences() > 0; }
    TestWorld w;
    bool loaded = false;
    eng::GameObject* camera = nullptr;
    CameraShake* cs = nullptr;
};

const eng::Vec3 kRest{1, 2, -10};

} // namespace

// The offsets come from the shake's own source, seeded by `_seed`: the game's
// random numbers, which decide the match, are not touched by a shake.
TEST(CameraShake, EachFrameDrawsXThenYAndOffsetsTheLocalPosition) {
    Rig r(11);
    ASSERT_TRUE(r.loaded) << r.w.lastError;
    eng::Random replica(1);
    uint64_t before[2], after[2];
    r.w.services.Rand().State(before);
    r.cs->TriggerShake(0.3f, 0.3f);
    for (int frame = 0; frame < 30; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // The first offset shows in the frame the shake starts in.
        float rx = replica.Range(-1.0f, 1.0f);
        float ry = replica.Range(-1.0f, 1.0f);
        eng::Vec3 p = r.camera->LocalPosition();
        EXPECT_FLOAT_EQ(p.x, kRest.x + rx * 0.3f);
        EXPECT_FLOAT_EQ(p.y, kRest.y + ry * 0.3f);
        EXPECT_EQ(p.z, kRest.z);
        EXPECT_LE(std::fabs(p.x - kRest.x), 0.3f + 1e-6f);
        r.w.Frame();
    }
    r.w.services.Rand().State(after);
    EXPECT_EQ(before[0], after[0]);
    EXPECT_EQ(before[1], after[1]);
}

TEST(CameraShake, TheSeedChoosesTheTremble) {
    TestWorld w(3);
    ASSERT_TRUE(w.Load(R"({"objects": [{"name": "Main Camera", "tag": "MainCamera",
        "components": [{"type": "CameraShake", "_seed": 77}]}]})"))
        << w.lastError;
    eng::Random replica(77);
    w.Find("Main Camera")->GetComponent<CameraShake>()->TriggerShake(0.3f, 1);
    const float rx = replica.Range(-1.0f, 1.0f), ry = replica.Range(-1.0f, 1.0f);
    EXPECT_FLOAT_EQ(w.Find("Main Camera")->LocalPosition().x, rx);
    EXPECT_FLOAT_EQ(w.Find("Main Camera")->LocalPosition().y, ry);
}

// A held play clock (a paused match) holds the shake where it stands, however long the hold:
// once the clock goes on, it shows the offsets it had left, one a frame, and ends at rest: the
// same offsets, in the same order, as a shake that nothing held.
TEST(CameraShake, AHeldClockHoldsTheShakeWhereItStands) {
    auto offsets = [](bool hold) {
        Rig r;
        EXPECT_TRUE(r.loaded) << r.w.lastError;
        std::vector<eng::Vec3> shown;
        r.cs->TriggerShake(0.1f, 0.5f);
        for (int frame = 0; r.Running(); ++frame) {
            if (shown.empty() || !(shown.back() == r.camera->LocalPosition()))
                shown.push_back(r.camera->LocalPosition());
            if (hold && frame == 5) {
                r.w.scene->HoldPlayClock(true); // between frames: the next one is held
                const eng::Vec3 held = r.camera->LocalPosition();
                r.w.RunUntil(r.w.Now() + 30);
                EXPECT_EQ(r.camera->LocalPosition(), held);
                EXPECT_TRUE(r.Running());
                r.w.scene->HoldPlayClock(false);
            }
            r.w.Frame();
            if (frame > 1000) break;
        }
        EXPECT_EQ(r.camera->LocalPosition(), kRest);
        return shown;
    };
    const std::vector<eng::Vec3> free = offsets(false), held = offsets(true);
    EXPECT_GE(free.size(), 12u);
    ASSERT_EQ(held.size(), free.size());
    for (size_t i = 0; i < free.size(); ++i) EXPECT_EQ(held[i], free[i]) << "offset " << i;
}

TEST(CameraShake, EndsExactlyAtItsRestPosition) {
    struct Case {
        float duration, magnitude;
        int offsetFrames; // frames in which an offset shows, at 120 frames per second
    };
    const Case cases[] = {{0.3f, 0.3f, 36}, {0.1f, 0.1f, 12}, {0.2f, 0.2f, 24}, {0.01f, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("duration " + std::to_string(c.duration));
        Rig r;
        ASSERT_TRUE(r.loaded) << r.w.lastError;
        r.cs->TriggerShake(c.duration, c.magnitude);
        int moved = 0;
        while (r.Running()) {
            if (!(r.camera->LocalPosition() == kRest)) ++moved;
            r.w.Frame();
            ASSERT_LT(r.w.Now(), 5);
        }
        EXPECT_NEAR(moved, c.offsetFrames, 1);
        EXPECT_EQ(r.camera->LocalPosition(), kRest);
        EXPECT_EQ(r.camera->Position(), (eng::Vec3{6, 7, -10})); // relative to the moved parent
    }
}

TEST(CameraShake, NoDurationShowsNoOffset) {
    for (float duration : {0.0f, -1.0f}) {
        Rig r;
        ASSERT_TRUE(r.loaded) << r.w.lastError;
        r.cs->TriggerShake(duration, 0.5f);
        EXPECT_EQ(r.camera->LocalPosition(), kRest);
        EXPECT_FALSE(r.Running());
    }
}

TEST(CameraShake, NoMagnitudeKeepsRewritingTheRestPosition) {
    Rig r;
    ASSERT_TRUE(r.loaded) << r.w.lastError;
    r.cs->TriggerShake(0.2f, 0);
    for (int frame = 0; frame < 30; ++frame) {
        EXPECT_EQ(r.camera->LocalPosition(), kRest);
        r.w.Frame();
    }
    EXPECT_FALSE(r.Running());
}

TEST(CameraShake, OverlappingShakesAllPutBackTheRestPositionOfTheFirst) {
    struct Case {
        const char* name;
        float first, second; // durations; the second starts five frames into the first
    };
    const Case cases[] = {{"the second outlasts the first", 0.1f, 0.3f},
                          {"the second ends first", 0.3f, 0.02f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        ASSERT_TRUE(r.loaded) << r.w.lastError;
        r.cs->TriggerShake(c.first, 0.5f);
        r.w.Frames(5);
        ASSERT_FALSE(r.camera->LocalPosition() == kRest); // the second one finds the camera displaced
        r.cs->TriggerShake(c.second, 0.5f);
        while (r.Running()) {
            r.w.Frame();
            ASSERT_LT(r.w.Now(), 5);
        }
        EXPECT_EQ(r.camera->LocalPosition(), kRest);
        // A later shake starts from the true rest position too.
        r.cs->TriggerShake(0.05f, 0.5f);
        r.w.RunUntil(r.w.Now() + 0.2);
        EXPECT_EQ(r.camera->LocalPosition(), kRest);
    }
}

TEST(CameraShake, ACallerCanStartTheShakeSequenceItself) {
    Rig r;
    ASSERT_TRUE(r.loaded) << r.w.lastError;
    r.cs->StartSequence("Shake", r.cs->Shake(0.1f, 0.1f));
    EXPECT_FALSE(r.camera->LocalPosition() == kRest);
    r.w.RunUntil(0.2);
    EXPECT_EQ(r.camera->LocalPosition(), kRest);
}
