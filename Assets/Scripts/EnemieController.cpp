/*
 * Steers a zombie at the player each frame and turns trigger contacts into bites given and wounds
 * taken. Touching the player starts the PlayerDamage sequence, which is stopped when the touch
 * ends. A contact whose tag carries damage goes to zombie::Hit, and a true result leads to Die.
 * While the vitals report a pause, both the movement and the bites are held.
 */
#include "EnemieController.h"

#include "CameraShake.h"
#include "DamageMarks.h"
#include "GameObject.h"
#include "Random.h"
#include "StatisticManager.h"

void EnemieController::DeclareFields(eng::FieldVisitor& f) {
    f.Optional("player", player);
    f.Optional("SM", SM);
    f.Optional("CS", CS);
    f.Optional("EnemieAnimator", EnemieAnimator);
    f.Optional("SR", SR);
    f("_speed", _speed);
    f("_maxSpeed", _maxSpeed);
    zombie::DeclareWounds(f, *this);
    f("_isTouch", _isTouch);
    f("_isDead", _isDead);
    f("_isBoss", _isBoss);
}

void EnemieController::OnCreate() {
    _speed = _maxSpeed;
    eng::GameObject* camera = FindWithTag("MainCamera");
    CS = camera ? camera->GetComponent<CameraShake>() : nullptr;
    player = FindWithTag("Player");
    SM = camera ? camera->GetComponent<StatisticManager>() : nullptr;
    zombie::FindOwnParts(*this);
    if (ZombieVoices* voices = zombie::VoicesOf(*this); voices && _isBoss) voices->BossArrived();
}

void EnemieController::Update() {
    if (!player || !SM) return;
    const eng::Vec2 p = player->Position().xy();
    const eng::Vec2 q = gameObject().Position().xy();
    if (!_isDead && !SM->Paused) {
        gameObject().SetRotation(eng::AngleDeg(p - q));
        if (RB) RB->SetVelocity((p - RB->Position()).Normalized() * _speed);
    }
    // Skipping the steering alone would leave the last velocity on the body, so a pause has to
    // clear it.
    if (SM->Paused && RB) {
        _speed = 0;
        RB->SetVelocity({0, 0});
    }
    // Comes after the steering, so the first frame after a pause still steers with speed 0 and the
    // zombie runs again from the next one.
    if (!SM->Paused) _speed = _maxSpeed;
}

void EnemieController::OnTriggerEnter(eng::Collider& other) {
    if (!contacts_.Begins(other)) return;
    // One draw for every contact, whatever touched us: the blood splash of a hit.
    const int r = Rand().Range(0, 4);
    // Tested after the draw, so touching a corpse uses up a random number too; moving this up
    // would shift the later draws.
    if (_isDead) return;
    if (other.Tag() == "Player") {
        _isTouch = true;
        StartSequence("PlayerDamage", PlayerDamage());
    }
    if (int damage = zombie::DamageOf(other.Tag()); damage > 0 && zombie::Hit(*this, damage, r)) Die();
}

void EnemieController::OnTriggerExit(eng::Collider& other) {
    if (!contacts_.Ends(other)) return;
    if (other.Tag() != "Player") return;
    _isTouch = false;
    if (_isBoss && EnemieAnimator) EnemieAnimator->SetBool("Attack", false);
    // Ends the loop during its wait. Otherwise a quick second touch could set _isTouch again
    // before the old loop woke, and two loops would bite at once.
    StopSequences("PlayerDamage");
}

// A bite at once and then every two seconds of match time while the touch lasts.
// A pause holds the bite and its rhythm: the match goes on where it stood.
eng::Sequence EnemieController::PlayerDamage() {
    do {
        while (SM && SM->Paused) {
            if (SM->MatchOver()) co_return;
            co_await eng::NextFrame{};
        }
        if (_isBoss && EnemieAnimator) EnemieAnimator->SetBool("Attack", true);
        if (SM) SM->TakeDamage(kBite);
        DamageMarks::Tell(SM.get(), gameObject().Position().xy());
        if (ZombieVoices* voices = zombie::VoicesOf(*this)) voices->Bite();
        if (Rand().Range(0, 4) == 0 && BloodEffect && player) Instantiate(BloodEffect, player->Position(), 0);
        co_await eng::WaitForSeconds(kBiteEvery);
        // The match may have ended during the wait; leaving here prevents one more bite.
        if (SM && SM->MatchOver()) co_return;
    } while (_isTouch);
}

void EnemieController::Die() {
    zombie::FallDown(*this);
    _speed = 0;
    zombie::CountKill(*this);
}

ZS_REGISTER_COMPONENT(EnemieController);
