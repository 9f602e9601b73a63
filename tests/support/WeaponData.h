#pragma once
// The game's weapon catalogue as its data holds it (Scenes/Shared/Weapons.json): its templates for a
// test's own scene, and how many weapons of each kind it has, so that tests count from the data.
#include "WeaponCatalogue.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace test {

inline const nlohmann::json& WeaponCatalogueTemplates() {
    static const nlohmann::json templates = [] {
        std::ifstream in(std::string(ZS_TEST_FIXTURES) + "/../../Assets/Scenes/Shared/Weapons.json");
        EXPECT_TRUE(in) << "the weapon catalogue";
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false, true);
        return doc.is_object() && doc.contains("templates") ? doc["templates"] : nlohmann::json::array();
    }();
    return templates;
}

inline int WeaponCount(WeaponType type) {
    int n = 0;
    for (const nlohmann::json& catalogue : WeaponCatalogueTemplates())
        for (const nlohmann::json& entry : catalogue.value("children", nlohmann::json::array()))
            for (const nlohmann::json& c : entry.value("components", nlohmann::json::array()))
                if (c.value("type", "") == "Weapon" && c.value("Kind", "") == kWeaponTypeNames[type]) ++n;
    return n;
}

// A scene's "templates" with the catalogue's added.
inline void AddWeaponCatalogue(nlohmann::json& templates) {
    for (const nlohmann::json& t : WeaponCatalogueTemplates()) templates.push_back(t);
}

} // namespace test
