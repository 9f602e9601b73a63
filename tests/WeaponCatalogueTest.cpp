// The weapon catalogue against the game's own data and against what players have stored: every
// weapon has its texts in both languages, the match finds each weapon's model and muzzle (and a
// catalogue naming one the character lacks does not load), and a profile stored before the
// catalogue keeps its purchases and equipped weapons in the shop and in the match.
#include "WeaponCatalogue.h"
#include "GameRun.h"
#include "GunManager.h"
#include "PlayerFixtures.h"
#include "PlayerRotation.h"
#include "ProfileText.h"
#include "SceneLoader.h"
#include "TestWorld.h"
#include "Weapon.h"
#include "WeaponData.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

// Resolves the path two levels above the fixtures folder. Parsing runs with exceptions off and
// comments allowed, so malformed or empty text gives a discarded value instead of a throw. An
// unopened file fails the expectation but doesn't stop the test; the key lookups on the discarded
// value then fail as well, since contains is false for anything but an object.
json ReadSource(const std::string& relative) {
    std::ifstream in(std::string(ZS_TEST_FIXTURES) + "/../../" + relative);
    EXPECT_TRUE(in) << relative;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return json::parse(text, nullptr, false, true);
}

TEST(WeaponCatalogue, EveryWeaponHasItsDescriptionInBothLanguagesAndNoOtherHasOne) {
    const json tables[] = {ReadSource("Assets/Text/ru.json"), ReadSource("Assets/Text/en.json")};
    for (WeaponType type : kShopOrder) {
        SCOPED_TRACE(kWeaponTypeNames[type]);
        const int count = test::WeaponCount(type);
        EXPECT_GT(count, 0);
        // Runs one index past the end on purpose: with a count of 5, the keys for 0 to 4 must be
        // present in each table and the key for 5 must be absent. Adding a weapon without its
        // texts, or removing the last one and leaving its text behind, therefore fails here.
        for (const json& table : tables)
            for (int i = 0; i <= count; ++i) {
                const std::string key = WeaponKindOf(type)->Description(i);
                EXPECT_EQ(table.contains(key), i < count) << key;
            }
    }
}

TEST(WeaponCatalogue, TheMatchHoldsEachWeaponsModelAndMuzzleInCatalogueOrder) {
    test::TestWorld w;
    std::string error;
    w.scene = eng::LoadSceneFile(std::string(ZS_DATA_DIR) + "/Scenes/scene1.json", w.services, error);
    ASSERT_TRUE(w.scene) << error;
    w.scene->RunCreation();
    const WeaponCatalogue catalogue(*w.scene);
    auto* firing = w.Get<PlayerRotation>("Player");
    auto* loadout = w.Get<GunManager>("Player");
    // Must stay ahead of the table below, which binds references through both pointers.
    ASSERT_TRUE(firing && loadout);
    // Pairs each weapon type with the lists that have to agree for it. The lists are held by
    // reference, so the checks read the components' own state after creation and not a copy.
    const struct {
        WeaponType type;
        eng::Refs<eng::GameObject>& models;
        eng::Refs<eng::GameObject>& muzzles;
        eng::Refs<eng::GameObject>& shown;
    } kinds[] = {{kPistol, firing->Guns, firing->GunsBulletsSpawn, loadout->Guns},
                 {kRifle, firing->ARs, firing->ARsBulletsSpawn, loadout->ARs},
                 {kMelee, firing->Knifes, firing->KnifesBulletSpawn, loadout->Knifes}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(kWeaponTypeNames[k.type]);
        const auto& weapons = catalogue.Of(k.type);
        // The four sizes are asserted, not merely expected, because the loop below uses one index
        // for all four lists and a shorter one would be read past its end.
        ASSERT_EQ(static_cast<int>(weapons.size()), test::WeaponCount(k.type));
        ASSERT_EQ(k.models.size(), weapons.size());
        ASSERT_EQ(k.muzzles.size(), weapons.size());
        ASSERT_EQ(k.shown.size(), weapons.size());
        for (size_t i = 0; i < weapons.size(); ++i) {
            ASSERT_TRUE(k.models[i] && k.muzzles[i] && k.shown[i]) << i;
            EXPECT_EQ(k.models[i]->Name(), weapons[i]->Model);
            EXPECT_EQ(k.muzzles[i]->Name(), weapons[i]->Muzzle);
            // Compares the objects themselves, not their names: the loadout has to show the very
            // model that the firing component holds, and a second object of the same name would
            // not pass.
            EXPECT_EQ(k.shown[i].get(), k.models[i].get());
            EXPECT_EQ(firing->RecoveryTime(k.type, static_cast<int>(i)), weapons[i]->Recovery);
        }
    }
}

// Adds a weapon that is a copy of the first one with a single part renamed to an object the
// character doesn't have. The other part stays as it was, so each pass isolates one cause.
TEST(WeaponCatalogue, AWeaponWhoseModelOrMuzzleTheCharacterLacksStopsTheMatchFromLoading) {
    for (const char* part : {"Model", "Muzzle"}) {
        SCOPED_TRACE(part);
        // Parsed afresh for each part, so the broken weapon from the Model pass is not still there
        // in the Muzzle pass.
        json scene = json::parse(test::PlayerScene());
        // A reference into the scene, so the push_back below changes what is dumped and loaded,
        // while the extra weapon is a separate copy and can be edited without touching the first
        // one.
        json& weapons = scene["templates"].back()["children"];
        json extra = weapons.front();
        extra["name"] = "pistol extra";
        extra["components"][0][part] = "PistolPart9";
        weapons.push_back(extra);
        test::TestWorld w;
        EXPECT_FALSE(w.Load(scene.dump()));
        // The message has to name both the missing object and the weapon that asks for it, so that
        // whoever edits the data can find the entry.
        EXPECT_NE(w.lastError.find("'PistolPart9'"), std::string::npos) << w.lastError;
        EXPECT_NE(w.lastError.find("pistol extra"), std::string::npos) << w.lastError;
    }
}

TEST(WeaponCatalogue, ADataKindThatIsNoneOfTheCatalogueIsRefused) {
    json scene = json::parse(test::PlayerScene());
    scene["templates"].back()["children"][0]["components"][0]["Kind"] = "grenade";
    test::TestWorld w;
    EXPECT_FALSE(w.Load(scene.dump()));
    EXPECT_NE(w.lastError.find("Kind"), std::string::npos) << w.lastError;
}

// A profile as the game stored it before the weapons came from the catalogue: purchases and choices
// by number under the same keys. The shop shows them and the match equips them.
TEST(WeaponCatalogue, AProfileStoredEarlierKeepsItsPurchasesAndEquippedWeapons) {
    // The number ending a key is the weapon's index within its kind: GunCount0, GunCount2 and
    // GunCount4 are bought pistols and Gun2 is the equipped one. Weapons that were not bought have
    // no entry at all, and the shop must show them as 0.
    const eng::ProfileEntries stored = {
        {"FirstOpen", 1},   {"Coins", 40},      {"Language", 1}, {"GunCount0", 1}, {"GunCount2", 1},
        {"GunCount4", 1},   {"Gun2", 1},        {"ARCount0", 1}, {"ARCount1", 1},  {"AR1", 1},
        {"KnifeCount0", 1}, {"KnifeCount2", 1}, {"Knife2", 1},
    };
    // Plays one scene headless from the stored profile. The profile is written again for each run,
    // so the match starts from the same entries as the menu and not from anything the menu run
    // saved.
    auto run = [&](int scene, const json& probe) {
        const std::string dir = test::MakeRunDir("zs-old-profile");
        // The temporary stream closes at the end of its statement, so the file is complete before
        // the game starts; the same goes for the script.
        std::ofstream(dir + "/profile.txt") << eng::ProfileTextOf(stored);
        std::ofstream(dir + "/script.jsonl") << probe.dump() << "\n"
                                             << json{{"t", 0.6}, {"quit", true}}.dump() << "\n";
        return test::RunCommand(dir, std::string(ZS_GAME_BINARY) + " --headless --seed 3 --scene " +
                                         std::to_string(scene) + " --data " + ZS_DATA_DIR + " --profile " +
                                         dir + "/profile.txt --script " + dir + "/script.jsonl");
    };

    const test::GameRun menu =
        run(0, {{"t", 0.5},
                {"probe", "*"},
                {"component", "ChangeGunPanel"},
                {"fields",
                 {"Coins", "GunsCount", "ChoosedGun", "ARcount", "ChoosedAR", "KnifesCount", "ChoosedKnife",
                  "Gun_Preview.sprite", "AR_Preview.sprite", "Knife_Preview.sprite"}}});
    ASSERT_EQ(menu.status, 0) << menu.log;
    // The time, object and component given here repeat those of the probe, which is how its answer
    // is picked out.
    json shop = menu.Values(0.5, "*", "ChangeGunPanel");
    // Builds the expected list with 1 at the given indexes and 0 elsewhere: flags(5, {0, 2, 4}) is
    // [1,0,1,0,1]. Its length is the catalogue's count, so the comparisons also check that the
    // shop has one slot per weapon.
    auto flags = [](int n, std::initializer_list<int> set) {
        json out = json::array();
        for (int i = 0; i < n; ++i) out.push_back(std::count(set.begin(), set.end(), i) ? 1 : 0);
        return out;
    };
    const int pistols = test::WeaponCount(kPistol), rifles = test::WeaponCount(kRifle),
              melee = test::WeaponCount(kMelee);
    EXPECT_EQ(shop["Coins"], 40);
    EXPECT_EQ(shop["GunsCount"], flags(pistols, {0, 2, 4}));
    EXPECT_EQ(shop["ChoosedGun"], flags(pistols, {2}));
    EXPECT_EQ(shop["ARcount"], flags(rifles, {0, 1}));
    EXPECT_EQ(shop["ChoosedAR"], flags(rifles, {1}));
    EXPECT_EQ(shop["KnifesCount"], flags(melee, {0, 2}));
    EXPECT_EQ(shop["ChoosedKnife"], flags(melee, {2}));
    // The previews follow the equipped indexes, 2, 1 and 2, and not the first weapon of each kind.
    EXPECT_EQ(shop["Gun_Preview.sprite"], "weapons/icon_pistol_2");
    EXPECT_EQ(shop["AR_Preview.sprite"], "weapons/icon_rifle_1");
    EXPECT_EQ(shop["Knife_Preview.sprite"], "weapons/icon_melee_2");

    const test::GameRun match =
        run(1, {{"t", 0.5},
                {"probe", "Player"},
                {"component", "GunManager"},
                {"fields", {"_whatGun", "_whatAR", "_whatKnife", "CurrentGunIcon.sprite"}}});
    ASSERT_EQ(match.status, 0) << match.log;
    // Compared as a whole object, so a missing or additional field fails too.
    EXPECT_EQ(match.Values(0.5, "Player", "GunManager"),
              json({{"_whatGun", 2},
                    {"_whatAR", 1},
                    {"_whatKnife", 2},
                    {"CurrentGunIcon.sprite", "weapons/icon_pistol_2"}}));
}

} // namespace
