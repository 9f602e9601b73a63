#include "ThreatMarkers.h"

#include "EnemieController.h"
#include "EnemyWithGunController.h"
#include "GameObject.h"
#include "Scene.h"
#include "StatisticManager.h"

#include <algorithm>
#include <cmath>

void ThreatMarkers::DeclareFields(eng::FieldVisitor& f) {
    f("SM", SM);
    f("View", View);
    f("Player", Player);
    f("Markers", Markers);
    f("ShooterSize", ShooterSize);
    f("BossSize", BossSize);
    f("MeleeSize", MeleeSize);
    f("ShooterColor", ShooterColor);
    f("BossColor", BossColor);
    f("MeleeColor", MeleeColor);
}

void ThreatMarkers::OnCreate() {
    arrows_.clear();
    for (size_t i = 0; i < Markers.Size(); ++i) {
        eng::GameObject* o = Markers[i].get();
        if (!o) continue;
        Arrow a{o, o->GetComponent<eng::RectTransform>(), o->GetComponent<eng::Image>()};
        if (a.rect && a.image) arrows_.push_back(a);
    }
    HideFrom(0);
}

bool ThreatMarkers::InView(eng::Vec2 offset, eng::Vec2 half) {
    return std::abs(offset.x) <= half.x && std::abs(offset.y) <= half.y;
}

eng::Vec2 ThreatMarkers::EdgePoint(eng::Vec2 offset, eng::Vec2 half) {
    if (half.x <= 0 || half.y <= 0) return {0.5f, 0.5f};
    const float ax = std::abs(offset.x), ay = std::abs(offset.y);
    if (ax <= eng::kTinyLength && ay <= eng::kTinyLength) return {0.5f, 0.5f};
    // The side the line crosses first: the one it reaches at the smaller stretch.
    const float t = ax * half.y >= ay * half.x ? half.x / ax : half.y / ay;
    return {0.5f + 0.5f * std::clamp(offset.x * t / half.x, -1.0f, 1.0f),
            0.5f + 0.5f * std::clamp(offset.y * t / half.y, -1.0f, 1.0f)};
}

namespace {

// A zombie that takes part in the fight: alive, on a live, active object that is not on its way out.
// The lists walked hold no corpse that fell before this frame: a fallen zombie stops its frame hooks.
template <class Z> Z* Fighting(eng::Component* c) {
    if (c->Removed()) return nullptr;
    auto* z = static_cast<Z*>(c);
    if (z->_isDead) return nullptr;
    const eng::GameObject& o = z->gameObject();
    return !o.Destroyed() && !o.PendingDestroy() && o.ActiveInHierarchy() ? z : nullptr;
}

} // namespace

void ThreatMarkers::FindThreats(eng::Vec2 center, eng::Vec2 half, eng::Vec2 player) {
    threats_.clear();
    eng::Scene& scene = gameObject().GetScene();
    auto consider = [&](Kind kind, eng::Vec2 at) {
        const eng::Vec2 offset = at - center;
        if (InView(offset, half)) return;
        const eng::Vec2 d = at - player;
        threats_.push_back({kind, offset, d.x * d.x + d.y * d.y});
    };
    for (eng::Component* c : scene.RunningComponentsOf<EnemyWithGunController>())
        if (auto* z = Fighting<EnemyWithGunController>(c))
            consider(Kind::Shooter, z->gameObject().Position().xy());
    bool meleeInView = false;
    float nearest = 0;
    eng::Vec2 nearestAt;
    bool anyMelee = false;
    for (eng::Component* c : scene.RunningComponentsOf<EnemieController>()) {
        auto* z = Fighting<EnemieController>(c);
        if (!z) continue;
        const eng::Vec2 at = z->gameObject().Position().xy();
        if (z->_isBoss) {
            consider(Kind::Boss, at);
            continue;
        }
        if (meleeInView) continue; // only the bosses are left to find
        if (InView(at - center, half)) {
            meleeInView = true;
            continue;
        }
        const eng::Vec2 d = at - player;
        const float d2 = d.x * d.x + d.y * d.y;
        if (!anyMelee || d2 < nearest) nearest = d2, nearestAt = at, anyMelee = true;
    }
    if (anyMelee && !meleeInView) consider(Kind::Melee, nearestAt);
    // The boss first, then the shooters from the nearest, then the melee zombie; a stable sort
    // keeps the scene's order among equals, so arrows do not swap from frame to frame.
    const size_t shown = std::min(threats_.size(), arrows_.size());
    auto before = [](const Threat& a, const Threat& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.playerDistance2 < b.playerDistance2;
    };
    std::stable_sort(threats_.begin(), threats_.end(), before);
    threats_.resize(shown);
}

void ThreatMarkers::Show(Arrow& arrow, const Threat& threat, eng::Vec2 half) {
    const eng::Vec2 at = EdgePoint(threat.offset, half);
    const float size = threat.kind == Kind::Boss      ? BossSize
                       : threat.kind == Kind::Shooter ? ShooterSize
                                                      : MeleeSize;
    eng::RectTransform& r = *arrow.rect;
    r.anchorMin = r.anchorMax = at;
    r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = {0, 0};
    r.sizeDelta = {size, size};
    arrow.image->rotation = eng::AngleDeg(threat.offset);
    arrow.image->color = threat.kind == Kind::Boss      ? BossColor
                         : threat.kind == Kind::Shooter ? ShooterColor
                                                        : MeleeColor;
    if (!arrow.object->ActiveSelf()) arrow.object->SetActive(true);
}

void ThreatMarkers::HideFrom(size_t first) {
    for (size_t i = first; i < arrows_.size(); ++i)
        if (arrows_[i].object->ActiveSelf()) arrows_[i].object->SetActive(false);
}

void ThreatMarkers::Update() {
    if (!SM || !View || !Player || SM->MatchOver()) {
        threats_.clear();
        HideFrom(0);
        return;
    }
    if (SM->Paused) return; // the zombies stand still, and so do their arrows
    const eng::Vec2 half = View->HalfExtents();
    FindThreats(View->gameObject().Position().xy(), half, Player->Position().xy());
    for (size_t i = 0; i < threats_.size(); ++i) Show(arrows_[i], threats_[i], half);
    HideFrom(threats_.size());
}

ZS_REGISTER_COMPONENT(ThreatMarkers);
