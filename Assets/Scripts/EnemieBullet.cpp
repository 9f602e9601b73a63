#include "EnemieBullet.h"

#include "DamageMarks.h"
#include "GameObject.h"
#include "Launch.h"
#include "StatisticManager.h"

void EnemieBullet::DeclareFields(eng::FieldVisitor& f) {
    f("_speed", _speed);
    f.Optional("RB", RB);
    f.Optional("SM", SM);
    f.Optional("Target", Target);
    f("targetPosition", targetPosition);
}

void EnemieBullet::OnCreate() {
    Target = FindWithTag("Player");
    SM = Launch::OnMainCamera<StatisticManager>(*this);
    RB = GetComponent<eng::Body>();
    origin_ = gameObject().Position().xy();
    if (Target) targetPosition = Target->Position().xy();
    // The slug is drawn flying +x: point it along its flight, which never turns.
    const eng::Vec2 heading = targetPosition - gameObject().Position().xy();
    if (heading.Length() > eng::kTinyLength) gameObject().SetRotation(eng::AngleDeg(heading));
    Launch::Arm(*this, lifetime_, &EnemieBullet::Optimize, kLifetime);
}

void EnemieBullet::Update() {
    if (RB) RB->SetVelocity((targetPosition - RB->Position()).Normalized() * _speed);
}

void EnemieBullet::OnTriggerEnter(eng::Collider& other) {
    // Once spent, the bullet is gone for the rest of the step's contacts too.
    if (gameObject().PendingDestroy()) return;
    if (other.Tag() == "Obstacle") Destroy(&gameObject());
    if (other.Tag() == "Player") {
        if (SM) SM->TakeDamage(kDamage);
        DamageMarks::Tell(SM.get(), origin_);
        Destroy(&gameObject());
    }
}

void EnemieBullet::Optimize() {
    if (!lifetime_.Ends()) return;
    Destroy(&gameObject());
}

ZS_REGISTER_COMPONENT(EnemieBullet);
