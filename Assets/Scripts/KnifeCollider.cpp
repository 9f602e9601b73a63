/*
 * Ends a melee hit object on contact or when its armed timer runs out, whichever comes first.
 */
#include "KnifeCollider.h"

#include "GameObject.h"
#include "Launch.h"
#include "Physics.h"
#include "SimpleBullet.h"

void KnifeCollider::OnCreate() {
    Launch::Arm(*this, lifetime_, &KnifeCollider::Optimize, SimpleBullet::kLifetime);
}

void KnifeCollider::OnTriggerEnter(eng::Collider& other) {
    if (other.Tag() == "Enemie" || other.Tag() == "Obstacle") Destroy(&gameObject());
}

void KnifeCollider::Optimize() {
    // In a match already decided the object stays in the picture.
    if (!lifetime_.Ends()) return;
    Destroy(&gameObject());
}

ZS_REGISTER_COMPONENT(KnifeCollider);
