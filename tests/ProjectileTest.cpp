// The player's projectiles: flight to the captured aiming point, what each
// does at zombies and obstacles, grenade detonation and the 3 s lifetime.
#include "Barrel.h"
#include "GameObject.h"
#include "Physics.h"
#include "PlayerFixtures.h"
#include "SimpleBullet.h"
#include "SimpleGrenade.h"

using test::TestWorld;

namespace {

// The aiming point 10 units right of the origin; a zombie at (5, 0) on that line, unless moved away;
// a wall at (20, 0) beyond it, and another zombie to the side.
const char* kRangeScene = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "CameraShake"}]},
    {"name": "FirePoint", "tag": "FirePoint", "position": [10, 0]},
    {"name": "Zombie", "tag": "Enemie", "position": [5, 0], "components": [
        {"type": "Body", "bodyType": "dynamic"}, {"type": "CircleCollider", "radius": 0.45}]},
    {"name": "Zombie2", "tag": "Enemie", "position": [7, 0], "active": false, "components": [
        {"type": "Body", "bodyType": "dynamic"}, {"type": "CircleCollider", "radius": 0.45}]},
    {"name": "Bystander", "tag": "Player", "position": [2.5, 0], "active": false, "components": [
        {"type": "Body", "bodyType": "dynamic"}, {"type": "CircleCollider", "radius": 0.45}]},
    {"name": "Wall", "tag": "Obstacle", "position": [10, 0], "active": false, "components": [
        {"type": "BoxCollider", "size": [1, 6]}]}
  ],
  "templates": [
    {"name": "Bullet", "tag": "SimpleBullet", "components": [
        {"type": "Body"}, {"type": "CircleCollider", "radius": 0.1, "isTrigger": true},
        {"type": "SimpleBullet", "_speed": 20, "EffectDestroy": "Impact"}]},
    {"name": "Grenade", "components": [
        {"type": "Body"}, {"type": "CircleCollider", "radius": 0.15, "isTrigger": true},
        {"type": "SimpleGrenade", "_speed": 10, "explosionEffect": "Blast", "OutComes": ["Scorch", "Rubble", "Crater"]}]},
    {"name": "Barrel", "tag": "Barrel", "components": [
        {"type": "Body"}, {"type": "CircleCollider", "radius": 0.35, "isTrigger": true},
        {"type": "Barrel", "_speed": 5}]},
    {"name": "KnifeHit", "tag": "Explosion", "components": [
        {"type": "CircleCollider", "radius": 0.5, "isTrigger": true}, {"type": "KnifeCollider"}]},
    {"name": "Impact"}, {"name": "Blast", "tag": "Explosion"}, {"name": "Scorch"}, {"name": "Rubble"}, {"name": "Crater"}
]})";

// Each case builds its own scene, so nothing left by one shot affects another. Check loaded before
// anything else: after a failed load zombie stays null.
struct Range {
    Range() {
        loaded = w.Load(kRangeScene);
        if (loaded) zombie = w.Find("Zombie");
    }
    // Rotation is 0 and the default start is the origin, so with FirePoint at (10, 0) a shot flies
    // along +x, through the zombie at (5, 0).
    eng::GameObject* Fire(const char* templ, eng::Vec3 at = {0, 0, 0}) {
        return w.scene->Instantiate(w.scene->FindTemplate(templ), at, 0);
    }
    int Count(const char* name) const { return test::CountNamed(*w.scene, name); }
    // The shake is inferred from any running sequence, so this holds only while nothing else in
    // the scene starts one.
    bool Shaking() const { return w.scene->GetScheduler().RunningSequences() > 0; }
    // Everything the projectiles may leave behind.
    int Leftovers() const {
        int n = 0;
        // A new effect template has to be added here too, or the checks that nothing was left
        // behind would miss it.
        for (const char* name : {"Impact", "Blast", "Scorch", "Rubble", "Crater"}) n += Count(name);
        return n;
    }

    TestWorld w;
    bool loaded = false;
    // Points into the scene held by w; not owned here.
    eng::GameObject* zombie = nullptr;
};

} // namespace

TEST(SimpleBullet, HoversAtItsTargetAndVanishesAfterThreeSeconds) {
    Range r;
    ASSERT_TRUE(r.loaded) << r.w.lastError;
    r.zombie->SetActive(false);
    eng::GameObject* bullet = r.Fire("Bullet");
    r.w.Find("FirePoint")->SetPosition({0, 10, 0}); // moving the aiming point later changes nothing
    // No frame has run since Fire, so the target must already have been taken during Instantiate.
    EXPECT_EQ(bullet->GetComponent<SimpleBullet>()->targetPosition, (eng::Vec2{10, 0}));
    // 10 units at 20 units/s take 0.5 s, so by now the bullet has been hovering for about half a
    // second.
    r.w.RunUntil(1);
    EXPECT_NEAR(bullet->Position().x, 10, 20.0 / 120 + 1e-3); // at most a frame's flight from it
    EXPECT_NEAR(bullet->Position().y, 0, 1e-4);
    r.w.RunUntil(2.99);
    EXPECT_EQ(r.Count("Bullet"), 1);
    r.w.RunUntil(3.01);
    EXPECT_EQ(r.Count("Bullet"), 0);
    EXPECT_EQ(r.Leftovers(), 0); // no impact effect
}

TEST(SimpleBullet, StopsAtAZombieOrAnObstacleWithAnImpact) {
    for (bool wall : {false, true}) {
        SCOPED_TRACE(wall ? "wall" : "zombie");
        Range r;
        ASSERT_TRUE(r.loaded) << r.w.lastError;
        if (wall) {
            r.zombie->SetActive(false);
            // The wall is 1 wide and centred at x = 10, so its near face at 9.5 stops the bullet
            // short of the aiming point.
            r.w.Find("Wall")->SetActive(true);
        }
        r.Fire("Bullet");
        r.w.RunUntil(1);
        EXPECT_EQ(r.Count("Bullet"), 0);
        auto impacts = test::Named(*r.w.scene, "Impact");
        ASSERT_EQ(impacts.size(), 1u);
        // Touching begins at 5 - 0.45 - 0.1 = 4.45 for the zombie and 9.5 - 0.1 = 9.4 for the
        // wall. The accepted ranges, 4.35 to 5.25 and 9.35 to 10.25, start just before that and
        // leave room for overshoot.
        EXPECT_NEAR(impacts[0]->Position().x, wall ? 9.8 : 4.8,
                    0.45); // within a step's flight of the contact
        EXPECT_EQ(impacts[0]->Rotation(), 0);
    }
}

TEST(SimpleBullet, PassesThroughThePlayerAndOtherProjectiles) {
    Range r;
    ASSERT_TRUE(r.loaded) << r.w.lastError;
    r.zombie->SetActive(false);
    r.w.Find("Bystander")->SetActive(true);
    // The barrel starts 2.5 units ahead at 5 units/s, so the bullet at 20 catches it after 2.5 /
    // 15 = 0.17 s, near x = 3.3, and really does cross it.
    r.Fire("Barrel", {2.5f, 0, 0});
    r.Fire("Bullet");
    r.w.RunUntil(1);
    EXPECT_EQ(r.Count("Bullet"), 1);
    EXPECT_EQ(r.Count("Impact"), 0);
}

TEST(SimpleGrenade, DetonatesAtTheFirstZombieItTouches) {
    Range r;
    ASSERT_TRUE(r.loaded) << r.w.lastError;
    r.Fire("Grenade");
    // Contact is at 5 - 0.45 - 0.15 = 4.4, reached after 0.44 s. Half a second is thus late enough
    // for the blast and early enough to catch the shake still running.
    r.w.RunUntil(0.5);
    EXPECT_EQ(r.Count("Grenade"), 0);
    auto blasts = test::Named(*r.w.scene, "Blast");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_NEAR(blasts[0]->Position().x, 4.4, 0.2);
    EXPECT_EQ(r.Count("Scorch") + r.Count("Rubble") + r.Count("Crater"), 1); // one aftermath, at random
    EXPECT_TRUE(r.Shaking());
    r.w.RunUntil(1); // the shake lasts 0.3 s
    EXPECT_FALSE(r.Shaking());
}

TEST(SimpleGrenade, ThrownAtAnEmptyAreaDetonatesWhereItStoppedAtThreeSeconds) {
    Range r;
    ASSERT_TRUE(r.loaded) << r.w.lastError;
    r.zombie->SetActive(false);
    r.Fire("Grenade");
    // The grenade arrives after 1 s and must then lie there for two more; reaching the target
    // alone sets nothing off.
    r.w.RunUntil(2.99);
    EXPECT_EQ(r.Count("Grenade"), 1);
    EXPECT_EQ(r.Leftovers(), 0);
    r.w.RunUntil(3.01);
    EXPECT_EQ(r.Count("Grenade"), 0);
    auto blasts = test::Named(*r.w.scene, "Blast");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_NEAR(blasts[0]->Position().x, 10, 10.0 / 120 + 1e-3);
    EXPECT_TRUE(r.Shaking());
}

TEST(SimpleGrenade, EachAftermathComesUpAboutEquallyOften) {
    int seen[3] = {};
    Range r;
    ASSERT_TRUE(r.loaded) << r.w.lastError;
    r.zombie->SetActive(false);
    r.w.Find("Wall")->SetActive(true);
    const char* names[] = {"Scorch", "Rubble", "Crater"};
    for (int i = 0; i < 300; ++i) {
        r.Fire("Grenade", {9, 0, 0}); // touches the wall in the first step
        // Each throw has to be over before the count, or the last grenade would be missing from
        // the total of 300.
        r.w.Frames(12);
        // Assigned, not added: aftermaths stay in the scene, so Count already gives the running
        // total.
        for (int k = 0; k < 3; ++k) seen[k] = r.Count(names[k]);
    }
    EXPECT_EQ(seen[0] + seen[1] + seen[2], 300);
    // About 100 of each are expected with a standard deviation near 8, so a fair choice very
    // rarely falls to 70.
    for (int k = 0; k < 3; ++k) EXPECT_GT(seen[k], 70) << names[k];
}

TEST(Barrel, RollsThroughZombiesAndEndsAtAnObstacle) {
    Range r;
    ASSERT_TRUE(r.loaded) << r.w.lastError;
    r.w.Find("Zombie2")->SetActive(true);
    // Aimed beyond the wall, and before Fire, so that the wall and not the aiming point ends the
    // roll.
    r.w.Find("FirePoint")->SetPosition({30, 0, 0});
    r.w.Find("Wall")->SetActive(true);
    eng::GameObject* barrel = r.Fire("Barrel");
    // At 5 units/s the barrel is at x = 8, clear of the second zombie's edge at 7.45 but short of
    // touching the wall at 9.15.
    r.w.RunUntil(1.6); // past both zombies
    // Must stop the test on failure, since the barrel pointer is used next.
    ASSERT_EQ(r.Count("Barrel"), 1);
    EXPECT_GT(barrel->Position().x, 7.5);
    EXPECT_FALSE(r.Shaking());
    r.w.RunUntil(2); // at the wall, from about 1.83 s
    EXPECT_EQ(r.Count("Barrel"), 0);
    EXPECT_TRUE(r.Shaking()); // the camera's own shake, outliving the barrel
    EXPECT_EQ(r.Leftovers(), 0);
    r.w.RunUntil(2.6);
    EXPECT_FALSE(r.Shaking());
    // Compared exactly: the shake has to put the camera back, not leave it slightly displaced.
    EXPECT_EQ(r.w.Find("Main Camera")->LocalPosition(), (eng::Vec3{0, 0, -10}));
}

TEST(Barrel, WithoutAnObstacleItShakesTheCameraAtThreeSeconds) {
    Range r;
    ASSERT_TRUE(r.loaded) << r.w.lastError;
    // The zombie stays active on the path; the barrel passes it, reaches x = 10 after 2 s and
    // waits out its lifetime.
    r.Fire("Barrel");
    r.w.RunUntil(2.99);
    EXPECT_EQ(r.Count("Barrel"), 1);
    EXPECT_FALSE(r.Shaking());
    r.w.RunUntil(3.01);
    EXPECT_EQ(r.Count("Barrel"), 0);
    EXPECT_TRUE(r.Shaking());
}

TEST(KnifeCollider, StaysWhereTheSwingPutItUntilAHitOrThreeSeconds) {
    Range r;
    ASSERT_TRUE(r.loaded) << r.w.lastError;
    eng::GameObject* miss = r.Fire("KnifeHit", {0, 3, 0});
    // The centres are 0.5 apart and the radii add up to 0.95, so the two overlap from the start
    // and no movement is needed for the hit.
    r.Fire("KnifeHit", {4.5f, 0, 0}); // on the zombie
    r.w.RunUntil(0.05);               // a couple of physics steps
    EXPECT_EQ(r.Count("KnifeHit"), 1);
    r.w.RunUntil(2.99);
    // Read the pointer before the 3 s are up, while the object still exists.
    EXPECT_EQ(miss->Position(), (eng::Vec3{0, 3, 0}));
    EXPECT_EQ(r.Count("KnifeHit"), 1);
    r.w.RunUntil(3.01);
    EXPECT_EQ(r.Count("KnifeHit"), 0);
}
