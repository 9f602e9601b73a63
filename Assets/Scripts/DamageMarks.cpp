/*
 * Keeps a countdown for each screen edge and turns it into the opacity of that edge's glow. A hit
 * arrives at DamageFrom, directly or through Tell, which picks the edge with SideOf and refills
 * its countdown. Update runs the countdowns down, and Draw carries the result to the glow object.
 */
#include "DamageMarks.h"

#include "GameObject.h"
#include "StatisticManager.h"
#include "Ui.h"

#include <algorithm>
#include <cmath>

void DamageMarks::DeclareFields(eng::FieldVisitor& f) {
    f("SM", SM);
    f("Player", Player);
    f("Sides", Sides);
    f("Duration", Duration);
}

void DamageMarks::OnCreate() {
    left_.fill(0);
    for (int s = 0; s < kSides; ++s) Draw(static_cast<Side>(s));
}

DamageMarks::Side DamageMarks::SideOf(eng::Vec2 offset) {
    const float ax = std::abs(offset.x), ay = std::abs(offset.y);
    if (ax <= eng::kTinyLength && ay <= eng::kTinyLength) return kSides;
    // The longer axis decides: (-3, 2) gives Left, (1, -4) gives Bottom, and an exact diagonal
    // goes to Left or Right.
    if (ax >= ay) return offset.x < 0 ? Left : Right;
    return offset.y > 0 ? Top : Bottom;
}

void DamageMarks::DamageFrom(eng::Vec2 source) {
    if (!Player || (SM && SM->MatchOver())) return;
    const Side side = SideOf(source - Player->Position().xy());
    if (side == kSides) return; // from right on top of the player: no side to show
    // A new hit restarts the full time rather than adding to what is left.
    left_[side] = std::max(Duration, 0.0f);
    Draw(side);
}

void DamageMarks::Tell(StatisticManager* vitals, eng::Vec2 source) {
    if (!vitals) return;
    if (DamageMarks* marks = vitals->gameObject().GetComponent<DamageMarks>()) marks->DamageFrom(source);
}

float DamageMarks::Glow(Side side) const {
    if (side < 0 || side >= kSides || Duration <= 0) return 0;
    // The test above keeps a zero Duration out of this division; 0.35 s left of 0.7 gives 0.5.
    return std::clamp(left_[side] / Duration, 0.0f, 1.0f);
}

void DamageMarks::Draw(Side side) {
    // A scene may list fewer glows than there are sides; a side without one is skipped.
    if (static_cast<size_t>(side) >= Sides.Size()) return;
    eng::GameObject* glow = Sides[side].get();
    if (!glow) return;
    const float strength = Glow(side);
    if (auto* rect = glow->GetComponent<eng::RectTransform>()) rect->alpha = strength;
    if (glow->ActiveSelf() != (strength > 0)) glow->SetActive(strength > 0);
}

void DamageMarks::Update() {
    // Tested before the pause, so the glows go out even when the match ends while paused.
    if (SM && SM->MatchOver()) {
        for (int s = 0; s < kSides; ++s)
            if (left_[s] > 0) left_[s] = 0, Draw(static_cast<Side>(s));
        return;
    }
    if (SM && SM->Paused) return; // the glow fades with the match's time, which stands still
    const float dt = DeltaTime();
    for (int s = 0; s < kSides; ++s) {
        if (left_[s] <= 0) continue;
        left_[s] = std::max(0.0f, left_[s] - dt);
        Draw(static_cast<Side>(s));
    }
}

ZS_REGISTER_COMPONENT(DamageMarks);
