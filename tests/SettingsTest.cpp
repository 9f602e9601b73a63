// The settings panel and the three switches that carry the video settings to scene objects.
#include "Audio.h"
#include "BloodBool.h"
#include "GameObject.h"
#include "SettingsManager.h"
#include "TestWorld.h"
#include "Ui.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using test::TestWorld;

namespace {

// Drives the settings panel through its public methods in one complete scene, and compares the
// stored preferences with what the images, sounds and pages then show. The settings are read while
// the scene is created, so a test that needs stored values must write them before loading. The
// order of objects in the JSON matters too: "Vignette" comes before the panel and "Chromatic"
// after it, so on a first run one switch reads its setting before the defaults exist and the other
// afterwards. The last tests try the small switch components alone, without the panel.
const char* kSettingsScene = R"({"objects": [
    {"name": "Vignette", "components": [{"type": "PostProccesingBool"}]},
    {"name": "Settings", "components": [{"type": "SettingsManager", "Menu": true,
        "Music": ["AudioPage"], "Video": ["VideoPage"], "Control": ["ControlPage"], "Info": ["InfoPage"],
        "ChromaticOBJ": "Chromatic", "VignetteOBJ": "Vignette", "TestOpacity": "Preview",
        "ButtonPage1": "Tab1", "ButtonPage2": "Tab2", "ButtonPage3": "Tab3", "ButtonPage4": "Tab4",
        "StatePostProc": "PostState", "StateEffects": "EffectsState", "StateBlood": "BloodState",
        "MusicFill": "MusicFill", "SFXFill": "SFXFill", "ButtonsOpacityFill": "OpacityFill",
        "Button1": "B1", "Button2": "B2", "Button3": "B3", "Button4": "B4", "Button5": "B5",
        "Active": "tab_on", "NotActive": "tab_off", "StateActive": "on", "StateNotActive": "off",
        "LittleActive": "small_on", "LittleNotActive": "small_off",
        "MusicSource": "Music", "OtherSource": "Other", "ShotSource": "Shot", "PickUpSource": "PickUp"}]},
    {"name": "Chromatic", "components": [{"type": "PostProccesingBool"}]},
    {"name": "AudioPage"}, {"name": "VideoPage"}, {"name": "ControlPage"}, {"name": "InfoPage"},
    {"name": "Preview"},
    {"name": "Tab1", "components": [{"type": "Image"}]}, {"name": "Tab2", "components": [{"type": "Image"}]},
    {"name": "Tab3", "components": [{"type": "Image"}]}, {"name": "Tab4", "components": [{"type": "Image"}]},
    {"name": "PostState", "components": [{"type": "Image"}]},
    {"name": "EffectsState", "components": [{"type": "Image"}]},
    {"name": "BloodState", "components": [{"type": "Image"}]},
    {"name": "MusicFill", "components": [{"type": "Image"}]}, {"name": "SFXFill", "components": [{"type": "Image"}]},
    {"name": "OpacityFill", "components": [{"type": "Image"}]},
    {"name": "B1", "components": [{"type": "Image", "color": [0.2, 0.4, 0.6, 1]}]},
    {"name": "B2", "components": [{"type": "Image", "color": [1, 0, 0, 1]}]},
    {"name": "B3", "components": [{"type": "Image", "color": [0, 1, 0, 1]}]},
    {"name": "B4", "components": [{"type": "Image", "color": [0, 0, 1, 1]}]},
    {"name": "B5", "components": [{"type": "Image", "color": [1, 1, 1, 1]}]},
    {"name": "Music", "components": [{"type": "AudioSource"}]},
    {"name": "Other", "components": [{"type": "AudioSource"}]},
    {"name": "Shot", "components": [{"type": "AudioSource"}]},
    {"name": "PickUp", "components": [{"type": "AudioSource"}]}
]})";

// Loads the scene for a test and offers short look-ups by object name. The outcome is kept in
// "loaded" because GoogleTest's ASSERT macros return from the function and cannot be used in a
// constructor; each test asserts it first.
struct Settings {
    Settings() {
        loaded = w.Load(kSettingsScene);
        s = w.Get<SettingsManager>("Settings");
    }
    bool Active(const char* name) const { return w.Find(name)->ActiveSelf(); }
    std::string Picture(const char* name) const { return w.Get<eng::Image>(name)->sprite.name; }
    float Fill(const char* name) const { return w.Get<eng::Image>(name)->fillAmount; }
    float Volume(const char* name) const { return w.Get<eng::AudioSource>(name)->volume; }
    // The order matches the page numbers that Change takes: page 1 is the first entry and page 4
    // the last.
    std::vector<bool> Pages() const {
        return {Active("AudioPage"), Active("VideoPage"), Active("ControlPage"), Active("InfoPage")};
    }
    TestWorld w;
    bool loaded = false;
    SettingsManager* s = nullptr;
};

} // namespace

TEST(SettingsManager, TheFirstRunWritesTheDefaultsInTheirOrderAndShowsThem) {
    Settings t;
    ASSERT_TRUE(t.loaded) << t.w.lastError;
    eng::Profile& p = t.w.Prefs();
    EXPECT_EQ(p.GetInt("FirstSession"), 1);
    for (const char* key : {"PostProccesing", "Effects", "Blood"}) EXPECT_EQ(p.GetInt(key), 1) << key;
    for (const char* key : {"Music", "SFX", "OpacityButtons"}) EXPECT_FLOAT_EQ(p.GetFloat(key), 0.5f) << key;
    // The marker of the first session, three switches and three levels make seven, so a stray or
    // misspelt key shows up here.
    EXPECT_EQ(p.Entries().size(), 7u) << "nothing but the seven settings";

    EXPECT_FLOAT_EQ(t.Fill("MusicFill"), 0.5f);
    EXPECT_FLOAT_EQ(t.Fill("SFXFill"), 0.5f);
    EXPECT_FLOAT_EQ(t.Fill("OpacityFill"), 0.5f);
    for (const char* source : {"Music", "Other", "Shot", "PickUp"}) EXPECT_FLOAT_EQ(t.Volume(source), 0.5f);
    for (const char* button : {"B1", "B2", "B3", "B4", "B5"}) {
        // The scene gives the five buttons different colours. Red, green and blue must all come
        // from B1 (0.2, 0.4, 0.6), while alpha is the default opacity of 0.5 instead of the 1 in
        // the file.
        eng::Color c = t.w.Get<eng::Image>(button)->color;
        EXPECT_FLOAT_EQ(c.r, 0.2f) << button << ": every button takes the colour of the first";
        EXPECT_FLOAT_EQ(c.g, 0.4f);
        EXPECT_FLOAT_EQ(c.b, 0.6f);
        EXPECT_FLOAT_EQ(c.a, 0.5f);
    }
    EXPECT_EQ(t.Pages(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(t.Picture("Tab1"), "tab_on");
    // The fourth tab has its own pair of pictures, "small_on" and "small_off", while the first
    // three share "tab_on" and "tab_off".
    EXPECT_EQ(t.Picture("Tab4"), "small_off");
    EXPECT_EQ(t.Picture("BloodState"), "on");
    EXPECT_FALSE(t.Active("Preview"));
    EXPECT_FALSE(t.Active("Vignette")) << "created before the defaults, the switch read 0";
}

TEST(SettingsManager, TenPressesDownFromTheDefaultSilenceAndTheEleventhDoesNothing) {
    Settings t;
    ASSERT_TRUE(t.loaded) << t.w.lastError;
    // One press moves the level by 0.05, so ten presses lead from 0.5 to about 0.
    for (int i = 0; i < 10; ++i) t.s->ChangeAudio(0);
    const float bottom = t.s->MusicFloat;
    EXPECT_NEAR(bottom, 0.0f, 1e-6f);
    EXPECT_LE(bottom, 0.0f) << "single-precision steps land a hair below zero, unclamped";
    EXPECT_EQ(t.w.Prefs().GetFloat("Music"), bottom);
    // Volume and fill must read exactly 0 even when the stored level has slipped slightly below
    // it, so these comparisons need no tolerance.
    EXPECT_EQ(t.Volume("Music"), 0.0f);
    EXPECT_EQ(t.Fill("MusicFill"), 0.0f);
    t.s->ChangeAudio(0);
    EXPECT_EQ(t.s->MusicFloat, bottom);

    // Argument 3 raises the sound effects, where 0 lowered the music. Ten steps of 0.05 lead from
    // 0.5 to the top.
    for (int i = 0; i < 10; ++i) t.s->ChangeAudio(3);
    const float top = t.s->SFX;
    EXPECT_GE(top, 1.0f);
    t.s->ChangeAudio(3);
    EXPECT_EQ(t.s->SFX, top) << "a press up at the top changes nothing";
    for (const char* source : {"Other", "Shot", "PickUp"}) EXPECT_EQ(t.Volume(source), 1.0f);
    EXPECT_FLOAT_EQ(t.Volume("Music"), 0.0f) << "sound effects leave the music alone";

    // One step down from 0.5 gives 0.45, which must arrive in the preference, in the alpha of the
    // last button and in the bar.
    t.s->ChangeController(0);
    EXPECT_FLOAT_EQ(t.w.Prefs().GetFloat("OpacityButtons"), 0.45f);
    EXPECT_FLOAT_EQ(t.w.Get<eng::Image>("B5")->color.a, 0.45f);
    EXPECT_FLOAT_EQ(t.Fill("OpacityFill"), 0.45f);
    // Neither of these calls may move the opacity, which is still 0.45 afterwards.
    t.s->ChangeAudio(4);
    t.s->ChangeController(2);
    EXPECT_FLOAT_EQ(t.s->OpacityFloat, 0.45f);
}

TEST(SettingsManager, PostProcessingOffAndOnAgainTakesBothScreenEffectsWithIt) {
    Settings t;
    ASSERT_TRUE(t.loaded) << t.w.lastError;
    // The vignette starts switched off on a first run. It is turned on by hand so that switching
    // post-processing off has a visible effect on both objects.
    t.w.Find("Vignette")->SetActive(true);
    t.s->ChangeVideo(0);
    EXPECT_EQ(t.w.Prefs().GetInt("PostProccesing"), 0);
    EXPECT_FALSE(t.Active("Vignette"));
    EXPECT_FALSE(t.Active("Chromatic"));
    EXPECT_EQ(t.Picture("PostState"), "off");
    t.s->ChangeVideo(0);
    EXPECT_TRUE(t.Active("Vignette")) << "a switched-off screen effect comes back";
    EXPECT_TRUE(t.Active("Chromatic"));
    EXPECT_EQ(t.Picture("PostState"), "on");

    t.s->ChangeVideo(2);
    EXPECT_EQ(t.w.Prefs().GetInt("Blood"), 0);
    EXPECT_EQ(t.Picture("BloodState"), "off");
    // Only the member is changed, not the preference. The press below must therefore leave the
    // stored 1 and the "on" picture as they were.
    t.s->Effects = 7; // a value the switch does not know is left alone
    t.s->ChangeVideo(1);
    EXPECT_EQ(t.w.Prefs().GetInt("Effects"), 1);
    EXPECT_EQ(t.Picture("EffectsState"), "on");
}

TEST(SettingsManager, PagesShowTheirGroupAndAnUnknownPageOnlyRefreshes) {
    Settings t;
    ASSERT_TRUE(t.loaded) << t.w.lastError;
    t.s->Change(3);
    EXPECT_EQ(t.Pages(), (std::vector<bool>{false, false, true, false}));
    EXPECT_TRUE(t.Active("Preview")) << "the menu shows the opacity preview on the controls page";
    EXPECT_EQ(t.Picture("Tab3"), "tab_on");
    EXPECT_EQ(t.Picture("Tab1"), "tab_off");
    t.s->Change(4);
    EXPECT_EQ(t.Picture("Tab4"), "small_on");
    EXPECT_EQ(t.Pages(), (std::vector<bool>{false, false, false, true}));
    EXPECT_FALSE(t.Active("Preview"));
    // The numbers on either side of the valid 1 to 4. Page takes the new number, but the group
    // shown before, here the info page, stays visible.
    for (int page : {0, 5}) {
        t.s->Change(page);
        EXPECT_EQ(t.s->Page, page);
        EXPECT_EQ(t.Pages(), (std::vector<bool>{false, false, false, true}));
    }
}

TEST(SettingsManager, ALaterSceneReloadsTheStoredSettings) {
    TestWorld w;
    // This marker makes the panel load the stored values instead of writing defaults over them, so
    // it has to be set before the scene is loaded.
    w.Prefs().SetInt("FirstSession", 1);
    w.Prefs().SetFloat("Music", 0.25f);
    w.Prefs().SetInt("Blood", 0);
    ASSERT_TRUE(w.Load(kSettingsScene)) << w.lastError;
    auto* s = w.Get<SettingsManager>("Settings");
    EXPECT_FLOAT_EQ(s->MusicFloat, 0.25f);
    EXPECT_FLOAT_EQ(w.Get<eng::AudioSource>("Music")->volume, 0.25f);
    EXPECT_EQ(w.Get<eng::Image>("BloodState")->sprite.name, "off");
    EXPECT_EQ(w.Prefs().GetFloat("SFX"), 0.0f) << "the defaults are written once only";
}

TEST(VisualSwitches, EachSwitchesItsObjectOffOnlyWhenItsSettingIsOff) {
    struct Case {
        const char* component;
        const char* key;
        int value;
        bool startsActive, activeAfter;
    };
    // The rows for BloodBool show that it switches off at 0 but does not switch an inactive object
    // on at 1. PostProccesingBool works both ways, on at 1 and off at 0, and leaves an inactive
    // object alone at 2.
    const Case cases[] = {
        {"BloodBool", "Blood", 0, true, false},
        {"BloodBool", "Blood", 1, true, true},
        {"BloodBool", "Blood", 1, false, false},
        {"EffectBool", "Effects", 0, true, false},
        {"EffectBool", "Effects", 2, true, true},
        {"PostProccesingBool", "PostProccesing", 1, false, true},
        {"PostProccesingBool", "PostProccesing", 2, false, false},
        {"PostProccesingBool", "PostProccesing", 0, true, false},
    };
    for (const Case& c : cases) {
        // A new world for each row keeps the preferences of one case out of the next.
        TestWorld w;
        w.Prefs().SetInt(c.key, c.value);
        // nlohmann::json turns a brace list into an object when every element is a pair that
        // starts with a string, and into an array otherwise. The extra braces make "objects" and
        // "components" arrays of one element.
        nlohmann::json scene = {
            {"objects",
             {{{"name", "O"}, {"active", c.startsActive}, {"components", {{{"type", c.component}}}}}}}};
        ASSERT_TRUE(w.Load(scene.dump())) << w.lastError;
        EXPECT_EQ(w.Find("O")->ActiveSelf(), c.activeAfter) << c.component << " " << c.value;
    }
}

TEST(VisualSwitches, ACloneMadeAfterBloodWasTurnedOffStartsInactive) {
    TestWorld w;
    // Set explicitly because an unset preference reads as 0, which would switch off the first
    // clone as well.
    w.Prefs().SetInt("Blood", 1);
    ASSERT_TRUE(w.Load(R"({"objects": [{"name": "Spawner"}],
        "templates": [{"name": "Splat", "components": [{"type": "BloodBool"}]}]})"))
        << w.lastError;
    eng::GameObject* splat = w.scene->FindTemplate("Splat");
    eng::GameObject* before = w.scene->Instantiate(splat, {0, 0, 0}, 0);
    w.Prefs().SetInt("Blood", 0);
    // The switch reads the preference when its clone is created. The later clone therefore starts
    // inactive, while the earlier one is not revisited and stays visible.
    eng::GameObject* after = w.scene->Instantiate(splat, {0, 0, 0}, 0);
    EXPECT_TRUE(before->ActiveSelf());
    EXPECT_FALSE(after->ActiveSelf());
}
