#include "AutoPlayer.h"

#include "AdService.h"
#include "DemoCaption.h"
#include "EnemieController.h"
#include "EnemyWithGunController.h"
#include "GameModesContoller.h"
#include "GameObject.h"
#include "ItemCollectable.h"
#include "Log.h"
#include "MenuAnimatorController.h"
#include "Physics.h"
#include "Scene.h"
#include "Services.h"
#include "StatisticManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct LivingZombie {
    eng::Vec2 at;
    bool shoots = false;
};

// The living zombies of both kinds.
std::vector<LivingZombie> LivingZombies(eng::Scene& scene) {
    std::vector<LivingZombie> out;
    auto gather = [&](const std::vector<eng::Component*>& list, bool shoots, auto isDead) {
        for (eng::Component* c : list)
            if (!c->Removed() && c->gameObject().ActiveInHierarchy() && !isDead(c))
                out.push_back({c->gameObject().Position().xy(), shoots});
    };
    gather(scene.RunningComponentsOf<EnemieController>(), false,
           [](eng::Component* c) { return static_cast<EnemieController*>(c)->_isDead; });
    gather(scene.RunningComponentsOf<EnemyWithGunController>(), true,
           [](eng::Component* c) { return static_cast<EnemyWithGunController*>(c)->_isDead; });
    return out;
}

using Solid = AutoPlayer::Solid;

std::vector<Solid> SolidScenery(eng::Scene& scene) {
    std::vector<Solid> out;
    for (eng::GameObject* g : scene.FindAllWithTag("Obstacle")) {
        const eng::Vec2 at = g->Position().xy();
        const float turn = g->Rotation();
        for (eng::BoxCollider* b : g->GetComponents<eng::BoxCollider>())
            if (!b->isTrigger) out.push_back({at + eng::Rotate(b->offset, turn), b->size * 0.5f, 0, turn});
        for (eng::CircleCollider* c : g->GetComponents<eng::CircleCollider>())
            if (!c->isTrigger) out.push_back({at + eng::Rotate(c->offset, turn), {0, 0}, c->radius, 0});
    }
    return out;
}

// Whether a bullet of this radius flies from a to b without touching the scenery.
bool ClearShot(const std::vector<Solid>& solids, eng::Vec2 a, eng::Vec2 b, float margin) {
    for (const Solid& s : solids) {
        // Into the solid's own frame, where a box is axis-aligned.
        const eng::Vec2 p = eng::Rotate(a - s.at, -s.turn), q = eng::Rotate(b - s.at, -s.turn);
        const eng::Vec2 d = q - p;
        const float len2 = d.x * d.x + d.y * d.y;
        if (s.radius > 0) {
            float t = len2 > 0 ? std::clamp(-(p.x * d.x + p.y * d.y) / len2, 0.0f, 1.0f) : 0;
            if ((p + d * t).Length() < s.radius + margin) return false;
            continue;
        }
        // The segment against the box grown by the margin (slab test).
        float lo = 0, hi = 1;
        const float from[2] = {p.x, p.y}, step[2] = {d.x, d.y},
                    half[2] = {s.half.x + margin, s.half.y + margin};
        bool misses = false;
        for (int k = 0; k < 2 && !misses; ++k) {
            if (std::fabs(step[k]) < 1e-6f) {
                misses = std::fabs(from[k]) > half[k];
                continue;
            }
            float t1 = (-half[k] - from[k]) / step[k], t2 = (half[k] - from[k]) / step[k];
            if (t1 > t2) std::swap(t1, t2);
            lo = std::max(lo, t1);
            hi = std::min(hi, t2);
            misses = lo > hi;
        }
        if (!misses) return false;
    }
    return true;
}

std::optional<eng::Vec2> NearestPickup(eng::Scene& scene, eng::Vec2 me, float range) {
    std::optional<eng::Vec2> best;
    float bestDistance = range;
    for (eng::Component* c : scene.ComponentsOf<ItemCollectable>()) {
        if (c->Removed() || !c->gameObject().ActiveInHierarchy()) continue;
        eng::Vec2 p = c->gameObject().Position().xy();
        float d = (p - me).Length();
        if (d < bestDistance) bestDistance = d, best = p;
    }
    return best;
}

} // namespace

void AutoPlayer::Drive(eng::Scene& scene, eng::PilotControls& controls) {
    if (&scene != scene_) {
        // A new scene: everything held lets go, the counts start again.
        scene_ = &scene;
        sceneTime_ = 0;
        menuStep_ = 0;
        leaveStep_ = 0;
        endedFor_ = 0;
        lastSwitch_ = 0;
        stuckCheck_ = 0;
        detourUntil_ = 0;
        sideUntil_ = 0;
        solidsRead_ = false;
        solids_.clear();
        leaving_ = false;
    }
    sceneTime_ += scene.DeltaTime() > 0 ? scene.DeltaTime() : 1.0 / 120;
    if (!scene.ComponentsOf<GameModesContoller>().empty())
        InMatch(scene, controls);
    else if (!scene.ComponentsOf<MenuAnimatorController>().empty())
        InMenu(scene, controls);
    lastIdle_ = controls.IdleSeconds();
}

void AutoPlayer::InMenu(eng::Scene& scene, eng::PilotControls& controls) {
    if (demo_) EndDemo(scene);
    startedHere_ = false;
    // A menu standing idle behind an advert is someone watching the advert, not an idle menu.
    const auto* ads = scene.Services().Find<eng::AdService>();
    const bool advertShown = ads && ads->FullScreenAdShown();
    const bool start =
        playAlways_ || (!controls.Headless() && !advertShown && controls.IdleSeconds() >= kIdleBeforeDemo);
    if (!start) {
        menuStep_ = 0;
        return;
    }
    // A person would open the play panel, maybe turn the choosers, and start.
    switch (menuStep_) {
    case 0:
        if (sceneTime_ > 0.5 && controls.PressButton("MenuAnimatorController", "Change", 1)) ++menuStep_;
        break;
    case 1:
        if (sceneTime_ < 1) break;
        // Round every mode, and every third match to the next map: nine kinds of match. The
        // choosers open on the last match's choice and store every step.
        if (playAlways_) {
            const eng::Profile& prefs = scene.Services().Prefs();
            for (int i = 0; i < 3 && prefs.GetInt("Mode") != matches_ % 3; ++i)
                controls.PressButton("ChooseModePanel", "Next", 0);
            for (int i = 0; i < 3 && prefs.GetInt("Map") != matches_ / 3 % 3; ++i)
                controls.PressButton("ChooseMapPanel", "Next", 0);
        }
        ++menuStep_;
        break;
    case 2:
        if (sceneTime_ < 1.5) break;
        if (!playAlways_) {
            // The demonstration plays on a copy: its coins and kills never reach the player's profile.
            demo_ = true;
            scene.Services().BeginScratchProfile();
        }
        if (controls.PressButton("MenuAnimatorController", "StartGame", 0)) {
            ++menuStep_;
            ++matches_;
            startedHere_ = true;
            eng::LogInfo("autoplay: match " + std::to_string(matches_) + " (mode " +
                         std::to_string(scene.Services().Prefs().GetInt("Mode")) + ", map " +
                         std::to_string(scene.Services().Prefs().GetInt("Map")) + ")");
        }
        break;
    default:
        break;
    }
}

void AutoPlayer::InMatch(eng::Scene& scene, eng::PilotControls& controls) {
    // A match that a person started is theirs: the pilot plays its demonstration, or every match with --bot.
    if (!demo_ && !playAlways_) return;
    eng::GameObject* camera = scene.FindWithTag("MainCamera");
    StatisticManager* sm = camera ? camera->GetComponent<StatisticManager>() : nullptr;
    eng::GameObject* player = scene.FindWithTag("Player");
    if (!sm || !player) return;

    // Someone touched the game during a demonstration: back to the menu for them, at once.
    if (demo_ && controls.IdleSeconds() < lastIdle_) leaving_ = true;
    const bool ended = sm->Die || sm->Paused;
    endedFor_ = ended ? endedFor_ + scene.DeltaTime() : 0;
    const bool mayLeave = demo_ || (playAlways_ && startedHere_);
    if (mayLeave && (endedFor_ >= kLeaveAfterEnd || sceneTime_ >= kMatchCap)) leaving_ = true;
    // The caption stays off the settings and result panels, which cover the middle of the screen.
    if (demo_)
        for (eng::Component* c : scene.ComponentsOf<DemoCaption>())
            static_cast<DemoCaption*>(c)->Show(!leaving_ && !ended);
    if (leaving_) {
        controls.HoldStick("move", {0, 0});
        controls.HoldStick("aim", {0, 0});
        // The menu that follows is built on the player's own profile, balance and shops included.
        if (demo_) scene.Services().EndScratchProfileWithSceneLoad();
        Leave(controls);
        return;
    }
    if (ended) {
        controls.HoldStick("move", {0, 0});
        controls.HoldStick("aim", {0, 0});
        return;
    }
    Play(scene, controls, *player);
}

void AutoPlayer::Play(eng::Scene& scene, eng::PilotControls& controls, eng::GameObject& player) {
    const eng::Vec2 me = player.Position().xy();
    std::vector<LivingZombie> zombies = LivingZombies(scene);
    if (!solidsRead_) {
        solids_ = SolidScenery(scene);
        solidsRead_ = true;
        home_ = me;
    }

    // Away from the crowd, each zombie pushing harder the closer it is. The target is the nearest
    // zombie that a bullet can reach past the scenery; a gunman with a clear line is dodged.
    eng::Vec2 away{0, 0};
    std::optional<eng::Vec2> target, blocked, gunman;
    float targetDistance = kAimRange, blockedDistance = kAimRange, gunmanDistance = kShooterRange;
    float nearestDistance = std::numeric_limits<float>::max();
    for (const LivingZombie& z : zombies) {
        eng::Vec2 d = me - z.at;
        float len = d.Length();
        nearestDistance = std::min(nearestDistance, len);
        if (len < kCrowdRadius && len > 1e-4f)
            away = away + d.Normalized() * ((kCrowdRadius - len) / kCrowdRadius);
        if (len > targetDistance && len > blockedDistance && (!z.shoots || len > gunmanDistance)) continue;
        const bool clear = ClearShot(solids_, me, z.at, kBulletMargin);
        if (clear && len < targetDistance) targetDistance = len, target = z.at;
        if (!clear && len < blockedDistance) blockedDistance = len, blocked = z.at;
        if (clear && z.shoots && len < gunmanDistance) gunmanDistance = len, gunman = z.at;
    }
    eng::Vec2 move = away * 2.0f;
    // Back toward the middle of the map, where it started, harder the further out: a crowd
    // does not drive it into a corner.
    const eng::Vec2 home = home_ - me;
    if (home.Length() > kHomeRadius)
        move = move + home.Normalized() * ((home.Length() - kHomeRadius) / kHomeRadius);
    // Into the capture zone; to a pickup when nothing is close.
    if (eng::GameObject* zone = scene.FindWithTag("Zone")) {
        eng::Vec2 d = zone->Position().xy() - me;
        if (d.Length() > 0.5f) move = move + d.Normalized();
    } else if (nearestDistance > kCrowdRadius) {
        if (auto pickup = NearestPickup(scene, me, kPickupRange)) move = move + (*pickup - me).Normalized();
    }
    // A gunman in sight: keep stepping across his line, turning about now and then. Only a
    // zombie behind cover: step sideways to see round it.
    if (sceneTime_ >= sideUntil_) {
        side_ = -side_;
        sideUntil_ = sceneTime_ + kSideStepSeconds;
    }
    if (gunman) {
        eng::Vec2 d = (*gunman - me).Normalized();
        move = move + eng::Vec2{-d.y, d.x} * side_;
    } else if (blocked && !target) {
        eng::Vec2 d = (*blocked - me).Normalized();
        move = move + eng::Vec2{-d.y, d.x} * (side_ * 0.7f);
    }
    // Walking into a wall for half a second: try sideways for a second.
    if (sceneTime_ >= stuckCheck_) {
        if (move.Length() > 0.3f && (me - lastPosition_).Length() < 0.05f) {
            stuckDetour_ = {-move.y, move.x};
            detourUntil_ = sceneTime_ + 1;
        }
        lastPosition_ = me;
        stuckCheck_ = sceneTime_ + 0.5;
    }
    if (sceneTime_ < detourUntil_) move = move + stuckDetour_.Normalized() * 1.5f;
    controls.HoldStick("move", move.Length() > 1 ? move.Normalized() : move);

    controls.HoldStick("aim", target ? (*target - me).Normalized() : eng::Vec2{0, 0});

    // Another weapon now and then, as a person tries them.
    if (sceneTime_ - lastSwitch_ >= kWeaponSwitchEvery) {
        controls.PressButton("GunManager", "ChangeGun", 0);
        lastSwitch_ = sceneTime_;
    }
}

// Out of the match the way a person goes: the settings panel, then its way to the menu.
void AutoPlayer::Leave(eng::PilotControls& controls) {
    if (controls.PressButton("SceneChanger", "NewScene", 0)) return;
    if (leaveStep_++ % 30 == 0) controls.PressButton("StatisticManager", "SettingsPanel", 0);
}

void AutoPlayer::EndDemo(eng::Scene& scene) {
    demo_ = false;
    scene.Services().EndScratchProfile();
}
