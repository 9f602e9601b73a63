// The arrows at the screen's edge towards the threats the player cannot see, on the real game
// scene: every gunman and boss out of sight, and the nearest zombie while none is in sight.
#include "ThreatMarkers.h"
#include "DamageMarks.h"
#include "EnemyWithGunController.h"
#include "FightMatch.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Vec2 = eng::Vec2;
using Match = test::FightMatch;

float AngleTo(Vec2 d) {
    return std::atan2(d.y, d.x) * 57.29578f;
}

// The smallest turn between two angles, in degrees.
float TurnBetween(float a, float b) {
    float d = std::fmod(std::abs(a - b), 360.0f);
    return d > 180 ? 360 - d : d;
}

TEST(ThreatMarkers, TheLineToAThreatLeavesTheViewOnTheSideItCrossesFirst) {
    const Vec2 half{16, 9};
    struct Case {
        Vec2 offset, at;
    };
    const Case cases[] = {
        {{40, 0}, {1, 0.5f}},  {{-40, 0}, {0, 0.5f}}, {{0, 20}, {0.5f, 1}},
        {{0, -20}, {0.5f, 0}}, {{32, 9}, {1, 0.75f}}, {{8, -18}, {0.625f, 0}},
        {{-16, -9}, {0, 0}},   {{160, 90}, {1, 1}},   {{-1e6f, 1}, {0, 0.5f}},
    };
    for (const Case& c : cases) {
        const Vec2 at = ThreatMarkers::EdgePoint(c.offset, half);
        EXPECT_NEAR(at.x, c.at.x, 1e-5f) << c.offset.x << ", " << c.offset.y;
        EXPECT_NEAR(at.y, c.at.y, 1e-5f) << c.offset.x << ", " << c.offset.y;
    }
    EXPECT_TRUE(ThreatMarkers::InView({16, -9}, half)); // the very edge is still on screen
    EXPECT_FALSE(ThreatMarkers::InView({16.01f, 0}, half));
}

TEST(ThreatMarkers, AGunmanOrTheBossOutOfSightGetsAnArrowOnItsSidePointingAtIt) {
    struct Case {
        const char* templ;
        Vec2 offset;
        int edge; // 0 left, 1 right, 2 bottom, 3 top
    };
    const Case cases[] = {
        {"ShootingZombie", {30, 2}, 1},     {"ShootingZombieQuick", {-25, -3}, 0},
        {"ShootingZombieSlow", {4, 15}, 3}, {"ShootingZombie", {-6, -12}, 2},
        {"GreenBoss", {20, 20}, 3},         {"GreenBoss", {-40, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templ) + " at " + std::to_string(c.offset.x) + ", " +
                     std::to_string(c.offset.y));
        Match match;
        ASSERT_TRUE(match.w.scene);
        eng::GameObject* z = match.SpawnInView(c.templ, c.offset);
        match.w.Frame();
        const std::vector<Match::Arrow> arrows = match.Arrows();
        ASSERT_EQ(arrows.size(), 1u);
        const Match::Arrow& a = arrows[0];
        const Vec2 at[] = {{0, -1}, {1, -1}, {-1, 0}, {-1, 1}}; // the fixed fraction per edge, -1 none
        if (at[c.edge].x >= 0) {
            EXPECT_FLOAT_EQ(a.at.x, at[c.edge].x);
        }
        if (at[c.edge].y >= 0) {
            EXPECT_FLOAT_EQ(a.at.y, at[c.edge].y);
        }
        EXPECT_LT(TurnBetween(a.rotation, AngleTo(z->Position().xy() - match.ViewCenter())), 0.5f);
        const bool boss = std::string(c.templ) == "GreenBoss";
        EXPECT_EQ(a.size, boss ? match.Markers().BossSize : match.Markers().ShooterSize);
    }
}

TEST(ThreatMarkers, TheNearestMeleeZombieGetsAnArrowOnlyWhileNoneIsInSight) {
    Match match;
    ASSERT_TRUE(match.w.scene);
    const Vec2 player = match.PlayerAt();
    eng::GameObject* far = match.Spawn("StrongZombie", player + Vec2{-40, 0});
    eng::GameObject* near = match.Spawn("SimpleZombie1", player + Vec2{0, -20});
    match.Spawn("SimpleZombie2", player + Vec2{35, 30});
    match.w.Frame();
    std::vector<Match::Arrow> arrows = match.Arrows();
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_LT(TurnBetween(arrows[0].rotation, AngleTo(near->Position().xy() - match.ViewCenter())), 0.5f);
    EXPECT_FLOAT_EQ(arrows[0].at.y, 0);
    EXPECT_EQ(arrows[0].size, match.Markers().MeleeSize);

    // The nearest one falls: the arrow goes to the next nearest.
    match.w.scene->Destroy(near);
    match.w.Frame();
    arrows = match.Arrows();
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_LT(TurnBetween(arrows[0].rotation, AngleTo(far->Position().xy() - match.ViewCenter())), 0.5f);

    // One in sight: the player knows where the fight is, and no melee zombie gets an arrow; a
    // gunman out of sight still does.
    match.SpawnInView("SimpleZombie1", {5, 3});
    eng::GameObject* gunman = match.SpawnInView("ShootingZombie", {0, 30});
    match.w.Frame();
    arrows = match.Arrows();
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0].size, match.Markers().ShooterSize);
    EXPECT_LT(TurnBetween(arrows[0].rotation, AngleTo(gunman->Position().xy() - match.ViewCenter())), 0.5f);
}

TEST(ThreatMarkers, NoArrowWhileEveryThreatIsInSightOrDead) {
    Match match;
    ASSERT_TRUE(match.w.scene);
    match.SpawnInView("ShootingZombie", {-8, 4});
    match.SpawnInView("GreenBoss", {6, -3});
    match.SpawnInView("StrongZombie", {10, 5});
    eng::GameObject* corpse = match.SpawnInView("ShootingZombie", {0, 40});
    corpse->GetComponent<EnemyWithGunController>()->_isDead = true; // a corpse is no threat
    match.w.Frame();
    EXPECT_TRUE(match.Arrows().empty());
}

// The view of a wider screen takes in more of the map, and what it shows needs no arrow.
TEST(ThreatMarkers, AWiderScreenSeesFartherToTheSides) {
    Match match;
    ASSERT_TRUE(match.w.scene);
    const float halfHeight = match.View().orthographicSize;
    match.SpawnInView("ShootingZombie", {halfHeight * 2.1f, 0}); // beyond 16:9, within 21:9
    match.w.Frame();
    EXPECT_EQ(match.Arrows().size(), 1u);
    match.View().aspect = 2560.0f / 1080;
    match.w.Frame();
    EXPECT_TRUE(match.Arrows().empty());
}

TEST(ThreatMarkers, MoreThreatsThanArrowsShowTheBossAndTheNearestGunmen) {
    Match match;
    ASSERT_TRUE(match.w.scene);
    const Vec2 player = match.PlayerAt();
    std::vector<eng::GameObject*> gunmen;
    for (int i = 0; i < 10; ++i)
        gunmen.push_back(match.Spawn("ShootingZombie", player + Vec2{-30.0f - 3 * i, 0}));
    match.Spawn("GreenBoss", player + Vec2{60, 0});
    match.w.Frame();
    const std::vector<Match::Arrow> arrows = match.Arrows();
    ASSERT_EQ(arrows.size(), 8u);
    EXPECT_EQ(arrows[0].size, match.Markers().BossSize);
    const std::vector<ThreatMarkers::Threat>& marked = match.Markers().Marked();
    ASSERT_EQ(marked.size(), 8u);
    EXPECT_EQ(marked[0].kind, ThreatMarkers::Kind::Boss);
    for (size_t i = 1; i < marked.size(); ++i) {
        EXPECT_EQ(marked[i].kind, ThreatMarkers::Kind::Shooter);
        const Vec2 d = gunmen[i - 1]->Position().xy() - player;
        EXPECT_NEAR(marked[i].playerDistance2, d.x * d.x + d.y * d.y, 1.0f) << i;
    }
}

TEST(ThreatMarkers, ArrowsStandStillWhilePaused) {
    Match match;
    ASSERT_TRUE(match.w.scene);
    eng::GameObject* gunman = match.SpawnInView("ShootingZombie", {30, 0});
    match.w.Frame();
    ASSERT_EQ(match.Arrows().size(), 1u);
    const float before = match.Arrows()[0].rotation;

    match.Vitals().SettingsPanel(0);
    gunman->SetPosition(
        {match.ViewCenter().x, match.ViewCenter().y + 30, 0}); // as nothing in the match could
    match.w.Frames(10);
    ASSERT_EQ(match.Arrows().size(), 1u);
    EXPECT_FLOAT_EQ(match.Arrows()[0].rotation, before);
    match.Vitals().SettingsPanel(1);
    match.w.Frame();
    ASSERT_EQ(match.Arrows().size(), 1u);
    EXPECT_GT(TurnBetween(match.Arrows()[0].rotation, before), 60);
}

// Lost or won, the arrows and the glow of a hit leave with the clock: nothing of a fight going on
// stays over the result panel, and nothing comes back while the panel stands.
TEST(ThreatMarkers, ArrowsAndGlowsGoWhenTheMatchIsLostOrWon) {
    for (const bool won : {false, true}) {
        SCOPED_TRACE(won ? "won" : "lost");
        Match match;
        ASSERT_TRUE(match.w.scene);
        match.SpawnInView("ShootingZombie", {30, 0});
        auto* marks = match.w.Get<DamageMarks>("Main Camera");
        marks->DamageFrom(match.PlayerAt() + Vec2{-3, 0});
        match.w.Frame();
        ASSERT_EQ(match.Arrows().size(), 1u);
        ASSERT_TRUE(match.w.Find("DamageLeft")->ActiveSelf());
        if (won)
            match.Vitals().Win();
        else
            match.Vitals().TakeDamage(1000);
        match.w.Frame();
        EXPECT_TRUE(match.Arrows().empty());
        EXPECT_FALSE(match.w.Find("DamageLeft")->ActiveSelf());
        match.SpawnInView("GreenBoss", {0, -30});
        match.w.Frames(240);
        EXPECT_TRUE(match.Arrows().empty());
    }
}

} // namespace
