/*
 * Turns the character with the aiming stick and fires the weapon in hand through a repeating pair
 * of timed calls. Update does not fire: it turns the character and sets Cooldown, which here means
 * that the stick is held. Shot fires if Limit says the weapon is ready, then clears Limit and
 * books ShotCoolDown, which sets Limit again and books the next Shot. The weapon lists have to be
 * filled from the catalogue before the first Shot, because firing looks up its muzzle there.
 */
#include "PlayerRotation.h"

#include "AimAssist.h"
#include "GameObject.h"
#include "GunManager.h"
#include "Random.h"
#include "SimpleBullet.h"
#include "StatisticManager.h"
#include "Weapon.h"
#include "WeaponCatalogue.h"

namespace {

// Recovery after a grenade or a barrel, which have no cooldown field of their own.
constexpr float kSpecialRecovery = 0.5f;
// Wait after a round of Shot in which nothing was fired.
constexpr float kIdleRecovery = 1;

// The entry of a list of scene objects, or null when the index matches none.
eng::GameObject* Entry(eng::Refs<eng::GameObject>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[index].get();
}

} // namespace

float PlayerRotation::RecoveryTime(int type, int index) const {
    const Weapon* weapon = WeaponCatalogue(scene()).Find(type, index);
    // -1 marks a weapon the catalogue does not know; ChangeCoolDown tests for it.
    return weapon ? weapon->Recovery : -1;
}

bool PlayerRotation::Validate(std::string& error) {
    // The catalogue's answer is both message and verdict: an empty text means that no part is
    // missing.
    error = WeaponCatalogue(scene()).MissingParts(gameObject());
    return error.empty();
}

// The models and muzzles of the weapons, in catalogue order: a weapon's number picks its own.
void PlayerRotation::TakeWeaponsFromCatalogue() {
    const WeaponCatalogue catalogue(scene());
    catalogue.TakeParts(Guns, gameObject(), kPistol, &Weapon::Model);
    catalogue.TakeParts(ARs, gameObject(), kRifle, &Weapon::Model);
    catalogue.TakeParts(Knifes, gameObject(), kMelee, &Weapon::Model);
    catalogue.TakeParts(GunsBulletsSpawn, gameObject(), kPistol, &Weapon::Muzzle);
    catalogue.TakeParts(ARsBulletsSpawn, gameObject(), kRifle, &Weapon::Muzzle);
    catalogue.TakeParts(KnifesBulletSpawn, gameObject(), kMelee, &Weapon::Muzzle);
}

void PlayerRotation::DeclareFields(eng::FieldVisitor& f) {
    f.Optional("_JoystickRotation", _JoystickRotation);
    f.Optional("Bullet", Bullet);
    f.Optional("KnifeBullet", KnifeBullet);
    f.Optional("Grenade", Grenade);
    f.Optional("Barrel", Barrel);
    f.Optional("ShootEffect", ShootEffect);
    f.Optional("GrenadeSpawn", GrenadeSpawn);
    f.Optional("BarrelSpawn", BarrelSpawn);
    f("GunsBulletsSpawn", GunsBulletsSpawn);
    f("ARsBulletsSpawn", ARsBulletsSpawn);
    f("KnifesBulletSpawn", KnifesBulletSpawn);
    f("Cooldown", Cooldown);
    f("Limit", Limit);
    f("Died", Died);
    f("CoolDownGun", CoolDownGun);
    f("CoolDownAR", CoolDownAR);
    f("CoolDownKnife", CoolDownKnife);
    f.Optional("Gun_Animator", Gun_Animator);
    f.Optional("AR_Animator", AR_Animator);
    f.Optional("Knife_Animator", Knife_Animator);
    f("Guns", Guns);
    f("ARs", ARs);
    f("Knifes", Knifes);
    f.Optional("GM", GM);
    f.Optional("SM", SM);
    f.Optional("AudioSourceShot", AudioSourceShot);
    f("ShotClips", ShotClips);
    f("KnifeShot", KnifeShot);
    f("offset", offset);
}

int PlayerRotation::WeaponType() const {
    // Without a mode controller the character counts as holding a pistol.
    return GM ? GM->_gunIndex : kPistol;
}

void PlayerRotation::SetShot(eng::Ref<eng::Animator>& animator, bool value) {
    if (animator) animator->SetBool("Shot", value);
}

void PlayerRotation::OnCreate() {
    TakeWeaponsFromCatalogue();
    assist_ = GetComponent<AimAssist>();
    // Starts the firing cycle; from here on the timers keep it going.
    Shot();
}

void PlayerRotation::Update() {
    // Held is held, straight up and down included; a paused match neither turns nor fires.
    const bool held = _JoystickRotation && _JoystickRotation->Held();
    if (!held || Died || (SM && SM->Paused)) {
        // Only the wish to fire ends here. A booked timer runs on, so letting go and pressing
        // again does not shorten a recovery.
        Cooldown = false;
        switch (WeaponType()) {
        case kMelee:
            SetShot(Knife_Animator, false);
            break;
        case kPistol:
            SetShot(Gun_Animator, false);
            break;
        case kRifle:
            SetShot(AR_Animator, false);
            break;
        default:
            break;
        }
        return;
    }
    // The stick can be used without a check, because held is true only when there is one.
    const eng::Vec2 aim{_JoystickRotation->Horizontal(), _JoystickRotation->Vertical()};
    // A finger resting on the stick's centre fires the way the character already faces.
    if (aim.Length() > eng::kTinyLength) gameObject().SetRotation(eng::AngleDeg(aim) + offset);
    Cooldown = true;
}

void PlayerRotation::PlayRandomShotSound() {
    int index = PresentationRand().Range(0, 3);
    // Fewer than three clips is allowed: with two, a draw of 2 plays nothing.
    if (!AudioSourceShot || static_cast<size_t>(index) >= ShotClips.size()) return;
    AudioSourceShot->SetClip(ShotClips[index]);
    AudioSourceShot->Play();
}

void PlayerRotation::FireBullet(eng::Refs<eng::GameObject>& muzzles, int entry, float coolDown,
                                eng::Ref<eng::Animator>& animator) {
    PlayRandomShotSound();
    // The muzzle decides only whether bullet and flash appear; sound, recovery, ammunition and
    // animation do not depend on it.
    if (eng::GameObject* muzzle = Entry(muzzles, entry)) {
        eng::GameObject* bullet = Instantiate(Bullet, muzzle->Position(), 0);
        if (bullet && assist_ && _JoystickRotation && AimAssist::Helps(Prefs(), *_JoystickRotation))
            Assist(*bullet);
        Instantiate(ShootEffect, muzzle->Position(), gameObject().Rotation());
    }
    Invoke("ShotCoolDown", &PlayerRotation::ShotCoolDown, coolDown);
    if (SM) SM->BulletsUse();
    SetShot(animator, true);
    // Clearing this keeps the later branches of the same Shot from firing or booking a second
    // timer.
    Limit = false;
}

// The bullet heads where it would, turned a little toward a zombie in the line of fire.
void PlayerRotation::Assist(eng::GameObject& bullet) {
    auto* flight = bullet.GetComponent<SimpleBullet>();
    if (!flight) return;
    // A bullet without a circle collider keeps the default filter; otherwise the aim help gets the
    // bullet's own layer and ignored layers.
    eng::LayerFilter shot;
    if (auto* collider = bullet.GetComponent<eng::CircleCollider>())
        shot = {collider->layer, collider->ignoreLayers};
    // Reads the target the bullet already has and writes the bent one back, so this must come
    // after the bullet is given its target.
    flight->targetPosition = assist_->Bend(bullet.Position().xy(), flight->targetPosition, shot);
}

void PlayerRotation::Shot() {
    // Out of bullets, or without vitals to count them, neither gun may stay in its firing
    // animation.
    if (!SM || SM->_bullets <= 0) {
        SetShot(Gun_Animator, false);
        SetShot(AR_Animator, false);
    }
    if (Cooldown) {
        // Bullets are checked here and used up in FireBullet. Without a mode controller the first
        // muzzle serves.
        if (WeaponType() == kPistol && Limit && SM && SM->_bullets > 0)
            FireBullet(GunsBulletsSpawn, GM ? GM->_whatGun : 0, CoolDownGun, Gun_Animator);
        if (WeaponType() == kRifle && Limit && SM && SM->_bullets > 0)
            FireBullet(ARsBulletsSpawn, GM ? GM->_whatAR : 0, CoolDownAR, AR_Animator);
        if (WeaponType() == kGrenade && Limit && SM && SM->_grenades > 0) {
            PlayRandomShotSound();
            if (GrenadeSpawn) Instantiate(Grenade, GrenadeSpawn->Position(), 0);
            // A throw's full cycle is 0.5 seconds here plus 1 second in ShotCoolDown, 1.5 in all.
            Invoke("ShotCoolDown", &PlayerRotation::ShotCoolDown, kSpecialRecovery);
            SM->GrenadeUse();
            Limit = false;
        }
        if (WeaponType() == kBarrel && Limit && SM && SM->_barrels > 0) {
            PlayRandomShotSound();
            if (BarrelSpawn) Instantiate(Barrel, BarrelSpawn->Position(), gameObject().Rotation());
            Invoke("ShotCoolDown", &PlayerRotation::ShotCoolDown, kSpecialRecovery);
            SM->BarrelUse();
            Limit = false;
        }
    }
    // A shot above has already booked its recovery; going on would book a second one and run two
    // cycles side by side.
    if (!Limit) return;
    // Melee comes after the ammunition weapons since it uses nothing up: a held stick and
    // readiness are enough.
    if (WeaponType() == kMelee && Cooldown) {
        if (AudioSourceShot) {
            AudioSourceShot->SetClip(KnifeShot);
            AudioSourceShot->Play();
        }
        SetShot(Knife_Animator, true);
        if (eng::GameObject* hitPoint = Entry(KnifesBulletSpawn, GM ? GM->_whatKnife : 0))
            Instantiate(KnifeBullet, hitPoint->Position(), 0);
        Invoke("ShotCoolDown", &PlayerRotation::ShotCoolDown, CoolDownKnife);
    } else {
        // Also reached with the stick held and the magazine empty, so the cycle keeps checking:
        // with a pistol, after 1 second plus 0.5.
        Invoke("ShotCoolDown", &PlayerRotation::ShotCoolDown, kIdleRecovery);
    }
    Limit = false;
}

void PlayerRotation::ShotCoolDown() {
    // Goes by the weapon in hand now, not the one that fired: changing from pistol to rifle during
    // recovery gives the rifle's shorter 0.1 second wait.
    switch (WeaponType()) {
    case kPistol:
        Limit = true;
        SetShot(Gun_Animator, false);
        Invoke("Shot", &PlayerRotation::Shot, 0.5f);
        break;
    case kRifle:
        Limit = true;
        Invoke("Shot", &PlayerRotation::Shot, 0.1f);
        break;
    case kGrenade:
    case kBarrel:
        Limit = true;
        Invoke("Shot", &PlayerRotation::Shot, 1);
        break;
    case kMelee:
        SetShot(Knife_Animator, false);
        Invoke("Shot", &PlayerRotation::Shot, 0.5f);
        Limit = true;
        break;
    default:
        break;
    }
}

void PlayerRotation::ChangeCoolDown(int type, int index) {
    float time = RecoveryTime(type, index);
    // An unknown weapon leaves the current times untouched. Otherwise the new time counts from the
    // next shot, as a booked timer keeps its delay.
    if (time < 0) return;
    if (type == kPistol) CoolDownGun = time;
    if (type == kRifle) CoolDownAR = time;
    if (type == kMelee) CoolDownKnife = time;
}

void PlayerRotation::ChangeAnimators(int type, int index) {
    eng::Refs<eng::GameObject>* models = type == kMelee    ? &Knifes
                                         : type == kPistol ? &Guns
                                         : type == kRifle  ? &ARs
                                                           : nullptr;
    // Grenades and barrels have no model list here, so the animators stay as they are.
    if (!models) return;
    eng::GameObject* model = Entry(*models, index);
    if (!model) return;
    eng::Animator* animator = model->GetComponent<eng::Animator>();
    // A model without an animator empties the reference, which SetShot then skips.
    if (type == kMelee) Knife_Animator = animator;
    if (type == kPistol) Gun_Animator = animator;
    if (type == kRifle) AR_Animator = animator;
}

ZS_REGISTER_COMPONENT(PlayerRotation);
