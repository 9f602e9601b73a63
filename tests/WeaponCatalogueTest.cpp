// The weapon catalogue against the game's own data: every weapon it counts has its pictures and
// descriptions in the shop, its model, muzzle and icon in the match and its texts in both
// languages, and the data has no entry the catalogue does not count.
#include "WeaponCatalogue.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

json ReadSource(const std::string& relative) {
    std::ifstream in(std::string(ZS_TEST_FIXTURES) + "/../../" + relative);
    EXPECT_TRUE(in) << relative;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return json::parse(text, nullptr, false, true);
}

// The first component of that type anywhere in the object tree.
const json* FindComponent(const json& objects, const std::string& type) {
    for (const json& object : objects) {
        if (auto components = object.find("components"); components != object.end())
            for (const json& component : *components)
                if (component.value("type", "") == type) return &component;
        if (auto children = object.find("children"); children != object.end())
            if (const json* found = FindComponent(*children, type)) return found;
    }
    return nullptr;
}

TEST(WeaponCatalogue, EveryWeaponHasItsDataInTheShopTheMatchAndBothLanguages) {
    const json shopScene = ReadSource("Assets/Scenes/Menu/Weapons.json");
    const json playerScene = ReadSource("Assets/Scenes/Game/Player.json");
    const json* shop = FindComponent(shopScene["objects"], "ChangeGunPanel");
    const json* loadout = FindComponent(playerScene["objects"], "GunManager");
    const json* firing = FindComponent(playerScene["objects"], "PlayerRotation");
    ASSERT_TRUE(shop && loadout && firing);

    const struct {
        const WeaponKind& kind;
        std::vector<std::pair<const json*, const char*>> lists;
    } kinds[] = {
        {kPistolKind,
         {{shop, "Guns"},
          {shop, "GunsOnButton"},
          {loadout, "Guns"},
          {loadout, "GunIcons"},
          {firing, "Guns"},
          {firing, "GunsBulletsSpawn"}}},
        {kRifleKind,
         {{shop, "ARs"},
          {shop, "ARsOnButton"},
          {loadout, "ARs"},
          {loadout, "ArIcons"},
          {firing, "ARs"},
          {firing, "ARsBulletsSpawn"}}},
        {kMeleeKind,
         {{shop, "Knifes"},
          {shop, "KnifesOnButton"},
          {loadout, "Knifes"},
          {loadout, "KnifeIcons"},
          {firing, "Knifes"},
          {firing, "KnifesBulletSpawn"}}},
    };
    const json tables[] = {ReadSource("Assets/Text/ru.json"), ReadSource("Assets/Text/en.json")};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind.chosenKey);
        for (const auto& [component, field] : k.lists) {
            ASSERT_TRUE(component->contains(field)) << (*component)["type"] << "." << field;
            EXPECT_EQ((*component)[field].size(), static_cast<size_t>(k.kind.Count()))
                << (*component)["type"] << "." << field;
        }
        for (const json& table : tables)
            for (int i = 0; i <= k.kind.Count(); ++i) {
                const std::string key = k.kind.Description(i);
                EXPECT_EQ(table.contains(key), i < k.kind.Count()) << key;
            }
    }
}

} // namespace
