#include "Barrel.h"

#include "CameraShake.h"
#include "GameObject.h"
#include "Launch.h"
#include "SimpleBullet.h"

void Barrel::DeclareFields(eng::FieldVisitor& f) {
    f("_speed", _speed);
    f.Optional("RB", RB);
    f.Optional("Target", Target);
    f.Optional("CS", CS);
    f("targetPosition", targetPosition);
}

void Barrel::OnCreate() {
    CS = Launch::OnMainCamera<CameraShake>(*this);
    Launch::AtAimingPoint(*this);
    Launch::Arm(*this, lifetime_, &Barrel::Optimize, SimpleBullet::kLifetime);
}

void Barrel::Update() {
    if (RB) Launch::HeadFor(*RB, targetPosition, _speed);
}

void Barrel::OnTriggerEnter(eng::Collider& other) {
    // Zombies feel the barrel by its tag; it rolls on through them.
    if (other.Tag() == "Obstacle") Burst();
}

void Barrel::Burst() {
    // An obstacle and the end of the lifetime can fall in the same frame: one burst only.
    if (gameObject().PendingDestroy()) return;
    // The shake runs on the camera, so it outlives the barrel.
    if (CS) CS->StartSequence("Shake", CS->Shake(0.3f, 0.3f));
    Destroy(&gameObject());
}

void Barrel::Optimize() {
    if (!lifetime_.Ends()) return;
    Burst();
}

ZS_REGISTER_COMPONENT(Barrel);
