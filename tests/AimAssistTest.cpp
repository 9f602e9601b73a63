// The aim assist on the real match scene: which zombie a shot bends toward (inside the cone, within
// reach, in the line of fire, alive; the nearest to the line of aim), by how much, for which hands
// (a finger on a touch screen unless the player chose otherwise), and what it changes in a match
// played by the autoplay player: more hits, each as hurtful as before.
#include "AimAssist.h"
#include "AutoPlayer.h"
#include "Autopilot.h"
#include "EnemieController.h"
#include "EnemyWithGunController.h"
#include "GameObject.h"
#include "GunManager.h"
#include "Input.h"
#include "PlayerRotation.h"
#include "SimpleBullet.h"
#include "SimpleGrenade.h"
#include "StatisticManager.h"
#include "TestWorld.h"
#include "TouchSettings.h"
#include "UiLayout.h"
#include "UiSystem.h"
#include "ZombieRules.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using eng::Vec2;

// Signed degrees from the direction a to the direction b.
float Degrees(Vec2 a, Vec2 b) {
    return eng::AngleDeg({a.x * b.x + a.y * b.y, a.x * b.y - a.y * b.x});
}

// The match scene on the valley with no mode running (a stored mode of 3 starts none), so that no
// zombie comes but the test's own, the player standing at `at`, facing +x, and a phone's fingers
// on a 2400x1080 screen.
struct Match : test::TestWorld {
    eng::UiSystem ui;
    Vec2 surface{2400, 1080};

    explicit Match(Vec2 at = {0, 0}, const std::map<std::string, int>& prefs = {}) {
        Prefs().SetInt("Mode", 3);
        for (const auto& [key, value] : prefs) Prefs().SetInt(key, value);
        std::string error;
        scene = eng::LoadSceneFile(std::string(ZS_DATA_DIR) + "/Scenes/scene1.json", services, error);
        EXPECT_TRUE(scene) << error;
        if (!scene) return;
        scene->RunCreation();
        Player().SetPosition({at.x, at.y, 0});
        Player().SetRotation(0);
    }
    eng::GameObject& Player() const { return *scene->FindWithTag("Player"); }
    AimAssist& Assist() const { return *Player().GetComponent<AimAssist>(); }
    Vec2 Muzzle() const { return Find("PistolMuzzle0")->Position().xy(); }
    Vec2 AimPoint() const { return Find("FirePoint")->Position().xy(); }
    eng::LayerFilter Shot() const {
        auto* c = scene->FindTemplate("PlayerBullet")->GetComponent<eng::CircleCollider>();
        return {c->layer, c->ignoreLayers};
    }
    // A zombie from a template, `distance` from the muzzle and `degrees` off the line of aim; it
    // stands where it was put.
    eng::GameObject* Zombie(const std::string& templ, float distance, float degrees) const {
        const Vec2 aim = (AimPoint() - Muzzle()).Normalized();
        const Vec2 at = Muzzle() + eng::Rotate(aim, degrees) * distance;
        eng::GameObject* z = scene->Instantiate(scene->FindTemplate(templ), {at.x, at.y, 0}, 0);
        if (auto* walker = z->GetComponent<EnemieController>()) walker->_maxSpeed = 0;
        if (auto* gunman = z->GetComponent<EnemyWithGunController>()) gunman->_maxSpeed = 0;
        return z;
    }
    void Frame(std::vector<eng::FingerEvent> fingers = {}, eng::StickInputs keys = {}) {
        ui.BeginFrame(*scene, surface, fingers, {}, keys, Dt());
        TestWorld::Frame();
    }
    Vec2 StickCentre() const {
        eng::UiLayout layout;
        eng::LayoutUiInto(layout, eng::UiObjects(*scene), surface);
        const eng::WidgetBox* box = layout.Find(Find("AimStick"));
        EXPECT_NE(box, nullptr);
        return box ? box->screen.Center() : Vec2{};
    }
    // The bullets in flight.
    std::vector<SimpleBullet*> Bullets() const {
        std::vector<SimpleBullet*> out;
        for (eng::Component* c : scene->ComponentsOf<SimpleBullet>())
            if (!c->Removed() && !c->gameObject().Destroyed()) out.push_back(static_cast<SimpleBullet*>(c));
        return out;
    }
};

} // namespace

TEST(AimAssist, PicksTheZombieNearestTheLineOfAimThatABulletCanReach) {
    struct Placed {
        const char* templ;
        float distance, degrees;
        bool dead = false;
    };
    const struct Case {
        const char* name;
        bool behindRock; // the player stands four units west of the valley's Rock8, aiming across it
        std::vector<Placed> zombies;
        int expected; // the index of the zombie bent toward; -1 none
    } cases[] = {
        {"ahead, a little off", false, {{"SimpleZombie1", 6, 4}}, 0},
        {"on the cone's edge", false, {{"SimpleZombie1", 6, 9.9f}}, 0},
        {"just outside the cone", false, {{"SimpleZombie1", 6, 10.5f}}, -1},
        {"to the side", false, {{"SimpleZombie1", 3, 40}}, -1},
        {"behind the player", false, {{"SimpleZombie1", 5, 180}}, -1},
        {"past the shot's reach", false, {{"SimpleZombie1", 11.5f, 0}}, -1},
        {"dead in the line of aim", false, {{"SimpleZombie1", 6, 0, true}}, -1},
        {"a gunman", false, {{"ShootingZombie", 7, -3}}, 0},
        {"the boss", false, {{"GreenBoss", 8, 6}}, 0},
        {"the nearer angle wins over the nearer zombie",
         false,
         {{"SimpleZombie1", 3, 9.5f}, {"SimpleZombie1", 9, -6}},
         1},
        {"at one angle, the nearer", false, {{"StrongZombie", 9, 3}, {"SimpleZombie2", 5, 3}}, 1},
        {"alike either side: the one that came first",
         false,
         {{"SimpleZombie1", 6, -5}, {"SimpleZombie1", 6, 5}},
         0},
        {"hidden behind a nearer one: the nearer",
         false,
         {{"SimpleZombie1", 9, 0}, {"SimpleZombie1", 4, 4}},
         1},
        {"hidden behind one outside the cone: none",
         false,
         {{"SimpleZombie1", 9, 0}, {"StrongZombie", 2, 14}},
         -1},
        {"a corpse hides nothing", false, {{"SimpleZombie1", 3, 1, true}, {"SimpleZombie1", 8, 0}}, 1},
        {"behind a rock", true, {{"SimpleZombie1", 7, 0}}, -1},
        {"beside the rock, in the open", true, {{"SimpleZombie1", 7, 0}, {"SimpleZombie1", 3, -9}}, 1},
    };
    eng::GameObject* rock = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Match m;
        rock = m.Find("Rock8");
        ASSERT_NE(rock, nullptr);
        if (c.behindRock) m.Player().SetPosition({rock->Position().x - 4, rock->Position().y, 0});
        std::vector<eng::GameObject*> placed;
        for (const Placed& p : c.zombies) {
            placed.push_back(m.Zombie(p.templ, p.distance, p.degrees));
            if (p.dead) zombie::FallDown(*placed.back()->GetComponent<EnemieController>());
        }
        eng::GameObject* target = m.Assist().Target(m.Muzzle(), m.AimPoint(), m.Shot());
        EXPECT_EQ(target, c.expected < 0 ? nullptr : placed[c.expected]);

        // The shot turns by the zombie's angle, up to the bend's limit, and keeps its reach.
        const Vec2 bent = m.Assist().Bend(m.Muzzle(), m.AimPoint(), m.Shot());
        const Vec2 aim = m.AimPoint() - m.Muzzle(), shot = bent - m.Muzzle();
        const float wanted = c.expected < 0 ? 0
                                            : std::clamp(c.zombies[c.expected].degrees, -m.Assist().MaxBend,
                                                         m.Assist().MaxBend);
        EXPECT_NEAR(Degrees(aim, shot), wanted, 0.02f);
        EXPECT_NEAR(shot.Length(), aim.Length(), 1e-3f);
    }
}

TEST(AimAssist, BendsAtMostALittle) {
    // Past the bend's limit the shot turns by the limit and no further: help, not a lock-on.
    Match m;
    ASSERT_GT(m.Assist().ConeAngle, m.Assist().MaxBend);
    m.Zombie("SimpleZombie1", 5, -(m.Assist().MaxBend + 3));
    const Vec2 bent = m.Assist().Bend(m.Muzzle(), m.AimPoint(), m.Shot());
    EXPECT_NEAR(Degrees(m.AimPoint() - m.Muzzle(), bent - m.Muzzle()), -m.Assist().MaxBend, 0.02f);
}

TEST(AimAssist, HelpsAFingerOnATouchScreenUnlessThePlayerChoseOtherwise) {
    enum class Hand { Finger, Mouse, Keys };
    const struct Case {
        std::optional<int> choice; // "AimAssist" as stored; none: never chosen
        Hand hand;
        bool helped;
    } cases[] = {
        {std::nullopt, Hand::Finger, true},
        {std::nullopt, Hand::Mouse, false},
        {std::nullopt, Hand::Keys, false},
        {0, Hand::Finger, true},
        {1, Hand::Mouse, true},
        {1, Hand::Keys, true},
        {-1, Hand::Finger, false},
        {7, Hand::Finger, true}, // a value of no meaning: as at first
        {7, Hand::Mouse, false},
        {-5, Hand::Mouse, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.choice ? std::to_string(*c.choice) : "none") + " " + std::to_string(int(c.hand)));
        std::map<std::string, int> prefs;
        if (c.choice) prefs[TouchSettings::kAimAssistKey] = *c.choice;
        Match m({0, 0}, prefs);
        m.Zombie("SimpleZombie1", 6, 4);
        const Vec2 centre = m.StickCentre();
        const eng::FingerId id = c.hand == Hand::Mouse ? eng::kMouseFinger : 3;
        using Kind = eng::FingerEvent::Kind;
        std::vector<eng::FingerEvent> press;
        if (c.hand != Hand::Keys) press = {{Kind::Down, id, centre}, {Kind::Move, id, centre + Vec2{200, 0}}};
        const eng::StickInputs keys{{}, c.hand == Hand::Keys ? Vec2{1, 0} : Vec2{}, {}, {}};
        m.Frame(press, keys);
        EXPECT_EQ(m.Get<eng::Joystick>("AimStick")->touch, c.hand == Hand::Finger);
        while (m.Bullets().empty() && m.Now() < 3) m.Frame({}, keys);
        ASSERT_EQ(m.Bullets().size(), 1u);
        const float turn = Degrees(m.AimPoint() - m.Muzzle(), m.Bullets()[0]->targetPosition - m.Muzzle());
        EXPECT_NEAR(turn, c.helped ? 4 : 0, 0.05f);
    }
}

TEST(AimAssist, LeavesTheMeleeSwingAndTheGrenadeWhereTheyWere) {
    // Only bullets bend: with the assist on for every hand and a zombie just off the line, a swing
    // still lands at the blade's reach and a grenade still flies at the aiming point.
    for (int weapon : {kMelee, kGrenade}) {
        SCOPED_TRACE(weapon);
        Match m({0, 0}, {{TouchSettings::kAimAssistKey, 1}, {"Character", 1}});
        m.Zombie("SimpleZombie1", 6, 4);
        m.Player().GetComponent<GunManager>()->_gunIndex = weapon;
        m.scene->FindWithTag("MainCamera")->GetComponent<StatisticManager>()->_grenades = 3;
        const eng::StickInputs keys{{}, {1, 0}, {}, {}};
        auto thrown = [&]() -> eng::GameObject* {
            if (weapon == kMelee) return m.scene->FindWithTag("Explosion");
            const auto& grenades = m.scene->ComponentsOf<SimpleGrenade>();
            return grenades.empty() ? nullptr : &grenades.front()->gameObject();
        };
        while (!thrown() && m.Now() < 3) m.Frame({}, keys);
        ASSERT_NE(thrown(), nullptr);
        if (weapon == kMelee)
            EXPECT_EQ(thrown()->Position(), m.Find("MeleeHitPoint0")->Position());
        else
            EXPECT_EQ(thrown()->GetComponent<SimpleGrenade>()->targetPosition, m.AimPoint());
    }
}

namespace {

// The autoplay player's hands on the match's sticks, with a thumb's unsteadiness: the aim sways
// up to 8 degrees either side of where the pilot points, slowly, the same in every run. The weapon
// switch stays out of reach, so the whole match is fought with the pistol, one point a hit.
struct PistolHands : eng::PilotControls {
    eng::Scene* scene = nullptr;
    void HoldStick(const std::string& role, Vec2 deflection) override {
        if (role == "aim") deflection = eng::Rotate(deflection, 8 * std::sin(float(scene->Time()) * 3.7f));
        for (eng::Component* c : scene->ComponentsOf<eng::Joystick>()) {
            auto* stick = static_cast<eng::Joystick*>(c);
            if ((stick->role == eng::StickRole::Aim) != (role == "aim")) continue;
            stick->SetDeflection(deflection);
            stick->held = deflection.x != 0 || deflection.y != 0;
        }
    }
    bool PressButton(const std::string&, const std::string&, int) override { return false; }
    double IdleSeconds() const override { return 100; }
    bool Headless() const override { return true; }
};

struct Tally {
    int hits = 0;             // wounds the zombies took
    int fired = 0;            // bullets spent
    std::map<int, int> drops; // hit points lost in one frame by one zombie: how often
};

Tally BotMatch(int assist, uint64_t seed) {
    test::TestWorld w(seed);
    w.Prefs().SetInt("Mode", 0);
    w.Prefs().SetInt(TouchSettings::kAimAssistKey, assist);
    std::string error;
    w.scene = eng::LoadSceneFile(std::string(ZS_DATA_DIR) + "/Scenes/scene1.json", w.services, error);
    EXPECT_TRUE(w.scene) << error;
    Tally t;
    if (!w.scene) return t;
    w.scene->RunCreation();
    auto* sm = w.scene->FindWithTag("MainCamera")->GetComponent<StatisticManager>();
    sm->_hp = 100000; // the match lasts the two minutes however the bot fares
    AutoPlayer pilot(true);
    PistolHands hands;
    hands.scene = w.scene.get();
    std::map<eng::Component*, int> hp;
    int bullets = sm->_bullets;
    auto wounds = [&](eng::Component* c, int now) {
        auto [it, fresh] = hp.emplace(c, now);
        if (!fresh && now < it->second) {
            ++t.hits;
            ++t.drops[it->second - now];
        }
        it->second = now;
    };
    while (w.Now() < 120) {
        pilot.Drive(*w.scene, hands);
        w.Frame();
        for (eng::Component* c : w.scene->ComponentsOf<EnemieController>())
            wounds(c, static_cast<EnemieController*>(c)->_hp);
        for (eng::Component* c : w.scene->ComponentsOf<EnemyWithGunController>())
            wounds(c, static_cast<EnemyWithGunController*>(c)->_hp);
        if (sm->_bullets < bullets) t.fired += bullets - sm->_bullets;
        bullets = sm->_bullets;
    }
    return t;
}

} // namespace

TEST(AimAssist, InABotMatchItChangesTheHitsNotWhatAHitDoes) {
    // The same seeded two minutes of the first waves, fought with the pistol by the autoplay player,
    // which aims at where a zombie is and not where it walks to: with the assist more bullets
    // land, and every one of them costs its zombie the one point a pistol bullet always costs.
    const Tally off = BotMatch(TouchSettings::kAssistNever, 5),
                on = BotMatch(TouchSettings::kAssistAlways, 5);
    ASSERT_GT(off.fired, 20);
    ASSERT_GT(on.fired, 20);
    // The waves may fall to either (as many hits, all their hit points): the assist shows in the misses.
    EXPECT_LT(on.fired - on.hits, off.fired - off.hits);
    EXPECT_GT(on.hits * off.fired, off.hits * on.fired)
        << "hits per bullet: " << on.hits << "/" << on.fired << " with the assist, " << off.hits << "/"
        << off.fired << " without";
    EXPECT_EQ(off.drops, (std::map<int, int>{{1, off.hits}}));
    EXPECT_EQ(on.drops, (std::map<int, int>{{1, on.hits}}));
}
