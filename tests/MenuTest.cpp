// The menu's panels, the map and mode choosers, the studio's links and the scene changer.
#include "Animator.h"
#include "ChooseMapPanel.h"
#include "ChooseModePanel.h"
#include "LogCapture.h"
#include "MenuAnimatorController.h"
#include "SceneChanger.h"
#include "TestWorld.h"
#include "URL.h"
#include "Ui.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using test::TestWorld;

namespace {

// One scene serves the controller, scene changer and link tests. Only P0 starts active, which
// matches a controller whose state begins at 0.
const char* kPanelsScene = R"({"objects": [
    {"name": "Menu", "components": [{"type": "MenuAnimatorController", "Panels": ["P0", "P1", "P2"]},
                                    {"type": "SceneChanger"},
                                    {"type": "URL", "Links": ["https://a.example/0", "https://a.example/1",
                                                              "https://a.example/2"]}]},
    {"name": "P0", "components": [{"type": "Animator", "parameters": {"Active": true}}]},
    {"name": "P1", "components": [{"type": "Animator", "parameters": {"Active": false}}]},
    {"name": "P2", "components": [{"type": "Animator", "parameters": {"Active": false}}]}
]})";

// Loads the panels scene for one test. A constructor cannot use ASSERT, so the result is kept in
// loaded, and each test has to check it before it touches menu.
struct Panels {
    Panels() {
        loaded = w.Load(kPanelsScene);
        menu = w.Get<MenuAnimatorController>("Menu");
    }
    std::vector<bool> Shown() const {
        std::vector<bool> out;
        // The flags are read from the animators themselves, not from the controller, so the tests
        // see what the controller really did to each panel.
        for (const char* p : {"P0", "P1", "P2"}) out.push_back(w.Get<eng::Animator>(p)->GetBool("Active"));
        return out;
    }
    TestWorld w;
    bool loaded = false;
    MenuAnimatorController* menu = nullptr;
};

} // namespace

TEST(MenuAnimatorController, ShowsOnePanelAtATimeAndAnIndexPastTheListHidesThemAll) {
    Panels p;
    ASSERT_TRUE(p.loaded) << p.w.lastError;
    EXPECT_EQ(p.menu->CurrentState, 0);
    EXPECT_EQ(p.Shown(), (std::vector<bool>{true, false, false})) << "creation changes no panel";

    p.menu->Change(1);
    EXPECT_EQ(p.Shown(), (std::vector<bool>{false, true, false}));
    // The list has three panels, so index 5 matches none and all are hidden, yet CurrentState
    // still takes the value 5.
    p.menu->Change(5);
    EXPECT_EQ(p.Shown(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(p.menu->CurrentState, 5);
    p.menu->Change(2);
    // Hiding everything leaves CurrentState at 2, so the state alone does not tell whether a panel
    // is on show.
    p.menu->NotActiveAll();
    EXPECT_EQ(p.Shown(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(p.menu->CurrentState, 2);
}

TEST(MenuAnimatorController, StartGameOpensTheGameSceneWhateverPanelIsShown) {
    Panels p;
    ASSERT_TRUE(p.loaded) << p.w.lastError;
    // Index 7 is past the list, so no panel is shown when the game is started.
    p.menu->Change(7);
    p.menu->StartGame();
    EXPECT_EQ(p.w.services.TakePendingScene(), 1);
}

TEST(SceneChanger, AimsForOneHundredAndTwentyFramesAndLoadsTheSceneAsked) {
    Panels p; // the services start at 60
    ASSERT_TRUE(p.loaded) << p.w.lastError;
    // No frame has run at this point: loading the scene is enough to raise the target.
    EXPECT_EQ(p.w.services.TargetFrameRate(), 120);
    p.w.Get<SceneChanger>("Menu")->NewScene(0);
    EXPECT_EQ(p.w.services.TakePendingScene(), 0);
}

TEST(URL, OpensOnlyTheThreeStudioPages) {
    Panels p;
    ASSERT_TRUE(p.loaded) << p.w.lastError;
    URL* url = p.w.Get<URL>("Menu");
    // These are the nearest indices on either side of the valid range 0 to 2.
    for (int index : {-1, 3}) {
        // A fresh capture for each index keeps the log of one attempt from answering for another.
        test::LogCapture captured;
        url->Open(index);
        EXPECT_EQ(captured.Take().find("open url"), std::string::npos) << index;
    }
    test::LogCapture captured;
    url->Open(2);
    EXPECT_NE(captured.Take().find("https://a.example/2"), std::string::npos);
}

TEST(URL, RefusesAListThatIsNotThreeSecureAddresses) {
    // Each list breaks one rule only. The first has two addresses, both https; the second has
    // three, but the middle one is plain http.
    for (const char* links :
         {R"(["https://a/0", "https://a/1"])", R"(["https://a/0", "http://a/1", "https://a/2"])"}) {
        TestWorld w;
        EXPECT_FALSE(
            w.Load(std::string(R"({"objects": [{"name": "L", "components": [{"type": "URL", "Links": )") +
                   links + "}]}]}"))
            << links;
    }
}

namespace {

// The text is not valid JSON until %MODE% is replaced by a number. MapCount and GameModesCount are
// the highest index, not the number of choices: 2 goes with three sprites and with steps that wrap
// modulo 3. The label texts match no real name, so a label the panel failed to fill would be
// noticed.
const char* kChoosersScene = R"({"objects": [
    {"name": "MapPanel", "components": [{"type": "ChooseMapPanel", "MapCount": 2, "MapName": "MapName",
        "MapPreview": "MapPreview", "MapSprites": ["m0", "m1", "m2"]}]},
    {"name": "ModePanel", "components": [{"type": "ChooseModePanel", "GameModesCount": 2, "_id": %MODE%,
        "ModeName": "ModeName"}]},
    {"name": "MapName", "components": [{"type": "Text", "text": "scene map"}]},
    {"name": "MapPreview", "components": [{"type": "Image"}]},
    {"name": "ModeName", "components": [{"type": "Text", "text": "scene mode"}]}
]})";

struct Choosers {
    // The menu opens with this language and this map and mode stored by the last match.
    explicit Choosers(int language = 0, int modeStart = 0, int storedMap = 0, int storedMode = 0) {
        // The preferences have to be in place before the scene loads, because the panels take
        // their starting choice from them at that point.
        w.Prefs().SetInt("Language", language);
        w.Prefs().SetInt("Map", storedMap);
        w.Prefs().SetInt("Mode", storedMode);
        std::string scene = kChoosersScene;
        // The 6 is the length of the marker %MODE%; change both together.
        scene.replace(scene.find("%MODE%"), 6, std::to_string(modeStart));
        loaded = w.Load(scene);
        map = w.Get<ChooseMapPanel>("MapPanel");
        mode = w.Get<ChooseModePanel>("ModePanel");
    }
    std::string MapName() const { return w.Get<eng::Text>("MapName")->text; }
    std::string Preview() const { return w.Get<eng::Image>("MapPreview")->sprite.name; }
    std::string ModeName() const { return w.Get<eng::Text>("ModeName")->text; }
    int StoredMap() const { return w.Prefs().GetInt("Map"); }
    int StoredMode() const { return w.Prefs().GetInt("Mode"); }

    TestWorld w;
    bool loaded = false;
    ChooseMapPanel* map = nullptr;
    ChooseModePanel* mode = nullptr;
};

} // namespace

TEST(Choosers, TheMenuOpensOnTheLastMatchsMapAndModeAndMendsAStoredValueItDoesNotOffer) {
    struct Case {
        const char* what;
        int storedMap, storedMode, modeStart;
        int map, mode; // shown and stored again
        const char *mapName, *modeName;
    };
    // A stored value from 0 to 2 is kept. Otherwise the map falls back to 0, and the mode to the
    // scene's own start if that is in range, else to 0. So stored mode 3 with start 1 gives 1,
    // while stored mode 7 with start 5 gives 0. The mended value is also written back to the
    // preferences.
    const Case cases[] = {
        {"a match on the village in capture mode came before", 1, 2, 0, 1, 2, "Деревня", "Захват точки"},
        {"the last map and the first mode", 2, 0, 1, 2, 0, "Дача", "Волны зомби"},
        {"a fresh profile", 0, 0, 0, 0, 0, "Поляна", "Волны зомби"},
        {"one past the last map and mode", 3, 3, 1, 0, 1, "Поляна", "Забег"},
        {"negative values", -1, -1, 2, 0, 2, "Поляна", "Захват точки"},
        {"a scene whose own start is out of range too", 1000, 7, 5, 0, 0, "Поляна", "Волны зомби"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Choosers c(0, k.modeStart, k.storedMap, k.storedMode);
        ASSERT_TRUE(c.loaded) << c.w.lastError;
        EXPECT_EQ(c.map->_id, k.map);
        EXPECT_EQ(c.StoredMap(), k.map);
        EXPECT_EQ(c.MapName(), k.mapName);
        EXPECT_EQ(c.Preview(), "m" + std::to_string(k.map));
        EXPECT_EQ(c.mode->_id, k.mode);
        EXPECT_EQ(c.StoredMode(), k.mode);
        EXPECT_EQ(c.ModeName(), k.modeName);
        c.map->Next();
        // Stepping from the last map wraps, (2 + 1) % 3 = 0; a step taken from a stale value such
        // as the stored 1000 would not land there.
        EXPECT_EQ(c.StoredMap(), (k.map + 1) % 3) << "the steps go on from the map on show";
    }
}

TEST(Choosers, WrapRoundInBothDirectionsAndStoreEveryStep) {
    Choosers c(1);
    ASSERT_TRUE(c.loaded) << c.w.lastError;
    // "Cottage" in Latin letters only (it once began with a Cyrillic Es).
    const std::vector<std::string> nextMaps = {"Village", "Cottage", "Valley"};
    // From map 0 the steps give 1, 2 and then 0 again, so the third name is that of the starting
    // map.
    for (int i = 0; i < 3; ++i) {
        c.map->Next();
        EXPECT_EQ(c.MapName(), nextMaps[i]);
        EXPECT_EQ(c.StoredMap(), (i + 1) % 3);
        EXPECT_EQ(c.Preview(), "m" + std::to_string((i + 1) % 3));
    }
    c.map->Back();
    EXPECT_EQ(c.MapName(), "Cottage");
    EXPECT_EQ(c.StoredMap(), 2);

    const std::vector<std::string> backModes = {"Capture a point", "Race", "Zombie waves"};
    // Going back from mode 0 wraps at once to 2, then gives 1 and 0, which is 2 - i for each step.
    for (int i = 0; i < 3; ++i) {
        c.mode->Back();
        EXPECT_EQ(c.ModeName(), backModes[i]);
        EXPECT_EQ(c.StoredMode(), 2 - i);
    }
    c.mode->Next();
    c.mode->Next();
    c.mode->Next();
    EXPECT_EQ(c.StoredMode(), 0);
}

TEST(Choosers, ALanguageSwitchRedrawsTheNamesAndAnUnknownLanguageReadsRussian) {
    Choosers c(0);
    ASSERT_TRUE(c.loaded) << c.w.lastError;
    // The preference is changed without telling the panels; they have to notice it themselves
    // during the next frame.
    c.w.Prefs().SetInt("Language", 1);
    c.w.Frame();
    EXPECT_EQ(c.MapName(), "Valley") << "no label stays in the language the player left";
    EXPECT_EQ(c.ModeName(), "Zombie waves");
    c.map->Next();
    EXPECT_EQ(c.MapName(), "Village");

    // A damaged profile: the names still follow the choice, in Russian.
    c.w.Prefs().SetInt("Language", 2);
    c.w.Frame();
    EXPECT_EQ(c.MapName(), "Деревня");
    // No frame runs after these steps, so Next itself has to redraw the names and store the
    // choice.
    c.map->Next();
    c.mode->Next();
    EXPECT_EQ(c.MapName(), "Дача");
    EXPECT_EQ(c.ModeName(), "Забег");
    EXPECT_EQ(c.Preview(), "m2") << "the preview follows the map whatever the language";
    EXPECT_EQ(c.StoredMap(), 2);
    EXPECT_EQ(c.StoredMode(), 1);
}
