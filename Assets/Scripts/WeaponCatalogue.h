#pragma once
// The weapons the shop sells and a match holds. Each is declared once, as an entry of the
// catalogue (Scenes/Shared/Weapons.json, the template "WeaponCatalogue" of both scenes); its place
// among the entries of its kind is its number, under which the profile stores its purchase and its
// choice, so a new weapon goes after the last of its kind.
//
// The weapon types are numbered as the loadout cycles them (and as recordings store the current
// one); the shop, the loadout and the firing all use these numbers, and data names them.
#include "Fields.h"

#include <string>
#include <vector>

namespace eng {
class GameObject;
class Scene;
} // namespace eng
class Weapon;

enum WeaponType : int { kMelee = 0, kPistol = 1, kRifle = 2, kGrenade = 3, kBarrel = 4 };
// The kinds of the catalogue, by their names in data, in the order of their numbers.
inline constexpr const char* kWeaponTypeNames[] = {"melee", "pistol", "rifle"};
inline constexpr int kWeaponKinds = 3;
// The shop's category buttons, top to bottom.
inline constexpr WeaponType kShopOrder[] = {kPistol, kRifle, kMelee};

// What the profile and the language tables keep of a kind.
struct WeaponKind {
    const char* chosenKey; // the profile flag of the equipped weapon: "Gun3" is 1 for pistol 3
    const char* ownedKey;  // the profile flag of a weapon bought: "GunCount3"
    const char* texts;     // the description of weapon 3 is "<texts>.3" in the language tables

    std::string Chosen(int index) const { return chosenKey + std::to_string(index); }
    std::string Owned(int index) const { return ownedKey + std::to_string(index); }
    std::string Description(int index) const { return texts + ("." + std::to_string(index)); }
};

// The kind of a weapon type, or null for the special weapons and numbers that are none.
const WeaponKind* WeaponKindOf(int type);

class WeaponCatalogue {
  public:
    static constexpr const char* kTemplate = "WeaponCatalogue";

    // The catalogue of `scene`: none when it has no such template.
    explicit WeaponCatalogue(const eng::Scene& scene);
    bool Empty() const;
    // The weapons of one kind in catalogue order; none for the special weapons.
    const std::vector<const Weapon*>& Of(int type) const;
    int Count(int type) const { return static_cast<int>(Of(type).size()); }
    // Null when the number is none of that kind's.
    const Weapon* Find(int type, int index) const;
    // The object below `holder` (the character) with that name: a weapon's model or muzzle.
    static eng::GameObject* Part(eng::GameObject& holder, const std::string& name);
    // The model (or muzzle) below `holder` of each weapon of one kind, in catalogue order.
    void TakeParts(eng::Refs<eng::GameObject>& out, eng::GameObject& holder, int type,
                   std::string Weapon::*part) const;
    // Why a weapon's model or muzzle is missing below `holder`; empty when none is.
    std::string MissingParts(eng::GameObject& holder) const;

  private:
    std::vector<const Weapon*> byType_[kWeaponKinds];
};
