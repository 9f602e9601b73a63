/*
 * Sells and equips weapons in the categories of kShopOrder through one preview and one action
 * button. Of gathers the catalogue entries, pictures and owned and chosen flags of a category, so
 * the rest of the code treats them alike. OnCreate must fill the catalogue and size the flag lists
 * before anything is shown, then it loads them from the profile. After that currentGun and _id
 * name the item on display; browsing and ChooseGun change them or the flags and finish in
 * Initialize, which redraws the item and its label.
 */
#include "ChangeGunPanel.h"

#include "GameText.h"
#include "Profile.h"
#include "Weapon.h"

#include <string_view>

void ChangeGunPanel::DeclareFields(eng::FieldVisitor& f) {
    f("ChoosedGun", ChoosedGun);
    f("ChoosedAR", ChoosedAR);
    f("ChoosedKnife", ChoosedKnife);
    f("_id", _id);
    f("currentGun", currentGun);
    f("Coins", Coins);
    f.LookOnly("Language", Language);
    f("FirstOpen", FirstOpen);
    f("ARcount", ARcount);
    f("GunsCount", GunsCount);
    f("KnifesCount", KnifesCount);
    f.Optional("GunPreview", GunPreview);
    f.Optional("AR_Preview", AR_Preview);
    f.Optional("Gun_Preview", Gun_Preview);
    f.Optional("Knife_Preview", Knife_Preview);
    f("Guns", Guns);
    f("ARs", ARs);
    f("Knifes", Knifes);
    f.Optional("ButtonChooseText", ButtonChooseText);
    f.Optional("CoinsCounter", CoinsCounter);
    f.Optional("DescriptionGun", DescriptionGun);
    f.Optional("SelfAnimator", SelfAnimator);
    sounds.Declare(f);
    f.Optional("CoinsShake", CoinsShake);
    f.Optional("ActionPriceTag", ActionPriceTag);
}

void ChangeGunPanel::DeclareOperations(eng::OperationList<ChangeGunPanel>& ops) {
    ops("ChangeCurrent", &ChangeGunPanel::ChangeCurrent);
    ops("Next", &ChangeGunPanel::Next);
    ops("Back", &ChangeGunPanel::Back);
    ops("ChooseGun", &ChangeGunPanel::ChooseGun);
    ops("Animation", &ChangeGunPanel::Animation);
}

// The result gives access to the panel's own lists: what callers write to chosen and owned is
// still there at the next call. The catalogue must be filled and the category must have a kind,
// since both are dereferenced unchecked; callers test IsCategory first or pass a type from
// kShopOrder.
ChangeGunPanel::Category ChangeGunPanel::Of(int category) {
    const auto& weapons = catalogue_->Of(category);
    const WeaponKind& kind = *WeaponKindOf(category);
    switch (category) {
    case kRifle:
        return {kind, weapons, ARs, ChoosedAR, ARcount, AR_Preview};
    case kMelee:
        return {kind, weapons, Knifes, ChoosedKnife, KnifesCount, Knife_Preview};
    default:
        return {kind, weapons, Guns, ChoosedGun, GunsCount, Gun_Preview};
    }
}

// The shop always has a first item of each category to equip, and a picture of every item.
bool ChangeGunPanel::Validate(std::string& error) {
    // Of reads the catalogue, so it has to be filled before the loop.
    catalogue_.emplace(scene());
    for (WeaponType type : kShopOrder) {
        const Category k = Of(type);
        if (k.Count() == 0) {
            error = std::string("the scene's weapon catalogue has no ") + kWeaponTypeNames[type];
            return false;
        }
        // One index serves both lists: Initialize takes the picture at the _id that also selects
        // the weapon, so a shorter picture list would be read past its end.
        if (k.pictures.size() != k.weapons.size()) {
            error = std::string("the catalogue has ") + std::to_string(k.Count()) + " " +
                    kWeaponTypeNames[type] + " weapons and the shop " + std::to_string(k.pictures.size()) +
                    " pictures of them";
            return false;
        }
    }
    return true;
}

void ChangeGunPanel::WriteCoins() {
    if (CoinsCounter) CoinsCounter->SetText(":" + std::to_string(Coins));
}

void ChangeGunPanel::OnCreate() {
    catalogue_.emplace(scene());
    for (WeaponType type : kShopOrder) {
        Category k = Of(type);
        // Sizes both lists by the catalogue, dropping whatever the scene had set. The loops below
        // index them up to Count().
        k.chosen.assign(static_cast<size_t>(k.Count()), 0);
        k.owned.assign(static_cast<size_t>(k.Count()), 0);
    }
    FirstOpen = Prefs().GetInt("FirstOpen");
    // Runs once per profile: the stored "FirstOpen" keeps later visits from marking item 0 as
    // chosen again beside the player's own choice.
    if (FirstOpen == 0) {
        for (WeaponType type : kShopOrder) {
            Category k = Of(type);
            k.chosen[0] = 1;
            Prefs().SetInt(k.kind.Chosen(0), 1);
        }
        FirstOpen = 1;
        Prefs().SetInt("FirstOpen", 1);
    }
    Language = Prefs().GetInt("Language");
    for (WeaponType type : kShopOrder) {
        Category k = Of(type);
        // Unlike the first choice, ownership of item 0 is renewed at every creation, and before
        // the loop below reads the keys back.
        k.owned[0] = 1;
        Prefs().SetInt(k.kind.Owned(0), 1);
    }
    Coins = Prefs().GetInt("Coins");
    WriteCoins();
    // The header stays the scene's own picture on every visit.
    SelfAnimator = GetComponent<eng::Animator>();
    _id = 0;
    currentGun = kPistol;
    for (WeaponType type : kShopOrder) {
        Category k = Of(type);
        for (int i = 0; i < k.Count(); ++i) {
            k.chosen[i] = Prefs().GetInt(k.kind.Chosen(i));
            k.owned[i] = Prefs().GetInt(k.kind.Owned(i));
            // The category's button shows the equipped weapon. Should several flags be set, the
            // last one in the list decides the picture.
            if (k.chosen[i] != 0 && k.button) {
                k.button->sprite = k.weapons[i]->Icon;
                k.button->SetNativeSize();
            }
        }
    }
    Initialize();
}

void ChangeGunPanel::Update() {
    Language = Prefs().GetInt("Language");
    // Read again every frame, so coins gained or spent elsewhere show here and ChooseGun compares
    // the price with a recent balance.
    Coins = Prefs().GetInt("Coins");
    WriteCoins();
    if (Language != shownLanguage_) Initialize();
    ShowPrice();
}

void ChangeGunPanel::ShowPrice() {
    if (ActionPriceTag) ActionPriceTag->Show(!offersPurchase_ || Coins >= kPrice);
}

void ChangeGunPanel::Initialize() {
    shownLanguage_ = Language;
    // ChangeCurrent stores its index unchecked, so an unknown category is stopped here and the
    // last item drawn stays on view.
    if (!catalogue_ || !IsCategory(currentGun)) return;
    Category k = Of(currentGun);
    if (_id < 0 || _id >= static_cast<int>(k.owned.size())) return;
    if (DescriptionGun) DescriptionGun->SetText(GameText::Say(Services(), Language, k.kind.Description(_id)));
    if (GunPreview) {
        GunPreview->sprite = k.pictures[_id];
        GunPreview->SetNativeSize();
    }
    const char* label = nullptr;
    // The chosen flag is tested first, so an item that is chosen reads as such whatever its owned
    // flag says. Flag values other than 0 and 1 can leave the label null, which keeps the old text
    // and offer.
    if (k.chosen[_id] == 1)
        label = "shop.chosen";
    else if (k.chosen[_id] == 0 && k.owned[_id] == 1)
        label = "shop.choose";
    else if (k.chosen[_id] == 0 && k.owned[_id] == 0)
        label = "shop.buy";
    if (label) offersPurchase_ = std::string_view(label) == "shop.buy";
    if (label && ButtonChooseText) ButtonChooseText->SetText(GameText::Say(Services(), Language, label));
    ShowPrice();
}

void ChangeGunPanel::ChangeCurrent(int index) {
    // Starts from the first item, because an index from the previous category may lie beyond the
    // end of this one.
    _id = 0;
    currentGun = index;
    Initialize();
}

void ChangeGunPanel::Next() {
    if (catalogue_ && IsCategory(currentGun)) {
        // Both directions wrap at this bound: with four items last is 3, Next goes from 3 to 0 and
        // Back from 0 to 3.
        const int last = static_cast<int>(Of(currentGun).owned.size()) - 1;
        _id += 1;
        if (_id > last) _id = 0;
    }
    Initialize();
}

void ChangeGunPanel::Back() {
    if (catalogue_ && IsCategory(currentGun)) {
        const int last = static_cast<int>(Of(currentGun).owned.size()) - 1;
        _id -= 1;
        if (_id < 0) _id = last;
    }
    Initialize();
}

void ChangeGunPanel::ChooseGun() {
    if (catalogue_ && IsCategory(currentGun)) {
        Category k = Of(currentGun);
        if (_id >= 0 && _id < static_cast<int>(k.owned.size())) {
            if (k.owned[_id] == 0) {
                // A purchase only marks the item as owned; equipping it takes another press. With
                // 10 coins the purchase leaves 0, with 9 it is refused and nothing is stored.
                if (Coins >= kPrice) {
                    sounds.Play(sounds.BuySFX);
                    k.owned[_id] = 1;
                    Coins -= kPrice;
                    Prefs().SetInt(k.kind.Owned(_id), 1);
                    Prefs().SetInt("Coins", Coins);
                } else {
                    sounds.Play(sounds.DeniedSFX);
                    if (CoinsShake) CoinsShake->Shake();
                }
            } else if (k.owned[_id] == 1) {
                sounds.Play(sounds.ChooseSFX);
                // Clears every flag in the category before setting one, so exactly one stays
                // chosen: with item 2 equipped, choosing item 0 turns 0,0,1 into 1,0,0. Other
                // categories keep their choice.
                for (int i = 0; i < k.Count(); ++i) {
                    k.chosen[i] = 0;
                    Prefs().SetInt(k.kind.Chosen(i), 0);
                }
                k.chosen[_id] = 1;
                Prefs().SetInt(k.kind.Chosen(_id), 1);
            }
        }
    }
    Initialize();
}

void ChangeGunPanel::Animation(int index) {
    if (!SelfAnimator) return;
    // 0 sets "Active" and 1 clears it; other values leave the animator as it is.
    if (index == 0) SelfAnimator->SetBool("Active", true);
    if (index == 1) SelfAnimator->SetBool("Active", false);
}

ZS_REGISTER_COMPONENT(ChangeGunPanel);
