/*
 * Flies like the bullet and borrows its lifetime, but contact and timeout both lead to `Detonate`,
 * which spawns the blast, shakes the camera and removes the grenade.
 */
#include "SimpleGrenade.h"

#include "CameraShake.h"
#include "GameObject.h"
#include "Launch.h"
#include "Random.h"
#include "SimpleBullet.h"

void SimpleGrenade::DeclareFields(eng::FieldVisitor& f) {
    f("_speed", _speed);
    f.Optional("RB", RB);
    f.Optional("Target", Target);
    f.Optional("explosionEffect", explosionEffect);
    f("OutComes", OutComes);
    f.Optional("CS", CS);
    f("targetPosition", targetPosition);
}

void SimpleGrenade::OnCreate() {
    // Looked up at each throw, replacing any shaker set through the declared field.
    CS = Launch::OnMainCamera<CameraShake>(*this);
    Launch::AtAimingPoint(*this);
    Launch::Arm(*this, lifetime_, &SimpleGrenade::Optimize, SimpleBullet::kLifetime);
}

void SimpleGrenade::Update() {
    if (RB) Launch::HeadFor(*RB, targetPosition, _speed);
}

void SimpleGrenade::OnTriggerEnter(eng::Collider& other) {
    if (other.Tag() == "Enemie" || other.Tag() == "Obstacle") Detonate();
}

void SimpleGrenade::Detonate() {
    // A contact and the end of the lifetime can fall in the same frame: one blast only.
    if (gameObject().PendingDestroy()) return;
    const eng::Vec3 at = gameObject().Position();
    int pick = Rand().Range(0, 3);
    // A pick beyond the list adds no outcome: with two entries, a 2 leaves the explosion effect
    // alone. The number is drawn even when the list is empty.
    if (static_cast<size_t>(pick) < OutComes.size()) Instantiate(OutComes[pick], at, 0);
    Instantiate(explosionEffect, at, 0);
    if (CS) CS->TriggerShake(0.3f, 0.3f);
    Destroy(&gameObject());
}

void SimpleGrenade::Optimize() {
    // Running out of time still explodes, whereas a bullet just disappears.
    if (!lifetime_.Ends()) return;
    Detonate();
}

ZS_REGISTER_COMPONENT(SimpleGrenade);
