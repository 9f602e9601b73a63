#pragma once
// One weapon of the catalogue (Scenes/Shared/Weapons.json): what kind it is, how long it takes to
// recover after an attack, its icon in the shop and on the HUD, and, in a match, the model that
// the character shows while holding it and the point its shots or swings start from.
#include "Fields.h"
#include "Registry.h"
#include "WeaponCatalogue.h"

#include <string>

class Weapon : public eng::Behaviour<Weapon> {
  public:
    // It only describes; a match's numbers live in the loadout and the firing.
    static constexpr eng::TraceRole kTraceRole = eng::TraceRole::Presentation;

    WeaponType Kind = kPistol;
    float Recovery = 0.5f; // seconds from an attack to the next
    eng::Sprite Icon;      // the shop's category button and the HUD's weapon icon
    // The names of the match's objects among the character's children (the menu has neither):
    // the model shown while it is held, the point its shots or swings start from.
    std::string Model, Muzzle;

    void DeclareFields(eng::FieldVisitor& f) override;
};
