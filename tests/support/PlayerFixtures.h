/*
 * Writes the player's scene as JSON text and wraps a loaded copy of it in shortcuts for tests.
 * PlayerScene builds the text from component entries, merges the caller's changes into two of them
 * and takes the number of weapons from the catalogue data. PlayerWorld keeps those changes until
 * Load turns the text into a running scene and looks up the components. After a successful Load,
 * Aim and Move set the sticks, and Run steps frames while it watches the scheduled calls and the
 * sound count to tell when the firing loop acted. Before that the component pointers are null and
 * there is no scene to step.
 */
#pragma once
// A small match around the player: the camera with the vitals and the shake;
// the character with its movement, aiming and loadout, its aiming point 10
// units ahead, muzzle points and weapon models; the two sticks, the weapon
// icon, the special counter, the defeat panel and the controls that the
// defeat hides; the projectile and effect templates.
#include "GameObject.h"
#include "GunManager.h"
#include "PlayerController.h"
#include "PlayerRotation.h"
#include "Scene.h"
#include "StatisticManager.h"
#include "TestWorld.h"
#include "Ui.h"
#include "WeaponData.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace test {

// A weapon model: an object with an animator that has the "Shot" parameter.
inline nlohmann::json Model(const std::string& name) {
    // Meant as a child of the player, so the position is an offset from it. The parameter starts
    // false and is the one that PlayerWorld::Shot reads.
    return {{"name", name},
            {"position", {0.8, 0}},
            {"components", {{{"type", "Animator"}, {"parameters", {{"Shot", false}}}}}}};
}

// Each argument is laid over the default entry of one component: `playerRotation` over
// PlayerRotation, `gunManager` over GunManager. With the defaults, nothing changes.
inline std::string PlayerScene(const nlohmann::json& playerRotation = nlohmann::json::object(),
                               const nlohmann::json& gunManager = nlohmann::json::object()) {
    using nlohmann::json;
    // Several keys name the same Player object because it carries the sprite, the collider and the
    // three player components together. The other object names here must match objects added
    // below.
    json sm = {{"type", "StatisticManager"},
               {"_grenades", 2},
               {"_barrels", 2},
               {"SR", "Player"},
               {"PC", "Player"},
               {"PR", "Player"},
               {"GM", "Player"},
               {"CS", "Main Camera"},
               {"PlayerCollider", "Player"},
               {"SpecialBulletCounter", "SpecialCounter"},
               {"LoseCoin", "LoseCoin"},
               {"LoseEnemies", "LoseEnemies"},
               {"_losePanel", "LosePanel"},
               {"_globalLight", "GlobalLight"},
               {"_effectLowHP", "EffectLowHP"},
               {"_canvas", "Canvas"},
               {"EffectLowHP", "EffectLowHP"},
               {"JoystickMove", "MoveStick"},
               {"JoystickRotate", "AimStick"},
               {"ButtonChangeGun", "WeaponButton"},
               {"Timer", "Timer"},
               {"TimerBar", "TimerBar"},
               {"Weapons", "Weapons"},
               {"SFX_Source", "SFX"},
               {"DeadSFX", "player_death"},
               {"PlayerSeriouslyDamageSFX", "player_hurt_heavy"},
               {"PlayerDamageSFX", "player_hurt"},
               {"Died_Sprite01", "p_dead_1"},
               {"Died_Sprite02", "p_dead_2"},
               {"Died_Sprite_Soldier01", "s_dead_1"},
               {"Died_Sprite_Soldier02", "s_dead_2"},
               {"Died_Sprite_Builder01", "b_dead_1"},
               {"Died_Sprite_Builder02", "b_dead_2"},
               {"PostProcessing_ChromaticObberation", "Chromatic"}};
    // The three spawner names match the Spawn0 to Spawn2 objects made by a loop further down.
    json pc = {{"type", "PlayerController"},
               {"_Joystick", "MoveStick"},
               {"_Speed", 6},
               {"Spawners", {"Spawn0", "Spawn1", "Spawn2"}},
               {"PostProcessing_ChromaticObberation", "Chromatic"}};
    // Bullet, KnifeHit, Grenade, Barrel and Smoke are names of templates, while GrenadeSpawn and
    // BarrelSpawn are children of the player. The three animators name the first model of each
    // kind, so the catalogue must hold at least one pistol, one rifle and one melee weapon for
    // them to exist.
    json pr = {{"type", "PlayerRotation"},
               {"_JoystickRotation", "AimStick"},
               {"Bullet", "Bullet"},
               {"KnifeBullet", "KnifeHit"},
               {"Grenade", "Grenade"},
               {"Barrel", "Barrel"},
               {"ShootEffect", "Smoke"},
               {"GrenadeSpawn", "GrenadeSpawn"},
               {"BarrelSpawn", "BarrelSpawn"},
               {"Limit", true},
               {"CoolDownGun", 0.5},
               {"CoolDownAR", 0.19},
               {"CoolDownKnife", 0.3},
               {"Gun_Animator", "Pistol0"},
               {"AR_Animator", "Rifle0"},
               {"Knife_Animator", "Melee0"},
               {"GM", "Player"},
               {"SM", "Main Camera"},
               {"AudioSourceShot", "Player"},
               {"ShotClips", {"shot_1", "shot_2", "shot_3"}},
               {"KnifeShot", "swing"}};
    // The merge works on whole keys: passing CoolDownGun as 0.1 changes that value alone, while
    // passing ShotClips replaces the full list of three. A value that is not an object is skipped,
    // because update would throw on it.
    if (playerRotation.is_object()) pr.update(playerRotation);
    // Here Grenade and Barrel name the models that the player holds, not the templates of the same
    // names that PlayerRotation uses.
    json gm = {{"type", "GunManager"},
               {"_player_Gun", "p_gun"},
               {"_player_AR", "p_ar"},
               {"_player_Knife", "p_knife"},
               {"_soldier_Gun", "s_gun"},
               {"_soldier_AR", "s_ar"},
               {"_soldier_Knife", "s_knife"},
               {"_builder_Gun", "b_gun"},
               {"_builder_AR", "b_ar"},
               {"_builder_Knife", "b_knife"},
               {"_builder_Barrel", "b_barrel"},
               {"_grenade", "icon_grenade"},
               {"_barrel", "icon_barrel"},
               {"CurrentGunIcon", "CurrentGunIcon"},
               {"Grenade", "GrenadeModel"},
               {"Barrel", "BarrelModel"},
               {"SpecialBulletsCounter", "SpecialCounter"},
               {"SpecialCounter", "SpecialCounter"},
               {"PR", "Player"},
               {"SM", "Main Camera"}};
    // Has to happen before the player object is built, since that takes a copy of the entry.
    if (gunManager.is_object()) gm.update(gunManager);

    // Positions of the children are offsets from the player. With the player unturned at (-40,
    // -40), FirePoint is at (-30, -40).
    json children = json::array();
    children.push_back({{"name", "FirePoint"}, {"tag", "FirePoint"}, {"position", {10, 0}}});
    children.push_back({{"name", "GrenadeSpawn"}, {"position", {0.7, 0.3}}});
    children.push_back({{"name", "BarrelSpawn"}, {"position", {0.8, 0}}});
    // The muzzles and models that the game's catalogue names.
    for (int i = 0; i < WeaponCount(kPistol); ++i)
        children.push_back({{"name", "PistolMuzzle" + std::to_string(i)}, {"position", {0.8, 0.1 * i}}});
    // Each muzzle is 0.1 higher than the one before, so a test can tell from a position which
    // weapon was used: rifle 3 has its muzzle at (1.2, 0.3).
    for (int i = 0; i < WeaponCount(kRifle); ++i)
        children.push_back({{"name", "RifleMuzzle" + std::to_string(i)}, {"position", {1.2, 0.1 * i}}});
    for (int i = 0; i < WeaponCount(kMelee); ++i)
        children.push_back({{"name", "MeleeHitPoint" + std::to_string(i)}, {"position", {1.1, 0.1 * i}}});
    // One model for each weapon in the data, numbered from 0 without gaps, so a weapon added to
    // the catalogue gets its model here without a change to this code.
    for (int i = 0; i < WeaponCount(kPistol); ++i) children.push_back(Model("Pistol" + std::to_string(i)));
    for (int i = 0; i < WeaponCount(kRifle); ++i) children.push_back(Model("Rifle" + std::to_string(i)));
    for (int i = 0; i < WeaponCount(kMelee); ++i) children.push_back(Model("Melee" + std::to_string(i)));
    // The two throwable models start inactive and have no animator, unlike the weapon models
    // above.
    children.push_back({{"name", "GrenadeModel"}, {"active", false}});
    children.push_back({{"name", "BarrelModel"}, {"active", false}});

    // Makes an object whose only component is an animator with one parameter, set to false at the
    // start.
    auto animator = [](const std::string& name, const char* param) {
        return json{{"name", name},
                    {"components", {{{"type", "Animator"}, {"parameters", {{param, false}}}}}}};
    };
    json objects = json::array();
    objects.push_back({{"name", "Main Camera"},
                       {"tag", "MainCamera"},
                       {"position", {0, 0, -10}},
                       {"components", {sm, {{"type", "CameraShake"}}}}});
    // The component entries are copied in here, after the merges. The start position is none of
    // the three Spawn positions, so a test can see whether the player was moved to one of them.
    objects.push_back({{"name", "Player"},
                       {"tag", "Player"},
                       {"position", {-40, -40}},
                       {"components",
                        {{{"type", "SpriteRenderer"}, {"sprite", "p_gun"}, {"sortingOrder", 5}},
                         {{"type", "Body"}, {"bodyType", "dynamic"}},
                         {{"type", "CircleCollider"}, {"radius", 0.45}},
                         {{"type", "AudioSource"}},
                         pc,
                         pr,
                         gm}},
                       {"children", children}});
    // Gives (0, 5), (10, 5) and (20, 5).
    for (int i = 0; i < 3; ++i)
        objects.push_back({{"name", "Spawn" + std::to_string(i)}, {"position", {10.0 * i, 5}}});
    objects.push_back({{"name", "MoveStick"}, {"components", {{{"type", "Joystick"}, {"role", "move"}}}}});
    objects.push_back({{"name", "AimStick"}, {"components", {{{"type", "Joystick"}, {"role", "aim"}}}}});
    // The button is tied to its action by data: the object, the component on it and the name of
    // the operation.
    objects.push_back({{"name", "WeaponButton"},
                       {"components",
                        {{{"type", "Button"},
                          {"target", "Player"},
                          {"component", "GunManager"},
                          {"operation", "ChangeGun"}}}}});
    objects.push_back({{"name", "CurrentGunIcon"}, {"components", {{{"type", "Image"}}}}});
    // This text and the two after it start as a dash, which lets a test tell a number that was
    // written from a text that nothing has touched.
    objects.push_back({{"name", "SpecialCounter"}, {"components", {{{"type", "Text"}, {"text", "-"}}}}});
    objects.push_back({{"name", "LoseCoin"}, {"components", {{{"type", "Text"}, {"text", "-"}}}}});
    objects.push_back({{"name", "LoseEnemies"}, {"components", {{{"type", "Text"}, {"text", "-"}}}}});
    objects.push_back(animator("LosePanel", "Active"));
    objects.push_back(animator("GlobalLight", "Active"));
    objects.push_back(animator("Canvas", "IsDead"));
    // Written out in full because the `animator` helper has no way to make an object that starts
    // inactive.
    objects.push_back({{"name", "EffectLowHP"},
                       {"active", false},
                       {"components", {{{"type", "Animator"}, {"parameters", {{"Active", false}}}}}}});
    // These have no components; they are here so that the names used by StatisticManager can be
    // found.
    for (const char* name : {"Timer", "TimerBar", "Weapons"}) objects.push_back({{"name", name}});
    objects.push_back({{"name", "SFX"}, {"components", {{{"type", "AudioSource"}}}}});
    objects.push_back(
        {{"name", "Chromatic"},
         {"components",
          {{{"type", "PostProcessVolume"}, {"effect", "chromaticAberration"}, {"weight", 0}}}}});

    // The shared shape of the things the player shoots or throws: a dynamic body, a small trigger
    // circle and the one component that sets them apart.
    auto flying = [](const std::string& name, const char* tag, json component) {
        return json{{"name", name},
                    {"tag", tag},
                    {"components",
                     {{{"type", "Body"}, {"bodyType", "dynamic"}},
                      {{"type", "CircleCollider"}, {"radius", 0.1}, {"isTrigger", true}},
                      component}}};
    };
    json templates = json::array();
    templates.push_back(flying("Bullet", "SimpleBullet",
                               {{"type", "SimpleBullet"}, {"_speed", 20}, {"EffectDestroy", "Impact"}}));
    // The blast and the three outcomes are named here and defined as templates of their own below.
    templates.push_back(flying("Grenade", "Untagged",
                               {{"type", "SimpleGrenade"},
                                {"_speed", 10},
                                {"explosionEffect", "Blast"},
                                {"OutComes", {"Outcome0", "Outcome1", "Outcome2"}}}));
    templates.push_back(flying("Barrel", "Barrel", {{"type", "Barrel"}, {"_speed", 5}}));
    // Built without the `flying` helper because the knife's hit area has no body and a wider
    // circle, 0.5 instead of 0.1.
    templates.push_back({{"name", "KnifeHit"},
                         {"tag", "Explosion"},
                         {"components",
                          {{{"type", "CircleCollider"}, {"radius", 0.5}, {"isTrigger", true}},
                           {{"type", "KnifeCollider"}}}}});
    // Bare templates are enough for effects: a clone carries the template's name, so CountNamed
    // can count how many were made.
    for (const char* name : {"Impact", "Smoke", "Blast", "Outcome0", "Outcome1", "Outcome2"})
        templates.push_back({{"name", name}});
    // Adds the catalogue that the weapon counts above were taken from, so models, muzzles and
    // weapon entries come from the same data.
    AddWeaponCatalogue(templates);
    return json{{"objects", objects}, {"templates", templates}}.dump();
}

// Every live object of the scene with that name (clones carry their template's name).
inline int CountNamed(const eng::Scene& scene, const std::string& name) {
    // An object marked for destruction can still be in the scene's list; leaving it out makes it
    // count as gone at once.
    int n = 0;
    for (eng::GameObject* o : scene.Objects())
        if (o->Name() == name && !o->PendingDestroy()) ++n;
    return n;
}

// Uses the same test as CountNamed. The pointers belong to the scene, so they should not be kept
// over frames in which the objects may be destroyed.
inline std::vector<eng::GameObject*> Named(const eng::Scene& scene, const std::string& name) {
    std::vector<eng::GameObject*> out;
    for (eng::GameObject* o : scene.Objects())
        if (o->Name() == name && !o->PendingDestroy()) out.push_back(o);
    return out;
}

// The player's scene with its components at hand.
struct PlayerWorld {
    // Only prepares the world: it writes the character to the profile and stores the changes for
    // the two components. A test can still add profile entries before it calls Load.
    explicit PlayerWorld(int character = 0, const nlohmann::json& playerRotation = nlohmann::json::object(),
                         const nlohmann::json& gunManager = nlohmann::json::object(), uint64_t seed = 1)
        : w(seed) {
        w.Prefs().SetInt("Character", character);
        prefsReady = true;
        rotation = playerRotation;
        loadout = gunManager;
    }
    // Loads the scene; profile entries written before this call are what the components read.
    bool Load() {
        // Loading also runs the creation steps, so the components found below have already been
        // set up. On failure the function returns before it touches any of the pointers.
        loaded = w.Load(PlayerScene(rotation, loadout));
        if (!loaded) return false;
        sm = w.Get<StatisticManager>("Main Camera");
        pc = w.Get<PlayerController>("Player");
        pr = w.Get<PlayerRotation>("Player");
        gm = w.Get<GunManager>("Player");
        player = w.Find("Player");
        return true;
    }
    // Writes the stick's values directly, as if a finger held it there. Nothing here resets them,
    // so a test lets go with Aim(0, 0), and frames must run before the game can react.
    void Aim(float h, float v) {
        auto* stick = w.Get<eng::Joystick>("AimStick");
        stick->horizontal = h;
        stick->vertical = v;
    }
    void Move(float h, float v) {
        auto* stick = w.Get<eng::Joystick>("MoveStick");
        stick->horizontal = h;
        stick->vertical = v;
    }
    // Names of the calls that the scheduler still holds for the PlayerRotation component; Run
    // compares these from frame to frame.
    std::vector<std::string> Pending() const { return w.scene->GetScheduler().PendingCallNames(pr); }
    // `model` is an object's name such as "Pistol0" and must exist in the scene, since the
    // animator is used without a check.
    bool Shot(const char* model) const { return w.Get<eng::Animator>(model)->GetBool("Shot"); }
    // Attacks are counted by the sounds played on the player's audio source. The number is a
    // running total, so compare it with an earlier reading.
    int Attacks() const { return w.Get<eng::AudioSource>("Player")->plays; }

    // Times at which the firing loop ran a `Shot` and at which it attacked, up to `until`.
    struct Trace {
        // The two lists are filled independently, so entries with the same index need not belong
        // together.
        std::vector<double> shots, attacks;
    };
    // `until` is a time on the scene's clock, not a duration: Run(2) at time 1.5 covers half a
    // second, and at time 2 or later it steps no frame and returns empty lists.
    Trace Run(double until) {
        Trace t;
        // Readings taken before the first frame serve as the baseline, so attacks from before this
        // call are not reported.
        std::vector<std::string> before = Pending();
        int attacks = Attacks();
        // The small margin absorbs rounding in the summed frame times: a clock at 0.9999999999
        // counts as having reached 1, which avoids an extra frame.
        while (w.Now() + 1e-9 < until) {
            w.Frame();
            std::vector<std::string> now = Pending();
            // A waiting Shot replaced by a waiting ShotCoolDown means that Shot ran in this frame.
            // Both lists must hold exactly that one name, so a frame in which the component has
            // another call waiting is not recorded. The time noted is the clock after the frame.
            if (before == std::vector<std::string>{"Shot"} && now == std::vector<std::string>{"ShotCoolDown"})
                t.shots.push_back(w.Now());
            // Looks for a change, not its size, so several sounds within one frame give a single
            // entry.
            if (Attacks() != attacks) t.attacks.push_back(w.Now());
            attacks = Attacks();
            before = now;
        }
        return t;
    }

    // Owns the scene that all the pointers below lead into, so they are valid only as long as this
    // world and its loaded scene exist.
    TestWorld w;
    bool prefsReady = false, loaded = false;
    // Kept from the constructor until Load, which passes them to PlayerScene.
    nlohmann::json rotation, loadout;
    StatisticManager* sm = nullptr;
    PlayerController* pc = nullptr;
    PlayerRotation* pr = nullptr;
    GunManager* gm = nullptr;
    eng::GameObject* player = nullptr;
};

} // namespace test
