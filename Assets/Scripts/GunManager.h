#pragma once
#include "Graphics.h"
#include "Registry.h"
#include "Ui.h"
#include "WeaponCatalogue.h"

#include <vector>

class PlayerRotation;
class StatisticManager;

// The loadout of the match: applies the weapons the shop stored, shows the
// current weapon's model, the character's pose and the weapon icon, and
// cycles the weapon types when the switch button is pressed.
class GunManager : public eng::Behaviour<GunManager> {
  public:
    int _gunIndex = 1;
    int _whatGun = 0;
    int _whatAR = 0;
    int _whatKnife = 0;
    int ChoosedCharacter = 0;
    std::vector<int> ChoosedGun, ChoosedAR, ChoosedKnife; // the stored flags, one a catalogue weapon
    bool Died = false;
    eng::Ref<eng::SpriteRenderer> _playerRenderer;
    eng::Sprite _player_Gun, _player_AR, _player_Knife;
    eng::Sprite _soldier_Gun, _soldier_AR, _soldier_Knife;
    eng::Sprite _builder_Gun, _builder_AR, _builder_Knife, _builder_Barrel;
    eng::Sprite _grenade, _barrel;
    eng::Ref<eng::Image> CurrentGunIcon;
    eng::Refs<eng::GameObject> Guns, ARs, Knifes; // each catalogue weapon's model: filled from the catalogue
    eng::Ref<eng::GameObject> Grenade, Barrel;
    eng::Ref<eng::GameObject> SpecialBulletsCounter;
    eng::Ref<PlayerRotation> PR;
    eng::Ref<StatisticManager> SM;
    eng::Ref<eng::Text> SpecialCounter;

    void DeclareFields(eng::FieldVisitor& f) override;
    static void DeclareOperations(eng::OperationList<GunManager>& ops);
    void OnCreate() override;

    void GunInitialize(int index);
    void ChangeGun();

  private:
    void ScanFlags(const WeaponCatalogue& catalogue, WeaponType type, std::vector<int>& flags, int& equipped);
    const eng::Sprite* IconOf(WeaponType type, int index) const;
    void TakeUp(WeaponType type, int index, const eng::Sprite& base, const eng::Sprite& soldier,
                const eng::Sprite& builder);
    void HideModels();
    void SetCharacterSprite(const eng::Sprite& base, const eng::Sprite& soldier, const eng::Sprite& builder);
    void SetIcon(const eng::Sprite* sprite);
    void FitIcon();
    void ShowSpecialCounter(bool shown);
};
