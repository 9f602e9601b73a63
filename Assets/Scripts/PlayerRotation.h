#pragma once
#include "Animator.h"
#include "Audio.h"
#include "Registry.h"
#include "Ui.h"
#include "WeaponCatalogue.h"

#include <string>

class AimAssist;
class GunManager;
class StatisticManager;

// Turns the character towards the aiming stick and, while the stick is held,
// fires the current weapon. The firing loop is two delayed calls, `Shot` and
// `ShotCoolDown`, that schedule each other, so exactly one is ever pending.
class PlayerRotation : public eng::Behaviour<PlayerRotation> {
  public:
    eng::Ref<eng::Joystick> _JoystickRotation;
    eng::TemplateRef Bullet, KnifeBullet, Grenade, Barrel, ShootEffect;
    eng::Ref<eng::GameObject> GrenadeSpawn, BarrelSpawn;
    // Each catalogue weapon's muzzle and model, in catalogue order: filled from the catalogue.
    eng::Refs<eng::GameObject> GunsBulletsSpawn, ARsBulletsSpawn, KnifesBulletSpawn;
    bool Cooldown = false; // the trigger is held
    bool Limit = true;     // ready to attack at the next `Shot`
    bool Died = false;
    float CoolDownGun = 0.5f, CoolDownAR = 0.19f, CoolDownKnife = 0.3f;
    eng::Ref<eng::Animator> Gun_Animator, AR_Animator, Knife_Animator;
    eng::Refs<eng::GameObject> Guns, ARs, Knifes;
    eng::Ref<GunManager> GM;
    eng::Ref<StatisticManager> SM;
    eng::Ref<eng::AudioSource> AudioSourceShot;
    eng::AudioClips ShotClips;
    eng::AudioClip KnifeShot;
    float offset = 0;

    // Recovery time of a catalogue weapon after an attack; -1 for a number that is none.
    float RecoveryTime(int type, int index) const;

    void DeclareFields(eng::FieldVisitor& f) override;
    bool Validate(std::string& error) override;
    void OnCreate() override;
    void Update() override;

    // `type` is a WeaponType.
    void ChangeCoolDown(int type, int index);
    void ChangeAnimators(int type, int index);

  private:
    void Shot();
    void ShotCoolDown();
    void FireBullet(eng::Refs<eng::GameObject>& muzzles, int entry, float coolDown,
                    eng::Ref<eng::Animator>& animator);
    AimAssist* assist_ = nullptr; // on the character's object: bends pistol and rifle shots a little
    void Assist(eng::GameObject& bullet);
    void PlayRandomShotSound();
    void SetShot(eng::Ref<eng::Animator>& animator, bool value);
    int WeaponType() const;
    void TakeWeaponsFromCatalogue();
};
