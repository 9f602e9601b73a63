// The player's character: the spawn and walking, aiming, the firing loop and
// its cadences, and the loadout (the stored weapons, the switch cycles).
#include "Animator.h"
#include "Audio.h"
#include "Graphics.h"
#include "Physics.h"
#include "PlayerFixtures.h"

#include <cmath>

using test::PlayerWorld;

namespace {

// Drives a loaded player scene frame by frame and checks movement, aiming, the firing loop and the
// weapon choice. A test builds a `PlayerWorld` from a character number and optional field values,
// stores preferences before `Load` so that loading sees them, then steers with `Move` and `Aim`
// and lets time pass with `Frame`, `RunUntil` or `Run`. The firing loop is a chain of two delayed
// calls, `Shot` and `ShotCoolDown`, that share the current weapon type `_gunIndex` and the
// ammunition counts. `Run` returns the times of the shots and attacks, which are compared with a
// tolerance of two of these frames.
constexpr double kFrame = 1.0 / 120;

void ExpectSpacing(const std::vector<double>& times, double spacing, size_t atLeast) {
    ASSERT_GE(times.size(), atLeast);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], spacing, 2 * kFrame) << i;
}

} // namespace

// The stored map number is kept as it is even when it has no spawn point: with 3 or -1
// `ChoosedMap` still reads 3 or -1, and only the position falls back to the scene's own.
TEST(PlayerController, StartsAtTheChosenMapsSpawnPoint) {
    struct Case {
        bool stored;
        int map;
        eng::Vec3 at;
    };
    const Case cases[] = {
        {false, 0, {0, 5, 0}},    // never stored: the first spawn point
        {true, 2, {20, 5, 0}},    // the cottage
        {true, 3, {-40, -40, 0}}, // a map without a spawn point: where the scene put the character
        {true, -1, {-40, -40, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("map " + std::to_string(c.map));
        PlayerWorld p;
        if (c.stored) p.w.Prefs().SetInt("Map", c.map);
        ASSERT_TRUE(p.Load()) << p.w.lastError;
        EXPECT_EQ(p.pc->ChoosedMap, c.stored ? c.map : 0);
        EXPECT_EQ(p.player->Position(), c.at);
        EXPECT_EQ(p.pc->RB.get(), p.player->GetComponent<eng::Body>());
    }
}

// The velocity is the stick times the speed on each axis, without normalizing: 0.7 on both axes at
// speed 6 gives 4.2 and 4.2. All rows share one world, so the centred stick, which follows a
// moving row, also shows that one frame is enough to stop.
TEST(PlayerController, VelocityFollowsTheStickAtOnce) {
    struct Case {
        float h, v, speed;
        eng::Vec2 velocity;
    };
    const Case cases[] = {
        {1, 0, 6, {6, 0}}, {0, 1, 6, {0, 6}},     {0.7f, 0.7f, 6, {4.2f, 4.2f}},
        {0, 0, 6, {0, 0}}, {-1, 0, 10, {-10, 0}},
    };
    PlayerWorld p;
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + ", " + std::to_string(c.v));
        p.pc->_Speed = c.speed;
        p.Move(c.h, c.v);
        p.w.Frame();
        eng::Vec2 v = p.player->GetComponent<eng::Body>()->Velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-5);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-5);
    }
}

TEST(PlayerController, ADeadCharacterStandsStillWhateverTheStickSays) {
    PlayerWorld p;
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    p.w.Get<eng::PostProcessVolume>("Chromatic")->weight = 1; // a boost was running
    p.Move(1, 0);
    p.w.Frame();
    p.pc->Died();
    EXPECT_EQ(p.pc->_Speed, 0);
    EXPECT_EQ(p.w.Get<eng::PostProcessVolume>("Chromatic")->weight, 0);
    // The position is taken after `Died`, since the frame before it may have moved the character.
    // The stick is still held to the right for the 30 frames that follow.
    eng::Vec3 at = p.player->Position();
    p.w.Frames(30);
    EXPECT_EQ(p.player->GetComponent<eng::Body>()->Velocity(), (eng::Vec2{0, 0}));
    EXPECT_EQ(p.player->Position(), at);
}

// The angle is the stick's direction in degrees plus `offset`: (-1, 1) points to 135 and gives
// 145, and (0.5, -0.5) points to -45 and gives -35. `Cooldown` is true while the stick is held.
TEST(PlayerRotation, TurnsToTheStickPlusTheOffset) {
    PlayerWorld p(0, {{"offset", 10}});
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    p.Aim(-1, 1);
    p.w.Frame();
    EXPECT_NEAR(p.player->Rotation(), 145, 1e-3);
    EXPECT_TRUE(p.pr->Cooldown);
    p.Aim(0.5f, -0.5f);
    p.w.Frame();
    EXPECT_NEAR(p.player->Rotation(), -35, 1e-3);
}

TEST(PlayerRotation, AStickStraightUpOrDownTurnsAndFires) {
    // With h at 0 the direction depends on v alone, 90 degrees for up and -90 for down. Both must
    // count as a held stick, so the run has to show attacks and spent bullets.
    for (float v : {1.0f, -1.0f}) {
        SCOPED_TRACE(v);
        PlayerWorld p;
        ASSERT_TRUE(p.Load()) << p.w.lastError;
        p.Aim(0, v);
        auto trace = p.Run(5);
        EXPECT_NEAR(p.player->Rotation(), 90 * v, 1e-3);
        EXPECT_TRUE(p.pr->Cooldown);
        EXPECT_FALSE(trace.attacks.empty());
        EXPECT_LT(p.sm->_bullets, 250);
    }
}

// One round of the loop is the recovery time plus the type's own delay. A pistol with 0.1 s
// recovery fires every 0.1 + 0.5 = 0.6 s, a rifle every 0.1 + 0.1 = 0.2 s. Grenades and barrels
// keep 1.5 s although their row sets the recovery to 0, so they don't use these three fields. The
// first attack comes after the idle second plus the delay: 1.5 s for the pistol, 1.1 s for the
// rifle, 2 s for a grenade.
TEST(PlayerRotation, EachWeaponAttacksAtItsCadence) {
    struct Case {
        const char* what;
        int type;
        float coolDown; // the recovery time of the equipped entry
        double firstAttack, spacing;
        const char* spawned; // what each attack puts into the world
    };
    // The loop starts idle (no stick at creation): a `ShotCoolDown` after 1 s, then the type's delay.
    const Case cases[] = {
        {"pistol", kPistol, 0.1f, 1.5, 0.6, "Bullet"}, {"slow pistol", kPistol, 0.7f, 1.5, 1.2, "Bullet"},
        {"rifle", kRifle, 0.1f, 1.1, 0.2, "Bullet"},   {"rifle, entry 0", kRifle, 0.19f, 1.1, 0.29, "Bullet"},
        {"melee", kMelee, 0.3f, 1.5, 0.8, "KnifeHit"}, {"grenade", kGrenade, 0, 2, 1.5, "Grenade"},
        {"barrel", kBarrel, 0, 2, 1.5, "Barrel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three recovery fields get the row's value, so the test needs no mapping from the
        // type to its field.
        PlayerWorld p(
            c.type == kBarrel ? 2 : 1,
            {{"CoolDownGun", c.coolDown}, {"CoolDownAR", c.coolDown}, {"CoolDownKnife", c.coolDown}});
        ASSERT_TRUE(p.Load()) << p.w.lastError;
        p.gm->_gunIndex = c.type;
        // Enough for every throw in six seconds, so the supply can't cut the series short.
        p.sm->_grenades = p.sm->_barrels = 100;
        p.Aim(1, 0);
        auto trace = p.Run(6);
        ASSERT_FALSE(trace.attacks.empty());
        EXPECT_NEAR(trace.attacks[0], c.firstAttack, 2 * kFrame);
        ExpectSpacing(trace.attacks, c.spacing, 3);
        EXPECT_EQ(trace.shots.size(), trace.attacks.size()); // every `Shot` since the idle one attacked
        EXPECT_GE(test::CountNamed(*p.w.scene, c.spawned), 1);
        const bool firearm = c.type == kPistol || c.type == kRifle;
        // Only the pistol and the rifle use bullets, one for each attack.
        EXPECT_EQ(p.sm->_bullets,
                  p.sm->_max_Bullets - (firearm ? static_cast<float>(trace.attacks.size()) : 0));
    }
}

// An idle round is one second of `ShotCoolDown` plus the type's delay, which gives 1.5 s for melee
// and pistol, 1.1 s for the rifle and 2 s for grenade and barrel. The recovery fields play no part
// until something attacks.
TEST(PlayerRotation, WithoutAnAttackTheLoopIdlesAtTheTypesPeriod) {
    struct Case {
        int type;
        double period;
    };
    const Case cases[] = {{0, 1.5}, {1, 1.5}, {2, 1.1}, {3, 2}, {4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        PlayerWorld p(1);
        ASSERT_TRUE(p.Load()) << p.w.lastError;
        p.gm->_gunIndex = c.type;
        p.sm->_grenades = p.sm->_barrels = 0; // the specials have nothing to throw; melee has no stick
        auto trace = p.Run(9);
        EXPECT_TRUE(trace.attacks.empty());
        ASSERT_GE(trace.shots.size(), 3u);
        EXPECT_NEAR(trace.shots[0], c.period, 2 * kFrame); // the creation's `Shot` ran at 0
        ExpectSpacing(trace.shots, c.period, 3);
        // Each of the two calls schedules the other. A second pending call would be a second loop,
        // and the weapon would fire twice as often.
        EXPECT_EQ(p.Pending().size(), 1u); // exactly one call pending, always
    }
}

TEST(PlayerRotation, PistolAttackSpawnsBulletAndSmokeAtTheEquippedMuzzle) {
    // The second argument sets fields of the rotation component, the third those of the gun
    // manager. No weapon flag is stored, so the load leaves pistol 3 in place.
    PlayerWorld p(0, {}, {{"_whatGun", 3}});
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    p.Aim(0, 0);
    p.w.RunUntil(1.4);
    p.Aim(0, 1); // h = 0 counts as released: still nothing
    p.w.RunUntil(1.45);
    p.Aim(-1, 0);
    // The attack is due at 1.5 s, and the extra frame makes sure that it has run.
    p.w.RunUntil(1.5 + kFrame);
    auto bullets = test::Named(*p.w.scene, "Bullet");
    auto smoke = test::Named(*p.w.scene, "Smoke");
    ASSERT_EQ(bullets.size(), 1u);
    ASSERT_EQ(smoke.size(), 1u);
    eng::Vec3 muzzle = p.w.Find("PistolMuzzle3")->Position();
    EXPECT_NEAR(smoke[0]->Position().x, muzzle.x, 1e-4);
    EXPECT_NEAR(smoke[0]->Position().y, muzzle.y, 1e-4);
    // The smoke takes the angle of the aim, 180 degrees for a stick to the left, while the bullet
    // object itself stays unrotated.
    EXPECT_NEAR(smoke[0]->Rotation(), 180, 1e-3);
    EXPECT_EQ(bullets[0]->Rotation(), 0);
    EXPECT_TRUE(p.Shot("Pistol3"));
    EXPECT_EQ(p.sm->_bullets, 249);
    // After an attack the loop waits in `ShotCoolDown`, here for the scene's recovery time of 0.5
    // s.
    EXPECT_EQ(p.Pending(), std::vector<std::string>{"ShotCoolDown"});
    p.w.RunUntil(1.5 + 0.5 + 2 * kFrame); // `ShotCoolDown` turns the pistol's "Shot" off
    EXPECT_FALSE(p.Shot("Pistol3"));
}

TEST(PlayerRotation, TheLastBulletFiresAndThenTheGunsFallSilent) {
    PlayerWorld p(0, {{"CoolDownAR", 0.1}});
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    p.gm->ChangeGun(); // the rifle
    p.sm->_bullets = 1;
    p.Aim(1, 0);
    // The rifle's first attack is due at 1.1 s and spends the only bullet. The next `Shot` follows
    // after 0.1 s recovery and 0.1 s delay, at 1.3 s.
    p.w.RunUntil(1.1 + kFrame);
    EXPECT_EQ(p.sm->_bullets, 0);
    EXPECT_EQ(test::CountNamed(*p.w.scene, "Bullet"), 1);
    EXPECT_TRUE(p.Shot("Rifle0"));
    // Set by hand on the weapon that is not in use, to show that an empty magazine clears the flag
    // on both guns and not just on the current one.
    p.w.Get<eng::Animator>("Pistol0")->SetBool("Shot", true);
    p.w.RunUntil(1.3 + kFrame); // the next `Shot`
    EXPECT_FALSE(p.Shot("Rifle0"));
    EXPECT_FALSE(p.Shot("Pistol0"));
    EXPECT_EQ(test::CountNamed(*p.w.scene, "Bullet"), 1);
    auto trace = p.Run(5);
    EXPECT_TRUE(trace.attacks.empty());
}

// Both gun flags are set by hand while the grenade is the current type. The first `Shot` at 2 s
// has nothing to throw and no bullets, and it must still clear them.
TEST(PlayerRotation, NoGrenadesAndNoBulletsSilenceBothGunsAndThrowNothing) {
    PlayerWorld p(1);
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    p.gm->_gunIndex = kGrenade;
    p.sm->_grenades = 0;
    p.sm->_bullets = 0;
    p.w.Get<eng::Animator>("Pistol0")->SetBool("Shot", true);
    p.w.Get<eng::Animator>("Rifle0")->SetBool("Shot", true);
    p.Aim(1, 0);
    auto trace = p.Run(4);
    EXPECT_FALSE(p.Shot("Pistol0"));
    EXPECT_FALSE(p.Shot("Rifle0"));
    EXPECT_TRUE(trace.attacks.empty());
    EXPECT_EQ(test::CountNamed(*p.w.scene, "Grenade"), 0);
}

TEST(PlayerRotation, ReleasingTheStickTurnsTheCurrentWeaponsShotOffInThatFrame) {
    PlayerWorld p(0, {{"CoolDownAR", 0.1}});
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    p.gm->ChangeGun();
    p.Aim(1, 0);
    p.w.RunUntil(1.5);
    ASSERT_TRUE(p.Shot("Rifle0"));
    p.Aim(0, 0);
    // One frame has to be enough. The flag must not wait for the loop's next call, or the firing
    // animation would go on after the release.
    p.w.Frame();
    EXPECT_FALSE(p.Shot("Rifle0"));
    EXPECT_FALSE(p.pr->Cooldown);
    auto trace = p.Run(5);
    EXPECT_TRUE(trace.attacks.empty());
    ExpectSpacing(trace.shots, 1.1, 2); // back to idling
}

// A pending call keeps its due time, but the weapon type is read when it runs. The rifle's
// recovery still ends at 1.25 s, then the pistol's 0.5 s delay applies, so the first attack comes
// at 1.75 s. From there the pistol's full round of one second holds.
TEST(PlayerRotation, ASwitchWhileARecoveryIsPendingFollowsTheNewWeapon) {
    PlayerWorld p(0, {{"CoolDownAR", 0.15}});
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    p.gm->ChangeGun(); // rifle
    p.Aim(1, 0);
    p.w.RunUntil(1.1 + kFrame); // the first rifle attack; its `ShotCoolDown` is due at 1.25
    ASSERT_EQ(p.Pending(), std::vector<std::string>{"ShotCoolDown"});
    // For character 0 the cycle is rifle, melee, pistol, so two more presses lead back to the
    // pistol.
    p.gm->ChangeGun(); // melee
    p.gm->ChangeGun(); // pistol
    ASSERT_EQ(p.gm->_gunIndex, kPistol);
    auto trace = p.Run(3);
    ASSERT_GE(trace.attacks.size(), 2u);
    // The pending call runs the pistol row: 0.5 s to the next `Shot`, which fires the pistol.
    EXPECT_NEAR(trace.attacks[0], 1.1 + 0.15 + 0.5, 2 * kFrame);
    EXPECT_NEAR(trace.attacks[1] - trace.attacks[0], 0.5 + 0.5, 2 * kFrame);
    // Switching must not schedule a call of its own, or two loops would run side by side.
    EXPECT_EQ(p.Pending().size(), 1u);
}

TEST(PlayerRotation, MeleeSwingsAtTheEquippedHitPoint) {
    PlayerWorld p(0, {}, {{"_whatKnife", 2}});
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    p.gm->_gunIndex = kMelee;
    // The index is set by hand, and the type is initialized as well because this test looks at the
    // equipped model's own animator and not just at the timing.
    p.gm->GunInitialize(kMelee);
    p.Aim(0, -1); // straight down counts as released; turn first with a little h
    p.Aim(0.001f, -1);
    p.w.RunUntil(1.5 + kFrame);
    auto hits = test::Named(*p.w.scene, "KnifeHit");
    ASSERT_EQ(hits.size(), 1u);
    eng::Vec3 point = p.w.Find("MeleeHitPoint2")->Position();
    EXPECT_NEAR(hits[0]->Position().x, point.x, 1e-4);
    EXPECT_NEAR(hits[0]->Position().y, point.y, 1e-4);
    EXPECT_TRUE(p.Shot("Melee2"));
    EXPECT_EQ(p.w.Get<eng::AudioSource>("Player")->clip.name, "swing");
    EXPECT_EQ(p.sm->_bullets, 250); // a swing costs nothing
}

// A missing muzzle only skips the spawning. The attack still counts and still costs a bullet: two
// attacks in three seconds bring 250 down to 248.
TEST(PlayerRotation, AMuzzleIndexOutsideTheSceneDataSpawnsNothingButStillFires) {
    PlayerWorld p(0, {}, {{"_whatGun", 4}});
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    p.gm->_whatGun = 9; // a catalogue index the scene has no muzzle for
    p.Aim(1, 0);
    auto trace = p.Run(3);
    EXPECT_EQ(trace.attacks.size(), 2u); // at 1.5 and 2.5 s
    EXPECT_EQ(test::CountNamed(*p.w.scene, "Bullet"), 0);
    EXPECT_EQ(p.sm->_bullets, 248);
}

// The value 9 marks a field as untouched. Rifle entry 0 must give 9, 0.19 and 9, so a call that
// wrote the wrong field would show. An index of -1 or one past the last entry, and the types
// without a recovery field, must leave all three at 9.
TEST(PlayerRotation, RecoveryTimesFollowTheCatalogue) {
    struct Case {
        int type, index;
        float gun, ar, knife;
    };
    const Case cases[] = {
        {kPistol, 0, 0.5f, 9, 9},
        {kPistol, 1, 0.1f, 9, 9},
        {kPistol, 2, 0.3f, 9, 9},
        {kPistol, 3, 0.2f, 9, 9},
        {kPistol, 4, 0.7f, 9, 9},
        {kPistol, 5, 0.7f, 9, 9},
        {kRifle, 0, 9, 0.19f, 9},
        {kRifle, 1, 9, 0.1f, 9},
        {kRifle, 2, 9, 0.15f, 9},
        {kMelee, 0, 9, 9, 0.3f},
        {kMelee, 1, 9, 9, 0.5f},
        {kMelee, 2, 9, 9, 0.3f},
        {kPistol, test::WeaponCount(kPistol), 9, 9, 9},
        {kRifle, test::WeaponCount(kRifle), 9, 9, 9},
        {kMelee, -1, 9, 9, 9},
        {kGrenade, 0, 9, 9, 9},
        {kBarrel, 0, 9, 9, 9},
    };
    PlayerWorld p;
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.index));
        // The rows share one world, so without this reset the value of one row would still be
        // there in the next.
        p.pr->CoolDownGun = p.pr->CoolDownAR = p.pr->CoolDownKnife = 9;
        p.pr->ChangeCoolDown(c.type, c.index);
        EXPECT_EQ(p.pr->CoolDownGun, c.gun);
        EXPECT_EQ(p.pr->CoolDownAR, c.ar);
        EXPECT_EQ(p.pr->CoolDownKnife, c.knife);
    }
}

// The recovery times 0.42, 0.43 and 0.44 are not the catalogue's: pistol 2 has 0.3 there. If the
// load applied the catalogue without a stored flag, these checks would catch it.
TEST(GunManager, WithoutStoredFlagsTheSceneLoadoutStays) {
    PlayerWorld p(0, {{"CoolDownGun", 0.42}, {"CoolDownAR", 0.43}, {"CoolDownKnife", 0.44}},
                  {{"_whatGun", 2}, {"_whatAR", 1}, {"_whatKnife", 1}});
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    EXPECT_EQ(p.gm->_whatGun, 2);
    EXPECT_EQ(p.gm->_whatAR, 1);
    EXPECT_EQ(p.gm->_whatKnife, 1);
    EXPECT_EQ(p.pr->CoolDownGun, 0.42f);
    EXPECT_EQ(p.pr->CoolDownAR, 0.43f);
    EXPECT_EQ(p.pr->CoolDownKnife, 0.44f);
    EXPECT_EQ(p.gm->ChoosedGun, std::vector<int>(test::WeaponCount(kPistol), 0));
    // Every match starts with the pistol: the one the scene holds is shown.
    EXPECT_EQ(p.gm->_gunIndex, 1);
    for (int i = 0; i < test::WeaponCount(kPistol); ++i)
        EXPECT_EQ(p.w.Find("Pistol" + std::to_string(i))->ActiveSelf(), i == 2) << i;
    // Rifle 1 and melee 1 are equipped too, but only the model of the current type is shown.
    EXPECT_FALSE(p.w.Find("Rifle1")->ActiveSelf());
    EXPECT_FALSE(p.w.Find("Melee1")->ActiveSelf());
    EXPECT_EQ(p.pr->Gun_Animator.get(), p.w.Get<eng::Animator>("Pistol2"));
    EXPECT_EQ(p.w.Get<eng::Image>("CurrentGunIcon")->sprite.name, "weapons/icon_pistol_2");
    EXPECT_EQ(p.player->GetComponent<eng::SpriteRenderer>()->sprite.name, "p_gun");
    EXPECT_FALSE(p.w.Find("SpecialCounter")->ActiveSelf());
}

// The load reads one flag for each weapon entry and sets both the equipped index and its recovery
// time. Pistols 4 and 5 share 0.7 s, so only the check of `_whatGun` proves that the stored 0 of
// `Gun5` was not taken as equipped.
TEST(GunManager, TheStoredFlagsChooseTheWeaponsAndTheirRecoveryTimes) {
    PlayerWorld p;
    p.w.Prefs().SetInt("Gun1", 1);
    p.w.Prefs().SetInt("Gun4", 1); // several flags of one kind: the highest entry wins
    p.w.Prefs().SetInt("Gun5", 0);
    p.w.Prefs().SetInt("AR0", 1);
    p.w.Prefs().SetInt("Knife1", 1);
    p.w.Prefs().SetInt("Knife2", 2); // only 1 marks the equipped entry
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    EXPECT_EQ(p.gm->_whatGun, 4);
    EXPECT_EQ(p.pr->CoolDownGun, 0.7f);
    EXPECT_EQ(p.gm->_whatAR, 0);
    EXPECT_EQ(p.pr->CoolDownAR, 0.19f);
    EXPECT_EQ(p.gm->_whatKnife, 1);
    EXPECT_EQ(p.pr->CoolDownKnife, 0.5f);
    std::vector<int> pistols(test::WeaponCount(kPistol), 0);
    pistols[1] = pistols[4] = 1;
    EXPECT_EQ(p.gm->ChoosedGun, pistols);
    // The list keeps the stored numbers as they are, so the 2 remains visible although it equips
    // nothing.
    EXPECT_EQ(p.gm->ChoosedKnife, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(p.w.Find("Pistol4")->ActiveSelf());
    EXPECT_FALSE(p.w.Find("Pistol1")->ActiveSelf());
}

// Every character starts with the pistol and goes to the rifle next. Character 0 then has melee,
// while 1 and 2 put their special weapon, grenade or barrel, before it. The icons and models come
// from the stored pistol 3, rifle 1 and melee 2, and the sprites from the character.
TEST(GunManager, EachCharacterCyclesItsOwnWeapons) {
    struct Step {
        int type;
        const char* sprite;
        const char* icon;
        bool counterShown;
        const char* counter; // "" leaves the label as it was
    };
    struct Case {
        int character, language;
        std::vector<Step> steps; // after each press
    };
    const Case cases[] = {
        {0,
         1,
         {{2, "p_ar", "weapons/icon_rifle_1", false, ""},
          {0, "p_knife", "weapons/icon_melee_2", false, ""},
          {1, "p_gun", "weapons/icon_pistol_3", false, ""},
          {2, "p_ar", "weapons/icon_rifle_1", false, ""}}},
        {1,
         1,
         {{2, "s_ar", "weapons/icon_rifle_1", false, ""},
          {3, "s_knife", "icon_grenade", true, "Grenades:0"},
          {0, "s_knife", "weapons/icon_melee_2", false, ""},
          {1, "s_gun", "weapons/icon_pistol_3", false, ""}}},
        {1,
         0,
         {{2, "s_ar", "weapons/icon_rifle_1", false, ""}, {3, "s_knife", "icon_grenade", true, "Гранаты:0"}}},
        {2,
         1,
         {{2, "b_ar", "weapons/icon_rifle_1", false, ""},
          {4, "b_barrel", "icon_barrel", true, "Barrels:2"},
          {0, "b_knife", "weapons/icon_melee_2", false, ""},
          {1, "b_gun", "weapons/icon_pistol_3", false, ""}}},
        {2,
         0,
         {{2, "b_ar", "weapons/icon_rifle_1", false, ""}, {4, "b_barrel", "icon_barrel", true, "Бочки:2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("character " + std::to_string(c.character) + ", language " + std::to_string(c.language));
        PlayerWorld p(c.character);
        p.w.Prefs().SetInt("Language", c.language);
        p.w.Prefs().SetInt("Gun3", 1);
        p.w.Prefs().SetInt("AR1", 1);
        p.w.Prefs().SetInt("Knife2", 1);
        ASSERT_TRUE(p.Load()) << p.w.lastError;
        // Only the grenades are emptied, so a count of zero must still be shown as "Grenades:0".
        // The barrels keep the scene's count, which is where the 2 in "Barrels:2" comes from.
        p.sm->_grenades = 0;
        auto* counter = p.w.Get<eng::Text>("SpecialCounter");
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("press " + std::to_string(i + 1));
            // A marker text before each press tells a label that was left alone from one that was
            // written again with the same words.
            counter->SetText("-");
            // The press goes through the button, so the button's link to the weapon switch is
            // tested as well.
            p.w.Get<eng::Button>("WeaponButton")->Press();
            EXPECT_EQ(p.gm->_gunIndex, s.type);
            EXPECT_EQ(p.player->GetComponent<eng::SpriteRenderer>()->sprite.name, s.sprite);
            EXPECT_EQ(p.w.Get<eng::Image>("CurrentGunIcon")->sprite.name, s.icon);
            EXPECT_EQ(p.w.Find("SpecialCounter")->ActiveSelf(), s.counterShown);
            EXPECT_EQ(counter->text, *s.counter ? s.counter : "-");
            // Together these five checks demand that just the model of the current type is active,
            // so a switch that forgot to hide the previous one fails.
            EXPECT_EQ(p.w.Find("GrenadeModel")->ActiveSelf(), s.type == 3);
            EXPECT_EQ(p.w.Find("BarrelModel")->ActiveSelf(), s.type == 4);
            EXPECT_EQ(p.w.Find("Pistol3")->ActiveSelf(), s.type == 1);
            EXPECT_EQ(p.w.Find("Rifle1")->ActiveSelf(), s.type == 2);
            EXPECT_EQ(p.w.Find("Melee2")->ActiveSelf(), s.type == 0);
        }
    }
}

// Each animator reference is renewed when its type is shown, so one press checks rifle 2 and the
// next melee 1. The pistol's reference dates from the load and still points to pistol 0.
TEST(GunManager, TheAnimatorsFollowTheShownModels) {
    PlayerWorld p;
    p.w.Prefs().SetInt("AR2", 1);
    p.w.Prefs().SetInt("Knife1", 1);
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    p.gm->ChangeGun();
    EXPECT_EQ(p.pr->AR_Animator.get(), p.w.Get<eng::Animator>("Rifle2"));
    p.gm->ChangeGun();
    EXPECT_EQ(p.pr->Knife_Animator.get(), p.w.Get<eng::Animator>("Melee1"));
    p.pr->ChangeAnimators(1, 7); // no such model: the animator stays
    EXPECT_EQ(p.pr->Gun_Animator.get(), p.w.Get<eng::Animator>("Pistol0"));
    // Type 3 has no animator among the three, so the call must not fall through to the melee one.
    p.pr->ChangeAnimators(3, 0);
    EXPECT_EQ(p.pr->Knife_Animator.get(), p.w.Get<eng::Animator>("Melee1"));
}

// The switch itself goes through, and the type becomes 2. With no icon or model for entry 5, the
// old pistol icon stays and none of the three rifles is shown.
TEST(GunManager, AnIconIndexOutsideTheSceneDataLeavesTheIcon) {
    PlayerWorld p;
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    p.gm->_whatAR = 5;
    p.gm->ChangeGun();
    EXPECT_EQ(p.gm->_gunIndex, 2);
    EXPECT_EQ(p.w.Get<eng::Image>("CurrentGunIcon")->sprite.name, "weapons/icon_pistol_0");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(p.w.Find("Rifle" + std::to_string(i))->ActiveSelf());
}
