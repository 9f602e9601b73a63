// Player vitals: starting values per character, damage and its effects,
// ammunition use, pickups, coins, the settings pause and the victory results.
#include "StatisticManager.h"
#include "Animator.h"
#include "Audio.h"
#include "CameraShake.h"
#include "Graphics.h"
#include "TestWorld.h"
#include "Ui.h"

#include <vector>

using test::TestWorld;

namespace {

// The texts start as "-" and the state icon has no sprite, so a test can tell a value that was
// written from one that was left alone. The low-health overlay starts hidden and the vignette at
// weight 0, which are the states of a healthy player.
const char* kVitalsScene = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
        {"type": "StatisticManager", "_grenades": 3, "_barrels": 2,
         "Fill_Area_HP": "HpBar", "Fill_Area_Bullets": "AmmoBar", "PlayerStatementIcon": "StateIcon",
         "SpecialBulletCounter": "Special", "WinCoin": "WinCoin", "WinEnemies": "WinEnemies",
         "LoseCoin": "LoseCoin", "LoseEnemies": "LoseEnemies", "_settingsPanel": "SettingsPanel",
         "CS": "Main Camera", "EffectLowHP": "EffectLowHP", "SFX_Source": "SFX",
         "PostProcessing_Vignette": "Vignette",
         "PlayerStateGood": "p_good", "PlayerStateMiddle": "p_middle", "PlayerStateBad": "p_bad",
         "SoldierStateGood": "s_good", "SoldierStateMiddle": "s_middle", "SoldierStateBad": "s_bad",
         "BuilderStateGood": "b_good", "BuilderStateMiddle": "b_middle", "BuilderStateBad": "b_bad",
         "PlayerDamageSFX": "player_hurt", "PlayerSeriouslyDamageSFX": "player_hurt_heavy",
         "DeadSFX": "player_death"},
        {"type": "CameraShake"}]},
    {"name": "HpBar", "components": [{"type": "Image", "fillMethod": "horizontal"}]},
    {"name": "AmmoBar", "components": [{"type": "Image", "fillMethod": "horizontal"}]},
    {"name": "StateIcon", "components": [{"type": "Image"}]},
    {"name": "Special", "components": [{"type": "Text", "text": "-"}]},
    {"name": "WinCoin", "components": [{"type": "Text", "text": "-"}]},
    {"name": "WinEnemies", "components": [{"type": "Text", "text": "-"}]},
    {"name": "LoseCoin", "components": [{"type": "Text", "text": "-"}]},
    {"name": "LoseEnemies", "components": [{"type": "Text", "text": "-"}]},
    {"name": "SettingsPanel", "components": [{"type": "Animator", "parameters": {"Active": false}}]},
    {"name": "EffectLowHP", "active": false},
    {"name": "SFX", "components": [{"type": "AudioSource"}]},
    {"name": "Vignette", "components": [{"type": "PostProcessVolume", "effect": "vignette", "weight": 0}]}
]})";

// A small scene with the vitals component and the objects it refers to by name. The settings are
// stored before loading because the starting values are worked out from them when the scene loads.
// Tests check `loaded` before they use `sm`.
struct Vitals {
    explicit Vitals(int character, int language = 0, int coins = 0) {
        w.Prefs().SetInt("Character", character);
        w.Prefs().SetInt("Language", language);
        w.Prefs().SetInt("Coins", coins);
        loaded = w.Load(kVitalsScene);
        sm = w.Get<StatisticManager>("Main Camera");
    }
    std::string Icon() const { return w.Get<eng::Image>("StateIcon")->sprite.name; }
    eng::Text* Text(const char* name) const { return w.Get<eng::Text>(name); }
    eng::AudioSource* Sfx() const { return w.Get<eng::AudioSource>("SFX"); }
    float Vignette() const { return w.Get<eng::PostProcessVolume>("Vignette")->weight; }
    bool Overlay() const { return w.Find("EffectLowHP")->ActiveSelf(); }
    // Counts running sequences of any kind, so it stands for the camera shake just as long as
    // nothing else in this small scene starts one.
    bool Shaking() const { return w.scene->GetScheduler().RunningSequences() > 0; }

    TestWorld w;
    bool loaded = false;
    StatisticManager* sm = nullptr;
};

} // namespace

TEST(StatisticManager, StartingValuesFollowTheChosenCharacter) {
    struct Case {
        int character, language;
        float hp, ammo;
        const char* icon;
        bool counterShown;
        const char* counter;
    };
    // The base character has no special weapon, so its counter is hidden and keeps the "-" from
    // the scene. The other two show the 3 grenades or the 2 barrels given in the scene data,
    // worded by language.
    const Case cases[] = {
        {0, 0, 100, 250, "p_good", false, "-"},
        {1, 0, 150, 350, "s_good", true, "Гранаты:3"},
        {1, 1, 150, 350, "s_good", true, "Grenades:3"},
        {2, 0, 200, 250, "b_good", true, "Бочки:2"},
        {2, 1, 200, 250, "b_good", true, "Barrels:2"},
        {2, 2, 200, 250, "b_good", true, "Бочки:2"}, // a language without texts of its own reads Russian
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("character " + std::to_string(c.character) + ", language " + std::to_string(c.language));
        Vitals v(c.character, c.language);
        ASSERT_TRUE(v.loaded) << v.w.lastError;
        EXPECT_EQ(v.sm->ChoosedCharacter, c.character);
        EXPECT_EQ(v.sm->_hp, c.hp);
        // The maximum equals the starting value, so the player begins with full bars and pickups
        // cannot raise health or ammunition above it.
        EXPECT_EQ(v.sm->_max_HP, c.hp);
        EXPECT_EQ(v.sm->_bullets, c.ammo);
        EXPECT_EQ(v.sm->_max_Bullets, c.ammo);
        EXPECT_EQ(v.Icon(), c.icon);
        EXPECT_EQ(v.w.Find("Special")->ActiveSelf(), c.counterShown);
        EXPECT_EQ(v.Text("Special")->text, c.counter);
    }
}

TEST(StatisticManager, AnUnknownCharacterTakesNoBranch) {
    Vitals v(3);
    ASSERT_TRUE(v.loaded) << v.w.lastError;
    // With no branch taken, health stays at zero, the icon has no sprite, and the counter stays
    // visible because it is the base character's branch that hides it.
    EXPECT_EQ(v.sm->_hp, 0);
    EXPECT_EQ(v.Icon(), "");
    EXPECT_TRUE(v.w.Find("Special")->ActiveSelf());
    v.w.Frames(3); // nothing divides by a zero maximum
    // The bar keeps the full fill it was loaded with instead of receiving a result of 0 divided by
    // 0.
    EXPECT_EQ(v.w.Get<eng::Image>("HpBar")->fillAmount, 1);
}

TEST(StatisticManager, SpecialCounterFollowsTheCountAndTheLanguageEveryPhysicsStep) {
    Vitals v(1, 0);
    ASSERT_TRUE(v.loaded) << v.w.lastError;
    // The count drops from 3 to 2 and the language changes before any step runs, so the one step
    // up to 0.02 has to pick up both changes.
    v.sm->GrenadeUse();
    v.w.Prefs().SetInt("Language", 1);
    v.w.RunUntil(0.02);
    EXPECT_EQ(v.sm->Language, 1);
    EXPECT_EQ(v.Text("Special")->text, "Grenades:2");
    // The field is written directly, without any call that could refresh the text, which shows
    // that the step itself rereads it.
    v.sm->_grenades = 2.5f;
    v.w.RunUntil(0.04);
    EXPECT_EQ(v.Text("Special")->text, "Grenades:2.5");
}

TEST(StatisticManager, CountsAreWrittenWithoutAFractionWhenWhole) {
    EXPECT_EQ(StatisticManager::CountText(0), "0");
    EXPECT_EQ(StatisticManager::CountText(12), "12");
    EXPECT_EQ(StatisticManager::CountText(2.5f), "2.5");
    // 0.1f is not exactly one tenth, so this also checks that the text is the short form and not a
    // long run of digits.
    EXPECT_EQ(StatisticManager::CountText(0.1f), "0.1");
}

TEST(StatisticManager, BarsShowHealthAndAmmunitionEveryFrame) {
    Vitals v(1);
    ASSERT_TRUE(v.loaded) << v.w.lastError;
    // Character 1 starts with 150 health and 350 bullets, so the bars must read 75 / 150 = 0.5 and
    // 35 / 350 = 0.1 after a single frame.
    v.sm->_hp = 75;
    v.sm->_bullets = 35;
    v.w.Frame();
    EXPECT_FLOAT_EQ(v.w.Get<eng::Image>("HpBar")->fillAmount, 0.5f);
    EXPECT_FLOAT_EQ(v.w.Get<eng::Image>("AmmoBar")->fillAmount, 0.1f);
}

// The cases sit on the edges of the health bands. 80 still counts as good, 70 and 41 are middle,
// 36 and below are bad, and exactly 40 changes nothing but the health. The three characters share
// these bands and differ in the prefix of their icons.
TEST(StatisticManager, DamageSetsIconVignetteOverlaySoundAndShake) {
    struct Case {
        const char* what;
        int character;
        float startHp;
        // The hits are applied one after another to the same player, so the values below describe
        // the state after the last of them.
        std::vector<int> hits;
        float hp;
        const char* icon;
        float vignette; // starts at 0.5 so that "unchanged" shows
        bool overlay;   // starts hidden
        // The clip is the last one given to the source while `plays` counts every start. One
        // deadly hit therefore shows "player_death" with 2 plays, the heavy cry having come first.
        const char* clip;
        int plays;
        bool shake;
    };
    const Case cases[] = {
        {"three bites from full health", 0, 100, {5, 5, 5}, 85, "p_good", 0, false, "player_hurt", 3, false},
        {"down to exactly 80", 0, 85, {5}, 80, "p_good", 0, false, "player_hurt", 1, false},
        {"into the middle band", 2, 100, {30}, 70, "b_middle", 0, false, "player_hurt", 1, false},
        {"just above 40", 1, 50, {9}, 41, "s_middle", 0, false, "player_hurt", 1, false},
        {"exactly 40 is neither band", 0, 45, {5}, 40, "p_good", 0.5f, false, "", 0, false},
        {"soldier hit by a bullet from 45", 1, 45, {10}, 35, "s_bad", 1, true, "player_hurt_heavy", 1, true},
        {"builder below 40", 2, 41, {5}, 36, "b_bad", 1, true, "player_hurt_heavy", 1, true},
        // The heavy-damage branch comes first, then the defeat plays the death sound.
        {"the last bite", 0, 5, {5}, 0, "p_bad", 1, true, "player_death", 2, true},
        {"far below zero, then ignored", 0, 5, {10, 5, 10}, -5, "p_bad", 1, true, "player_death", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vitals v(c.character);
        ASSERT_TRUE(v.loaded) << v.w.lastError;
        // Health is set directly, so the icon still shows the good state from loading until the
        // first hit changes it. That is why the case ending at exactly 40 expects "p_good".
        v.sm->_hp = c.startHp;
        v.w.Get<eng::PostProcessVolume>("Vignette")->weight = 0.5f;
        for (int hit : c.hits) v.sm->TakeDamage(hit);
        EXPECT_EQ(v.sm->_hp, c.hp);
        EXPECT_EQ(v.Icon(), c.icon);
        EXPECT_EQ(v.Vignette(), c.vignette);
        EXPECT_EQ(v.Overlay(), c.overlay);
        EXPECT_EQ(v.Sfx()->clip.name, c.clip);
        EXPECT_EQ(v.Sfx()->plays, c.plays);
        EXPECT_EQ(v.Shaking(), c.shake);
        // Zero already counts as dead. In the last case the first hit takes 5 to -5, and the two
        // that follow change nothing because the player is dead.
        EXPECT_EQ(v.sm->Die, c.hp <= 0);
    }
}

TEST(StatisticManager, ComingBackAbove40HidesTheOverlayAndClearsTheVignette) {
    Vitals v(0);
    ASSERT_TRUE(v.loaded) << v.w.lastError;
    v.sm->_hp = 45;
    v.sm->TakeDamage(10); // 35
    ASSERT_TRUE(v.Overlay());
    // Pickup 6 adds 20 and pickup 5 adds 10, so 35 becomes 65, well above the band that raised the
    // overlay.
    v.sm->ItemCollected(6); // healing changes neither icon, vignette nor overlay
    v.sm->ItemCollected(5);
    EXPECT_EQ(v.sm->_hp, 65);
    EXPECT_TRUE(v.Overlay());
    EXPECT_EQ(v.Vignette(), 1);
    EXPECT_EQ(v.Icon(), "p_bad");
    // 65 - 5 = 60 lies in the middle band, and it is this hit, not the healing, that updates the
    // screen.
    v.sm->TakeDamage(5); // the next hit sets them again
    EXPECT_FALSE(v.Overlay());
    EXPECT_EQ(v.Vignette(), 0);
    EXPECT_EQ(v.Icon(), "p_middle");
}

TEST(StatisticManager, HeavyHitShakesTheCameraForAFifthOfASecond) {
    Vitals v(1);
    ASSERT_TRUE(v.loaded) << v.w.lastError;
    eng::GameObject* camera = v.w.Find("Main Camera");
    v.sm->_hp = 45;
    // 45 - 10 = 35 is below 40, which starts the shake. The camera has to be displaced as soon as
    // the call returns, before any frame has run.
    v.sm->TakeDamage(10);
    EXPECT_NE(camera->LocalPosition(), (eng::Vec3{0, 0, -10}));
    // A little longer than the shake lasts. The position must then be exactly the one from the
    // scene, or repeated hits would make the camera drift.
    v.w.RunUntil(0.25);
    EXPECT_FALSE(v.Shaking());
    EXPECT_EQ(camera->LocalPosition(), (eng::Vec3{0, 0, -10}));
}

TEST(StatisticManager, NothingHurtsWhileThePanelIsOpenOrAfterTheVictory) {
    Vitals v(0);
    ASSERT_TRUE(v.loaded) << v.w.lastError;
    // While the panel is open the hit is dropped, not saved up: after closing, a hit of 5 gives 95
    // and not 90.
    v.sm->SettingsPanel(0);
    v.sm->TakeDamage(5);
    EXPECT_EQ(v.sm->_hp, 100);
    v.sm->SettingsPanel(1);
    v.sm->TakeDamage(5);
    EXPECT_EQ(v.sm->_hp, 95);
    // The victory blocks damage too, so even 200 against 95 health neither lowers it nor sets
    // `Die`.
    v.sm->Win();
    v.sm->TakeDamage(200); // a bite at the moment of victory opens no defeat over it
    EXPECT_EQ(v.sm->_hp, 95);
    EXPECT_FALSE(v.sm->Die);
}

TEST(StatisticManager, EachUseTakesOneWhileAnyIsLeft) {
    // Pointers to members let one loop drive the three counters, each case naming the field and
    // the method that spends from it.
    struct Case {
        const char* what;
        float StatisticManager::*field;
        void (StatisticManager::*use)();
        float start, after;
    };
    // A use is allowed whenever the count is above zero and takes a whole one. So 0 stays 0, 1
    // becomes 0, and half a barrel is still spent and leaves -0.5.
    const Case cases[] = {
        {"bullet", &StatisticManager::_bullets, &StatisticManager::BulletsUse, 2, 1},
        {"last bullet", &StatisticManager::_bullets, &StatisticManager::BulletsUse, 1, 0},
        {"no bullets", &StatisticManager::_bullets, &StatisticManager::BulletsUse, 0, 0},
        {"grenade", &StatisticManager::_grenades, &StatisticManager::GrenadeUse, 3, 2},
        {"no grenades", &StatisticManager::_grenades, &StatisticManager::GrenadeUse, 0, 0},
        {"barrel", &StatisticManager::_barrels, &StatisticManager::BarrelUse, 1, 0},
        {"no barrels", &StatisticManager::_barrels, &StatisticManager::BarrelUse, 0, 0},
        {"half a barrel", &StatisticManager::_barrels, &StatisticManager::BarrelUse, 0.5f, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene for each case keeps one case's counts out of the next. Character 1 serves
        // for all three counters, since spending does not depend on who was chosen.
        Vitals v(1);
        ASSERT_TRUE(v.loaded) << v.w.lastError;
        v.sm->*c.field = c.start;
        (v.sm->*c.use)();
        EXPECT_EQ(v.sm->*c.field, c.after);
    }
}

TEST(StatisticManager, PickupsRaiseAmmunitionAndHealthUpToTheirMaximum) {
    struct Case {
        int index;
        float bullets, hp; // before, for the base character (250 and 100 at most)
        float bulletsAfter, hpAfter;
    };
    // Pickups 1 and 2 add 10 and 20 bullets, 5 and 6 add 10 and 20 health, and each is cut off at
    // the maximum: 245 + 10 gives 250, and 90 + 20 gives 100. Indexes 0, 7 and -1 match no pickup
    // and change nothing.
    const Case cases[] = {
        {1, 100, 50, 110, 50},  {1, 245, 50, 250, 50}, {2, 100, 50, 120, 50}, {2, 240, 50, 250, 50},
        {2, 250, 50, 250, 50},  {5, 100, 50, 100, 60}, {5, 95, 95, 95, 100},  {6, 100, 50, 100, 70},
        {6, 100, 90, 100, 100}, {0, 100, 50, 100, 50}, {7, 100, 50, 100, 50}, {-1, 100, 50, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pickup " + std::to_string(c.index) + " at " + std::to_string(c.bullets) + " bullets, " +
                     std::to_string(c.hp) + " health");
        // Starting with 4 stored coins shows that none of these pickups touches the balance.
        Vitals v(0, 0, 4);
        ASSERT_TRUE(v.loaded) << v.w.lastError;
        v.sm->_bullets = c.bullets;
        v.sm->_hp = c.hp;
        v.sm->ItemCollected(c.index);
        EXPECT_EQ(v.sm->_bullets, c.bulletsAfter);
        EXPECT_EQ(v.sm->_hp, c.hpAfter);
        EXPECT_EQ(v.sm->CoinsPerRound, 0);
        EXPECT_EQ(v.w.Prefs().GetInt("Coins"), 4);
    }
}

TEST(StatisticManager, ACoinIsSavedTheMomentItIsPickedUp) {
    Vitals v(0, 0, 7);
    ASSERT_TRUE(v.loaded) << v.w.lastError;
    EXPECT_EQ(v.sm->Coins, 7);
    // Pickup 3 is the coin. It raises the balance, the count for this match and the stored value
    // in one call, so a match that is left early loses no coins.
    v.sm->ItemCollected(3);
    EXPECT_EQ(v.sm->Coins, 8);
    EXPECT_EQ(v.sm->CoinsPerRound, 1);
    EXPECT_EQ(v.w.Prefs().GetInt("Coins"), 8);
    v.sm->ItemCollected(3);
    EXPECT_EQ(v.sm->CoinsPerRound, 2);
    EXPECT_EQ(v.w.Prefs().GetInt("Coins"), 9);
}

TEST(StatisticManager, CoinPickupsStopAtTheLargestBalanceInsteadOfWrapping) {
    // Starting one below the largest 32-bit value, the first coin reaches it and further ones
    // leave it there, since adding one more would overflow a signed integer. The count for the
    // match goes on rising, so three pickups still read 3.
    struct Case {
        int32_t stored;
        int pickups;
        int32_t after;
    };
    for (const Case& c : {Case{2147483646, 1, 2147483647}, Case{2147483646, 3, 2147483647},
                          Case{2147483647, 1, 2147483647}}) {
        SCOPED_TRACE(std::to_string(c.stored) + " plus " + std::to_string(c.pickups));
        Vitals v(0, 0, c.stored);
        ASSERT_TRUE(v.loaded) << v.w.lastError;
        for (int i = 0; i < c.pickups; ++i) v.sm->ItemCollected(3);
        EXPECT_EQ(v.w.Prefs().GetInt("Coins"), c.after);
        EXPECT_EQ(v.sm->Coins, c.after);
        EXPECT_EQ(v.sm->CoinsPerRound, c.pickups) << "the match still counts what was picked up";
    }
}

TEST(StatisticManager, ACoinDoesNotThrowAwayARewardGrantedDuringTheMatch) {
    Vitals v(0, 0, 7);
    ASSERT_TRUE(v.loaded) << v.w.lastError;
    // The stored balance is read again at each pickup. Had the second coin been added to the 8
    // remembered here, it would have written 9 over the 13 and lost the reward of 5.
    v.sm->ItemCollected(3);                                       // 8
    v.w.Prefs().SetInt("Coins", v.w.Prefs().GetInt("Coins") + 5); // a rewarded ad closes: 13
    v.sm->ItemCollected(3);
    EXPECT_EQ(v.w.Prefs().GetInt("Coins"), 14);
    EXPECT_EQ(v.sm->Coins, 14);
    EXPECT_EQ(v.sm->CoinsPerRound, 2);
}

TEST(StatisticManager, SettingsPanelPausesAndResumes) {
    Vitals v(0);
    ASSERT_TRUE(v.loaded) << v.w.lastError;
    auto* panel = v.w.Get<eng::Animator>("SettingsPanel");
    v.sm->SettingsPanel(0);
    EXPECT_TRUE(panel->GetBool("Active"));
    EXPECT_TRUE(v.sm->Paused);
    // An argument other than 0 or 1 leaves both the panel and the pause as they were, instead of
    // acting as a toggle.
    v.sm->SettingsPanel(2); // matches nothing
    EXPECT_TRUE(panel->GetBool("Active"));
    EXPECT_TRUE(v.sm->Paused);
    v.sm->SettingsPanel(1);
    EXPECT_FALSE(panel->GetBool("Active"));
    EXPECT_FALSE(v.sm->Paused);
}

TEST(StatisticManager, AMatchOverStaysPausedWhateverTheSettingsPanelDoes) {
    // Runs the same checks for both outcomes, since either one has to end the match for good.
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        Vitals v(0);
        ASSERT_TRUE(v.loaded) << v.w.lastError;
        if (won)
            v.sm->Win();
        else
            v.sm->TakeDamage(100);
        ASSERT_TRUE(v.sm->Paused);
        // Closing the panel normally resumes the match, so opening and closing it here shows that
        // the end of the match takes precedence.
        v.sm->SettingsPanel(0);
        v.sm->SettingsPanel(1);
        EXPECT_TRUE(v.sm->Paused);
        EXPECT_EQ(v.sm->Won, won);
        EXPECT_EQ(v.sm->Die, !won);
        // and the other outcome never follows
        v.sm->Win();
        // Whichever outcome came first must hold, so a win and a deadly hit are both tried again
        // on the finished match.
        v.sm->TakeDamage(100);
        EXPECT_EQ(v.sm->Won, won);
        EXPECT_EQ(v.sm->Die, !won);
    }
}

TEST(StatisticManager, VictoryWritesTheResultsInTheCurrentLanguage) {
    struct Case {
        int language;
        const char* coins;
        const char* enemies;
    };
    const Case cases[] = {
        {0, "Монет получено:3", "Врагов уничтожено:7"},
        {1, "Coins collected:3", "Enemies destroyed:7"},
        {2, "Монет получено:3", "Врагов уничтожено:7"}, // no texts of its own: Russian
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("language " + std::to_string(c.language));
        Vitals v(0, 0);
        ASSERT_TRUE(v.loaded) << v.w.lastError;
        // A switch made in the match reaches the vitals within a physics step.
        v.w.Prefs().SetInt("Language", c.language);
        v.w.RunUntil(0.02);
        // The round counts are set directly, so the texts can be checked without playing a match.
        v.sm->CoinsPerRound = 3;
        v.sm->EnemiesPerRound = 7;
        v.sm->Win();
        EXPECT_TRUE(v.sm->Paused);
        EXPECT_FALSE(v.sm->Die);
        EXPECT_EQ(v.Text("WinCoin")->text, c.coins);
        EXPECT_EQ(v.Text("WinEnemies")->text, c.enemies);
        // The defeat's texts must stay as loaded, showing that the victory writes to its own
        // labels.
        EXPECT_EQ(v.Text("LoseCoin")->text, "-");
    }
}
