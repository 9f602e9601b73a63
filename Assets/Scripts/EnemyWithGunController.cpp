/*
 * Walks a zombie towards the player and, once within kRange, holds it there and fires on a timer.
 * Update measures the distance each frame and leaves it in _distance. The PlayerDamage loop,
 * started at creation, reads that value once every _cooldown seconds and either calls Shoot or
 * clears the gun's Shot flag. Contacts that carry damage go to zombie::Hit, and a true result
 * leads to Die, which stops the loop.
 */
#include "EnemyWithGunController.h"

#include "CameraShake.h"
#include "GameObject.h"
#include "Random.h"
#include "StatisticManager.h"

#include <cmath>

void EnemyWithGunController::DeclareFields(eng::FieldVisitor& f) {
    f.Optional("player", player);
    f("BulletSpawner", BulletSpawner);
    f.Optional("CS", CS);
    f.Optional("EnemieAnimator", EnemieAnimator);
    f("GunAnimator", GunAnimator);
    f.Optional("SR", SR);
    f.Optional("SM", SM);
    f("_speed", _speed);
    f("_distance", _distance);
    f("_cooldown", _cooldown);
    f("_maxSpeed", _maxSpeed);
    zombie::DeclareWounds(f, *this);
    f("EnemieBullet", EnemieBullet);
    f("SelfGun", SelfGun);
    f("ZombieSource", ZombieSource);
    f("SFX", SFX);
    f("_isDead", _isDead);
}

void EnemyWithGunController::OnCreate() {
    eng::GameObject* camera = FindWithTag("MainCamera");
    CS = camera ? camera->GetComponent<CameraShake>() : nullptr;
    // Has to be found before the loop starts below, because its first turn reads it.
    SM = camera ? camera->GetComponent<StatisticManager>() : nullptr;
    player = FindWithTag("Player");
    zombie::FindOwnParts(*this);
    // The first turn runs now, on the distance the template starts with.
    StartSequence("PlayerDamage", PlayerDamage());
}

void EnemyWithGunController::Update() {
    if (!player) return;
    const eng::Vec2 p = player->Position().xy();
    const eng::Vec2 q = gameObject().Position().xy();
    const eng::Vec2 toPlayer = p - q;
    const float dist = std::sqrt(toPlayer.x * toPlayer.x + toPlayer.y * toPlayer.y);
    // Worked out afresh each frame, so the zero set by a pause does not last. At exactly 10 the
    // zombie stands, matching the loop's own range test; at 10.1 it walks at 5.
    _speed = dist > kRange ? kWalkSpeed : 0;
    _distance = dist;
    // Unlike the melee zombie it keeps facing the player while the match is paused.
    if (!_isDead) {
        gameObject().SetRotation(eng::AngleDeg(toPlayer));
        if (RB) RB->SetVelocity((p - RB->Position()).Normalized() * _speed);
    }
    // Comes after the steering, so it overrides the velocity just set.
    if (SM && SM->Paused && RB) {
        _speed = 0;
        RB->SetVelocity({0, 0});
    }
}

eng::Sequence EnemyWithGunController::PlayerDamage() {
    for (;;) {
        // A turn that falls in a pause is skipped, not postponed: the next chance comes a whole
        // _cooldown later. Without vitals it does not fire at all.
        if (SM && SM->_hp > 0 && !SM->Paused) {
            if (_distance <= kRange)
                Shoot();
            else if (GunAnimator)
                GunAnimator->SetBool("Shot", false);
        }
        co_await eng::WaitForSeconds(_cooldown);
    }
}

void EnemyWithGunController::Shoot() {
    if (GunAnimator) GunAnimator->SetBool("Shot", true);
    if (!SFX.empty()) {
        int k = PresentationRand().Range(0, static_cast<int>(SFX.size()));
        if (ZombieSource) {
            ZombieSource->SetClip(SFX[k]);
            ZombieSource->Play();
        }
    }
    // No direction is passed on: the bullet aims itself, on creation, at where the player then
    // stands.
    if (EnemieBullet && BulletSpawner) Instantiate(EnemieBullet, BulletSpawner->Position(), 0);
}

void EnemyWithGunController::OnTriggerEnter(eng::Collider& other) {
    if (!contacts_.Begins(other)) return;
    const int r = Rand().Range(0, 4);
    if (_isDead) return;
    // Touching the player does nothing: this one does not bite.
    if (int damage = zombie::DamageOf(other.Tag()); damage > 0 && zombie::Hit(*this, damage, r)) Die();
}

void EnemyWithGunController::OnTriggerExit(eng::Collider& other) {
    // There is no bite to stop here, but contacts_ is still told, since OnTriggerEnter relies on
    // its record.
    contacts_.Ends(other);
}

void EnemyWithGunController::Die() {
    zombie::FallDown(*this);
    _speed = 0;
    if (SelfGun) Destroy(SelfGun.get());
    // The loop has no exit of its own and does not look at _isDead, so it must be stopped from
    // outside or the corpse would go on firing.
    StopSequences("PlayerDamage");
    zombie::CountKill(*this);
}

ZS_REGISTER_COMPONENT(EnemyWithGunController);
