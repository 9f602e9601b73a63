#pragma once
#include "Animator.h"
#include "Audio.h"
#include "Graphics.h"
#include "Physics.h"
#include "Registry.h"
#include "ZombieRules.h"

class CameraShake;
class StatisticManager;

// A zombie with a gun: walks at the player until it is within range, then
// stands and fires an enemy bullet every `_cooldown` seconds. It takes hits
// and dies like the melee zombie, and drops its gun when it does.
class EnemyWithGunController : public eng::Behaviour<EnemyWithGunController> {
  public:
    eng::Ref<eng::GameObject> player;
    eng::Ref<eng::GameObject> BulletSpawner;
    eng::Ref<CameraShake> CS;
    eng::Ref<eng::Animator> EnemieAnimator;
    eng::Ref<eng::Animator> GunAnimator;
    eng::Ref<eng::SpriteRenderer> SR;
    eng::Ref<StatisticManager> SM;
    float _speed = 0;
    float _distance = 0;
    float _cooldown = 0;
    float _maxSpeed = 0;
    int _hp = 0;
    eng::Ref<eng::Body> RB;
    eng::Ref<eng::CircleCollider> CC, CC1;
    eng::Templates Drop;
    eng::TemplateRef BloodEffect;
    eng::TemplateRef DeadEffect;
    eng::TemplateRef EnemieBullet;
    eng::Ref<eng::GameObject> SelfGun;
    eng::Ref<eng::AudioSource> ZombieSource;
    eng::AudioClips SFX;
    bool _isDead = false;

    static constexpr float kRange = 10;
    static constexpr float kWalkSpeed = 5;

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

  private:
    eng::Sequence PlayerDamage(); // the shooting loop
    void Shoot();
    void Die();

    zombie::Contacts contacts_;
};
