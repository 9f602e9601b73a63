#pragma once
// The weapons the shop sells and a match holds, by kind, in the shop's order: pistols (0),
// rifles (1) and melee weapons (2). A kind has as many weapons as its recovery table has
// times; the scene data gives each weapon its pictures, model, muzzle and icon, the language
// tables its description, and the shop refuses to load when one of its lists has another length.
#include <iterator>
#include <span>
#include <string>

inline constexpr float kPistolRecovery[] = {0.5f, 0.1f, 0.3f, 0.2f, 0.7f, 0.7f};
inline constexpr float kRifleRecovery[] = {0.19f, 0.1f, 0.15f};
inline constexpr float kMeleeRecovery[] = {0.3f, 0.5f, 0.3f};

inline constexpr int kPistols = static_cast<int>(std::size(kPistolRecovery));
inline constexpr int kRifles = static_cast<int>(std::size(kRifleRecovery));
inline constexpr int kMeleeWeapons = static_cast<int>(std::size(kMeleeRecovery));

struct WeaponKind {
    const char* chosenKey;           // the profile flag of the equipped weapon: "Gun3" is 1 for pistol 3
    const char* ownedKey;            // the profile flag of a weapon bought: "GunCount3"
    const char* texts;               // the description of weapon 3 is "<texts>.3" in the language tables
    std::span<const float> recovery; // seconds from an attack to the next, by weapon

    int Count() const { return static_cast<int>(recovery.size()); }
    std::string Chosen(int index) const { return chosenKey + std::to_string(index); }
    std::string Owned(int index) const { return ownedKey + std::to_string(index); }
    std::string Description(int index) const { return texts + ("." + std::to_string(index)); }
};

inline constexpr int kWeaponKinds = 3;
inline constexpr WeaponKind kPistolKind{"Gun", "GunCount", "weapon.pistol", kPistolRecovery};
inline constexpr WeaponKind kRifleKind{"AR", "ARCount", "weapon.rifle", kRifleRecovery};
inline constexpr WeaponKind kMeleeKind{"Knife", "KnifeCount", "weapon.melee", kMeleeRecovery};

// The kind of a shop category, or null for a number that is none.
inline const WeaponKind* WeaponKindOf(int category) {
    switch (category) {
    case 0:
        return &kPistolKind;
    case 1:
        return &kRifleKind;
    case 2:
        return &kMeleeKind;
    default:
        return nullptr;
    }
}
