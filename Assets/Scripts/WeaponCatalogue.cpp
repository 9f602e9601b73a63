/*
 * Sorts the weapons below the scene's catalogue template into one list per kind, and finds them
 * again by kind and number. The constructor fills the lists once; Find and TakeParts go through
 * Of, which checks the type before indexing. Part connects the names a weapon holds with the
 * objects of a particular character. The lists hold plain pointers to components they do not own,
 * so a catalogue must not be used after those are gone.
 */
#include "WeaponCatalogue.h"

#include "GameObject.h"
#include "Scene.h"
#include "Weapon.h"

namespace {

// Indexed by WeaponType, so the rows must stay in the order melee, pistol, rifle.
constexpr WeaponKind kKinds[kWeaponKinds] = {
    {"Knife", "KnifeCount", "weapon.melee"},
    {"Gun", "GunCount", "weapon.pistol"},
    {"AR", "ARCount", "weapon.rifle"},
};

} // namespace

const WeaponKind* WeaponKindOf(int type) {
    return type >= 0 && type < kWeaponKinds ? &kKinds[type] : nullptr;
}

WeaponCatalogue::WeaponCatalogue(const eng::Scene& scene) {
    const eng::GameObject* root = scene.FindTemplate(kTemplate);
    if (!root) return;
    // An entry with no Weapon, or of a kind such as kGrenade, is skipped and takes up no number.
    for (const eng::GameObject* entry : root->Children())
        if (const Weapon* weapon = entry->GetComponent<Weapon>(); weapon && WeaponKindOf(weapon->Kind))
            byType_[weapon->Kind].push_back(weapon);
}

bool WeaponCatalogue::Empty() const {
    for (const auto& kind : byType_)
        if (!kind.empty()) return false;
    return true;
}

const std::vector<const Weapon*>& WeaponCatalogue::Of(int type) const {
    // One shared empty list lets Of return a reference for types outside the catalogue too.
    static const std::vector<const Weapon*> kNone;
    return WeaponKindOf(type) ? byType_[type] : kNone;
}

const Weapon* WeaponCatalogue::Find(int type, int index) const {
    const auto& weapons = Of(type);
    if (index < 0 || static_cast<size_t>(index) >= weapons.size()) return nullptr;
    return weapons[static_cast<size_t>(index)];
}

eng::GameObject* WeaponCatalogue::Part(eng::GameObject& holder, const std::string& name) {
    std::vector<eng::GameObject*> tree;
    holder.CollectTree(tree);
    for (eng::GameObject* o : tree)
        if (o != &holder && o->Name() == name) return o;
    return nullptr;
}

void WeaponCatalogue::TakeParts(eng::Refs<eng::GameObject>& out, eng::GameObject& holder, int type,
                                std::string Weapon::*part) const {
    out.items.clear();
    // A part that is not found still adds a null item, so position 2 in the result remains weapon
    // 2 of the kind.
    for (const Weapon* weapon : Of(type)) out.items.emplace_back(Part(holder, weapon->*part));
}

std::string WeaponCatalogue::MissingParts(eng::GameObject& holder) const {
    for (int type = 0; type < kWeaponKinds; ++type)
        for (const Weapon* weapon : byType_[type])
            for (const std::string* part : {&weapon->Model, &weapon->Muzzle})
                if (!Part(holder, *part))
                    return std::string("the ") + kWeaponTypeNames[type] + " '" + weapon->gameObject().Name() +
                           "' of the catalogue names '" + *part + "', which is not below '" + holder.Name() +
                           "'";
    return {};
}
