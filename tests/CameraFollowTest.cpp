// The follow camera: look-ahead on the side of motion with x rounded halves to
// even, the exponential approach, and the "Cam" key's other targets.
#include "CameraFollow2D.h"
#include "Graphics.h"
#include "TestWorld.h"

#include <nlohmann/json.hpp>

using nlohmann::json;
using test::TestWorld;

namespace {

// Loads a small JSON scene with a player, a camera rig and, on request, two boss objects, then
// compares the rig's position and target with values worked out by hand. RigScene turns a
// RigOptions value into scene text, and the Rig constructor loads that text into a TestWorld and
// keeps pointers to the objects the tests move or read. After the placement at creation, the view
// changes as frames run, so a test sets the player's position or the "Cam" preference first, steps
// the world and then looks.
struct RigOptions {
    eng::Vec2 player{0, 0};
    bool isLeft = false;
    float dumping = 1.5f;
    eng::Vec2 offset{2, 1};
    bool bosses = false; // objects tagged "Boss5" and "Boss2"
};

std::string RigScene(const RigOptions& o) {
    json objects = json::array();
    objects.push_back({{"name", "Player"}, {"tag", "Player"}, {"position", {o.player.x, o.player.y}}});
    if (o.bosses) {
        objects.push_back({{"name", "Boss5"}, {"tag", "Boss5"}, {"position", {30, 0}}});
        objects.push_back({{"name", "Boss2"}, {"tag", "Boss2"}, {"position", {-30, 0}}});
    }
    objects.push_back({{"name", "Rig"},
                       {"position", {50, 50, -10}},
                       {"components",
                        {{{"type", "CameraFollow2D"},
                          {"dumping", o.dumping},
                          {"offset", {o.offset.x, o.offset.y}},
                          {"isLeft", o.isLeft},
                          {"m_OrthographicCamera", "Rig"}},
                         {{"type", "Camera"}, {"orthographicSize", 7}}}}});
    return json{{"objects", objects}}.dump();
}

struct Rig {
    // Loading comes before the lookups, which search the loaded scene. The second argument sets 60
    // frames per second, and the hand-worked share of 1.5 / 60 per frame depends on it.
    explicit Rig(const RigOptions& o = {}) : w(1, 60) {
        loaded = w.Load(RigScene(o));
        rig = w.Find("Rig");
        player = w.Find("Player");
        follow = rig->GetComponent<CameraFollow2D>();
    }
    float Size() const { return rig->GetComponent<eng::Camera>()->orthographicSize; }
    TestWorld w;
    bool loaded = false;
    eng::GameObject* rig = nullptr;
    eng::GameObject* player = nullptr;
    CameraFollow2D* follow = nullptr;
};

} // namespace

TEST(CameraFollow2D, CreationPutsTheViewOnTheLookAheadPoint) {
    struct Case {
        bool isLeft;
        eng::Vec2 offset;
        eng::Vec3 expected;
    };
    // Created facing left, the view starts below its later height: the placement takes y - offset.y.
    const Case cases[] = {
        {false, {2, 1}, {5, 5, -10}}, {true, {2, 1}, {1, 3, -10}}, {false, {-2, 1}, {5, 5, -10}}};
    // The player stands at (3, 4). Facing right gives 3 + 2 and 4 + 1; facing left gives 3 - 2 and
    // 4 - 1. An offset of -2 still lands on x = 5, so its sign does not pick the side. No frame
    // runs here: the rig has already left (50, 50) when the load returns.
    for (const Case& c : cases) {
        RigOptions o;
        o.player = {3, 4};
        o.isLeft = c.isLeft;
        o.offset = c.offset;
        Rig r(o);
        ASSERT_TRUE(r.loaded) << r.w.lastError;
        EXPECT_EQ(r.rig->Position(), c.expected);
        EXPECT_EQ(r.follow->offset.x, 2); // made non-negative
        EXPECT_EQ(r.follow->lastX, 3);
    }
}

TEST(CameraFollow2D, TheSideFollowsTheRoundedXWithHalvesToEven) {
    struct Case {
        float from, to;
        bool leftBefore, leftAfter;
    };
    // The 2.5 and -2.5 rows tell the rounding rules apart: rounding halves away from zero would
    // give 3 and -3, and the side would flip.
    const Case cases[] = {
        {0.4f, 0.6f, true, false},    // 0 to 1: moved right
        {2.4f, 2.5f, true, true},     // both 2: unchanged
        {2.4f, 2.5f, false, false},   // both 2: unchanged
        {3.4f, 3.5f, true, false},    // 3 to 4
        {0.6f, 0.4f, false, true},    // 1 to 0: moved left
        {-2.4f, -2.5f, false, false}, // both -2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        RigOptions o;
        o.player = {c.from, 0};
        o.isLeft = c.leftBefore;
        Rig r(o);
        ASSERT_TRUE(r.loaded) << r.w.lastError;
        r.w.Frame();
        ASSERT_EQ(r.follow->isLeft, c.leftBefore);
        r.player->SetPosition({c.to, 0, 0});
        // Read after the frame with a still player, because a view created facing left starts at y
        // = -1 and has already begun to rise towards 1.
        const eng::Vec3 before = r.rig->Position();
        r.w.Frame();
        EXPECT_EQ(r.follow->isLeft, c.leftAfter);
        // One frame's share of the way to the aim point on that side.
        const float aimX = c.leftAfter ? c.to - 2 : c.to + 2;
        // 1.5 is the default `dumping`, so the share is 0.025. In the first row the view goes from
        // -1.6 towards 2.6 and covers 0.105 of those 4.2 units.
        const float t = 1.5f * r.w.Dt();
        EXPECT_FLOAT_EQ(r.rig->Position().x, before.x + (aimX - before.x) * t);
        EXPECT_FLOAT_EQ(r.rig->Position().y, before.y + (1 - before.y) * t);
    }
}

TEST(CameraFollow2D, AStillTargetIsApproachedExponentiallyAndTheZNeverChanges) {
    RigOptions o;
    o.player = {3, 4};
    Rig r(o);
    ASSERT_TRUE(r.loaded) << r.w.lastError;
    r.player->SetPosition({-6, 2, 0}); // moved left
    r.w.Frame();
    ASSERT_TRUE(r.follow->isLeft);
    // Taken after the frame that turns the side, so the aim point stays fixed from here on: -6 - 2
    // and 2 + 1.
    const eng::Vec3 start = r.rig->Position();
    const eng::Vec3 aim{-8, 3, -10};
    // The remaining way shrinks by (1 - dumping * dt) every frame.
    r.w.Frames(60);
    // About 0.219 of the way is left. The view starts at 4.675, which is 12.675 from the aim, so
    // after 60 frames it is still about 2.77 short of -8.
    const float left = std::pow(1 - 1.5f / 60, 60);
    EXPECT_NEAR(r.rig->Position().x, aim.x + (start.x - aim.x) * left, 1e-3);
    r.w.RunUntil(20);
    EXPECT_NEAR(r.rig->Position().x, aim.x, 1e-4);
    EXPECT_NEAR(r.rig->Position().y, aim.y, 1e-4);
    EXPECT_EQ(r.rig->Position().z, -10);
    EXPECT_EQ(r.Size(), 7); // "Cam" never stored: the view size is never touched
}

TEST(CameraFollow2D, NoDumpingNeverMovesAfterThePlacement) {
    for (float dumping : {0.0f, -1.0f}) {
        RigOptions o;
        o.dumping = dumping;
        Rig r(o);
        ASSERT_TRUE(r.loaded) << r.w.lastError;
        r.player->SetPosition({10, 10, 0});
        r.w.RunUntil(3);
        // This is the placement for a player at the origin. A negative value must not push the
        // view away from its target either.
        EXPECT_EQ(r.rig->Position(), (eng::Vec3{2, 1, -10}));
    }
}

TEST(CameraFollow2D, TheCamKeyHandsTheViewToABossAndBack) {
    RigOptions o;
    o.bosses = true;
    o.dumping = 1000; // straight onto the aim point
    Rig r(o);
    ASSERT_TRUE(r.loaded) << r.w.lastError;
    r.w.Prefs().SetInt("Cam", 1);
    r.w.Frame();
    EXPECT_EQ(r.follow->player.get(), r.w.Find("Boss5"));
    // Boss5 stands at 30 and the look-ahead adds 2. The raw share would be 1000 / 60, about 16.7,
    // so landing on 32 shows that a step is limited to the whole way.
    EXPECT_FLOAT_EQ(r.rig->Position().x, 32);
    r.w.Prefs().SetInt("Cam", 2);
    r.w.Frame();
    EXPECT_EQ(r.follow->player.get(), r.player);
    r.w.Prefs().SetInt("Cam", 3);
    r.w.Frame();
    EXPECT_EQ(r.follow->player.get(), r.w.Find("Boss2"));
    EXPECT_EQ(r.follow->WhoOnCam, 3);
    // The view size follows the switch to Boss2 with a delay of about two seconds: unchanged after
    // 1.9, changed by 2.1.
    r.w.RunUntil(r.w.Now() + 1.9);
    EXPECT_EQ(r.Size(), 7);
    r.w.RunUntil(r.w.Now() + 0.2);
    EXPECT_EQ(r.Size(), CameraFollow2D::kBossViewSize);
    r.w.Prefs().SetInt("Cam", 0); // any other value keeps the current target
    r.w.Frame();
    EXPECT_EQ(r.follow->player.get(), r.w.Find("Boss2"));
}

TEST(CameraFollow2D, WithNoBossToFollowTheViewStaysOnItsTarget) {
    for (int cam : {1, 3}) {
        SCOPED_TRACE("Cam " + std::to_string(cam));
        Rig r;
        ASSERT_TRUE(r.loaded) << r.w.lastError;
        r.w.Prefs().SetInt("Cam", cam);
        r.player->SetPosition({4, 0, 0});
        r.w.RunUntil(1);
        EXPECT_EQ(r.follow->player.get(), r.player);
        // The view started at 2 and the player's move puts the aim at 6, so a larger x shows that
        // the player is still being followed.
        EXPECT_GT(r.rig->Position().x, 2);
    }
}

TEST(CameraFollow2D, AVanishedTargetStopsTheView) {
    RigOptions o;
    o.bosses = true;
    Rig r(o);
    ASSERT_TRUE(r.loaded) << r.w.lastError;
    r.w.Prefs().SetInt("Cam", 1);
    // Ten frames bring the view from 2 to only about 8.7 on its way to 32, so a view that stops
    // can be told from one that has arrived.
    r.w.Frames(10);
    r.w.scene->Destroy(r.w.Find("Boss5"));
    r.w.Frame();
    const eng::Vec3 stopped = r.rig->Position();
    r.w.RunUntil(2);
    EXPECT_EQ(r.rig->Position(), stopped);
    r.w.Prefs().SetInt("Cam", 2); // a target again
    r.w.Frames(3);
    EXPECT_NE(r.rig->Position(), stopped);
}
