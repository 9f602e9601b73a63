/*
 * Turns the stored weapon choices into what the player is seen holding, and steps through the
 * weapon types. OnCreate reads the character, fills the model lists, scans the stored flags for
 * one index per catalogue type and shows the pistol. ChangeGun then picks the next type and passes
 * it to GunInitialize, which switches the models, pose and icon. GunInitialize leaves _gunIndex
 * alone, so its caller has to keep the two in step.
 */
#include "GunManager.h"

#include "GameObject.h"
#include "GameText.h"
#include "PlayerRotation.h"
#include "Profile.h"
#include "StatisticManager.h"
#include "Weapon.h"

#include <string>

namespace {

void SetShown(eng::Ref<eng::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// Shows entry `shown` of a set of weapon models and hides the others (-1 hides all).
void ShowOnly(eng::Refs<eng::GameObject>& models, int shown) {
    for (size_t i = 0; i < models.size(); ++i)
        if (eng::GameObject* model = models[i].get()) model->SetActive(static_cast<int>(i) == shown);
}

} // namespace

void GunManager::DeclareFields(eng::FieldVisitor& f) {
    f("_gunIndex", _gunIndex);
    f("_whatGun", _whatGun);
    f("_whatAR", _whatAR);
    f("_whatKnife", _whatKnife);
    f("ChoosedCharacter", ChoosedCharacter);
    f("ChoosedGun", ChoosedGun);
    f("ChoosedAR", ChoosedAR);
    f("ChoosedKnife", ChoosedKnife);
    f("Died", Died);
    f.Optional("_playerRenderer", _playerRenderer);
    f("_player_Gun", _player_Gun);
    f("_player_AR", _player_AR);
    f("_player_Knife", _player_Knife);
    f("_soldier_Gun", _soldier_Gun);
    f("_soldier_AR", _soldier_AR);
    f("_soldier_Knife", _soldier_Knife);
    f("_builder_Gun", _builder_Gun);
    f("_builder_AR", _builder_AR);
    f("_builder_Knife", _builder_Knife);
    f("_builder_Barrel", _builder_Barrel);
    f("_grenade", _grenade);
    f("_barrel", _barrel);
    f.Optional("CurrentGunIcon", CurrentGunIcon);
    f("Guns", Guns);
    f("ARs", ARs);
    f("Knifes", Knifes);
    f.Optional("Grenade", Grenade);
    f.Optional("Barrel", Barrel);
    f.Optional("SpecialBulletsCounter", SpecialBulletsCounter);
    f.Optional("PR", PR);
    f.Optional("SM", SM);
    f.Optional("SpecialCounter", SpecialCounter);
}

void GunManager::DeclareOperations(eng::OperationList<GunManager>& ops) {
    ops("GunInitialize", &GunManager::GunInitialize);
    ops("ChangeGun", &GunManager::ChangeGun);
}

// Reads one stored flag for each catalogue weapon of the type and makes the flagged one the
// equipped one. The loop does not stop at a match, so the last flag equal to 1 wins: flags 1, 0, 1
// leave equipped at 2, after ChangeCoolDown has run for 0 and then for 2. With no flag set,
// equipped keeps the value it came in with. The type must be one WeaponKindOf knows, as its result
// is dereferenced at once.
void GunManager::ScanFlags(const WeaponCatalogue& catalogue, WeaponType type, std::vector<int>& flags,
                           int& equipped) {
    const WeaponKind& kind = *WeaponKindOf(type);
    flags.assign(static_cast<size_t>(catalogue.Count(type)), 0);
    for (size_t i = 0; i < flags.size(); ++i) {
        flags[i] = Prefs().GetInt(kind.Chosen(static_cast<int>(i)));
        if (flags[i] != 1) continue;
        equipped = static_cast<int>(i);
        if (PR) PR->ChangeCoolDown(type, equipped);
    }
}

// The result points at the Icon inside the Weapon itself, not at a copy, so it relies on that
// Weapon outliving the temporary catalogue used to find it. Null means the catalogue has no such
// index, and SetIcon then keeps the icon already showing.
const eng::Sprite* GunManager::IconOf(WeaponType type, int index) const {
    const Weapon* weapon = WeaponCatalogue(scene()).Find(type, index);
    return weapon ? &weapon->Icon : nullptr;
}

void GunManager::OnCreate() {
    ShowSpecialCounter(false);
    ChoosedCharacter = Prefs().GetInt("Character");
    // Dropped before the search, so that without an object tagged "Player" the reference is empty
    // and SetCharacterSprite does nothing, rather than drawing on whatever the field held before.
    _playerRenderer.Clear();
    if (eng::GameObject* player = FindWithTag("Player"))
        _playerRenderer = player->GetComponent<eng::SpriteRenderer>();
    const WeaponCatalogue catalogue(scene());
    // The lists must be filled before GunInitialize below, because ShowOnly can only show or hide
    // the models they hold.
    catalogue.TakeParts(Guns, gameObject(), kPistol, &Weapon::Model);
    catalogue.TakeParts(ARs, gameObject(), kRifle, &Weapon::Model);
    catalogue.TakeParts(Knifes, gameObject(), kMelee, &Weapon::Model);
    // A match starts with the pistol, whatever value the field was loaded with.
    _gunIndex = kPistol;
    ScanFlags(catalogue, kPistol, ChoosedGun, _whatGun);
    ScanFlags(catalogue, kRifle, ChoosedAR, _whatAR);
    ScanFlags(catalogue, kMelee, ChoosedKnife, _whatKnife);
    GunInitialize(_gunIndex);
}

void GunManager::ShowSpecialCounter(bool shown) {
    SetShown(SpecialBulletsCounter, shown);
}

// Picks one of three poses by character: 0 base, 1 soldier, 2 builder. Another stored number
// matches none and leaves the current sprite in place.
void GunManager::SetCharacterSprite(const eng::Sprite& base, const eng::Sprite& soldier,
                                    const eng::Sprite& builder) {
    if (!_playerRenderer) return;
    if (ChoosedCharacter == 0) _playerRenderer->sprite = base;
    if (ChoosedCharacter == 1) _playerRenderer->sprite = soldier;
    if (ChoosedCharacter == 2) _playerRenderer->sprite = builder;
}

void GunManager::SetIcon(const eng::Sprite* sprite) {
    if (!CurrentGunIcon || !sprite) return;
    CurrentGunIcon->sprite = *sprite;
}

// Called after SetIcon, so that the image takes the size of the new sprite and not of the previous
// one.
void GunManager::FitIcon() {
    if (CurrentGunIcon) CurrentGunIcon->SetNativeSize();
}

// A catalogue weapon in hand: the special weapons put away, the character's pose, the weapon's icon
// and its model alone among all the models.
void GunManager::TakeUp(WeaponType type, int index, const eng::Sprite& base, const eng::Sprite& soldier,
                        const eng::Sprite& builder) {
    SetShown(Grenade, false);
    SetShown(Barrel, false);
    SetCharacterSprite(base, soldier, builder);
    SetIcon(IconOf(type, index));
    if (PR) PR->ChangeAnimators(type, index);
    FitIcon();
    ShowOnly(Guns, type == kPistol ? index : -1);
    ShowOnly(ARs, type == kRifle ? index : -1);
    ShowOnly(Knifes, type == kMelee ? index : -1);
}

// Shows the weapon type given by index. An index that matches no case changes nothing on screen.
// The grenade and the barrel are not looked up in the catalogue: they have their own objects and
// icons, and their cases do not touch the animators.
void GunManager::GunInitialize(int index) {
    switch (index) {
    case kMelee:
        TakeUp(kMelee, _whatKnife, _player_Knife, _soldier_Knife, _builder_Knife);
        break;
    case kPistol:
        TakeUp(kPistol, _whatGun, _player_Gun, _soldier_Gun, _builder_Gun);
        break;
    case kRifle:
        TakeUp(kRifle, _whatAR, _player_AR, _soldier_AR, _builder_AR);
        break;
    case kGrenade:
        SetShown(Grenade, true);
        SetShown(Barrel, false);
        // The same sprite is passed for all three characters, so the grenade pose does not depend
        // on ChoosedCharacter; the barrel case does likewise with its own sprite.
        SetCharacterSprite(_soldier_Knife, _soldier_Knife, _soldier_Knife);
        SetIcon(&_grenade);
        FitIcon();
        HideModels();
        break;
    case kBarrel:
        SetShown(Barrel, true);
        SetCharacterSprite(_builder_Barrel, _builder_Barrel, _builder_Barrel);
        SetIcon(&_barrel);
        FitIcon();
        HideModels();
        break;
    default:
        break;
    }
}

void GunManager::HideModels() {
    ShowOnly(Guns, -1);
    ShowOnly(ARs, -1);
    ShowOnly(Knifes, -1);
}

// Moves on to the next weapon type. The step by one relies on melee, pistol and rifle having
// consecutive values in that order. After the rifle the character decides: 0 goes straight back to
// melee, 1 takes the grenade first and 2 the barrel, so a soldier cycles melee, pistol, rifle,
// grenade, melee.
void GunManager::ChangeGun() {
    if (Died) return;
    int next;
    // The special weapons end the cycle, so they return to melee by name instead of by adding one,
    // and their counter goes away with them.
    if (_gunIndex == kGrenade || _gunIndex == kBarrel) {
        next = kMelee;
        ShowSpecialCounter(false);
    } else {
        next = _gunIndex + 1;
        if (next > kRifle) {
            if (ChoosedCharacter == 0) {
                next = kMelee;
                ShowSpecialCounter(false);
            } else if (ChoosedCharacter == 1) {
                next = kGrenade;
                ShowSpecialCounter(true);
                // This class writes the count only at the moment of the switch. The barrel branch
                // below does the same.
                if (SpecialCounter && SM)
                    SpecialCounter->SetText(GameText::Fill(GameText::Say(*this, "hud.grenades"), "count",
                                                           StatisticManager::CountText(SM->_grenades)));
            } else if (ChoosedCharacter == 2) {
                next = kBarrel;
                ShowSpecialCounter(true);
                if (SpecialCounter && SM)
                    SpecialCounter->SetText(GameText::Fill(GameText::Say(*this, "hud.barrels"), "count",
                                                           StatisticManager::CountText(SM->_barrels)));
            }
        }
    }
    _gunIndex = next;
    GunInitialize(_gunIndex);
}

ZS_REGISTER_COMPONENT(GunManager);
