// The character shop and the weapon shop: first opening, buying, choosing, browsing.
#include "ChangeCharacterPanel.h"
#include "ChangeGunPanel.h"
#include "PriceTag.h"
#include "TestWorld.h"
#include "TextPro.h"
#include "Ui.h"
#include "WeaponData.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

using test::TestWorld;

namespace {

// The language table's text under `key` ("ru" or "en").
std::string Says(const TestWorld& w, const char* language, const std::string& key) {
    const std::string* text = w.services.Texts().Find(language, key);
    return text ? *text : "(no " + key + ")";
}

// The components refer to one another by object name, and the tests look up the same names, so a
// rename has to be made in both. "Action" is both the button's label and the text the PriceTag
// recolours. The ownership list starts as zeros, so a 1 seen after loading was put there by the
// opening.
const char* kCharacterScene = R"({"objects": [
    {"name": "Shop", "components": [{"type": "ChangeCharacterPanel", "id": 0,
        "PanelAnimator": "Shop", "BoughtedCharacters": [0, 0, 0],
        "CharacterPreview": "Preview", "Characters": ["c0", "c1", "c2"],
        "ChooseButtonText": "Action", "txtPro": "Description", "CoinsCounter": "Coins",
        "ActionPriceTag": "ActionButton"},
        {"type": "Animator", "parameters": {"Active": false}}]},
    {"name": "Preview", "components": [{"type": "Image"}]},
    {"name": "Action", "components": [{"type": "Text", "color": [0.2, 0.1, 0, 1]}]},
    {"name": "ActionButton", "components": [{"type": "Image", "color": [1, 0.8, 0.4, 1]},
        {"type": "PriceTag", "Button": "ActionButton", "Price": "Action",
         "ButtonTint": [0.5, 0.5, 0.5, 0.5], "PriceColor": [0.6, 0.6, 0.6, 1]}]},
    {"name": "Coins", "components": [{"type": "Text"}]},
    {"name": "Description", "components": [{"type": "Text"}, {"type": "TextPro", "letterDelay": 0.01}]}
]})";

// The preferences are written before a scene exists, and a test may add more between construction
// and Open(), because the panel takes its starting state while loading. `shop` stays null until
// Open().
struct CharacterShop {
    // Language 0 gives the Russian texts and 1 the English ones, which is why tests passing 1
    // expect "Buy: 10" and the others "Выбрано".
    explicit CharacterShop(int coins = 0, int language = 0) {
        w.Prefs().SetInt("Coins", coins);
        w.Prefs().SetInt("Language", language);
    }
    bool Open() {
        // The load result is kept and returned after the lookup, so callers must assert it before
        // they touch `shop`.
        bool ok = w.Load(kCharacterScene);
        shop = w.Get<ChangeCharacterPanel>("Shop");
        return ok;
    }
    std::string Label() const { return w.Get<eng::Text>("Action")->text; }
    std::string Counter() const { return w.Get<eng::Text>("Coins")->text; }
    // The description once it has typed itself out (a letter every other frame).
    std::string Description() {
        // RunUntil takes a point on the world's clock, hence Now() + 3. The call advances the
        // whole scene, so a state that must be seen before the text finishes has to be read first.
        w.RunUntil(w.Now() + 3);
        return w.Get<eng::Text>("Description")->text;
    }
    TestWorld w;
    ChangeCharacterPanel* shop = nullptr;
};

} // namespace

TEST(ChangeCharacterPanel, AFreshProfileOwnsAndChoosesTheBaseCharacter) {
    CharacterShop s;
    ASSERT_TRUE(s.Open()) << s.w.lastError;
    // Ownership lives twice, as a stored flag and in the panel's own list. Both are checked
    // because a later opening sees only the stored one.
    EXPECT_EQ(s.w.Prefs().GetInt("boughtCharacter0"), 1);
    EXPECT_EQ(s.shop->BoughtedCharacters, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(s.shop->ChoosedCharacter, 0);
    EXPECT_EQ(s.Label(), "Выбрано");
    EXPECT_EQ(s.Counter(), ":0");
    EXPECT_EQ(s.Description(), Says(s.w, "ru", "character.0"));
    EXPECT_EQ(s.w.Get<eng::Image>("Preview")->sprite.name, "c0");
}

TEST(ChangeCharacterPanel, BuysWithTenCoinsButNotWithNineAndABuyDoesNotChoose) {
    struct Case {
        int coins;
        bool bought;
        int coinsAfter;
        const char* label;
    };
    // The two cases sit on either side of the price of 10: with 9 coins the press changes nothing,
    // with 10 the balance becomes 10 - 10 = 0 and the label moves on to "Choose".
    for (const Case& c : {Case{9, false, 9, "Buy: 10"}, Case{10, true, 0, "Choose"}}) {
        CharacterShop s(c.coins, 1);
        ASSERT_TRUE(s.Open()) << s.w.lastError;
        // Character 0 is already owned after the opening, so the test steps to character 1 to have
        // something for sale.
        s.shop->Next();
        EXPECT_EQ(s.Label(), "Buy: 10");
        s.shop->Choose();
        EXPECT_EQ(s.w.Prefs().GetInt("boughtCharacter1"), c.bought ? 1 : 0) << c.coins;
        EXPECT_EQ(s.w.Prefs().GetInt("Coins"), c.coinsAfter) << c.coins;
        EXPECT_EQ(s.shop->Coins, c.coinsAfter) << c.coins;
        EXPECT_EQ(s.Label(), c.label) << c.coins;
        EXPECT_EQ(s.w.Prefs().GetInt("Character"), 0) << c.coins;
        // No frame runs between the press and this check, so Choose() itself has to refresh the
        // counter.
        EXPECT_EQ(s.Counter(), ":" + std::to_string(c.coinsAfter));
    }
}

TEST(ChangeCharacterPanel, ASecondPressChoosesTheBoughtCharacterAndTypesItsTextAgain) {
    CharacterShop s(25);
    ASSERT_TRUE(s.Open()) << s.w.lastError;
    s.shop->Back(); // wraps to the last character
    EXPECT_EQ(s.shop->id, 2);
    // The first press buys and the second chooses; one button does both, depending on whether the
    // shown character is owned.
    s.shop->Choose();
    s.shop->Choose();
    EXPECT_EQ(s.w.Prefs().GetInt("Character"), 2);
    EXPECT_EQ(s.Label(), "Выбрано");
    // Description() lets the text finish typing, so the short text found after the next press can
    // only come from a restart.
    EXPECT_EQ(s.Description(), Says(s.w, "ru", "character.2"));
    s.shop->Choose();
    // The text is read directly because Description() would run the clock on. substr counts bytes,
    // and a Cyrillic letter takes two in UTF-8, so two bytes are one letter.
    EXPECT_EQ(s.w.Get<eng::Text>("Description")->text, Says(s.w, "ru", "character.2").substr(0, 2))
        << "the description starts over from its first letter";
    // Next wraps from 2 to 0. Character 0 is still owned but no longer chosen, so its label offers
    // the choice again.
    s.shop->Next();
    EXPECT_EQ(s.shop->id, 0);
    EXPECT_EQ(s.Label(), "Выбрать");
}

TEST(ChangeCharacterPanel, CoinsEarnedElsewhereShowWithinAFrame) {
    CharacterShop s(3);
    ASSERT_TRUE(s.Open()) << s.w.lastError;
    // The balance changes behind the panel's back, in the preferences only. The purchase below
    // must use this new value: 13 - 10 leaves 3, while the opening balance of 3 could not have
    // paid.
    s.w.Prefs().SetInt("Coins", 13);
    s.w.Frame();
    EXPECT_EQ(s.Counter(), ":13");
    s.shop->Next();
    s.shop->Choose();
    EXPECT_EQ(s.w.Prefs().GetInt("Coins"), 3);
}

TEST(ChangeCharacterPanel, AChosenCharacterThatIsNotOwnedStillReadsChosen) {
    CharacterShop s;
    // This is set before Open() with no matching ownership flag. The label therefore has to test
    // "chosen" before "owned", or character 1 would be offered for sale.
    s.w.Prefs().SetInt("Character", 1);
    ASSERT_TRUE(s.Open()) << s.w.lastError;
    s.shop->Next();
    EXPECT_EQ(s.Label(), "Выбрано");
}

TEST(ChangeCharacterPanel, ALanguageSwitchRedrawsTheLabelAndTheDescription) {
    CharacterShop s;
    ASSERT_TRUE(s.Open()) << s.w.lastError;
    s.w.Prefs().SetInt("Language", 1);
    s.w.Frame();
    EXPECT_EQ(s.Label(), "Choosed");
    EXPECT_EQ(s.Description(), Says(s.w, "en", "character.0"));
}

TEST(ChangeCharacterPanel, ShowsAndHidesItsPanel) {
    CharacterShop s;
    ASSERT_TRUE(s.Open()) << s.w.lastError;
    auto* animator = s.w.Get<eng::Animator>("Shop");
    s.shop->ChangeAnim(0);
    EXPECT_TRUE(animator->GetBool("Active"));
    // The flag is already true here, so this step shows only that 2 does not hide the panel; 1 is
    // the value that does.
    s.shop->ChangeAnim(2);
    EXPECT_TRUE(animator->GetBool("Active"));
    s.shop->ChangeAnim(1);
    EXPECT_FALSE(animator->GetBool("Active"));
}

namespace {

// The counts come from the catalogue, so the wrap-round and flag tests keep working when weapons
// are added. They are computed during static initialisation, before any test runs.
const int kPistols = test::WeaponCount(kPistol), kRifles = test::WeaponCount(kRifle),
          kMeleeWeapons = test::WeaponCount(kMelee);

// The shop with the game's weapon catalogue and a picture of each weapon, "weapons/<kind>_<number>"
// (`missing` pictures fewer of that kind).
std::string GunScene(WeaponType shortKind = kGrenade, int missing = 0) {
    // The scene is parsed into a JSON value instead of staying a plain string because the
    // templates and the picture lists are filled in below from the catalogue.
    nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
    {"name": "Shop", "components": [{"type": "ChangeGunPanel",
        "GunPreview": "Preview", "Gun_Preview": "GunButton", "AR_Preview": "ARButton",
        "Knife_Preview": "KnifeButton",
        "ButtonChooseText": "Action", "CoinsCounter": "Coins", "DescriptionGun": "Description",
        "ActionPriceTag": "ActionButton"},
        {"type": "Animator", "parameters": {"Active": false}}]},
    {"name": "Preview", "components": [{"type": "Image"}]},
    {"name": "GunButton", "components": [{"type": "Image"}]},
    {"name": "ARButton", "components": [{"type": "Image"}]},
    {"name": "KnifeButton", "components": [{"type": "Image"}]},
    {"name": "Action", "components": [{"type": "Text", "color": [0.2, 0.1, 0, 1]}]},
    {"name": "ActionButton", "components": [{"type": "Image", "color": [1, 0.8, 0.4, 1]},
        {"type": "PriceTag", "Button": "ActionButton", "Price": "Action",
         "ButtonTint": [0.5, 0.5, 0.5, 0.5], "PriceColor": [0.6, 0.6, 0.6, 1]}]},
    {"name": "Coins", "components": [{"type": "Text"}]},
    {"name": "Description", "components": [{"type": "Text"}]}
], "templates": []})");
    test::AddWeaponCatalogue(scene["templates"]);
    // This has to be a reference, or the pictures would go into a copy and miss the dump. It finds
    // the panel by position, so the shop must stay the first object and ChangeGunPanel its first
    // component.
    nlohmann::json& shop = scene["objects"][0]["components"][0];
    // The three lists do not exist yet: indexing creates a null and push_back turns it into an
    // array. The default `shortKind`, kGrenade, matches none of the three types, so a plain
    // GunScene() leaves no picture out.
    for (auto [type, field] :
         {std::pair{kPistol, "Guns"}, std::pair{kRifle, "ARs"}, std::pair{kMelee, "Knifes"}})
        for (int i = 0; i < test::WeaponCount(type) - (type == shortKind ? missing : 0); ++i)
            shop[field].push_back(std::string("weapons/") + kWeaponTypeNames[type] + "_" + std::to_string(i));
    return scene.dump();
}

// `n` flags with those at `set` raised.
std::vector<int> Flags(int n, std::initializer_list<int> set) {
    // Parentheses matter: braces would build a two-element vector {n, 0}. Flags(5, {0, 3}) gives
    // 1, 0, 0, 1, 0; each index must be below `n`, as the access is unchecked.
    std::vector<int> out(static_cast<size_t>(n), 0);
    for (int i : set) out[static_cast<size_t>(i)] = 1;
    return out;
}

struct GunShop {
    explicit GunShop(int coins = 0, int language = 0) {
        w.Prefs().SetInt("Coins", coins);
        w.Prefs().SetInt("Language", language);
    }
    bool Open() {
        // A second Open() stands for coming back to the shop: the old scene goes while the world
        // and its preferences stay, so only stored state carries over. `shop` is then looked up
        // again, since the old pointer belonged to the unloaded scene.
        if (w.scene) w.scene->Unload();
        bool ok = w.Load(GunScene());
        shop = w.Get<ChangeGunPanel>("Shop");
        return ok;
    }
    std::string Text(const char* name) const { return w.Get<eng::Text>(name)->text; }
    std::string Picture(const char* name) const { return w.Get<eng::Image>(name)->sprite.name; }
    // Reads one flag per item, so Stored("Gun", 3) collects Gun0, Gun1 and Gun2.
    std::vector<int> Stored(const char* prefix, int n) const {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(w.Prefs().GetInt(prefix + std::to_string(i)));
        return out;
    }
    TestWorld w;
    ChangeGunPanel* shop = nullptr;
};

} // namespace

TEST(ChangeGunPanel, TheFirstOpeningOwnsAndEquipsTheFirstItemOfEachCategory) {
    GunShop s;
    ASSERT_TRUE(s.Open()) << s.w.lastError;
    // The bare prefix marks the equipped item and the "Count" prefix the owned ones. Despite the
    // word, "Count" keys hold a 0 or 1 flag for each item, not a quantity.
    EXPECT_EQ(s.Stored("Gun", kPistols), Flags(kPistols, {0}));
    EXPECT_EQ(s.Stored("AR", kRifles), Flags(kRifles, {0}));
    EXPECT_EQ(s.Stored("Knife", kMeleeWeapons), Flags(kMeleeWeapons, {0}));
    EXPECT_EQ(s.Stored("GunCount", kPistols), Flags(kPistols, {0}));
    EXPECT_EQ(s.Stored("ARCount", kRifles), Flags(kRifles, {0}));
    EXPECT_EQ(s.Stored("KnifeCount", kMeleeWeapons), Flags(kMeleeWeapons, {0}));
    EXPECT_EQ(s.w.Prefs().GetInt("FirstOpen"), 1);
    EXPECT_EQ(s.Text("Action"), "Выбрано");
    EXPECT_EQ(s.Text("Description"), Says(s.w, "ru", "weapon.pistol.0"));
    EXPECT_EQ(s.Text("Coins"), ":0");
    EXPECT_EQ(s.Picture("Preview"), "weapons/pistol_0");
    EXPECT_EQ(s.Picture("GunButton"), "weapons/icon_pistol_0");
    EXPECT_EQ(s.Picture("ARButton"), "weapons/icon_rifle_0");
    EXPECT_EQ(s.Picture("KnifeButton"), "weapons/icon_melee_0");
}

TEST(ChangeGunPanel, BuysWithTenCoinsButNotWithNineInEveryCategory) {
    for (WeaponType category : kShopOrder)
        for (int coins : {9, 10}) {
            GunShop s(coins, 1);
            ASSERT_TRUE(s.Open()) << s.w.lastError;
            s.shop->ChangeCurrent(category);
            s.shop->Next();
            EXPECT_EQ(s.Text("Action"), "Buy: 10");
            s.shop->ChooseGun();
            // Both arrays are indexed by the category's enum value, so their order (melee, pistol,
            // rifle) must match the enum.
            const char* owned[] = {"KnifeCount1", "GunCount1", "ARCount1"};
            const char* chosen[] = {"Knife1", "Gun1", "AR1"};
            EXPECT_EQ(s.w.Prefs().GetInt(owned[category]), coins == 10 ? 1 : 0) << category << " " << coins;
            EXPECT_EQ(s.w.Prefs().GetInt(chosen[category]), 0) << "a purchase does not equip";
            EXPECT_EQ(s.w.Prefs().GetInt("Coins"), coins == 10 ? 0 : 9);
            EXPECT_EQ(s.Text("Action"), coins == 10 ? "Choose" : "Buy: 10");
            // Unlike the character shop, the weapon shop is given a frame before its counter is
            // read.
            s.w.Frame();
            EXPECT_EQ(s.Text("Coins"), coins == 10 ? ":0" : ":9") << "the counter follows within a frame";
        }
}

TEST(ChangeGunPanel, ChoosingPistolThreeClearsEveryPistolThenMarksIt) {
    GunShop s(100);
    ASSERT_TRUE(s.Open()) << s.w.lastError;
    for (int i = 0; i < 3; ++i) s.shop->Next();
    s.shop->ChooseGun(); // buy
    // The stray flag proves the clearing only if this index differs from 3, so the catalogue needs
    // more than four pistols.
    const int last = kPistols - 1;
    s.w.Prefs().SetInt("Gun" + std::to_string(last), 1); // a stray flag from an older profile
    // The flag is planted in the panel's list as well as in the preferences, because equipping
    // must clear both.
    s.shop->ChoosedGun[static_cast<size_t>(last)] = 1;
    s.shop->ChooseGun(); // equip
    EXPECT_EQ(s.Stored("Gun", kPistols), Flags(kPistols, {3}));
    EXPECT_EQ(s.shop->ChoosedGun, Flags(kPistols, {3}));
    EXPECT_EQ(s.Text("Action"), "Выбрано");
    EXPECT_EQ(s.Stored("AR", kRifles), Flags(kRifles, {0})) << "other categories keep their choice";
    EXPECT_EQ(s.Picture("GunButton"), "weapons/icon_pistol_0")
        << "the category button follows from the next opening";

    ASSERT_TRUE(s.Open());
    EXPECT_EQ(s.Stored("Gun", kPistols), Flags(kPistols, {3})) << "a second opening keeps the choice";
    // Ownership adds up while the choice is exclusive: pistol 0 stays owned next to pistol 3.
    EXPECT_EQ(s.Stored("GunCount", kPistols), Flags(kPistols, {0, 3}));
    EXPECT_EQ(s.Picture("GunButton"), "weapons/icon_pistol_3");
    EXPECT_EQ(s.Text("Action"), "Выбрать") << "the panel opens on pistol 0";
}

TEST(ChangeGunPanel, BrowsingWrapsRoundEachCategoryAndASwitchShowsItemZero) {
    GunShop s;
    ASSERT_TRUE(s.Open()) << s.w.lastError;
    s.shop->Back();
    EXPECT_EQ(s.shop->_id, kPistols - 1);
    EXPECT_EQ(s.Picture("Preview"), "weapons/pistol_" + std::to_string(kPistols - 1));
    s.shop->Next();
    EXPECT_EQ(s.shop->_id, 0);
    s.shop->ChangeCurrent(kRifle);
    s.shop->Back();
    EXPECT_EQ(s.shop->_id, kRifles - 1);
    EXPECT_EQ(s.Picture("Preview"), "weapons/rifle_" + std::to_string(kRifles - 1));
    EXPECT_EQ(s.Text("Description"), Says(s.w, "ru", "weapon.rifle." + std::to_string(kRifles - 1)));
    s.shop->ChangeCurrent(kMelee);
    EXPECT_EQ(s.shop->_id, 0);
    EXPECT_EQ(s.Picture("Preview"), "weapons/melee_0");
    // As many steps as there are items make one full round, ending on item 0 again.
    for (int i = 0; i < kMeleeWeapons; ++i) s.shop->Next();
    EXPECT_EQ(s.shop->_id, 0);
}

TEST(ChangeGunPanel, ALanguageSwitchRedrawsTheLabelAndTheDescription) {
    GunShop s;
    ASSERT_TRUE(s.Open()) << s.w.lastError;
    s.w.Prefs().SetInt("Language", 1);
    s.w.Frame();
    EXPECT_EQ(s.Text("Action"), "Choosed");
    // The description is read straight after one frame, as this scene puts no TextPro on it to
    // type it out.
    EXPECT_EQ(s.Text("Description"), Says(s.w, "en", "weapon.pistol.0"));
    s.w.Prefs().SetInt("Language", 2);
    s.w.Frame();
    EXPECT_EQ(s.Text("Action"), "Выбрано") << "a language without texts of its own reads Russian";
}

TEST(ChangeGunPanel, AnUnknownCategoryChangesNothing) {
    GunShop s(50);
    ASSERT_TRUE(s.Open()) << s.w.lastError;
    // The explicit int conversions give the list one element type alongside -1. One shop serves
    // all three values, so a slip in one round would also show in the next.
    for (int category : {int{kGrenade}, int{kBarrel}, -1}) {
        s.shop->ChangeCurrent(category);
        // Browsing has to stand still too. If the unknown category merely left pistols selected,
        // this would move to pistol 1 and the press could spend 10 of the 50 coins.
        s.shop->Next();
        s.shop->ChooseGun();
        EXPECT_EQ(s.shop->_id, 0);
        EXPECT_EQ(s.w.Prefs().GetInt("Coins"), 50);
        EXPECT_EQ(s.Picture("Preview"), "weapons/pistol_0");
    }
}

TEST(ChangeGunPanel, AShopWithoutAPictureOfEveryCatalogueWeaponDoesNotLoad) {
    for (WeaponType type : kShopOrder) {
        SCOPED_TRACE(kWeaponTypeNames[type]);
        // A fresh world for each category keeps `lastError` from carrying over, so the message
        // must name the category that is one picture short.
        TestWorld w;
        EXPECT_FALSE(w.Load(GunScene(type, 1)));
        EXPECT_NE(w.lastError.find(std::string(kWeaponTypeNames[type]) + " weapons"), std::string::npos)
            << w.lastError;
    }
}

namespace {

// Either shop as a player meets it: opened on its first item (owned and chosen), browsed to the
// next (for sale), its action button pressed.
struct AnyShop {
    const char* name;
    // The callbacks take the world and look the panel up on each call, so the table holds no
    // pointer into a scene.
    std::function<bool(TestWorld&)> open;
    std::function<void(TestWorld&)> next, press;
};

const AnyShop kShops[] = {
    {"characters", [](TestWorld& w) { return w.Load(kCharacterScene); },
     [](TestWorld& w) { w.Get<ChangeCharacterPanel>("Shop")->Next(); },
     [](TestWorld& w) { w.Get<ChangeCharacterPanel>("Shop")->Choose(); }},
    {"weapons", [](TestWorld& w) { return w.Load(GunScene()); },
     [](TestWorld& w) { w.Get<ChangeGunPanel>("Shop")->Next(); },
     [](TestWorld& w) { w.Get<ChangeGunPanel>("Shop")->ChooseGun(); }},
};

const eng::Color kButtonColor{1, 0.8f, 0.4f, 1}, kDimButton{0.5f, 0.4f, 0.2f, 0.5f};
// The dimmed price is PriceColor itself, put in place of the label's colour and not multiplied
// with it. These constants must follow the colours in both scenes.
const eng::Color kPriceColor{0.2f, 0.1f, 0, 1}, kDimPrice{0.6f, 0.6f, 0.6f, 1};

// Whether the action button looks out of reach; a look halfway between fails the test.
bool LooksOutOfReach(TestWorld& w) {
    const eng::Color button = w.Get<eng::Image>("ActionButton")->color,
                     price = w.Get<eng::Text>("Action")->color;
    // Both parts must be dimmed to count. A mixed look returns false, but the next check has
    // already failed the test by then.
    const bool dim = button == kDimButton && price == kDimPrice;
    EXPECT_TRUE(dim || (button == kButtonColor && price == kPriceColor)) << "a mixed look";
    EXPECT_EQ(w.Get<PriceTag>("ActionButton")->OutOfReach(), dim);
    return dim;
}

} // namespace

TEST(ShopPrice, AnOfferTheBalanceCannotPayLooksOutOfReachFromTheFirstFrame) {
    for (const AnyShop& shop : kShops)
        for (int coins : {0, 9, 10, 9999999}) {
            SCOPED_TRACE(std::string(shop.name) + " with " + std::to_string(coins) + " coins");
            TestWorld w;
            w.Prefs().SetInt("Coins", coins);
            ASSERT_TRUE(shop.open(w)) << w.lastError;
            EXPECT_FALSE(LooksOutOfReach(w)) << "the chosen item costs nothing";
            shop.next(w);
            // The look is checked before and after a frame, so Next() has to set it at once and
            // the frame must not undo it. Of the balances, 9 and 10 mark the border.
            EXPECT_EQ(LooksOutOfReach(w), coins < 10);
            w.Frame();
            EXPECT_EQ(LooksOutOfReach(w), coins < 10);
        }
}

TEST(ShopPrice, TheLookFollowsTheBalanceAndThePurchaseAndAPressIsStillRefused) {
    for (const AnyShop& shop : kShops) {
        SCOPED_TRACE(shop.name);
        TestWorld w;
        w.Prefs().SetInt("Coins", 9);
        ASSERT_TRUE(shop.open(w)) << w.lastError;
        shop.next(w);
        ASSERT_TRUE(LooksOutOfReach(w));
        shop.press(w);
        EXPECT_EQ(w.Prefs().GetInt("Coins"), 9) << "the press is refused";
        EXPECT_EQ(w.Get<eng::Text>("Action")->text, "Купить: 10");
        EXPECT_TRUE(LooksOutOfReach(w));

        // A language switch rewrites the label and keeps its look.
        w.Prefs().SetInt("Language", 1);
        w.Frame();
        EXPECT_EQ(w.Get<eng::Text>("Action")->text, "Buy: 10");
        EXPECT_TRUE(LooksOutOfReach(w));

        // Coins from elsewhere (the rewarded advert) bring it in reach within a frame, and it goes
        // out again when they go.
        w.Prefs().SetInt("Coins", 10);
        w.Frame();
        EXPECT_FALSE(LooksOutOfReach(w));
        w.Prefs().SetInt("Coins", 3);
        w.Frame();
        EXPECT_TRUE(LooksOutOfReach(w));
        w.Prefs().SetInt("Coins", 10);
        // The balance is back at exactly the price, so the purchase below leaves 0 and any
        // remaining dimming would have to come from the owned item.
        w.Frame();

        // Bought with the last coins: the item is owned, so choosing it needs none.
        shop.press(w);
        EXPECT_EQ(w.Prefs().GetInt("Coins"), 0);
        EXPECT_EQ(w.Get<eng::Text>("Action")->text, "Choose");
        EXPECT_FALSE(LooksOutOfReach(w));
        w.Frame();
        EXPECT_FALSE(LooksOutOfReach(w));
        // This reaches the third item with an empty balance, so each shop needs at least three
        // items; with two, it would wrap to the owned first one.
        shop.next(w);
        EXPECT_TRUE(LooksOutOfReach(w)) << "the next item is for sale";
    }
}
