#pragma once
#include "Animator.h"
#include "Graphics.h"
#include "Physics.h"
#include "Registry.h"
#include "ZombieRules.h"

class CameraShake;
class StatisticManager;

// A zombie that fights by touch: runs straight at the player, bites every two
// seconds while touching it, takes hits by the tag of what touched it and at
// zero hit points falls into a corpse that stays, sometimes with a pickup.
class EnemieController : public eng::Behaviour<EnemieController> {
  public:
    eng::Ref<eng::GameObject> player;
    eng::Ref<StatisticManager> SM;
    eng::Ref<CameraShake> CS;
    eng::Ref<eng::Animator> EnemieAnimator;
    eng::Ref<eng::SpriteRenderer> SR;
    float _speed = 0;
    float _maxSpeed = 0;
    int _hp = 0;
    eng::Ref<eng::Body> RB;
    eng::Ref<eng::CircleCollider> CC, CC1;
    eng::Templates Drop;
    eng::TemplateRef BloodEffect;
    eng::TemplateRef DeadEffect;
    bool _isTouch = false;
    bool _isDead = false;
    bool _isBoss = false;

    static constexpr int kBite = 5;
    static constexpr float kBiteEvery = 2;

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

  private:
    eng::Sequence PlayerDamage();
    void Die();

    zombie::Contacts contacts_;
};
