// The speed boost and the defeat: what they do to the character, its aiming,
// its loadout and the match interface, and that nothing moves after a defeat.
#include "Animator.h"
#include "Audio.h"
#include "Graphics.h"
#include "Physics.h"
#include "PlayerFixtures.h"

#include <set>

using test::PlayerWorld;

namespace {

// Weight of the effect volume that a boost raises to 1 and its end brings back to 0, so the tests
// read it as a sign that a boost is running.
float Chromatic(const PlayerWorld& p) {
    return p.w.Get<eng::PostProcessVolume>("Chromatic")->weight;
}
// True while the scene has a sequence running, whatever started it. It stands for the pickup's
// shake only as long as nothing else in the scene runs a sequence at that moment.
bool Shaking(const PlayerWorld& p) {
    return p.w.scene->GetScheduler().RunningSequences() > 0;
}

} // namespace

TEST(SpeedBoost, TenForFourSecondsThenSix) {
    PlayerWorld p;
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    p.pc->_Speed = 4; // whatever the scene gave, a boost ends at 6
    p.Move(1, 0);
    p.w.RunUntil(1);
    p.sm->ItemCollected(4);
    EXPECT_EQ(p.pc->_Speed, 10);
    EXPECT_EQ(Chromatic(p), 1);
    EXPECT_TRUE(Shaking(p));
    // The speed field changes inside ItemCollected, but the body gets its velocity only when a
    // frame runs. With the stick held at (1, 0) a speed of 10 gives (10, 0).
    p.w.Frame();
    EXPECT_EQ(p.player->GetComponent<eng::Body>()->Velocity(), (eng::Vec2{10, 0}));
    p.w.RunUntil(1.15);
    EXPECT_FALSE(Shaking(p)); // a tenth of a second
    // The pickup came at 1 s, so its four seconds end at 5 s; the checks at 4.99 and 5.01 close in
    // on that moment from both sides.
    p.w.RunUntil(4.99);
    EXPECT_EQ(p.pc->_Speed, 10);
    p.w.RunUntil(5.01);
    EXPECT_EQ(p.pc->_Speed, 6);
    EXPECT_EQ(Chromatic(p), 0);
}

TEST(SpeedBoost, ASecondPickupDoesNotExtendTheFirst) {
    PlayerWorld p;
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    p.sm->ItemCollected(4);
    p.w.RunUntil(2);
    // Taken at 2 s, this boost would last until 6 s if it replaced the first one's timer. Each
    // pickup keeps its own end instead, and the earlier end at 4 s already brings the speed back
    // to 6.
    p.sm->ItemCollected(4);
    p.w.RunUntil(3.99);
    EXPECT_EQ(p.pc->_Speed, 10);
    p.w.RunUntil(4.01); // 4 s after the first
    EXPECT_EQ(p.pc->_Speed, 6);
    EXPECT_EQ(Chromatic(p), 0);
    p.w.RunUntil(6.01); // the second sets the same values again
    EXPECT_EQ(p.pc->_Speed, 6);
    EXPECT_EQ(Chromatic(p), 0);
}

TEST(Defeat, TheLastBiteEndsTheMatch) {
    PlayerWorld p(0, {}, {}, 3);
    p.w.Prefs().SetInt("Language", 1);
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    p.sm->CoinsPerRound = 3;
    p.sm->EnemiesPerRound = 7;
    // Exactly the size of the bite below, so health lands on 0 and not under it: reaching zero is
    // already a defeat.
    p.sm->_hp = 5;
    // Both sticks are held when the bite lands, so the zero speed checked below has to come from
    // the defeat and not from an idle player.
    p.Move(1, 0);
    p.Aim(1, 0);
    p.w.Frame();
    p.sm->TakeDamage(5);

    // Everything from here on is read without running another frame: the defeat does its work
    // inside the TakeDamage call.
    EXPECT_EQ(p.w.Get<eng::Text>("LoseCoin")->text, "Coins collected:3");
    EXPECT_EQ(p.w.Get<eng::Text>("LoseEnemies")->text, "Enemies destroyed:7");
    EXPECT_TRUE(p.w.Get<eng::Animator>("LosePanel")->GetBool("Active"));
    EXPECT_TRUE(p.sm->Die);
    EXPECT_TRUE(p.sm->Paused);
    EXPECT_EQ(p.w.Get<eng::AudioSource>("SFX")->clip.name, "player_death");
    EXPECT_EQ(p.pc->_Speed, 0);
    EXPECT_TRUE(p.gm->Died);
    EXPECT_TRUE(p.pr->Died);
    for (const char* hidden : {"MoveStick", "AimStick", "WeaponButton", "Timer", "TimerBar", "Weapons"})
        EXPECT_FALSE(p.w.Find(hidden)->ActiveSelf()) << hidden;
    EXPECT_TRUE(p.w.Get<eng::Animator>("GlobalLight")->GetBool("Active"));
    EXPECT_TRUE(p.w.Get<eng::Animator>("EffectLowHP")->GetBool("Active"));
    EXPECT_TRUE(p.w.Get<eng::Animator>("Canvas")->GetBool("IsDead"));
    auto* body = p.player->GetComponent<eng::SpriteRenderer>();
    EXPECT_EQ(body->sortingOrder, 1);
    EXPECT_EQ(p.player->GetComponent<eng::CircleCollider>(), nullptr);
    EXPECT_EQ(body->color, (eng::Color{130 / 255.0f, 130 / 255.0f, 130 / 255.0f, 1}));
    // The corpse is drawn at random from the character's two sprites, so either one is right here.
    // The next test checks that both turn up.
    EXPECT_TRUE(body->sprite.name == "p_dead_1" || body->sprite.name == "p_dead_2") << body->sprite.name;
}

TEST(Defeat, EachCharacterLiesAsOneOfItsOwnTwoCorpses) {
    const char* corpses[3][2] = {
        {"p_dead_1", "p_dead_2"}, {"s_dead_1", "s_dead_2"}, {"b_dead_1", "b_dead_2"}};
    for (int character = 0; character < 3; ++character) {
        std::set<std::string> seen;
        // One seed shows one corpse, so several are needed to see both. If both are equally
        // likely, twelve draws miss one of them about once in 2048 times, and fixed seeds make the
        // result repeatable.
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            PlayerWorld p(character, {}, {}, seed);
            ASSERT_TRUE(p.Load()) << p.w.lastError;
            p.sm->TakeDamage(1000);
            seen.insert(p.player->GetComponent<eng::SpriteRenderer>()->sprite.name);
        }
        // Comparing whole sets checks two things at once: both of the character's corpses turned
        // up, and none that belongs to another character.
        EXPECT_EQ(seen, (std::set<std::string>{corpses[character][0], corpses[character][1]})) << character;
    }
}

TEST(Defeat, ResultLinesFollowTheStoredLanguage) {
    struct Case {
        int language;
        const char* coins;
        const char* enemies;
    };
    const Case cases[] = {{0, "Монет получено:0", "Врагов уничтожено:2"},
                          {1, "Coins collected:0", "Enemies destroyed:2"},
                          {5, "Монет получено:0", "Врагов уничтожено:2"}}; // no texts of its own: Russian
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        PlayerWorld p;
        ASSERT_TRUE(p.Load()) << p.w.lastError;
        p.w.Prefs().SetInt("Language", c.language); // switched during the match, read at the defeat
        p.sm->EnemiesPerRound = 2;
        p.sm->TakeDamage(100);
        // The stored number is kept as it is, even 5; only the choice of texts falls back.
        EXPECT_EQ(p.sm->Language, c.language);
        EXPECT_EQ(p.w.Get<eng::Text>("LoseCoin")->text, c.coins);
        EXPECT_EQ(p.w.Get<eng::Text>("LoseEnemies")->text, c.enemies);
        EXPECT_TRUE(p.sm->Die);
    }
}

TEST(Defeat, AfterItNothingChanges) {
    PlayerWorld p;
    ASSERT_TRUE(p.Load()) << p.w.lastError;
    p.sm->ItemCollected(4); // a boost still running at the defeat
    p.w.RunUntil(1);
    p.sm->TakeDamage(100);
    // The resting state is recorded after the defeat and before any further input, so whatever
    // differs later was changed by the calls below.
    const float rotation = p.player->Rotation();
    const eng::Vec3 at = p.player->Position();
    auto* body = p.player->GetComponent<eng::SpriteRenderer>();
    const std::string corpse = body->sprite.name;
    const int deathSounds = p.w.Get<eng::AudioSource>("SFX")->plays;

    p.w.Get<eng::Button>("WeaponButton")->Press(); // even if it were shown
    p.gm->ChangeGun();
    EXPECT_EQ(p.gm->_gunIndex, 1);
    p.Move(1, 1);
    p.Aim(-1, 0.5f);
    p.sm->TakeDamage(5);
    p.sm->TakeDamage(10);
    auto trace = p.Run(8); // past the end of the boost
    // Health stood at 0 after the defeat, so the further bites of 5 and 10 would have left -15 if
    // they still counted.
    EXPECT_EQ(p.sm->_hp, 0);
    EXPECT_EQ(p.pc->_Speed, 0); // a corpse does not walk when the boost runs out
    EXPECT_EQ(Chromatic(p), 0);
    EXPECT_EQ(p.player->Position(), at);
    EXPECT_EQ(p.player->Rotation(), rotation);
    EXPECT_FALSE(p.pr->Cooldown);
    EXPECT_TRUE(trace.attacks.empty());
    EXPECT_FALSE(trace.shots.empty()); // the loop keeps idling
    EXPECT_EQ(test::CountNamed(*p.w.scene, "Bullet"), 0);
    EXPECT_EQ(body->sprite.name, corpse);
    // The source had already played the death sound when the count was taken; an equal count means
    // the later bites did not start it again.
    EXPECT_EQ(p.w.Get<eng::AudioSource>("SFX")->plays, deathSounds);
    EXPECT_TRUE(p.sm->Die);
    EXPECT_TRUE(p.sm->Paused);
}
