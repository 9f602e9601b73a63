#include "AutoPlayer.h"

#include "EnemieController.h"
#include "EnemyWithGunController.h"
#include "GameModesContoller.h"
#include "GameObject.h"
#include "ItemCollectable.h"
#include "Log.h"
#include "MenuAnimatorController.h"
#include "Scene.h"
#include "Services.h"
#include "StatisticManager.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The living zombies of both kinds.
std::vector<eng::Vec2> LivingZombies(eng::Scene& scene) {
    std::vector<eng::Vec2> out;
    auto gather = [&](const std::vector<eng::Component*>& list, auto isDead) {
        for (eng::Component* c : list)
            if (!c->Removed() && c->gameObject().ActiveInHierarchy() && !isDead(c))
                out.push_back(c->gameObject().Position().xy());
    };
    gather(scene.ComponentsOf<EnemieController>(),
           [](eng::Component* c) { return static_cast<EnemieController*>(c)->_isDead; });
    gather(scene.ComponentsOf<EnemyWithGunController>(),
           [](eng::Component* c) { return static_cast<EnemyWithGunController*>(c)->_isDead; });
    return out;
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
    const bool start = playAlways_ || (!controls.Headless() && controls.IdleSeconds() >= kIdleBeforeDemo);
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
        // Round every mode, and every third match to the next map: nine kinds of match.
        if (playAlways_ && matches_ > 0) {
            controls.PressButton("ChooseModePanel", "Next", 0);
            if (matches_ % 3 == 0) controls.PressButton("ChooseMapPanel", "Next", 0);
        }
        ++menuStep_;
        break;
    case 2:
        if (sceneTime_ < 1.5) break;
        if (!playAlways_) {
            demo_ = true;
            savedProfile_ = scene.Services().Prefs().Entries();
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

    // Someone touched the game during a demonstration: back to the menu for them.
    const bool personActed = controls.IdleSeconds() < lastIdle_;
    const bool ended = sm->Die || sm->Paused;
    endedFor_ = ended ? endedFor_ + scene.DeltaTime() : 0;
    const bool mayLeave = demo_ || (playAlways_ && startedHere_);
    if (mayLeave && ((demo_ && personActed) || endedFor_ >= kLeaveAfterEnd || sceneTime_ >= kMatchCap)) {
        controls.HoldStick("move", {0, 0});
        controls.HoldStick("aim", {0, 0});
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
    std::vector<eng::Vec2> zombies = LivingZombies(scene);

    // Away from the crowd, each zombie pushing harder the closer it is.
    eng::Vec2 away{0, 0};
    eng::Vec2 nearest{0, 0};
    float nearestDistance = std::numeric_limits<float>::max();
    for (eng::Vec2 z : zombies) {
        eng::Vec2 d = me - z;
        float len = d.Length();
        if (len < nearestDistance) nearestDistance = len, nearest = z;
        if (len < kCrowdRadius && len > 1e-4f)
            away = away + d.Normalized() * ((kCrowdRadius - len) / kCrowdRadius);
    }
    eng::Vec2 move = away * 2.0f;
    // Into the capture zone; to a pickup when nothing is close.
    if (eng::GameObject* zone = scene.FindWithTag("Zone")) {
        eng::Vec2 d = zone->Position().xy() - me;
        if (d.Length() > 0.5f) move = move + d.Normalized();
    } else if (nearestDistance > kCrowdRadius) {
        if (auto pickup = NearestPickup(scene, me, kPickupRange)) move = move + (*pickup - me).Normalized();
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

    if (nearestDistance <= kAimRange)
        controls.HoldStick("aim", (nearest - me).Normalized());
    else
        controls.HoldStick("aim", {0, 0});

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
    if (!savedProfile_) return;
    // Coins and kills of the demonstration were never the player's.
    eng::Profile& prefs = scene.Services().Prefs();
    for (const auto& [key, value] : prefs.Entries()) {
        if (savedProfile_->contains(key)) continue;
        if (std::holds_alternative<float>(value))
            prefs.SetFloat(key, 0);
        else
            prefs.SetInt(key, 0);
    }
    for (const auto& [key, value] : *savedProfile_) {
        if (const int32_t* i = std::get_if<int32_t>(&value))
            prefs.SetInt(key, *i);
        else
            prefs.SetFloat(key, std::get<float>(value));
    }
    savedProfile_.reset();
}
