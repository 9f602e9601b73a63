#pragma once
#include "Animator.h"
#include "BalanceShake.h"
#include "PriceTag.h"
#include "Registry.h"
#include "ShopSounds.h"
#include "Ui.h"
#include "WeaponCatalogue.h"

#include <optional>
#include <string>
#include <vector>

// The weapon shop: browses the catalogue's pistols, assault rifles and melee weapons (a category
// is a WeaponType), buys an item for 10 coins and equips one item of each category.
// The first opening ever equips the first item of each; that item is always owned.
class ChangeGunPanel : public eng::Behaviour<ChangeGunPanel> {
  public:
    // The stored flags, one a catalogue weapon.
    std::vector<int> ChoosedGun, ChoosedAR, ChoosedKnife;
    int _id = 0;
    int currentGun = kPistol;
    int Coins = 0;
    int Language = 0;
    int FirstOpen = 0;
    std::vector<int> ARcount, GunsCount, KnifesCount;
    eng::Ref<eng::Image> GunPreview, AR_Preview, Gun_Preview, Knife_Preview;
    // The large picture of each catalogue weapon, by kind in catalogue order.
    eng::Sprites Guns, ARs, Knifes;
    eng::Ref<eng::Text> ButtonChooseText, CoinsCounter, DescriptionGun;
    eng::Ref<eng::Animator> SelfAnimator;
    ShopSounds sounds;
    eng::Ref<BalanceShake> CoinsShake; // the balance shakes when too few coins refuse a purchase
    eng::Ref<PriceTag> ActionPriceTag; // the action button looks out of reach while the coins fall short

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
    // Whether the action button offers a purchase, as its label was last written.
    bool offersPurchase_ = false;
    void ShowPrice();
    // Everything the panel keeps about one category.
    struct Category {
        const WeaponKind& kind; // its profile keys and descriptions
        const std::vector<const Weapon*>& weapons;
        eng::Sprites& pictures;
        std::vector<int>& chosen;
        std::vector<int>& owned;
        eng::Ref<eng::Image>& button;
        int Count() const { return static_cast<int>(weapons.size()); }
    };
    // Of a category that IsCategory.
    Category Of(int category);
    static bool IsCategory(int category) { return WeaponKindOf(category) != nullptr; }
    std::optional<WeaponCatalogue> catalogue_; // the scene's, from creation on
    void Initialize();
    void WriteCoins();
};
