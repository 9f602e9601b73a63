/*
 * Ties a weapon's fields to scene data, declaring Recovery with a range of 0.01 to 10.
 */
#include "Weapon.h"

void Weapon::DeclareFields(eng::FieldVisitor& f) {
    f.Choice("Kind", Kind, kWeaponTypeNames);
    f("Recovery", Recovery, eng::Range{0.01f, 10});
    f("Icon", Icon);
    f("Model", Model);
    f("Muzzle", Muzzle);
}

ZS_REGISTER_COMPONENT(Weapon);
