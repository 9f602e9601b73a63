#include "SimpleBullet.h"

#include "GameObject.h"

void SimpleBullet::DeclareFields(eng::FieldVisitor& f) {
    f("_speed", _speed);
    f.Optional("EffectDestroy", EffectDestroy);
    f.Optional("RB", RB);
    f.Optional("Target", Target);
    f("targetPosition", targetPosition);
}

eng::Vec2 SimpleBullet::AimingPoint(const eng::Component& projectile, eng::Ref<eng::GameObject>& target) {
    target = projectile.FindWithTag("FirePoint");
    // With no aiming point in the scene the projectile stays where it appeared.
    return target ? target->Position().xy() : projectile.gameObject().Position().xy();
}

void SimpleBullet::HeadFor(eng::Body& body, eng::Vec2 point, float speed) {
    eng::Vec2 d = point - body.Position();
    body.SetVelocity(d.Length() > eng::kTinyLength ? d.Normalized() * speed : eng::Vec2{0, 0});
}

void SimpleBullet::OnCreate() {
    targetPosition = AimingPoint(*this, Target);
    RB = GetComponent<eng::Body>();
    lifetime_.Start(*this);
    Invoke("Optimize", &SimpleBullet::Optimize, kLifetime);
}

void SimpleBullet::Update() {
    if (RB) HeadFor(*RB, targetPosition, _speed);
}

void SimpleBullet::OnTriggerEnter(eng::Collider& other) {
    if (!StopsAt(other.Tag())) return;
    Instantiate(EffectDestroy, gameObject().Position(), 0);
    Destroy(&gameObject());
}

void SimpleBullet::Optimize() {
    if (!lifetime_.Ends()) return;
    Destroy(&gameObject());
}

ZS_REGISTER_COMPONENT(SimpleBullet);
