#include "KnifeCollider.h"

#include "GameObject.h"
#include "Physics.h"
#include "SimpleBullet.h"

void KnifeCollider::OnCreate() {
    Invoke("Optimize", &KnifeCollider::Optimize, SimpleBullet::kLifetime);
}

void KnifeCollider::OnTriggerEnter(eng::Collider& other) {
    if (other.Tag() == "Enemie" || other.Tag() == "Obstacle") Destroy(&gameObject());
}

void KnifeCollider::Optimize() {
    Destroy(&gameObject());
}

ZS_REGISTER_COMPONENT(KnifeCollider);
