#include "KnifeCollider.h"

#include "GameObject.h"
#include "Physics.h"
#include "SimpleBullet.h"

void KnifeCollider::OnCreate() {
    lifetime_.Start(*this);
    Invoke("Optimize", &KnifeCollider::Optimize, SimpleBullet::kLifetime);
}

void KnifeCollider::OnTriggerEnter(eng::Collider& other) {
    if (other.Tag() == "Enemie" || other.Tag() == "Obstacle") Destroy(&gameObject());
}

void KnifeCollider::Optimize() {
    if (!lifetime_.Ends()) return;
    Destroy(&gameObject());
}

ZS_REGISTER_COMPONENT(KnifeCollider);
