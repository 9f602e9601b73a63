// The flash of a hit on a zombie, on the real game scene; and what the HUD shows of the fight
// (the flashes, the arrows towards threats out of sight, the glows where damage came from) leaves
// the fight as it is: the same seed plays the same match with or without them.
#include "HitFlash.h"
#include "DamageMarks.h"
#include "FightMatch.h"
#include "Physics.h"
#include "Random.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Vec2 = eng::Vec2;
using Match = test::FightMatch;

// A player's bullet, as the zombie's trigger meets it.
struct Shot {
    explicit Shot(eng::Scene& scene) {
        object = scene.CreateObject("Shot");
        object->SetTag("SimpleBullet");
        collider = scene.AddComponent<eng::CircleCollider>(object);
    }
    eng::GameObject* object;
    eng::CircleCollider* collider;
};

TEST(HitFlash, AHitFlashesTheZombieForItsFramesAsItsRedTintBegins) {
    Match match;
    ASSERT_TRUE(match.w.scene);
    eng::GameObject* z = match.SpawnInView("StrongZombie", {4, 0}); // two hit points
    auto* flash = z->GetComponentInChildren<HitFlash>();
    ASSERT_TRUE(flash);
    auto* glow = flash->gameObject().GetComponent<eng::SpriteRenderer>();
    match.w.Frame();
    EXPECT_FALSE(glow->visible);

    Shot shot(*match.w.scene);
    z->GetComponent<EnemieController>()->OnTriggerEnter(*shot.collider);
    EXPECT_TRUE(glow->visible);
    auto* body = z->GetComponent<eng::SpriteRenderer>();
    EXPECT_FLOAT_EQ(body->color.g, 0.5529412f); // the red tint, as ever
    for (int frame = 1; frame < flash->Frames; ++frame) {
        match.w.Frame();
        EXPECT_TRUE(glow->visible) << "frame " << frame;
    }
    match.w.Frame();
    EXPECT_FALSE(glow->visible);
    EXPECT_FLOAT_EQ(body->color.g, 0.5529412f); // the tint stays its second

    // The killing hit flashes too; the corpse keeps no glow.
    Shot second(*match.w.scene);
    z->GetComponent<EnemieController>()->OnTriggerEnter(*second.collider);
    EXPECT_TRUE(glow->visible);
    EXPECT_TRUE(z->GetComponent<EnemieController>()->_isDead);
    match.w.Frames(flash->Frames + 1);
    EXPECT_FALSE(glow->visible);
}

// The same seed with the same hands on the sticks plays the same match whether the HUD shows the
// arrows, the glows and the flashes or not: they draw no random number and move nothing.
TEST(FightHud, TheMatchPlaysTheSameWithOrWithoutThem) {
    struct Outcome {
        uint32_t nextDraw;
        float hp;
        int kills;
        std::vector<Vec2> zombies;
        int flashes = 0, marks = 0, arrows = 0;
    };
    auto play = [](bool stripped) {
        Match match(11, false);
        Outcome out{};
        if (!match.w.scene) return out;
        eng::Scene& scene = *match.w.scene;
        if (stripped) {
            // From the templates and from the first wave, already out.
            for (const char* t : {"SimpleZombie1", "SimpleZombie2", "StrongZombie", "ShootingZombie",
                                  "ShootingZombieQuick", "ShootingZombieSlow", "GreenBoss"})
                scene.RemoveComponent(scene.FindTemplate(t)->GetComponentInChildren<HitFlash>());
            const std::vector<eng::Component*> flashes = scene.ComponentsOf<HitFlash>();
            for (eng::Component* c : flashes) scene.RemoveComponent(c);
            scene.RemoveComponent(match.w.Get<DamageMarks>("Main Camera"));
            scene.RemoveComponent(&match.Markers());
        }
        match.Vitals()._hp = match.Vitals()._max_HP = 1e6f; // bitten all along, never dead
        auto* aim = match.w.Get<eng::Joystick>("AimStick");
        for (int frame = 0; frame < 120 * 40; ++frame) {
            const float a = static_cast<float>(frame) / 120 * 0.8f;
            aim->SetDeflection({std::cos(a), std::sin(a)});
            aim->held = true;
            match.w.Frame();
            {
                for (eng::Component* c : scene.ComponentsOf<HitFlash>())
                    if (!c->Removed() && static_cast<HitFlash*>(c)->Glow->visible) ++out.flashes;
                if (match.w.Find("DamageLeft")->ActiveSelf() || match.w.Find("DamageRight")->ActiveSelf() ||
                    match.w.Find("DamageTop")->ActiveSelf() || match.w.Find("DamageBottom")->ActiveSelf())
                    ++out.marks;
                if (!match.Arrows().empty()) ++out.arrows;
            }
        }
        eng::Random copy = scene.Services().Rand();
        out.nextDraw = copy.NextU32();
        out.hp = match.Vitals()._hp;
        out.kills = match.Vitals().EnemiesPerRound;
        for (eng::GameObject* z : scene.FindAllWithTag("Enemie")) out.zombies.push_back(z->Position().xy());
        return out;
    };
    const Outcome with = play(false), without = play(true);
    // The pieces did show in that match.
    EXPECT_GT(with.flashes, 0);
    EXPECT_GT(with.marks, 0);
    EXPECT_GT(with.arrows, 0);
    EXPECT_GT(with.kills, 5);
    EXPECT_EQ(with.nextDraw, without.nextDraw);
    EXPECT_EQ(with.hp, without.hp);
    EXPECT_EQ(with.kills, without.kills);
    ASSERT_EQ(with.zombies.size(), without.zombies.size());
    for (size_t i = 0; i < with.zombies.size(); ++i) {
        EXPECT_EQ(with.zombies[i].x, without.zombies[i].x) << i;
        EXPECT_EQ(with.zombies[i].y, without.zombies[i].y) << i;
    }
}

} // namespace
