// The glow on the side of the screen that a bite or a shot came from, on the real game scene.
#include "DamageMarks.h"
#include "FightMatch.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using Vec2 = eng::Vec2;
using Match = test::FightMatch;

TEST(DamageMarks, TheSideIsTheOneTheLineFromThePlayerCrossesFirst) {
    using S = DamageMarks::Side;
    struct Case {
        Vec2 offset;
        S side;
    };
    const Case cases[] = {
        {{-1, 0}, S::Left}, {{3, 0.5f}, S::Right}, {{0.2f, 4}, S::Top}, {{-0.5f, -2}, S::Bottom},
        {{2, 2}, S::Right}, {{-2, -2}, S::Left},   {{0, 0}, S::kSides}, {{1e-7f, 0}, S::kSides},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DamageMarks::SideOf(c.offset), c.side) << c.offset.x << ", " << c.offset.y;
}

// A bite by a zombie pressed against the player, or a shot fired from a few units off, lights the
// edge on the side it came from and no other.
TEST(DamageMarks, ABiteOrAShotLightsTheEdgeItCameFrom) {
    using S = DamageMarks::Side;
    struct Case {
        bool shot;
        Vec2 from; // from the player
        S side;
        const char* glow;
    };
    const Case cases[] = {
        {false, {-0.9f, 0.1f}, S::Left, "DamageLeft"}, {false, {0.9f, -0.2f}, S::Right, "DamageRight"},
        {false, {0.1f, 0.9f}, S::Top, "DamageTop"},    {false, {-0.2f, -0.9f}, S::Bottom, "DamageBottom"},
        {true, {-6, 1}, S::Left, "DamageLeft"},        {true, {6, 2}, S::Right, "DamageRight"},
        {true, {-2, 6}, S::Top, "DamageTop"},          {true, {1, -6}, S::Bottom, "DamageBottom"},
    };
    const char* glows[] = {"DamageLeft", "DamageRight", "DamageTop", "DamageBottom"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shot ? "shot" : "bite") + " from " + c.glow);
        Match match;
        ASSERT_TRUE(match.w.scene);
        StatisticManager& vitals = match.Vitals();
        const float hp = vitals._hp;
        const Vec2 at = match.PlayerAt() + c.from;
        if (c.shot)
            match.w.scene->Instantiate(match.w.scene->FindTemplate("ZombieBullet"), {at.x, at.y, 0}, 0);
        else
            match.Spawn("SimpleZombie1", at);
        for (int i = 0; i < 120 && vitals._hp == hp; ++i) match.w.Frame();
        ASSERT_LT(vitals._hp, hp) << "the player was not hurt";
        auto* marks = match.w.Get<DamageMarks>("Main Camera");
        for (int s = 0; s < DamageMarks::kSides; ++s) {
            const bool lit = s == c.side;
            EXPECT_EQ(marks->Glow(static_cast<S>(s)) > 0.9f, lit) << glows[s];
            EXPECT_EQ(match.w.Find(glows[s])->ActiveSelf(), lit) << glows[s];
        }
    }
}

TEST(DamageMarks, TheGlowFadesWithPlayWaitsWhilePausedAndGoesWithTheMatch) {
    Match match;
    ASSERT_TRUE(match.w.scene);
    auto* marks = match.w.Get<DamageMarks>("Main Camera");
    eng::GameObject* glow = match.w.Find("DamageLeft");
    auto* rect = glow->GetComponent<eng::RectTransform>();
    marks->DamageFrom(match.PlayerAt() + Vec2{-3, 0});
    match.w.RunUntil(match.w.Now() + marks->Duration / 2);
    EXPECT_NEAR(rect->alpha, 0.5f, 0.05f);

    match.Vitals().SettingsPanel(0);
    match.w.RunUntil(match.w.Now() + 5);
    EXPECT_NEAR(rect->alpha, 0.5f, 0.05f);
    EXPECT_TRUE(glow->ActiveSelf());
    match.Vitals().SettingsPanel(1);
    match.w.RunUntil(match.w.Now() + marks->Duration);
    EXPECT_FALSE(glow->ActiveSelf());

    // Lost: a mark in flight goes at once, and a later one never shows.
    marks->DamageFrom(match.PlayerAt() + Vec2{0, 3});
    EXPECT_TRUE(match.w.Find("DamageTop")->ActiveSelf());
    match.Vitals().TakeDamage(1000);
    match.w.Frame();
    EXPECT_FALSE(match.w.Find("DamageTop")->ActiveSelf());
    marks->DamageFrom(match.PlayerAt() + Vec2{3, 0});
    match.w.Frame();
    EXPECT_FALSE(match.w.Find("DamageRight")->ActiveSelf());
}

} // namespace
