#include "Launch.h"

eng::Vec2 Launch::AimingPoint(const eng::Component& projectile, eng::Ref<eng::GameObject>& target) {
    target = projectile.FindWithTag("FirePoint");
    // With no aiming point in the scene the projectile stays where it appeared.
    return target ? target->Position().xy() : projectile.gameObject().Position().xy();
}

void Launch::HeadFor(eng::Body& body, eng::Vec2 point, float speed) {
    eng::Vec2 d = point - body.Position();
    body.SetVelocity(d.Length() > eng::kTinyLength ? d.Normalized() * speed : eng::Vec2{0, 0});
}
