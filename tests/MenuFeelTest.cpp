// What the menu shows beyond the choices themselves, on the real scenes: the weapon shop's header,
// the chosen character beside the balance, and a refused purchase.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

json Press(double t, const char* component, const char* op, int arg) {
    return {{"t", t}, {"press", {{"op", op}, {"arg", arg}, {"component", component}}}};
}

json Probe(double t, const char* object, const char* component, const json& fields) {
    return {{"t", t}, {"probe", object}, {"component", component}, {"fields", fields}};
}

TEST(WeaponShopHeader, IsTheSamePictureOnEveryVisitWhateverTheSeed) {
    for (int seed : {1, 2, 3, 4, 5, 99}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::vector<json> script = {
            Press(1, "MenuAnimatorController", "Change", 4),
            Probe(1.6, "GunLogo", "Image", {"sprite"}),
            Press(2, "MenuAnimatorController", "Change", 0),
            Press(2.2, "MenuAnimatorController", "Change", 1),
            Press(2.6, "MenuAnimatorController", "StartGame", 0),
            {{"t", 3}, {"call", "*"}, {"component", "SceneChanger"}, {"op", "NewScene"}, {"arg", 0}},
            Press(4, "MenuAnimatorController", "Change", 4),
            Probe(4.6, "GunLogo", "Image", {"sprite"}),
            {{"t", 4.7}, {"quit", true}}};
        test::GameOptions options;
        options.seed = seed;
        const test::GameRun run = test::RunGame(script, options);
        ASSERT_TRUE(run.Errors().empty()) << run.Errors()[0];
        EXPECT_EQ(run.Values(1.6, "GunLogo")["sprite"], "ui/logo_1") << "the first visit";
        EXPECT_EQ(run.Values(4.6, "GunLogo")["sprite"], "ui/logo_1") << "after a match";
    }
}

json Pref(const char* key, int value) {
    return {{"t", 0}, {"pref", key}, {"int", value}};
}

TEST(MenuCharacter, TheMainMenuShowsTheChosenCharacterAndFollowsANewChoiceAtOnce) {
    const struct {
        int stored;
        const char* shown;
    } cases[] = {
        {0, "characters/player_portrait"},  {1, "characters/soldier_portrait"},
        {2, "characters/builder_portrait"}, {3, "characters/player_portrait"}, // no such character
        {-1, "characters/player_portrait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("character " + std::to_string(c.stored));
        const json portrait = {"sprite"};
        std::vector<json> script = {
            Pref("Character", c.stored),
            Pref("boughtCharacter2", 1),
            Probe(0.5, "MenuCharacterPortrait", "Image", portrait),
            // A tap on the portrait opens the character shop; the builder is chosen there.
            {{"t", 1}, {"press", "MenuCharacterBox"}},
            Press(1.6, "ChangeCharacterPanel", "Back", 0),
            {{"t", 1.8}, {"press", "CharacterAction"}},
            Probe(1.85, "CharacterPanel", "GameObject", {"active"}),
            {{"t", 1.9}, {"press", "CloseCharacters"}},
            Probe(2, "MenuCharacterPortrait", "Image", portrait),
            {{"t", 2.1}, {"quit", true}}};
        const test::GameRun run = test::RunGame(script, test::GameOptions{});
        ASSERT_TRUE(run.Errors().empty()) << run.Errors()[0];
        EXPECT_EQ(run.Values(0.5, "MenuCharacterPortrait")["sprite"], c.shown);
        EXPECT_EQ(run.Values(1.85, "CharacterPanel")["active"], true) << "the portrait opened the shop";
        EXPECT_EQ(run.Values(2, "MenuCharacterPortrait")["sprite"], "characters/builder_portrait")
            << "back on the main menu the new choice shows";
    }
}

} // namespace
