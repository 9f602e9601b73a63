#pragma once
#include "Animator.h"
#include "BalanceShake.h"
#include "Registry.h"
#include "ShopSounds.h"
#include "Ui.h"
#include "WeaponCatalogue.h"

#include <string>
#include <vector>

// The weapon shop: browses pistols (category 0), assault rifles (1) and melee
// weapons (2), buys an item for 10 coins and equips one item of each category.
// The first opening ever equips the first item of each; that item is always owned.
class ChangeGunPanel : public eng::Behaviour<ChangeGunPanel> {
  public:
    std::vector<int> ChoosedGun = std::vector<int>(kPistols), ChoosedAR = std::vector<int>(kRifles),
                     ChoosedKnife = std::vector<int>(kMeleeWeapons);
    int _id = 0;
    int currentGun = 0;
    int Coins = 0;
    int Language = 0;
    int FirstOpen = 0;
    std::vector<int> ARcount = std::vector<int>(kRifles), GunsCount = std::vector<int>(kPistols),
                     KnifesCount = std::vector<int>(kMeleeWeapons);
    eng::Ref<eng::Image> GunPreview, AR_Preview, Gun_Preview, Knife_Preview;
    eng::Sprites Guns, ARs, Knifes;
    eng::Sprites GunsOnButton, ARsOnButton, KnifesOnButton;
    eng::Ref<eng::Text> ButtonChooseText, CoinsCounter, DescriptionGun;
    eng::Ref<eng::Animator> SelfAnimator;
    ShopSounds sounds;
    eng::Ref<BalanceShake> CoinsShake; // the balance shakes when too few coins refuse a purchase

    static constexpr int kPrice = 10;

    void DeclareFields(eng::FieldVisitor& f) override;
    static void DeclareOperations(eng::OperationList<ChangeGunPanel>& ops);
    bool Validate(std::string& error) override;

    void OnCreate() override;
    void Update() override;

    void ChangeCurrent(int index);
    void Next();
    void Back();
    void ChooseGun();
    void Animation(int index);

  private:
    // The language the labels were last written in: a language switch redraws them.
    int shownLanguage_ = 0;
    // Everything the panel keeps about one category.
    struct Category {
        const WeaponKind& kind; // its profile keys, descriptions and how many items it has
        std::vector<int>& chosen;
        std::vector<int>& owned;
        eng::Sprites& pictures;
        eng::Sprites& onButton;
        eng::Ref<eng::Image>& button;
    };
    Category Of(int category);
    static bool IsCategory(int category) { return WeaponKindOf(category) != nullptr; }
    void Initialize();
    void WriteCoins();
};
