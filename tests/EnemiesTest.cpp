// Zombies: the melee zombie's chase, bites, hits, death and drops; the
// shooting zombie's range, shooting loop and death; the enemy bullet.
#include "Animator.h"
#include "Audio.h"
#include "CameraShake.h"
#include "EnemieBullet.h"
#include "EnemieController.h"
#include "EnemyWithGunController.h"
#include "Graphics.h"
#include "Physics.h"
#include "StatisticManager.h"
#include "TestWorld.h"
#include "ZombieRules.h"

#include <map>
#include <nlohmann/json.hpp>
#include <vector>

using nlohmann::json;
using test::TestWorld;

namespace {

// Radii of the zombies' two colliders: a solid body and a wider trigger.
constexpr float kBodyRadius = 0.45f, kTriggerRadius = 0.6f;
// The player stands here until a test moves it, out of every zombie's reach.
const eng::Vec3 kAway{0, -60, 0};

json Collider(float radius, bool trigger) {
    return {{"type", "CircleCollider"}, {"radius", radius}, {"isTrigger", trigger}};
}

// A bare sprite with a name and a tag. It has no behaviour that could remove it, so effects and
// pickups stay in the scene and can be counted by tag until a test destroys them.
json Marker(const char* name, const char* tag) {
    return {{"name", name}, {"tag", tag}, {"components", {{{"type", "SpriteRenderer"}}}}};
}

// A touch by one of the player's weapons (or anything else with a tag): a small trigger on a body.
json Toucher(const std::string& tag) {
    // Arena::Touch builds the same name from the tag, so a tag can be used there only if Scene
    // lists it among its touchers.
    return {{"name", tag + "Toucher"},
            {"tag", tag},
            {"components", {{{"type", "Body"}, {"bodyType", "dynamic"}}, Collider(0.1f, true)}}};
}

// Builds the whole test world as JSON text: the placed objects first, then the templates that
// tests and zombies spawn by name. The parameters set the melee zombies' hit points, the pickups
// all zombies may drop, and whether the player gets a second collider.
std::string Scene(int melee_hp = 10, std::vector<std::string> drops = {"DropA", "DropB", "DropC"},
                  bool twoPlayerColliders = false) {
    json objects = json::array();
    objects.push_back({{"name", "Main Camera"},
                       {"tag", "MainCamera"},
                       {"position", {0, 0, -10}},
                       {"components", {{{"type", "StatisticManager"}}, {{"type", "CameraShake"}}}}});
    objects.push_back(
        {{"name", "Player"},
         {"tag", "Player"},
         {"position", {kAway.x, kAway.y}},
         {"components", {{{"type", "Body"}, {"bodyType", "dynamic"}}, Collider(kBodyRadius, false)}}});
    // The player must still be the last object in the list here, because back() picks it; the wall
    // is added only afterwards.
    if (twoPlayerColliders) objects.back()["components"].push_back(Collider(0.3f, true));
    objects.push_back({{"name", "Wall"},
                       {"tag", "Obstacle"},
                       {"position", {40, 40}},
                       {"components", {{{"type", "BoxCollider"}, {"size", {1, 1}}}}}});

    json templates = json::array();
    // Parts shared by all four zombie templates. The sorting order starts at 4 so that a corpse's
    // change to 2 can be seen, and both animator flags start false. Each template below works on
    // its own copy, so what one adds does not reach the next.
    json zombieParts = {{{"type", "SpriteRenderer"}, {"sortingOrder", 4}},
                        {{"type", "Animator"}, {"parameters", {{"Die", false}, {"Attack", false}}}},
                        {{"type", "Body"}, {"bodyType", "dynamic"}},
                        Collider(kBodyRadius, false),
                        Collider(kTriggerRadius, true)};
    for (bool boss : {false, true}) {
        json parts = zombieParts;
        // A top speed of 0 keeps a spawned zombie where the test put it, and tests of the chase
        // raise it afterwards. The drops and both effects are names of templates added further
        // down.
        parts.push_back({{"type", "EnemieController"},
                         {"_maxSpeed", 0},
                         {"_hp", melee_hp},
                         {"_isBoss", boss},
                         {"Drop", drops},
                         {"BloodEffect", "Blood"},
                         {"DeadEffect", "Dead"}});
        templates.push_back({{"name", boss ? "Boss" : "Zombie"}, {"tag", "Enemie"}, {"components", parts}});
    }
    // "Shooter" starts out of range as far as its first turn knows; "ShooterNear" has no starting distance.
    for (const char* name : {"Shooter", "ShooterNear"}) {
        json shooter = zombieParts;
        // The muzzle and the gun are named here and created as children below. The one child "Gun"
        // serves as animator, as sound source and as the object that vanishes on death. The
        // distance of 100 is far beyond the firing range of 10, so the first turn does not shoot.
        json gun = {{"type", "EnemyWithGunController"},
                    {"_hp", 3},
                    {"_cooldown", 2},
                    {"_distance", 100},
                    {"BulletSpawner", "Muzzle"},
                    {"GunAnimator", "Gun"},
                    {"SelfGun", "Gun"},
                    {"ZombieSource", "Gun"},
                    {"SFX", {"shot_a", "shot_b"}},
                    {"Drop", drops},
                    {"BloodEffect", "Blood"},
                    {"DeadEffect", "Dead"},
                    {"EnemieBullet", "EnemyBullet"}};
        // Without this key the field keeps its own default, which counts as within range: this
        // shooter fires as soon as it is created.
        if (std::string(name) == "ShooterNear") gun.erase("_distance");
        shooter.push_back(gun);
        templates.push_back(
            {{"name", name},
             {"tag", "Enemie"},
             {"components", shooter},
             {"children",
              {{{"name", "Muzzle"}, {"position", {0.8, 0}}},
               {{"name", "Gun"},
                {"components",
                 {{{"type", "Animator"}, {"parameters", {{"Shot", false}}}}, {{"type", "AudioSource"}}}}}}}});
    }
    templates.push_back({{"name", "EnemyBullet"},
                         {"tag", "EnemyShot"},
                         {"components",
                          {{{"type", "Body"}, {"bodyType", "dynamic"}},
                           Collider(0.08f, true),
                           {{"type", "EnemieBullet"}, {"_speed", 15}}}}});
    templates.push_back(Marker("Blood", "Blood"));
    templates.push_back(Marker("Dead", "DeadFx"));
    // All three pickups exist as templates whatever `drops` holds, so a shorter list narrows what
    // a zombie may drop and not what the scene knows.
    for (const char* drop : {"DropA", "DropB", "DropC"}) templates.push_back(Marker(drop, "Pickup"));
    for (const char* tag : {"SimpleBullet", "Explosion", "Barrel", "Obstacle", "Player", "Enemie"})
        templates.push_back(Toucher(tag));
    return json{{"objects", objects}, {"templates", templates}}.dump();
}

// One loaded scene with the manager and the player at hand. Each test asserts `loaded` before it
// uses anything else, since a scene that failed to load leaves nothing to work with.
struct Arena {
    explicit Arena(uint64_t seed = 1, const std::string& scene = Scene()) : w(seed) {
        loaded = w.Load(scene);
        sm = w.Get<StatisticManager>("Main Camera");
        player = w.Find("Player");
    }
    eng::GameObject* Spawn(const char* templ, eng::Vec3 at = {}) {
        return w.scene->Instantiate(w.scene->FindTemplate(templ), at, 0);
    }
    // Something tagged `tag` appears over the zombie and goes again: one contact.
    void Touch(eng::GameObject* zombie, const std::string& tag) {
        // The toucher is created right on the zombie, so it overlaps both the solid body and the
        // wider trigger from the start.
        eng::GameObject* toucher = Spawn((tag + "Toucher").c_str(), zombie->Position());
        StepPhysics();
        w.scene->Destroy(toucher);
        // These steps let the contact end before the next touch begins, so that repeated calls
        // count as separate hits. One call therefore costs twelve frames of match time, which
        // matters to tests that also watch the clock.
        StepPhysics();
    }
    // Runs frames until two physics steps have run (a new collider's contacts begin on its second).
    void StepPhysics() { w.Frames(6); }
    size_t Tagged(const char* tag) const { return w.scene->FindAllWithTag(tag).size(); }
    float Hp() const { return sm->_hp; }
    // Puts the player just inside the zombie's trigger, its solid body not yet touching.
    void PlayerBeside(eng::GameObject* zombie) {
        eng::Vec3 at = zombie->Position();
        // This puts the centres 0.45 + 0.6 - 0.05 = 1.0 apart. The trigger reaches the player's
        // body up to 1.05, while two solid bodies would meet only at 0.9, so a bite can start
        // without the bodies pushing each other away.
        player->SetPosition({at.x + kBodyRadius + kTriggerRadius - 0.05f, at.y, 0});
    }
    // Runs until `seconds`, noting the times at which the player lost health.
    std::vector<double> BitesUntil(double seconds) {
        std::vector<double> at;
        // The small margin keeps rounding in the summed frame times from adding one more frame
        // when the clock stands a hair below the target.
        while (w.Now() + 1e-9 < seconds) {
            float before = Hp();
            w.Frame();
            // The time noted is the one after the frame that cost health. Two losses within one
            // frame would count as a single entry, so tests of the amount check Hp() as well.
            if (Hp() < before) at.push_back(w.Now());
        }
        return at;
    }

    TestWorld w;
    bool loaded = false;
    StatisticManager* sm = nullptr;
    eng::GameObject* player = nullptr;
};

// Gives a reference without a null check, so the zombie must come from a template that carries
// this component.
template <class Z> Z& Of(eng::GameObject* zombie) {
    return *zombie->GetComponent<Z>();
}

} // namespace

TEST(EnemieController, EachTagCostsItsOwnHitPoints) {
    struct Case {
        int hp;
        const char* tag;
        int left;
        bool dead;
    };
    // An explosion costs 5, a barrel 10 and a bullet 1; the other tags cost nothing. Health may go
    // below zero, as 3 - 5 = -2 shows, and landing exactly on 0 is already death, as for 10 points
    // against a barrel.
    const Case cases[] = {{3, "Explosion", -2, true}, {12, "Barrel", 2, false},  {1, "SimpleBullet", 0, true},
                          {10, "Barrel", 0, true},    {5, "Obstacle", 5, false}, {5, "Player", 5, false},
                          {5, "Enemie", 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " on " + std::to_string(c.hp));
        Arena a(1, Scene(c.hp));
        ASSERT_TRUE(a.loaded) << a.w.lastError;
        eng::GameObject* z = a.Spawn("Zombie");
        a.Touch(z, c.tag);
        EXPECT_EQ(Of<EnemieController>(z)._hp, c.left);
        EXPECT_EQ(Of<EnemieController>(z)._isDead, c.dead);
        EXPECT_EQ(a.sm->EnemiesPerRound, c.dead ? 1 : 0);
    }
}

TEST(EnemieController, TenBulletsKillATenPointZombieAndTheTenthBothTintsAndKills) {
    Arena a;
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    eng::GameObject* z = a.Spawn("Zombie");
    EnemieController& e = Of<EnemieController>(z);
    auto* sr = z->GetComponent<eng::SpriteRenderer>();
    // Nine hits take the ten points down to one, which leaves the zombie alive and still red from
    // the latest hit.
    for (int hit = 1; hit <= 9; ++hit) a.Touch(z, "SimpleBullet");
    EXPECT_EQ(e._hp, 1);
    EXPECT_FALSE(e._isDead);
    EXPECT_EQ(sr->color, zombie::kHurtTint);
    a.w.RunUntil(a.w.Now() + 1.1);
    EXPECT_EQ(sr->color, zombie::kNoTint); // every tint ends a second after its hit

    a.Touch(z, "SimpleBullet");
    EXPECT_EQ(e._hp, 0);
    EXPECT_TRUE(e._isDead);
    EXPECT_EQ(sr->color, zombie::kCorpseGrey); // red at the hit, then the corpse grey at once
    EXPECT_EQ(sr->sortingOrder, 2);
    EXPECT_TRUE(z->GetComponent<eng::Animator>()->GetBool("Die"));
    // The body and both colliders are gone as soon as the zombie dies, so a corpse neither blocks
    // the way nor starts new contacts.
    EXPECT_EQ(z->GetComponent<eng::Body>(), nullptr);
    EXPECT_TRUE(z->GetComponents<eng::CircleCollider>().empty());
    EXPECT_EQ(a.Tagged("DeadFx"), 1u);
    EXPECT_EQ(a.sm->EnemiesPerRound, 1);
    // The tenth hit's tint is still running at this point. It has to finish even though the
    // corpse's own frame work has stopped.
    EXPECT_GT(a.w.scene->GetScheduler().RunningSequences(), 0u);
    // The corpse costs no frame: nothing of it is steered or animated any more, yet its tint ends.
    EXPECT_TRUE(e.FrameHooksStopped());
    EXPECT_TRUE(z->GetComponent<eng::Animator>()->FrameHooksStopped());
    a.w.RunUntil(a.w.Now() + 1.1);
    // A tint that ends on a corpse leaves the faded grey, not the plain colour that a living
    // zombie returns to.
    EXPECT_EQ(sr->color, zombie::kFadedGrey);

    // A corpse ignores every later touch; it stays where it fell.
    a.Touch(z, "Barrel");
    // A barrel costs 10, so a corpse that still took hits would stand at -10 here.
    EXPECT_EQ(e._hp, 0);
    EXPECT_EQ(a.sm->EnemiesPerRound, 1);
    EXPECT_EQ(a.Tagged("DeadFx"), 1u);
    EXPECT_FALSE(z->Destroyed());
}

TEST(EnemieController, ABulletOverBothCollidersIsOneHit) {
    // The bullet appears over the body and the trigger in the same step.
    Arena a;
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    eng::GameObject* z = a.Spawn("Zombie");
    eng::GameObject* bullet = a.Spawn("SimpleBulletToucher", z->Position());
    a.StepPhysics();
    // One point is gone from ten. Counting the body and the trigger separately would have left 8.
    EXPECT_EQ(Of<EnemieController>(z)._hp, 9);
    a.w.scene->Destroy(bullet);
    a.StepPhysics();
    a.Touch(z, "SimpleBullet"); // and a later bullet is a new hit
    EXPECT_EQ(Of<EnemieController>(z)._hp, 8);
}

TEST(EnemieController, AboutOneHitInFourSplashesBlood) {
    // The huge health keeps the zombie alive through all 800 hits, because a corpse would take no
    // more hits and splash no more blood.
    Arena a(5, Scene(100000));
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    eng::GameObject* z = a.Spawn("Zombie");
    const int hits = 800;
    for (int i = 0; i < hits; ++i) a.Touch(z, "SimpleBullet");
    // With a chance of 0.25 over 800 hits the share strays by about 0.015 on average, so a
    // tolerance of 0.05 is more than three times that. The fixed seed makes the outcome the same
    // on every run.
    EXPECT_NEAR(static_cast<double>(a.Tagged("Blood")) / hits, 0.25, 0.05);
    for (eng::GameObject* blood : a.w.scene->FindAllWithTag("Blood"))
        EXPECT_EQ(blood->Position(), z->Position());
}

TEST(EnemieController, NineteenDeathsInAHundredDropAPickupEveryEntryAlike) {
    struct Case {
        std::vector<std::string> drops;
    };
    const Case cases[] = {{{"DropA", "DropB", "DropC"}}, {{"DropB"}}, {{}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.drops.size()) + " entries");
        Arena a(9, Scene(1, c.drops));
        ASSERT_TRUE(a.loaded) << a.w.lastError;
        eng::GameObject* bullet = a.Spawn("SimpleBulletToucher");
        auto* hit = bullet->GetComponent<eng::CircleCollider>();
        const int deaths = 3000;
        std::map<std::string, int> dropped;
        for (int i = 0; i < deaths; ++i) {
            // Each zombie stands ten units from the waiting bullet, so physics adds no hit of its
            // own to the one made by hand below.
            eng::GameObject* z = a.Spawn("Zombie", {0, 10});
            // The handler is called directly with the bullet's collider. A real touch would take
            // twelve frames for each of the 3000 deaths; this way one frame does, and the single
            // hit point makes every call a kill.
            z->GetComponent<EnemieController>()->OnTriggerEnter(*hit);
            ASSERT_TRUE(Of<EnemieController>(z)._isDead);
            for (eng::GameObject* pickup : a.w.scene->FindAllWithTag("Pickup")) {
                EXPECT_EQ(pickup->Position(), z->Position());
                dropped[pickup->Name()] += 1;
                // Pickups are cleared after each death, so the next search finds only what the
                // next zombie dropped.
                a.w.scene->Destroy(pickup);
            }
            a.w.scene->Destroy(z);
            a.w.Frame();
        }
        int total = 0;
        for (auto& [name, n] : dropped) total += n;
        if (c.drops.empty()) {
            EXPECT_EQ(total, 0);
            // With nothing to drop, the rate of 0.19 and the shares checked below do not apply, so
            // this case ends here.
            continue;
        }
        EXPECT_NEAR(static_cast<double>(total) / deaths, 0.19, 0.025);
        ASSERT_EQ(dropped.size(), c.drops.size());
        // About 570 of the 3000 deaths drop something. With three entries each share should be
        // near a third and strays by about 0.02, which the tolerance of 0.06 leaves room for.
        for (auto& [name, n] : dropped)
            EXPECT_NEAR(static_cast<double>(n) / total, 1.0 / c.drops.size(), 0.06) << name;
        EXPECT_EQ(a.sm->EnemiesPerRound, deaths);
    }
}

TEST(EnemieController, ChasesThePlayerFacingIt) {
    Arena a;
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    eng::GameObject* z = a.Spawn("Zombie", {0, 0});
    Of<EnemieController>(z)._maxSpeed = 3;
    a.player->SetPosition({0, 8, 0});
    a.w.Frames(2);
    // The player stands straight above, and angles count from the positive x axis, so facing it
    // means 90 degrees.
    EXPECT_FLOAT_EQ(z->Rotation(), 90);
    EXPECT_FLOAT_EQ(Of<EnemieController>(z)._speed, 3);
    const eng::Vec2 v = z->GetComponent<eng::Body>()->Velocity();
    EXPECT_NEAR(v.x, 0, 1e-5);
    EXPECT_FLOAT_EQ(v.y, 3);
    a.w.RunUntil(1);
    // Three units a second for one second; the tolerance covers the first frames, before the
    // zombie moves at full speed.
    EXPECT_NEAR(z->Position().y, 3, 0.1);
}

TEST(EnemieController, BitesOnContactAndEveryTwoSecondsWhileTouching) {
    Arena a;
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    eng::GameObject* z = a.Spawn("Zombie", {0, 0});
    a.PlayerBeside(z);
    std::vector<double> bites = a.BitesUntil(5.1);
    ASSERT_EQ(bites.size(), 3u);
    EXPECT_NEAR(bites[1] - bites[0], 2, 0.01);
    EXPECT_NEAR(bites[2] - bites[0], 4, 0.01);
    // Three bites at about 0, 2 and 4 s cost 5 each, which takes 100 down to 85.
    EXPECT_EQ(a.Hp(), 85);
    EXPECT_TRUE(Of<EnemieController>(z)._isTouch);
    EXPECT_FALSE(z->GetComponent<eng::Animator>()->GetBool("Attack")); // only a boss shows its bite
}

TEST(EnemieController, LeavingStopsTheBitesAndComingBackBitesAtOnce) {
    Arena a;
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    eng::GameObject* z = a.Spawn("Zombie", {0, 0});
    a.PlayerBeside(z);
    std::vector<double> first = a.BitesUntil(1);
    ASSERT_EQ(first.size(), 1u);
    a.player->SetPosition(kAway);
    EXPECT_TRUE(a.BitesUntil(1.5).empty());
    EXPECT_FALSE(Of<EnemieController>(z)._isTouch);
    // The clock stands at about 1.5 s now. If the rhythm of the first touch were still running,
    // extra bites would come near 2 and 4 s and the count below would be higher.
    a.PlayerBeside(z);
    std::vector<double> again = a.BitesUntil(5.8);
    ASSERT_EQ(again.size(), 3u); // at 1.5 s, then 3.5 and 5.5: none left over from the first touch
    EXPECT_NEAR(again[0], 1.5, 0.03);
    EXPECT_NEAR(again[1] - again[0], 2, 0.01);
    EXPECT_NEAR(again[2] - again[0], 4, 0.01);
}

TEST(EnemieController, ABossShowsItsBiteUntilTheContactEnds) {
    Arena a;
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    eng::GameObject* boss = a.Spawn("Boss", {0, 0});
    auto* animator = boss->GetComponent<eng::Animator>();
    EXPECT_FALSE(animator->GetBool("Attack"));
    a.PlayerBeside(boss);
    ASSERT_EQ(a.BitesUntil(0.5).size(), 1u);
    EXPECT_TRUE(animator->GetBool("Attack"));
    a.player->SetPosition(kAway);
    a.StepPhysics();
    EXPECT_FALSE(animator->GetBool("Attack"));
}

TEST(EnemieController, PausedItStandsStillAndItsBiteWaitsForTheMatch) {
    Arena a;
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    // Two zombies split the work: the far one shows that walking and turning stop, the near one
    // that the bite's wait is held.
    eng::GameObject* far = a.Spawn("Zombie", {20, 0});
    Of<EnemieController>(far)._maxSpeed = 3;
    eng::GameObject* near = a.Spawn("Zombie", {0, 0});
    a.PlayerBeside(near);
    std::vector<double> first = a.BitesUntil(0.5);
    ASSERT_EQ(first.size(), 1u);
    const float facing = far->Rotation();
    a.sm->Paused = true;
    const double pausedAt = a.w.Now();
    a.player->SetPosition({a.player->Position().x, 0.2f, 0}); // still touching, at another angle
    // The pause gets two frames to reach the body before the resting place is noted.
    a.w.Frames(2);
    const eng::Vec3 stands = far->Position();
    EXPECT_TRUE(a.BitesUntil(6.3).empty()); // none at 2, 4 or 6 s
    EXPECT_EQ(far->Position(), stands);
    EXPECT_EQ(far->Rotation(), facing);
    EXPECT_EQ(Of<EnemieController>(far)._speed, 0);
    a.sm->Paused = false;
    // The world's clock runs on during a pause, so its length has to be measured and added to the
    // time at which the next bite is due.
    const double pause = a.w.Now() - pausedAt;
    a.w.Frame(); // the first frame after the pause still stands
    EXPECT_EQ(far->GetComponent<eng::Body>()->Velocity(), (eng::Vec2{0, 0}));
    // The speed is back one frame before the body moves, so velocity follows the speed field with
    // a frame's delay.
    EXPECT_EQ(Of<EnemieController>(far)._speed, 3);
    a.w.Frame();
    EXPECT_NE(far->GetComponent<eng::Body>()->Velocity(), (eng::Vec2{0, 0}));
    EXPECT_NE(far->Rotation(), facing);
    // The rhythm goes on where the pause caught it: the bite that was due 2 s after the first.
    std::vector<double> after = a.BitesUntil(first[0] + 2 + pause + 1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NEAR(after[0], first[0] + 2 + pause, 0.02);
}

TEST(EnemieController, DyingWhileTouchingEndsTheBites) {
    Arena a(1, Scene(1));
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    eng::GameObject* z = a.Spawn("Zombie", {0, 0});
    a.PlayerBeside(z);
    ASSERT_EQ(a.BitesUntil(0.5).size(), 1u);
    // The player stays beside the zombie, so death itself has to end the touch. Otherwise bites
    // would follow near 2 and 4 s, inside the wait below.
    a.Touch(z, "SimpleBullet");
    EXPECT_TRUE(Of<EnemieController>(z)._isDead);
    EXPECT_FALSE(Of<EnemieController>(z)._isTouch);
    EXPECT_TRUE(a.BitesUntil(5).empty());
}

// The shooting zombie.

TEST(EnemyWithGunController, WalksUntilTenUnitsAwayThenStandsAndFires) {
    struct Case {
        float distance;
        float speed;
        bool shot;
    };
    // The limit itself belongs to the firing range: at exactly 10 the zombie stands and shoots, at
    // 10.5 it still walks at 5.
    const Case cases[] = {{10.5f, 5, false}, {10, 0, true}, {3, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.distance));
        Arena a;
        ASSERT_TRUE(a.loaded) << a.w.lastError;
        a.player->SetPosition({c.distance, 0, 0});
        // The player walks off as fast as the zombie walks, so the distance holds.
        if (c.distance > 10) a.player->GetComponent<eng::Body>()->SetVelocity({5, 0});
        eng::GameObject* s = a.Spawn("Shooter", {0, 0});
        auto& gun = Of<EnemyWithGunController>(s);
        auto* shot = a.w.Find("Gun")->GetComponent<eng::Animator>();
        auto* voice = a.w.Find("Gun")->GetComponent<eng::AudioSource>();
        a.w.Frame();
        EXPECT_FLOAT_EQ(gun._distance, c.distance);
        EXPECT_EQ(gun._speed, c.speed);
        EXPECT_FLOAT_EQ(s->GetComponent<eng::Body>()->Velocity().x, c.speed);
        EXPECT_EQ(voice->plays, 0); // the first turn saw the template's distance, 100
        a.w.RunUntil(2.01);
        EXPECT_EQ(shot->GetBool("Shot"), c.shot);
        EXPECT_EQ(voice->plays, c.shot ? 1 : 0);
        // The second turn comes at 2 s and the check at 2.01, so the bullet has barely left the
        // muzzle and is still in the scene to be counted.
        EXPECT_EQ(a.Tagged("EnemyShot"), c.shot ? 1u : 0u);
    }
}

TEST(EnemyWithGunController, FiresEveryCooldownAtTheMuzzle) {
    Arena a;
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    a.player->SetPosition({6, 0, 0});
    a.Spawn("ShooterNear", {0, 0}); // no starting distance: its first turn, on creation, fires
    auto* voice = a.w.Find("Gun")->GetComponent<eng::AudioSource>();
    // The first shot fell inside Spawn, before the loop below could see the play count rise, so
    // its time is entered by hand.
    std::vector<double> shots = {a.w.Now()};
    ASSERT_EQ(voice->plays, 1);
    int plays = 1;
    while (a.w.Now() < 4.5) {
        a.w.Frame();
        if (voice->plays > plays) {
            plays = voice->plays;
            shots.push_back(a.w.Now());
            std::vector<eng::GameObject*> bullets = a.w.scene->FindAllWithTag("EnemyShot");
            ASSERT_FALSE(bullets.empty());
            // The bullet flies 15 units a second and may already have moved for a frame when it is
            // found, hence the tolerance around the muzzle's 0.8.
            EXPECT_NEAR(bullets.back()->Position().x, 0.8, 0.2); // leaves from the muzzle
        }
    }
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NEAR(shots[0], 0, 1e-9);
    EXPECT_NEAR(shots[1], 2, 0.01);
    EXPECT_NEAR(shots[2], 4, 0.01);
    // From the muzzle to the player is just over five units, about 0.35 s of flight, so even the
    // shot at 4 s lands before the loop ends at 4.5.
    EXPECT_EQ(a.Hp(), 100 - 3 * EnemieBullet::kDamage); // every bullet reached the player standing still
}

TEST(EnemyWithGunController, WithNoShotSoundsItStillFires) {
    Arena a;
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    a.player->SetPosition({6, 0, 0});
    eng::GameObject* s = a.Spawn("Shooter", {0, 0});
    // The sounds are removed after creation, which is early enough because this template does not
    // fire on its first turn.
    Of<EnemyWithGunController>(s).SFX.items.clear();
    a.w.RunUntil(2.1);
    EXPECT_EQ(a.w.Find("Gun")->GetComponent<eng::AudioSource>()->plays, 0);
    EXPECT_EQ(a.Tagged("EnemyShot"), 1u);
    EXPECT_TRUE(a.w.Find("Gun")->GetComponent<eng::Animator>()->GetBool("Shot"));
}

TEST(EnemyWithGunController, WithNoStartingDistanceItFiresOnCreationWhereverThePlayerIs) {
    Arena a;
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    a.player->SetPosition({30, 0, 0});
    a.Spawn("ShooterNear", {0, 0});
    // Read right after Spawn with no frame in between: the shot happens during creation, with the
    // player 30 units away.
    EXPECT_EQ(a.w.Find("Gun")->GetComponent<eng::AudioSource>()->plays, 1);
    EXPECT_EQ(a.Tagged("EnemyShot"), 1u);
    a.w.RunUntil(3.5); // walking in, still 12 units off at its turn at 2 s
    EXPECT_EQ(a.w.Find("Gun")->GetComponent<eng::AudioSource>()->plays, 1);
}

TEST(EnemyWithGunController, AKillWhileATurnWaitsEndsTheShooting) {
    Arena a;
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    a.player->SetPosition({6, 0, 0});
    eng::GameObject* s = a.Spawn("Shooter", {0, 0});
    auto& gun = Of<EnemyWithGunController>(s);
    gun._hp = 1;
    // The reference turns false once its object is destroyed, which shows that the gun goes with
    // its owner. `voice` belongs to that same object, so it is read only before the kill, and the
    // later checks count bullets instead.
    eng::Ref<eng::GameObject> selfGun = gun.SelfGun.get();
    auto* voice = a.w.Find("Gun")->GetComponent<eng::AudioSource>();
    a.w.RunUntil(2.2);
    ASSERT_EQ(voice->plays, 1);
    a.Touch(s, "SimpleBullet");
    EXPECT_TRUE(gun._isDead);
    EXPECT_FALSE(selfGun);
    EXPECT_EQ(a.sm->EnemiesPerRound, 1);
    EXPECT_EQ(s->GetComponent<eng::SpriteRenderer>()->color, zombie::kCorpseGrey);
    EXPECT_TRUE(s->GetComponent<eng::Animator>()->GetBool("Die"));
    // The bullet fired at 2 s has reached the player by now. Any bullet seen from here on would
    // come from a turn after the death, and the turns due at 4, 6 and 8 s all pass before the last
    // check.
    a.w.RunUntil(3.5);
    EXPECT_EQ(a.Tagged("EnemyShot"), 0u);
    a.w.RunUntil(9);
    EXPECT_EQ(a.Tagged("EnemyShot"), 0u);
    EXPECT_EQ(a.Hp(), 90);
}

// The pause holds its two-second rhythm where it stood: the first shot after it comes
// when the rest of the wait has been played, not on the scene's old beat.
TEST(EnemyWithGunController, PausedItStandsAndTurnsButHoldsItsFire) {
    Arena a;
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    a.player->SetPosition({30, 0, 0});
    eng::GameObject* s = a.Spawn("Shooter", {0, 0});
    auto* voice = a.w.Find("Gun")->GetComponent<eng::AudioSource>();
    a.w.Frames(2);
    a.sm->Paused = true;
    a.w.Frame();
    const eng::Vec3 stands = s->Position();
    a.player->SetPosition({0, 8, 0}); // within range, at a new angle
    a.w.RunUntil(5);
    EXPECT_EQ(s->Position(), stands);
    // Unlike the melee zombie, whose facing freezes during a pause, this one keeps turning towards
    // the player while it stands.
    EXPECT_FLOAT_EQ(s->Rotation(), eng::AngleDeg(eng::Vec2{0, 8} - stands.xy()));
    EXPECT_EQ(voice->plays, 0);
    a.sm->Paused = false;
    // It had played three frames of its wait when the pause began.
    a.w.RunUntil(6.95);
    // A timer that had run on through the pause would have fired at 6 s; the silence up to 6.95
    // rules that out.
    EXPECT_EQ(voice->plays, 0);
    a.w.RunUntil(7.0);
    EXPECT_EQ(voice->plays, 1); // at its first turn after the pause
}

TEST(EnemyWithGunController, TakesHitsLikeTheMeleeZombieButDoesNotBite) {
    Arena a;
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    eng::GameObject* s = a.Spawn("Shooter", {0, 0});
    a.PlayerBeside(s);
    a.player->GetComponent<eng::Body>()->SetVelocity({0, 0});
    a.Touch(s, "Player");
    a.Touch(s, "SimpleBullet");
    EXPECT_EQ(Of<EnemyWithGunController>(s)._hp, 2);
    a.Touch(s, "Explosion");
    EXPECT_TRUE(Of<EnemyWithGunController>(s)._isDead);
    // The player's touch costs nothing and the bullet one point, 3 to 2. The explosion then takes
    // five more, so health ends at -3, below zero as with the melee zombie.
    EXPECT_EQ(Of<EnemyWithGunController>(s)._hp, -3);
}

// The enemy bullet.

TEST(EnemieBullet, CostsThePlayerTenOnceAndGoes) {
    // The player carries two colliders: the bullet touches both in one step and still hits once.
    Arena a(1, Scene(10, {"DropA"}, true));
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    a.player->SetPosition({3, 0, 0});
    eng::GameObject* bullet = a.Spawn("EnemyBullet", {0, 0});
    eng::Ref<eng::GameObject> alive = bullet;
    // The target is already set when Instantiate returns, so a player who moves afterwards does
    // not change it.
    EXPECT_EQ(Of<EnemieBullet>(bullet).targetPosition, (eng::Vec2{3, 0}));
    a.w.RunUntil(0.5);
    EXPECT_FALSE(alive);
    // Three units at 15 a second take 0.2 s, so the hit is well past by 0.5 s. A hit for each of
    // the two colliders would have left 80.
    EXPECT_EQ(a.Hp(), 90);
}

TEST(EnemieBullet, FliesAtWhereThePlayerStoodHoversThereAndGoesAfterPointEightSeconds) {
    Arena a;
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    a.player->SetPosition({3, 4, 0});
    eng::GameObject* bullet = a.Spawn("EnemyBullet", {0, 0});
    eng::Ref<eng::GameObject> alive = bullet;
    EXPECT_FLOAT_EQ(bullet->Rotation(), eng::AngleDeg({3, 4})); // pointed along its flight
    a.player->SetPosition(kAway);                               // the bullet does not follow
    a.w.Frames(2);
    const eng::Vec2 v = bullet->GetComponent<eng::Body>()->Velocity();
    // The target lies five units off in the direction (0.6, 0.8), so the speed of 15 splits into 9
    // and 12.
    EXPECT_NEAR(v.x, 15 * 0.6, 1e-4);
    EXPECT_NEAR(v.y, 15 * 0.8, 1e-4);
    a.w.RunUntil(0.78);
    ASSERT_TRUE(alive);
    // The bullet needs a third of a second to get there. Had it flown on, it would be almost
    // twelve units from its start by now instead of within 0.3 of the target.
    EXPECT_NEAR((bullet->Position().xy() - eng::Vec2{3, 4}).Length(), 0, 0.3);
    a.w.RunUntil(0.81);
    EXPECT_FALSE(alive);
    EXPECT_EQ(a.Hp(), 100);
}

TEST(EnemieBullet, StopsAtObstaclesAndPassesThroughZombies) {
    Arena a;
    ASSERT_TRUE(a.loaded) << a.w.lastError;
    a.player->SetPosition({40, 46, 0}); // behind the wall at (40, 40)
    eng::GameObject* zombie = a.Spawn("Zombie", {40, 37});
    eng::GameObject* bullet = a.Spawn("EnemyBullet", {40, 36});
    eng::Ref<eng::GameObject> alive = bullet;
    // After 0.1 s the bullet has covered 1.5 units and is at about y = 37.5, still over the zombie
    // that stands at 37.
    a.w.RunUntil(0.1);
    ASSERT_TRUE(alive); // through the zombie, which a bullet of theirs does not hurt
    EXPECT_EQ(Of<EnemieController>(zombie)._hp, 10);
    // The wall's near side is at y = 39.5, reached after about 0.23 s. At 0.5 s the bullet's own
    // 0.8 s are not yet over, so it was the wall that ended it.
    a.w.RunUntil(0.5);
    EXPECT_FALSE(alive);
    EXPECT_EQ(a.Hp(), 100);
}
