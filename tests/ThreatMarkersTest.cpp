// The arrows at the screen's edge towards the threats the player cannot see, on the real game
// scene: every gunman and boss out of sight, and the nearest zombie while none is in sight.
#include "ThreatMarkers.h"
#include "DamageMarks.h"
#include "EnemyWithGunController.h"
#include "FightMatch.h"
#include "UiLayout.h"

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

TEST(ThreatMarkers, TheLineToAThreatLeavesTheRectangleOnTheSideItCrossesFirst) {
    struct Case {
        Vec2 origin, direction, at;
    };
    const Vec2 lo{0, 0}, hi{32, 18};
    const Case cases[] = {
        {{16, 9}, {40, 0}, {32, 9}},
        {{16, 9}, {-40, 0}, {0, 9}},
        {{16, 9}, {0, 20}, {16, 18}},
        {{16, 9}, {0, -20}, {16, 0}},
        {{16, 9}, {32, 9}, {32, 13.5f}},
        {{16, 9}, {8, -18}, {20, 0}},
        {{16, 9}, {-16, -9}, {0, 0}},
        {{16, 9}, {160, 90}, {32, 18}},
        {{16, 9}, {-1e6f, 1}, {0, 9}},
        // From below the middle, as the screen's middle lies in a frame that keeps clear of the top row.
        {{16, 14}, {1, 1}, {20, 18}},
        {{16, 14}, {0, -1}, {16, 0}},
        // An origin outside is taken in first; no direction stays there.
        {{40, 9}, {1, 0}, {32, 9}},
        {{16, 9}, {0, 0}, {16, 9}},
    };
    for (const Case& c : cases) {
        const Vec2 at = ThreatMarkers::ExitPoint(c.origin, c.direction, lo, hi);
        EXPECT_NEAR(at.x, c.at.x, 1e-4f)
            << c.origin.x << ", " << c.origin.y << " -> " << c.direction.x << ", " << c.direction.y;
        EXPECT_NEAR(at.y, c.at.y, 1e-4f)
            << c.origin.x << ", " << c.origin.y << " -> " << c.direction.x << ", " << c.direction.y;
    }
    const Vec2 half{16, 9};
    EXPECT_TRUE(ThreatMarkers::InView({16, -9}, half)); // the very edge is still on screen
    EXPECT_FALSE(ThreatMarkers::InView({16.01f, 0}, half));
}

// The placement on a phone's frame: every arrow shown lies wholly inside the frame, none covers
// another, the first always stands where its line meets the ring, and one that slid stays near
// where its line meets it.
TEST(ThreatMarkers, ArrowsStayInsideTheFrameAndClearOfEachOther) {
    const float shooter = 30, boss = 46;
    struct Case {
        const char* what;
        Vec2 frame;
        std::vector<ThreatMarkers::Wish> wishes;
        size_t shown; // how many get an arrow
    };
    auto along = [](float degrees, float reach) {
        const float a = degrees / 57.29578f;
        return ThreatMarkers::Wish{{std::cos(a), std::sin(a)}, reach};
    };
    auto same = [&](int n, float degrees) {
        std::vector<ThreatMarkers::Wish> w;
        for (int i = 0; i < n; ++i) w.push_back(along(degrees, shooter));
        return w;
    };
    const Vec2 phone{2324, 882}, tablet{1904, 1242}, narrow{400, 300};
    const Case cases[] = {
        {"the four corners",
         phone,
         {along(20.8f, boss), along(159.2f, shooter), along(-159.2f, shooter), along(-20.8f, shooter)},
         4},
        {"both sides of a corner", tablet, {along(33, boss), along(34, shooter), along(32, shooter)}, 3},
        {"near-duplicates", phone, {along(-30, shooter), along(-30.5f, shooter)}, 2},
        // One beside the boss on each side, and the third left out.
        {"gunmen behind the boss",
         phone,
         {along(90, boss), along(90, shooter), along(90, shooter), along(90, shooter)},
         3},
        {"many in one direction", phone, same(8, -35), 3},
        {"many in one direction, on a tablet", tablet, same(8, 145), 3},
        {"straight down, on both sides of the middle",
         tablet,
         {along(-90, shooter), along(-89.9f, shooter), along(-90.1f, shooter)},
         3},
        {"a frame smaller than two arrows", {50, 40}, same(3, 10), 1},
        {"a narrow frame, all round",
         narrow,
         {along(0, shooter), along(45, shooter), along(90, shooter), along(135, shooter), along(180, shooter),
          along(225, shooter), along(270, shooter), along(315, shooter)},
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ThreatMarkers::Ring ring{c.frame, c.frame * 0.5f, boss, 6, 90};
        std::vector<ThreatMarkers::Spot> spots;
        ThreatMarkers::Place(c.wishes, ring, 8, spots);
        ASSERT_EQ(spots.size(), c.wishes.size());
        size_t shown = 0;
        for (size_t i = 0; i < spots.size(); ++i) {
            const ThreatMarkers::Spot& s = spots[i];
            if (!s.shown) continue;
            ++shown;
            if (c.frame.x >= 2 * boss && c.frame.y >= 2 * boss) {
                EXPECT_GE(s.middle.x - s.reach, -1e-3f) << i;
                EXPECT_GE(s.middle.y - s.reach, -1e-3f) << i;
                EXPECT_LE(s.middle.x + s.reach, c.frame.x + 1e-3f) << i;
                EXPECT_LE(s.middle.y + s.reach, c.frame.y + 1e-3f) << i;
            }
            const Vec2 inset{std::min(boss, c.frame.x / 2), std::min(boss, c.frame.y / 2)};
            const Vec2 wanted =
                ThreatMarkers::ExitPoint(ring.origin, c.wishes[i].direction, inset, c.frame - inset);
            const float slid = (s.middle - wanted).Length();
            if (i == 0) {
                EXPECT_LT(slid, 1e-3f);
            } else {
                EXPECT_LE(slid, ring.maxSlide + 1e-3f) << i;
            }
            for (size_t j = 0; j < i; ++j)
                if (spots[j].shown) {
                    EXPECT_GE((s.middle - spots[j].middle).Length(),
                              s.reach + spots[j].reach + ring.gap - 1e-3f)
                        << i << " and " << j;
                }
        }
        EXPECT_EQ(shown, c.shown);
    }

    // Once the arrows run out the rest are not looked at, however clear of the others they would be.
    std::vector<ThreatMarkers::Spot> spots;
    const std::vector<ThreatMarkers::Wish> round = {along(0, shooter), along(0, shooter), along(90, shooter),
                                                    along(180, shooter)};
    ThreatMarkers::Place(round, {phone, phone * 0.5f, boss, 6, 0}, 2, spots);
    ASSERT_EQ(spots.size(), 3u);
    EXPECT_TRUE(spots[0].shown);
    EXPECT_FALSE(spots[1].shown); // no room to slide
    EXPECT_TRUE(spots[2].shown);

    // A crowd one way: three arrows for it, and a threat elsewhere still gets its own unless as
    // many as there are arrows were left out before it.
    for (const int crowd : {6, 20}) {
        SCOPED_TRACE(crowd);
        std::vector<ThreatMarkers::Wish> wishes = same(crowd, 10);
        wishes.push_back(along(-100, shooter));
        ThreatMarkers::Place(wishes, {phone, phone * 0.5f, boss, 6, 90}, 8, spots);
        size_t shown = 0;
        for (const ThreatMarkers::Spot& s : spots) shown += s.shown;
        const bool lookedAtLast = spots.size() == wishes.size();
        EXPECT_EQ(lookedAtLast, crowd - 3 < 8);
        EXPECT_EQ(shown, lookedAtLast ? 4u : 3u);
    }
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
        // The middle on the ring: a fixed distance in from that edge.
        const Vec2 frame = match.Markers().Frame();
        const float inset = match.RingInset();
        const float along[] = {a.middle.x, frame.x - a.middle.x, a.middle.y, frame.y - a.middle.y};
        EXPECT_NEAR(along[c.edge], inset, 0.01f);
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
    EXPECT_NEAR(arrows[0].middle.y, match.RingInset(), 0.01f);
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
    // Each in a direction of its own, so that no arrow is in another's way.
    std::vector<eng::GameObject*> gunmen;
    for (int i = 0; i < 10; ++i) {
        const float r = 30.0f + 3 * i, a = 0.6283185f * i;
        gunmen.push_back(match.Spawn("ShootingZombie", player + Vec2{r * std::cos(a), r * std::sin(a)}));
    }
    match.Spawn("GreenBoss", player + Vec2{57, 18.5f});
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

// On every screen shape the game meets, held either way round (the cut-out on the left or the
// right), and laid out as the canvas draws them: the arrows lie wholly inside the screen's safe
// area and none covers another, with threats at the corners and a crowd of gunmen one way.
TEST(ThreatMarkers, ArrowsStayInsideTheSafeAreaOnEveryScreen) {
    struct Screen {
        Vec2 surface;
        eng::ScreenInsets insets;
    };
    const Screen screens[] = {
        {{2340, 1080}, {}},
        {{2340, 1080}, {132, 0, 0, 48}},
        {{2340, 1080}, {0, 0, 132, 48}},
        {{1440, 1080}, {}},
        {{1440, 1080}, {0, 30, 0, 30}},
        {{1920, 1080}, {}},
        {{2560, 1080}, {90, 0, 90, 0}},
        {{1280, 720}, {}},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(std::to_string(int(screen.surface.x)) + "x" + std::to_string(int(screen.surface.y)) +
                     " inset " + std::to_string(int(screen.insets.left)) + "/" +
                     std::to_string(int(screen.insets.right)));
        Match match;
        ASSERT_TRUE(match.w.scene);
        // What the platform tells the cameras and the canvases at the start of each frame.
        match.View().aspect = screen.surface.x / screen.surface.y;
        for (eng::Component* c : match.w.scene->ComponentsOf<eng::Canvas>()) {
            static_cast<eng::Canvas*>(c)->screenSize = screen.surface;
            static_cast<eng::Canvas*>(c)->screenInsets = screen.insets;
        }
        const Vec2 half = match.View().HalfExtents();
        // The boss beyond the top-right corner, a gunman beyond each other corner, four gunmen
        // bunched beyond the bottom right, and two below, either side of the middle.
        match.SpawnInView("GreenBoss", {half.x * 1.5f, half.y * 1.5f});
        match.SpawnInView("ShootingZombie", {-half.x * 1.5f, half.y * 1.5f});
        match.SpawnInView("ShootingZombie", {-half.x * 1.5f, -half.y * 1.5f});
        for (int i = 0; i < 4; ++i)
            match.SpawnInView("ShootingZombie", {half.x * (1.4f + 0.02f * i), -half.y * (1.3f + 0.03f * i)});
        for (const float side : {-1.0f, 1.0f})
            match.SpawnInView("ShootingZombie", {side * 0.6f, -half.y * 1.6f});
        match.w.Frame();
        ASSERT_GE(match.Arrows().size(), 4u);

        eng::UiLayout layout;
        layout.safeInsets = screen.insets;
        eng::LayoutUiInto(layout, eng::UiObjects(*match.w.scene), screen.surface);
        struct Drawn {
            Vec2 middle;
            float reach;
        };
        std::vector<Drawn> drawn;
        for (int i = 1; i <= 8; ++i) {
            const eng::WidgetBox* box = layout.Find(match.w.Find("Threat" + std::to_string(i)));
            if (!box) continue;
            drawn.push_back({box->screen.Center(), 0.5f * box->screen.w * match.Markers().Reach});
        }
        ASSERT_EQ(drawn.size(), match.Arrows().size());
        const eng::ScreenInsets& in = screen.insets;
        for (size_t i = 0; i < drawn.size(); ++i) {
            const Drawn& d = drawn[i];
            EXPECT_GE(d.middle.x - d.reach, in.left) << i;
            EXPECT_LE(d.middle.x + d.reach, screen.surface.x - in.right) << i;
            EXPECT_GE(d.middle.y - d.reach, in.top) << i;
            EXPECT_LE(d.middle.y + d.reach, screen.surface.y - in.bottom) << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_GE((d.middle - drawn[j].middle).Length(), d.reach + drawn[j].reach)
                    << i << " and " << j;
        }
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
