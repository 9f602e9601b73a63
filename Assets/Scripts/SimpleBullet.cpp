/*
 * `Launch` sets the bullet up on creation and steers it each frame; a stopping contact or the end
 * of its lifetime removes it, whichever comes first.
 */
#include "SimpleBullet.h"

#include "GameObject.h"
#include "Launch.h"

void SimpleBullet::DeclareFields(eng::FieldVisitor& f) {
    f("_speed", _speed);
    f.Optional("EffectDestroy", EffectDestroy);
    f.Optional("RB", RB);
    f.Optional("Target", Target);
    f("targetPosition", targetPosition);
}

void SimpleBullet::OnCreate() {
    Launch::AtAimingPoint(*this);
    Launch::Arm(*this, lifetime_, &SimpleBullet::Optimize, kLifetime);
}

void SimpleBullet::Update() {
    if (RB) Launch::HeadFor(*RB, targetPosition, _speed);
}

void SimpleBullet::OnTriggerEnter(eng::Collider& other) {
    // Touching anything with another tag leaves the bullet flying.
    if (!StopsAt(other.Tag())) return;
    Instantiate(EffectDestroy, gameObject().Position(), 0);
    Destroy(&gameObject());
}

void SimpleBullet::Optimize() {
    // Unless the lifetime reports its end, this call leaves the bullet alive.
    if (!lifetime_.Ends()) return;
    Destroy(&gameObject());
}

ZS_REGISTER_COMPONENT(SimpleBullet);
