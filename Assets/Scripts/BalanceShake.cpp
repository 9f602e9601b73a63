/*
 * Runs a fading sideways swing and a colour flash on a small clock of its own. Shake records the
 * resting look and zeroes the clock, Update advances it and passes the finished share to Pose, and
 * Rest puts the recorded look back. Pose computes from that record, not from the current look, so
 * no error builds up over the frames.
 */
#include "BalanceShake.h"

#include "AdService.h"
#include "Services.h"

#include <cmath>
#include <numbers>

void BalanceShake::DeclareFields(eng::FieldVisitor& f) {
    f("Amplitude", Amplitude, eng::Range{0, 200});
    f("Seconds", Seconds, eng::Range{0.01f, 5});
    f("Swings", Swings, eng::Range{0, 20});
    f("FlashColor", FlashColor);
    f.Optional("Label", Label);
}

void BalanceShake::DeclareOperations(eng::OperationList<BalanceShake>& ops) {
    ops("Shake", &BalanceShake::Shake);
}

void BalanceShake::Shake() {
    // A restart keeps the first record: read midway, the displaced position and half-faded colour
    // would become the resting ones.
    if (!shaking_) {
        if (auto* rect = GetComponent<eng::RectTransform>()) restPosition_ = rect->anchoredPosition;
        if (Label) restColor_ = Label->color;
    }
    shaking_ = true;
    elapsed_ = 0;
    Pose(0);
}

void BalanceShake::Update() {
    if (!shaking_) return;
    const auto* ads = Services().Find<eng::AdService>();
    if (ads && ads->FullScreenAdShown()) return;
    elapsed_ += DeltaTime();
    if (elapsed_ >= Seconds)
        Rest();
    else
        Pose(elapsed_ / Seconds);
}

// A panel closed during a shake leaves its balance at rest for the next opening.
void BalanceShake::OnDisable() {
    if (shaking_) Rest();
}

void BalanceShake::Pose(float k) {
    // With 4 swings and amplitude 16, k = 1/16 gives sin(pi/2) = 1 and an offset of 16 * 15/16 =
    // 15.
    const float swing = std::sin(2 * std::numbers::pi_v<float> * Swings * k);
    if (auto* rect = GetComponent<eng::RectTransform>())
        rect->anchoredPosition = {restPosition_.x + Amplitude * (1 - k) * swing, restPosition_.y};
    if (Label) {
        const auto mix = [k](float from, float to) { return from + (to - from) * k; };
        Label->color = {mix(FlashColor.r, restColor_.r), mix(FlashColor.g, restColor_.g),
                        mix(FlashColor.b, restColor_.b), mix(FlashColor.a, restColor_.a)};
    }
}

void BalanceShake::Rest() {
    shaking_ = false;
    if (auto* rect = GetComponent<eng::RectTransform>()) rect->anchoredPosition = restPosition_;
    if (Label) Label->color = restColor_;
}

ZS_REGISTER_COMPONENT(BalanceShake);
