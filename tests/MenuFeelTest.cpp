// What the menu shows beyond the choices themselves, on the real scenes: the weapon shop's header,
// the chosen character beside the balance, and a refused purchase.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Builds a script line that presses an operation on a component at t seconds, always with an
// integer argument. The nested braces turn into JSON objects because every inner list is a pair
// that starts with a string.
json Press(double t, const char* component, const char* op, int arg) {
    return {{"t", t}, {"press", {{"op", op}, {"arg", arg}, {"component", component}}}};
}

// Builds a script line that asks for some fields of one component on an object at t seconds. The
// fields have to be a JSON array, even for a single name; a test reads the answer back with
// run.Values, giving the same time and object.
json Probe(double t, const char* object, const char* component, const json& fields) {
    return {{"t", t}, {"probe", object}, {"component", component}, {"fields", fields}};
}

// Every seed gets its own complete run, and both visits in it are held to the same fixed sprite
// name. A header picked at random would show up as a difference between seeds, or between the
// visit before the match and the one after it.
TEST(WeaponShopHeader, IsTheSamePictureOnEveryVisitWhateverTheSeed) {
    for (int seed : {1, 2, 3, 4, 5, 99}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The shop opens at 1 s and is probed 0.6 s later. The script then leaves it, starts a
        // match at 2.6 s, returns to scene 0 at 3 s and opens the shop again at 4 s, so the second
        // probe sees a menu that was loaded afresh.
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
        // The seed is the only thing that differs between the runs.
        options.seed = seed;
        const test::GameRun run = test::RunGame(script, options);
        ASSERT_TRUE(run.Errors().empty()) << run.Errors()[0];
        EXPECT_EQ(run.Values(1.6, "GunLogo")["sprite"], "ui/logo_1") << "the first visit";
        EXPECT_EQ(run.Values(4.6, "GunLogo")["sprite"], "ui/logo_1") << "after a match";
    }
}

// Preferences are set at time 0, ahead of every probe in these scripts.
json Pref(const char* key, int value) {
    return {{"t", 0}, {"pref", key}, {"int", value}};
}

// Stored values 0 to 2 each have a portrait, while 3 and -1 both fall back to the portrait of
// character 0. Each case then goes on to choose the builder, so a damaged stored value must not
// stop a new choice from taking effect.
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
        // The boughtCharacter2 preference makes the builder owned from the start, so the action
        // button chooses it and no coins are needed. The single Back step has to land on the
        // builder for every stored value, since all the cases expect the same portrait at 2 s.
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
        // The shop closes at 1.9 s and the portrait is probed at 2 s, which leaves the main menu a
        // tenth of a second to pick up the choice.
        EXPECT_EQ(run.Values(2, "MenuCharacterPortrait")["sprite"], "characters/builder_portrait")
            << "back on the main menu the new choice shows";
    }
}

// A refused purchase shakes the shop's balance and flashes it as the refusal sounds; the balance
// comes back to rest exactly where it stood, however many refusals came in a row or whatever
// covered it meanwhile, and no coin moves.
TEST(BalanceShake, ARefusedPurchaseShakesTheShopsBalanceAndLeavesItWhereItStood) {
    // Holds the names of the widgets that differ between the two shops, so that one test body can
    // drive both. A wrong name here means a press or a probe that does not reach its widget.
    struct Shop {
        const char* name;
        int open;                  // the main menu's panel index
        const char *step, *action; // to an item not owned yet, and the buy button
        const char *panel, *component, *box, *figure, *close;
    };
    const Shop shops[] = {{"characters", 3, "CharacterNext", "CharacterAction", "CharacterPanel",
                           "ChangeCharacterPanel", "CharacterCoinsBox", "CharacterCoins", "CloseCharacters"},
                          {"weapons", 4, "GunNext", "GunAction", "GunPanel", "ChangeGunPanel", "GunCoinsBox",
                           "GunCoins", "CloseGun"}};
    // All times in a case count from the first press, not from the start of the run. The shaking
    // list holds moments when the balance must be off its resting colour, the resting list those
    // when position and colour must both be back.
    struct Case {
        const char* what;
        int coins;
        std::vector<double> presses; // seconds after the first
        bool advert;                 // a full-screen advert comes up with the first press, closed at 1.5 s
        std::vector<double> shaking, resting;
        bool closes; // the shop is closed at 0.1 s and opened again at 1 s
    };
    // The item costs 10, so 9 coins are refused and 10 buy it. A lone refusal still shakes at 0.3
    // and rests by 0.6. A second press at 0.3 starts that span again, so rest is due by 0.3 + 0.6
    // = 0.9. Behind the advert the balance is still off rest at 1.4, and the span runs from the
    // close: 1.5 + 0.6 = 2.1. A shop reopened at 1 must be at rest by 1.05, so a shake cut short
    // does not resume.
    const Case cases[] = {
        {"one refusal", 9, {0}, false, {0.05, 0.3}, {0.6, 1.5}, false},
        {"a second refusal while the first shakes", 9, {0, 0.3}, false, {0.05, 0.5, 0.7}, {0.9, 1.5}, false},
        {"behind an advert the shake waits", 0, {0}, true, {0.05, 0.6, 1.4}, {2.1, 2.5}, false},
        {"the shop closed mid-shake", 9, {0}, false, {0.05}, {1.05, 1.5, 2}, true},
        {"enough coins: a purchase, no shake", 10, {0}, false, {}, {0.05, 0.3, 0.6}, false},
    };
    for (const Shop& shop : shops)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(shop.name) + ": " + c.what);
            // The first press comes half a second after the resting pose is probed at 2.5 s. Case
            // times are added to this, so a second press at 0.3 happens at 3.3 s.
            const double t0 = 3;
            const json pose = {"anchoredPosition"}, tint = {"color"};
            std::vector<json> script = {Pref("Coins", c.coins),
                                        Press(1, "MenuAnimatorController", "Change", shop.open),
                                        {{"t", 2}, {"press", shop.step}},
                                        Probe(2.5, shop.box, "RectTransform", pose),
                                        Probe(2.5, shop.figure, "Text", tint)};
            for (double p : c.presses) {
                script.push_back({{"t", t0 + p}, {"press", shop.action}});
                // The sound is probed once, at the time of the first press.
                if (p == 0) script.push_back(Probe(t0, "SFX", "AudioSource", {"clip", "plays"}));
            }
            if (c.closes) {
                script.push_back({{"t", t0 + 0.1}, {"press", shop.close}});
                script.push_back(Press(t0 + 1, "MenuAnimatorController", "Change", shop.open));
            }
            if (c.advert) {
                script.push_back(
                    {{"t", t0}, {"call", "Menu"}, {"component", "AdsManager"}, {"op", "ShowRewarded"}});
                script.push_back({{"t", t0 + 1.5}, {"ad", "close"}});
            }
            // Each listed moment needs two probes, the position from the box and the colour from
            // the figure inside it. The lines are not appended in order of time; each carries its
            // own.
            for (const auto* list : {&c.shaking, &c.resting})
                for (double at : *list) {
                    script.push_back(Probe(t0 + at, shop.box, "RectTransform", pose));
                    script.push_back(Probe(t0 + at, shop.figure, "Text", tint));
                }
            // The balance is read after the last resting check, which is at 2.5 in the advert
            // case, and just before the game quits.
            script.push_back(Probe(t0 + 2.6, shop.panel, "", {"Coins"}));
            script.push_back({{"t", t0 + 2.7}, {"quit", true}});
            std::string component =
                std::string(shop.panel) == "GunPanel" ? "ChangeGunPanel" : "ChangeCharacterPanel";
            // The panel probe was pushed without a component name, and the quit line came after
            // it, so it is second from the end. Pushing another line between here and there would
            // put the name on the wrong command.
            script[script.size() - 2]["component"] = component;
            const test::GameRun run = test::RunGame(script, test::GameOptions{});
            ASSERT_TRUE(run.Errors().empty()) << run.Errors()[0];

            // The resting pose and colour are measured in the same run, so the test holds no
            // layout numbers of its own. The later comparison is exact, with no tolerance, so even
            // a small drift left by the shake fails.
            const json rest = run.Values(2.5, shop.box, "RectTransform")["anchoredPosition"];
            const json restTint = run.Values(2.5, shop.figure, "Text")["color"];
            const json* sound = run.At(t0, "probe", "SFX");
            ASSERT_TRUE(sound);
            EXPECT_EQ((*sound)["values"]["clip"], c.coins < 10 ? "ui_denied" : "ui_buy");
            for (double at : c.shaking) {
                SCOPED_TRACE("shaking at " + std::to_string(at) + " s");
                // Element 1 is the vertical coordinate. Nothing is asked of the horizontal one, as
                // a swing may be passing through its middle at the probed instant; the colour is
                // what proves the effect is running.
                const json moved = run.Values(t0 + at, shop.box, "RectTransform")["anchoredPosition"];
                EXPECT_EQ(moved[1], rest[1]) << "it shakes sideways only";
                EXPECT_NE(run.Values(t0 + at, shop.figure, "Text")["color"], restTint) << "it flashes";
            }
            for (double at : c.resting) {
                SCOPED_TRACE("at rest at " + std::to_string(at) + " s");
                EXPECT_EQ(run.Values(t0 + at, shop.box, "RectTransform")["anchoredPosition"], rest);
                EXPECT_EQ(run.Values(t0 + at, shop.figure, "Text")["color"], restTint);
            }
            const int reward = c.advert ? 10 : 0; // the advert's own pay
            // A refusal leaves the coins alone: 9 stays 9, and 0 becomes 10 only through the
            // advert's reward. The purchase takes 10 - 10 = 0.
            EXPECT_EQ(run.Values(t0 + 2.6, shop.panel)["Coins"], c.coins < 10 ? c.coins + reward : 0);
        }
}

} // namespace
