// The touch options on the real scenes: the control page stores each option under its own key in
// both languages, and the match's sticks follow them (a floating movement stick taken anywhere on its
// half, swapped sticks, three sizes); the match vibrates on a hit and on a kill unless switched off;
// the HUD keeps clear of the screen's cut-outs. The aim assist's choice is one of these options.
#include "TouchControls.h"
#include "HapticFeedback.h"
#include "Haptics.h"
#include "Physics.h"
#include "PlayerController.h"
#include "StatisticManager.h"
#include "TestWorld.h"
#include "TouchOptions.h"
#include "UiLayout.h"
#include "UiSystem.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using eng::FingerEvent;
using eng::Vec2;
using Kind = FingerEvent::Kind;

class RecordingHaptics final : public eng::Haptics {
  public:
    struct Call {
        float strength;
        int milliseconds;
    };
    bool Available() const override { return true; }
    void Vibrate(float strength, int milliseconds) override { calls.push_back({strength, milliseconds}); }
    std::vector<Call> calls;
};

// One of the game's scenes from the built data, with the profile written before it is created, and
// fingers on a 2400x1080 phone screen.
struct Phone : test::TestWorld {
    eng::UiSystem ui;
    RecordingHaptics haptics;
    Vec2 surface{2400, 1080};
    eng::ScreenInsets insets; // the screen's cut-outs

    explicit Phone(const std::string& file, const std::map<std::string, int>& prefs = {}) {
        services.Provide<eng::Haptics>(&haptics);
        for (const auto& [key, value] : prefs) Prefs().SetInt(key, value);
        std::string error;
        scene = eng::LoadSceneFile(std::string(ZS_DATA_DIR) + "/Scenes/" + file, services, error);
        EXPECT_TRUE(scene) << error;
        if (scene) scene->RunCreation();
    }
    ~Phone() { services.Provide<eng::Haptics>(nullptr); }
    // A frame of the scene with these finger events first, as the platform runs it.
    void Touch(std::vector<FingerEvent> events = {}) {
        ui.BeginFrame(*scene, surface, events, {}, {}, Dt());
        Frame();
    }
    eng::ScreenRect Box(const std::string& name) {
        eng::UiLayout layout;
        layout.safeInsets = insets;
        eng::LayoutUiInto(layout, eng::UiObjects(*scene), surface);
        const eng::WidgetBox* box = layout.Find(Find(name));
        EXPECT_NE(box, nullptr) << name;
        return box ? box->screen : eng::ScreenRect{};
    }
    eng::Joystick* Stick(const std::string& name) { return Get<eng::Joystick>(name); }
    PlayerController* Player() { return scene->FindWithTag("Player")->GetComponent<PlayerController>(); }
};

TEST(TouchControls, AFloatingStickWalksThePlayerFromATouchAnywhereOnItsHalf) {
    struct Case {
        Vec2 land;
        bool swapped;
    } cases[] = {{{300, 700}, false},
                 {{1000, 950}, false},
                 {{120, 420}, false},
                 {{2100, 700}, true},
                 {{1400, 950}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.land.x << "," << c.land.y << (c.swapped ? " swapped" : ""));
        Phone p("scene1.json", {{"FloatingStick", 1}, {"SwapSticks", c.swapped ? 1 : 0}});
        p.Touch();
        p.Touch({{Kind::Down, 1, c.land}});
        EXPECT_EQ(p.ui.StickOf(1), p.Stick("MoveStick"));
        // The stick's base came to the thumb: a push to the right walks the player right from there.
        const eng::ScreenRect base = p.Box("MoveStick");
        EXPECT_NEAR(base.Center().x, c.land.x, 1);
        EXPECT_NEAR(base.Center().y, c.land.y, 1);
        for (int i = 0; i < 30; ++i) p.Touch({{Kind::Move, 1, c.land + Vec2{150, 0}}});
        EXPECT_GT(p.Player()->horizontal, 0.9f);
        EXPECT_GT(p.Player()->RB->Velocity().x, 5);
        p.Touch({{Kind::Up, 1, c.land + Vec2{150, 0}}});
        EXPECT_EQ(p.Player()->horizontal, 0);
        EXPECT_NEAR(p.Box("MoveStick").Center().x, c.swapped ? 2120 : 280, 1); // back at its place
    }
}

TEST(TouchControls, AFixedStickTakesOnlyTouchesOnItsBaseAndTheOtherHalfNeverMoves) {
    struct Case {
        std::map<std::string, int> prefs;
        Vec2 land;
        const char* takes; // the stick the touch takes, or "" for none
    } cases[] = {
        {{}, {280, 820}, "MoveStick"},                   // on the fixed base
        {{}, {700, 500}, ""},                            // the left half, off the base
        {{{"FloatingStick", 1}}, {1700, 600}, ""},       // the right half is not the movement stick's
        {{{"SwapSticks", 1}}, {2120, 820}, "MoveStick"}, // swapped: the base sits on the right
        {{{"SwapSticks", 1}}, {280, 820}, "AimStick"},   // and the aiming stick on the left
        {{{"FloatingStick", 1}, {"SwapSticks", 1}}, {500, 500}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.land.x << "," << c.land.y << " takes " << c.takes);
        Phone p("scene1.json", c.prefs);
        p.Touch();
        p.Touch({{Kind::Down, 1, c.land}});
        eng::Joystick* taken = p.ui.StickOf(1);
        EXPECT_EQ(taken, *c.takes ? p.Stick(c.takes) : nullptr);
    }
}

TEST(TouchControls, SwappedSticksMoveWithTheRightThumbAndAimWithTheLeft) {
    Phone p("scene1.json", {{"SwapSticks", 1}});
    p.Touch();
    const eng::ScreenRect move = p.Box("MoveStick"), aim = p.Box("AimStick"), weapon = p.Box("WeaponButton");
    EXPECT_GT(move.Center().x, 1200);
    EXPECT_LT(aim.Center().x, 1200);
    EXPECT_LT(weapon.Center().x, 1200);
    // The weapon switch keeps its place beside the aiming stick, mirrored.
    EXPECT_NEAR(weapon.Center().x, 536, 1);
    p.Touch({{Kind::Down, 1, move.Center()}, {Kind::Down, 2, aim.Center()}});
    for (int i = 0; i < 240; ++i)
        p.Touch(
            {{Kind::Move, 1, move.Center() + Vec2{0, -150}}, {Kind::Move, 2, aim.Center() + Vec2{150, 0}}});
    EXPECT_GT(p.Player()->RB->Velocity().y, 5); // up the screen
    EXPECT_GT(p.Stick("AimStick")->Horizontal(), 0.9f);
    EXPECT_LT(p.Get<StatisticManager>("Main Camera")->_bullets, 250); // it fired
}

TEST(TouchControls, TheSizeScalesBothSticksAndTheirTravel) {
    const struct {
        int size;
        float scale;
    } cases[] = {{-1, 0.8f}, {0, 1}, {1, 1.25f}, {7, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Phone p("scene1.json", {{"StickSize", c.size}});
        p.Touch();
        EXPECT_NEAR(p.Box("MoveStick").w, 320 * c.scale, 0.5);
        EXPECT_NEAR(p.Box("AimStick").w, 320 * c.scale, 0.5);
        // Full deflection needs the stick's own radius, scaled with it.
        const Vec2 centre = p.Box("MoveStick").Center();
        p.Touch({{Kind::Down, 1, centre}});
        p.Touch({{Kind::Move, 1, centre + Vec2{55 * c.scale, 0}}});
        EXPECT_NEAR(p.Stick("MoveStick")->Horizontal(), 0.5f, 0.01f);
    }
}

TEST(TouchControls, AChangeOnTheSettingsPanelWaitsUntilTheStickIsLetGo) {
    Phone p("scene1.json");
    p.Touch();
    const Vec2 centre = p.Box("MoveStick").Center();
    p.Touch({{Kind::Down, 1, centre}});
    p.Prefs().SetInt("SwapSticks", 1);
    p.Touch({{Kind::Move, 1, centre + Vec2{40, 0}}});
    EXPECT_FALSE(p.Get<TouchControls>("HUD")->Swapped);
    EXPECT_NEAR(p.Box("MoveStick").Center().x, centre.x, 1);
    p.Touch({{Kind::Up, 1, centre}});
    p.Touch();
    EXPECT_TRUE(p.Get<TouchControls>("HUD")->Swapped);
    EXPECT_GT(p.Box("MoveStick").Center().x, 1200);
}

TEST(TouchOptions, TheControlPageStoresEachOptionUnderItsOwnKey) {
    struct Case {
        std::vector<int> presses;
        std::map<std::string, int> expected;
    } cases[] = {
        {{0}, {{"FloatingStick", 1}}},    {{0, 0}, {{"FloatingStick", 0}}},
        {{1}, {{"SwapSticks", 1}}},       {{3}, {{"StickSize", 1}}},
        {{3, 3}, {{"StickSize", 1}}}, // large is the largest
        {{2, 2, 2}, {{"StickSize", -1}}}, {{4}, {{"VibrationOff", 1}}},
        {{4, 4}, {{"VibrationOff", 0}}},  {{7, -1}, {}},
        {{5}, {{"AimAssist", -1}}},       {{5, 5}, {{"AimAssist", -1}}}, // never is the least
        {{6}, {{"AimAssist", 1}}},        {{6, 6, 6}, {{"AimAssist", 1}}},
        {{6, 5}, {{"AimAssist", 0}}}, // back to touch only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.presses));
        Phone p("scene0.json");
        const std::map<std::string, float> levels = {
            {"Music", p.Prefs().GetFloat("Music")},
            {"SFX", p.Prefs().GetFloat("SFX")},
            {"OpacityButtons", p.Prefs().GetFloat("OpacityButtons")}};
        for (int press : c.presses) p.Get<TouchOptions>("SettingsCanvas")->ChangeTouch(press);
        for (const char* key : {"FloatingStick", "SwapSticks", "StickSize", "VibrationOff", "AimAssist"}) {
            const auto it = c.expected.find(key);
            EXPECT_EQ(p.Prefs().GetInt(key), it == c.expected.end() ? 0 : it->second) << key;
        }
        // The settings that were there before keep their keys and values.
        for (const auto& [key, value] : levels) EXPECT_EQ(p.Prefs().GetFloat(key), value) << key;
        EXPECT_EQ(p.Prefs().GetInt("PostProccesing"), 1);
    }
}

// The aim assist's row in both scenes: its buttons step the choice, the profile keeps it, and the
// other scene shows what was chosen in this one.
TEST(TouchOptions, TheAimAssistChoiceHoldsFromOneSceneToTheOther) {
    const struct {
        const char* first;
        const char* then;
        std::vector<const char*> presses;
        int stored;
        const char* shown; // in English, by the other scene
    } cases[] = {
        {"scene0.json", "scene1.json", {"AimAssistUp"}, 1, "Always"},
        {"scene0.json", "scene1.json", {"AimAssistDown"}, -1, "Off"},
        {"scene1.json", "scene0.json", {"AimAssistDown", "AimAssistDown", "AimAssistUp"}, 0, "Touch"},
        {"scene1.json", "scene0.json", {"AimAssistUp", "AimAssistUp"}, 1, "Always"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + testing::PrintToString(c.presses));
        int stored = 0;
        {
            Phone p(c.first);
            for (const char* button : c.presses) p.Get<eng::Button>(button)->Press();
            stored = p.Prefs().GetInt("AimAssist");
            EXPECT_EQ(stored, c.stored);
        }
        Phone next(c.then, {{"AimAssist", stored}, {"Language", 1}});
        next.Touch();
        EXPECT_EQ(next.Get<eng::Text>("AimAssistValue")->GetText(), c.shown);
    }
}

TEST(TouchOptions, LabelsAndSwitchesFollowTheLanguageAndTheStoredOptions) {
    const struct {
        const char* scene;
        int language;
        int assist; // as stored
        const char* floating;
        const char* size;
        const char* assistLabel;
        const char* assistValue;
    } cases[] = {{"scene0.json", 0, 1, "Плавающий стик", "Большой", "Доводка прицела", "Всегда"},
                 {"scene0.json", 1, -1, "Floating stick", "Large", "Aim assist", "Off"},
                 {"scene1.json", 0, -1, "Плавающий стик", "Большой", "Доводка прицела", "Выкл"},
                 {"scene1.json", 1, 1, "Floating stick", "Large", "Aim assist", "Always"},
                 // A value of no meaning reads as the first-run choice, in both scenes.
                 {"scene0.json", 1, 9, "Floating stick", "Large", "Aim assist", "Touch"},
                 {"scene1.json", 0, -2, "Плавающий стик", "Большой", "Доводка прицела", "Сенсор"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.language) + " " +
                     std::to_string(c.assist));
        Phone p(c.scene, {{"StickSize", 1}, {"SwapSticks", 1}, {"AimAssist", c.assist}});
        p.Prefs().SetInt("Language", c.language);
        p.Touch();
        EXPECT_EQ(p.Get<eng::Text>("FloatingStickLabel")->GetText(), c.floating);
        EXPECT_EQ(p.Get<eng::Text>("StickSizeValue")->GetText(), c.size);
        EXPECT_EQ(p.Get<eng::Text>("AimAssistLabel")->GetText(), c.assistLabel);
        EXPECT_EQ(p.Get<eng::Text>("AimAssistValue")->GetText(), c.assistValue);
        EXPECT_EQ(p.Get<eng::Image>("SwapSticksState")->sprite.name, "ui/switch_on");
        EXPECT_EQ(p.Get<eng::Image>("FloatingStickState")->sprite.name, "ui/switch_off");
        EXPECT_EQ(p.Get<eng::Image>("VibrationState")->sprite.name, "ui/switch_on");
    }
}

TEST(HapticFeedback, AHitAndAKillVibrateUnlessSwitchedOff) {
    const struct {
        bool off;
        bool hit, kill;
        std::vector<int> milliseconds;
    } cases[] = {{false, true, false, {70}},
                 {false, false, true, {25}},
                 {false, true, true, {70}},
                 {true, true, true, {}},
                 {false, false, false, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.off << c.hit << c.kill);
        Phone p("scene1.json", {{"VibrationOff", c.off ? 1 : 0}});
        p.Touch();
        auto* vitals = p.Get<StatisticManager>("Main Camera");
        if (c.hit) vitals->TakeDamage(5);
        if (c.kill) vitals->EnemiesPerRound += 1;
        p.Touch();
        p.Touch();
        std::vector<int> felt;
        for (const auto& call : p.haptics.calls) felt.push_back(call.milliseconds);
        EXPECT_EQ(felt, c.milliseconds);
        EXPECT_EQ(p.Get<HapticFeedback>("HUD")->vibrations, int(c.milliseconds.size()));
    }
}

TEST(SafeArea, TheHudKeepsClearOfCutOutsWhileTheScreenEffectsCoverAll) {
    Phone p("scene1.json");
    p.Touch();
    const eng::ScreenRect moveBefore = p.Box("MoveStick"), settingsBefore = p.Box("SettingsButton");
    p.insets = {120, 0, 90, 40};
    p.ui.SetSafeInsets(p.insets);
    p.Touch();
    EXPECT_NEAR(p.Box("MoveStick").x, moveBefore.x + 120, 0.5);
    EXPECT_NEAR(p.Box("MoveStick").y, moveBefore.y - 40, 0.5);
    EXPECT_NEAR(p.Box("SettingsButton").x, settingsBefore.x - 90, 0.5);
    const eng::ScreenRect light = p.Box("GlobalLight");
    EXPECT_EQ(light.x, 0);
    EXPECT_EQ(light.w, 2400);
    // A finger lands on the stick where it is drawn.
    p.Touch({{Kind::Down, 1, p.Box("MoveStick").Center()}});
    EXPECT_EQ(p.ui.StickOf(1), p.Stick("MoveStick"));
}

} // namespace
