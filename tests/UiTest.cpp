// The interface without a window: layout through the canvas scale, taps on
// buttons, fingers on sticks, shortcut keys and script holds; 9-sliced
// images laid out and drawn by the software renderer.
#include "Renderer.h"
#include "SpriteAtlas.h"
#include "TestWorld.h"
#include "TextCache.h"
#include "UiSystem.h"

#include <SDL_image.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Counts the operations that buttons call.
class UiCounter : public eng::Behaviour<UiCounter> {
  public:
    std::vector<std::string> calls;
    static void DeclareOperations(eng::OperationList<UiCounter>& ops) {
        ops("Hit", &UiCounter::Hit);
        ops("ChangeGun", &UiCounter::ChangeGun);
        ops("SettingsPanel", &UiCounter::SettingsPanel);
    }
    void Hit(int n) { calls.push_back("Hit " + std::to_string(n)); }
    void ChangeGun() { calls.push_back("ChangeGun"); }
    void SettingsPanel(int n) { calls.push_back("SettingsPanel " + std::to_string(n)); }
};
ZS_REGISTER_COMPONENT(UiCounter);

using eng::FingerEvent;
using eng::Vec2;
using Kind = FingerEvent::Kind;

// A widget with a rectangle and optional extra components, as scene JSON.
std::string Widget(const std::string& name, const std::string& rect, const std::string& extra = "",
                   const std::string& children = "") {
    std::string s = R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", )" + rect + "}";
    if (!extra.empty()) s += ", " + extra;
    s += "]";
    if (!children.empty()) s += R"(, "children": [)" + children + "]";
    return s + "}";
}

std::string HitButton(int arg, const std::string& more = "") {
    return R"({"type": "Image"}, {"type": "Button", "target": "Counter", "component": "UiCounter", "operation": "Hit", "argument": )" +
           std::to_string(arg) + more + "}";
}

std::string SceneWith(const std::string& widgets, const std::string& canvasExtra = "") {
    return R"({"objects": [{"name": "Counter", "components": [{"type": "UiCounter"}]},
      {"name": "Canvas", "components": [{"type": "Canvas")" +
           canvasExtra + R"(}], "children": [)" + widgets + "]}]}";
}

struct UiWorld : test::TestWorld {
    eng::UiSystem ui;
    Vec2 surface{1920, 1080};
    std::vector<std::string>& Calls() { return Get<UiCounter>("Counter")->calls; }
    void Fingers(std::vector<FingerEvent> events, eng::StickInputs sticks = {}) {
        ui.BeginFrame(*scene, surface, events, {}, sticks, Dt());
    }
    // Presses bindings by index, as keys and pad buttons do.
    void Actions(std::vector<int> bindings) {
        std::vector<eng::InputAction> actions;
        for (int b : bindings) actions.push_back(eng::InputAction::Press(b));
        ui.BeginFrame(*scene, surface, {}, actions, {}, Dt());
    }
    eng::Joystick* Stick(const std::string& name) { return Get<eng::Joystick>(name); }
};

TEST(CanvasScale, FollowsHeightWidthOrBetween) {
    using eng::ScreenMatch;
    struct Case {
        float match;
        Vec2 surface;
        float scale;
        ScreenMatch mode = ScreenMatch::WidthOrHeight;
    } cases[] = {
        {1, {1920, 1080}, 1},
        {1, {1280, 720}, 2.0f / 3},
        {1, {2400, 1080}, 1},
        {0, {2400, 1080}, 1.25f},
        {0, {1280, 720}, 2.0f / 3},
        {0.5f, {2400, 1080}, std::sqrt(1.25f)},
        // Expand keeps the whole reference rectangle on screen whatever the shape; the match is ignored.
        {1, {1440, 1080}, 0.75f, ScreenMatch::Expand},
        {0, {2560, 1080}, 1, ScreenMatch::Expand},
        {1, {1920, 1200}, 1, ScreenMatch::Expand},
        {0, {960, 540}, 0.5f, ScreenMatch::Expand},
        // Shrink covers the surface with it.
        {1, {1440, 1080}, 1, ScreenMatch::Shrink},
        {1, {2560, 1080}, 4.0f / 3, ScreenMatch::Shrink},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(eng::CanvasScaleFactor({1920, 1080}, c.match, c.surface, c.mode), c.scale, 1e-5f)
            << c.surface.x << "x" << c.surface.y << " match " << c.match << " mode " << int(c.mode);
}

// A button at the top-right corner, one at the bottom-left, one at the centre:
// on every screen each stays by its anchors, at the canvas scale.
TEST(ButtonHitTest, TapsHitThroughTheCanvasScaleAndAnchors) {
    UiWorld w;
    ASSERT_TRUE(w.Load(SceneWith(
        Widget(
            "TopRight",
            R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-40, -40], "sizeDelta": [200, 100])",
            HitButton(1)) +
        "," +
        Widget(
            "BottomLeft",
            R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [40, 40], "sizeDelta": [200, 100])",
            HitButton(2)) +
        "," + Widget("Middle", R"("sizeDelta": [300, 120])", HitButton(3)))))
        << w.lastError;

    for (Vec2 surface : {Vec2{1280, 720}, Vec2{2400, 1080}, Vec2{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(int(surface.x)) + "x" + std::to_string(int(surface.y)));
        float k = surface.y / 1080;
        // Expected pixel rectangles, top-left corner and size.
        struct Expect {
            const char* name;
            eng::ScreenRect rect;
            int arg;
        } expects[] = {
            {"TopRight", {surface.x - 240 * k, 40 * k, 200 * k, 100 * k}, 1},
            {"BottomLeft", {40 * k, surface.y - 140 * k, 200 * k, 100 * k}, 2},
            {"Middle", {surface.x / 2 - 150 * k, surface.y / 2 - 60 * k, 300 * k, 120 * k}, 3},
        };
        eng::UiLayout layout = eng::LayoutUi(*w.scene, surface);
        for (const Expect& e : expects) {
            SCOPED_TRACE(e.name);
            const eng::WidgetBox* box = layout.Find(w.Find(e.name));
            ASSERT_NE(box, nullptr);
            EXPECT_NEAR(box->screen.x, e.rect.x, 0.01f);
            EXPECT_NEAR(box->screen.y, e.rect.y, 0.01f);
            EXPECT_NEAR(box->screen.w, e.rect.w, 0.01f);
            EXPECT_NEAR(box->screen.h, e.rect.h, 0.01f);

            auto* button = w.Get<eng::Button>(e.name);
            Vec2 c = e.rect.Center();
            EXPECT_EQ(eng::HitTestUi(layout, c).button, button);
            EXPECT_EQ(eng::HitTestUi(layout, {e.rect.x + 1, e.rect.y + 1}).button, button);
            // Just outside each edge.
            for (Vec2 out : {Vec2{e.rect.x - 1, c.y}, Vec2{e.rect.x + e.rect.w + 1, c.y},
                             Vec2{c.x, e.rect.y - 1}, Vec2{c.x, e.rect.y + e.rect.h + 1}})
                EXPECT_EQ(eng::HitTestUi(layout, out).button, nullptr) << out.x << ", " << out.y;

            w.Calls().clear();
            w.ui.Tap(*w.scene, surface, c);
            w.ui.Tap(*w.scene, surface, {e.rect.x - 1, c.y});
            EXPECT_EQ(w.Calls(), std::vector<std::string>{"Hit " + std::to_string(e.arg)});
        }
    }
}

TEST(ButtonHitTest, ScaledParentsAndStretchedAnchors) {
    UiWorld w;
    // A panel stretched over the right half, scaled by 0.5 about its centre;
    // the button fills the panel's top half.
    ASSERT_TRUE(w.Load(SceneWith(Widget(
        "Panel", R"("anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "scale": 0.5)", "",
        Widget("Half", R"("anchorMin": [0, 0.5], "anchorMax": [1, 1], "sizeDelta": [0, 0])", HitButton(7))))))
        << w.lastError;
    eng::UiLayout layout = eng::LayoutUi(*w.scene, {1920, 1080});
    // The panel spans x 960..1920 and is halved about (1440, 540): 1200..1680, 270..810.
    const eng::WidgetBox* half = layout.Find(w.Find("Half"));
    ASSERT_NE(half, nullptr);
    EXPECT_NEAR(half->screen.x, 1200, 0.01f);
    EXPECT_NEAR(half->screen.y, 270, 0.01f);
    EXPECT_NEAR(half->screen.w, 480, 0.01f);
    EXPECT_NEAR(half->screen.h, 270, 0.01f);
    EXPECT_NEAR(half->pixelScale, 0.5f, 1e-6f);
}

TEST(ButtonHitTest, OnlyTheTopmostInteractableButtonTakesTheTap) {
    UiWorld w;
    const std::string rect = R"("sizeDelta": [400, 200])";
    ASSERT_TRUE(
        w.Load(SceneWith(Widget("Lower", rect, HitButton(1)) + "," + Widget("Upper", rect, HitButton(2)) +
                         "," + Widget("Disabled", rect, HitButton(3, R"(, "interactable": false)")))))
        << w.lastError;
    w.ui.Tap(*w.scene, w.surface, {960, 540});
    EXPECT_EQ(w.Calls(), std::vector<std::string>{"Hit 2"});

    // A picture that catches fingers covers them all: nothing is pressed.
    w.Calls().clear();
    ASSERT_TRUE(w.Load(SceneWith(Widget("Lower", rect, HitButton(1)) + "," +
                                 Widget("Cover", rect, R"({"type": "Image", "raycastTarget": true})"))))
        << w.lastError;
    w.ui.Tap(*w.scene, w.surface, {960, 540});
    EXPECT_TRUE(w.Calls().empty());

    // An inactive button is not there at all; its icon child catches for it when active.
    ASSERT_TRUE(w.Load(SceneWith(
        Widget("Lower", rect, HitButton(1)) + "," +
        Widget("Upper", rect, HitButton(2),
               Widget("Icon", R"("sizeDelta": [50, 50])", R"({"type": "Image", "raycastTarget": true})")))))
        << w.lastError;
    w.ui.Tap(*w.scene, w.surface, {960, 540});
    w.Find("Upper")->SetActive(false);
    w.ui.Tap(*w.scene, w.surface, {960, 540});
    EXPECT_EQ(w.Get<UiCounter>("Counter")->calls, (std::vector<std::string>{"Hit 2", "Hit 1"}));
}

TEST(ButtonHitTest, APressCountsOnlyWhenTheFingerLiftsOverItsButton) {
    struct Case {
        const char* what;
        Vec2 down, up;
        bool pressed;
    } cases[] = {
        {"down and up inside", {960, 540}, {1000, 560}, true},
        {"slides off before lifting", {960, 540}, {1500, 540}, false},
        {"lands outside, lifts inside", {1500, 540}, {960, 540}, false},
    };
    for (const Case& c : cases) {
        UiWorld w;
        ASSERT_TRUE(w.Load(SceneWith(Widget("B", R"("sizeDelta": [400, 200])", HitButton(1)))))
            << w.lastError;
        w.Fingers({{Kind::Down, 5, c.down}});
        EXPECT_TRUE(w.Calls().empty()) << c.what;
        EXPECT_EQ(w.ui.ButtonHeld(w.Get<eng::Button>("B")), c.down.x == 960) << c.what;
        w.Fingers({{Kind::Move, 5, c.up}, {Kind::Up, 5, c.up}});
        EXPECT_EQ(w.Calls().size(), c.pressed ? 1u : 0u) << c.what;
        EXPECT_FALSE(w.ui.ButtonHeld(w.Get<eng::Button>("B")));
    }
}

const std::string kTwoSticks = SceneWith(
    Widget(
        "Move",
        R"("anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [300, 300], "sizeDelta": [300, 300])",
        R"({"type": "Joystick", "role": "move", "radius": 100, "knob": "Canvas/Move/Knob"})",
        Widget("Knob", R"("sizeDelta": [120, 120])", R"({"type": "Image"})")) +
    "," +
    Widget(
        "Aim",
        R"("anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-300, 300], "sizeDelta": [300, 300])",
        R"({"type": "Joystick", "role": "aim", "radius": 100, "deadZone": 0.2})") +
    "," + Widget("Button", R"("sizeDelta": [200, 200])", HitButton(1)));

// Screen centres of the two sticks' bases on a 1920x1080 surface.
const Vec2 kMoveCenter{300, 780}, kAimCenter{1620, 780};

TEST(Sticks, EachFingerKeepsItsOwnStick) {
    UiWorld w;
    ASSERT_TRUE(w.Load(kTwoSticks)) << w.lastError;
    eng::Joystick *move = w.Stick("Move"), *aim = w.Stick("Aim");

    w.Fingers({{Kind::Down, 1, kMoveCenter}, {Kind::Down, 2, kAimCenter}});
    EXPECT_EQ(w.ui.StickOf(1), move);
    EXPECT_EQ(w.ui.StickOf(2), aim);

    // Moving and aiming at once: half right on the move stick, full up on the aim stick.
    w.Fingers({{Kind::Move, 1, kMoveCenter + Vec2{50, 0}}, {Kind::Move, 2, kAimCenter + Vec2{0, -300}}});
    EXPECT_FLOAT_EQ(move->Horizontal(), 0.5f);
    EXPECT_FLOAT_EQ(move->Vertical(), 0);
    EXPECT_FLOAT_EQ(aim->Horizontal(), 0);
    EXPECT_FLOAT_EQ(aim->Vertical(), 1);
    // The knob follows the deflection, in its parent's units.
    EXPECT_EQ(w.Get<eng::RectTransform>("Knob")->anchoredPosition, (Vec2{50, 0}));

    // The move finger slides all the way across, over the aim stick and the
    // button: it still steers only the move stick.
    w.Fingers({{Kind::Move, 1, kAimCenter + Vec2{0, 10}}});
    EXPECT_EQ(w.ui.StickOf(1), move);
    EXPECT_NEAR(move->Horizontal(), 1, 1e-3f);
    EXPECT_FLOAT_EQ(aim->Vertical(), 1);

    // A third finger on a held stick takes nothing; lifting it presses nothing.
    w.Fingers({{Kind::Down, 3, kAimCenter}, {Kind::Up, 3, kAimCenter}});
    EXPECT_EQ(w.ui.StickOf(2), aim);
    EXPECT_FLOAT_EQ(aim->Vertical(), 1);

    w.Fingers({{Kind::Up, 1, kAimCenter}});
    EXPECT_FLOAT_EQ(move->Horizontal(), 0);
    EXPECT_EQ(move->finger, -1);
    EXPECT_EQ(w.Get<eng::RectTransform>("Knob")->anchoredPosition, (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(aim->Vertical(), 1);
    EXPECT_TRUE(w.Calls().empty());

    // A finger that lands beside the sticks and slides onto one takes nothing.
    w.Fingers({{Kind::Down, 4, {960, 100}}, {Kind::Move, 4, kMoveCenter + Vec2{90, 0}}});
    EXPECT_EQ(w.ui.StickOf(4), nullptr);
    EXPECT_FLOAT_EQ(move->Horizontal(), 0);
}

TEST(Sticks, ScriptHoldsOverrideFingersUntilReleased) {
    UiWorld w;
    ASSERT_TRUE(w.Load(kTwoSticks)) << w.lastError;
    eng::Joystick* move = w.Stick("Move");
    w.Fingers({{Kind::Down, 1, kMoveCenter + Vec2{-100, 0}}});
    EXPECT_FLOAT_EQ(move->Horizontal(), -1);
    w.ui.HoldStick("move", {0, 1});
    w.Fingers({});
    EXPECT_FLOAT_EQ(move->Horizontal(), 0);
    EXPECT_FLOAT_EQ(move->Vertical(), 1);
    w.ui.HoldStick("move", {0, 0});
    w.Fingers({});
    EXPECT_FLOAT_EQ(move->Horizontal(), -1);
}

TEST(Sticks, KeysAndPadsFeedTheSticksByRole) {
    UiWorld w;
    ASSERT_TRUE(w.Load(kTwoSticks)) << w.lastError;
    eng::Joystick *move = w.Stick("Move"), *aim = w.Stick("Aim");
    eng::StickInputs in;
    in.keyMove = {0, 1};
    in.keyAim = {-1, 0};
    w.Fingers({}, in);
    EXPECT_EQ((Vec2{move->Horizontal(), move->Vertical()}), (Vec2{0, 1}));
    EXPECT_EQ((Vec2{aim->Horizontal(), aim->Vertical()}), (Vec2{-1, 0}));
    // A pad stick that is pushed wins over the keys; a finger wins over both.
    in.padMove = {0.5f, 0};
    w.Fingers({}, in);
    EXPECT_EQ((Vec2{move->Horizontal(), move->Vertical()}), (Vec2{0.5f, 0}));
    w.Fingers({{Kind::Down, 1, kMoveCenter + Vec2{0, 100}}}, in);
    EXPECT_EQ((Vec2{move->Horizontal(), move->Vertical()}), (Vec2{0, -1}));
    w.Fingers({{Kind::Up, 1, kMoveCenter}}, {});
    EXPECT_EQ((Vec2{move->Horizontal(), move->Vertical()}), (Vec2{0, 0}));
}

TEST(Sticks, PauseLetsGoOfEverything) {
    UiWorld w;
    ASSERT_TRUE(w.Load(kTwoSticks)) << w.lastError;
    w.Fingers({{Kind::Down, 1, kMoveCenter + Vec2{60, 0}}, {Kind::Down, 2, {960, 540}}});
    w.ui.HoldStick("aim", {1, 0});
    w.Fingers({});
    ASSERT_FLOAT_EQ(w.Stick("Move")->Horizontal(), 0.6f);
    w.ui.ReleaseAll(w.scene.get());
    EXPECT_FLOAT_EQ(w.Stick("Move")->Horizontal(), 0);
    EXPECT_FLOAT_EQ(w.Stick("Aim")->Horizontal(), 0);
    EXPECT_EQ(w.Get<eng::RectTransform>("Knob")->anchoredPosition, (Vec2{0, 0}));
    // The fingers lift after the game comes back: the button is not pressed.
    w.Fingers({{Kind::Up, 1, kMoveCenter}, {Kind::Up, 2, {960, 540}}});
    EXPECT_TRUE(w.Calls().empty());
    EXPECT_FLOAT_EQ(w.Stick("Aim")->Horizontal(), 0);
}

TEST(Sticks, FloatingBaseComesToTheFingerAndGoesBack) {
    UiWorld w;
    ASSERT_TRUE(w.Load(SceneWith(
        Widget("Area", R"("anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0])", "",
               Widget("Float", R"("anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [200, 200])",
                      R"({"type": "Joystick", "floating": true, "radius": 100, "area": "Canvas/Area"})")))))
        << w.lastError;
    auto* rt = w.Get<eng::RectTransform>("Float");
    eng::Joystick* stick = w.Stick("Float");
    Vec2 land{200, 900};
    w.Fingers({{Kind::Down, 1, land}});
    EXPECT_EQ(w.ui.StickOf(1), stick);
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0);
    // The base's centre is now under the finger (480, 540 at rest).
    EXPECT_EQ(rt->anchoredPosition, (Vec2{-280, -360}));
    w.Fingers({{Kind::Move, 1, land + Vec2{0, -80}}});
    EXPECT_FLOAT_EQ(stick->Vertical(), 0.8f);
    w.Fingers({{Kind::Up, 1, land}});
    EXPECT_EQ(rt->anchoredPosition, (Vec2{0, 0}));
    EXPECT_EQ(stick->finger, -1);
}

TEST(Joystick, DeflectionIsClampedToTheCircleWithADeadZone) {
    struct Case {
        Vec2 raw, expect;
    } cases[] = {
        {{2, 0}, {1, 0}},
        {{3, 4}, {0.6f, 0.8f}},
        {{0.6f, 0.8f}, {0.6f, 0.8f}},
        {{0.05f, 0.05f}, {0, 0}},
        {{-0.3f, 0}, {-0.3f, 0}},
        {{0, -0.099f}, {0, 0}},
        {{-1, -1}, {-0.70710677f, -0.70710677f}},
    };
    eng::Joystick j;
    j.deadZone = 0.1f;
    for (const Case& c : cases) {
        j.SetDeflection(c.raw);
        EXPECT_NEAR(j.Horizontal(), c.expect.x, 1e-6f) << c.raw.x << ", " << c.raw.y;
        EXPECT_NEAR(j.Vertical(), c.expect.y, 1e-6f) << c.raw.x << ", " << c.raw.y;
        EXPECT_LE(std::hypot(j.Horizontal(), j.Vertical()), 1.0f + 1e-6f);
    }
}

TEST(ShortcutKeys, PressTheFirstActiveInteractableButtonOfTheirList) {
    const std::string bound = R"({"type": "Button", "target": "Counter", "component": "UiCounter", )";
    const std::string rect = R"("sizeDelta": [10, 10])";
    UiWorld w;
    ASSERT_TRUE(w.Load(
        SceneWith(Widget("Close", rect, bound + R"("operation": "SettingsPanel", "argument": 1})") + "," +
                  Widget("Gun", rect, bound + R"("operation": "ChangeGun", "interactable": false})") + "," +
                  Widget("Gun2", rect, bound + R"("operation": "ChangeGun"})") + "," +
                  Widget("Open", rect, bound + R"("operation": "SettingsPanel", "argument": 0})") + "," +
                  Widget("PlayButton", rect, bound + R"("operation": "Hit", "argument": 9})"))))
        << w.lastError;
    enum { kGun, kSettings, kStart };
    w.ui.SetBindings({{{"Q"}, {}, {"Gun", "Gun2"}},
                      {{"Escape"}, {}, {"Close", "Open"}},
                      {{"Return"}, {}, {"StartButton", "Canvas/PlayButton"}}});
    // Esc opens the settings while their panel's close button is hidden, and closes them once it shows.
    w.Find("Close")->SetActive(false);
    w.Actions({kGun, kSettings, kStart});
    w.Find("Close")->SetActive(true);
    w.Actions({kSettings});
    w.Find("PlayButton")->SetActive(false);
    w.Actions({kStart});
    EXPECT_EQ(w.Calls(),
              (std::vector<std::string>{"ChangeGun", "SettingsPanel 0", "Hit 9", "SettingsPanel 1"}));
}

TEST(ButtonLook, PressedVisualFadesWithTheFrames) {
    UiWorld w;
    ASSERT_TRUE(w.Load(SceneWith(Widget("B", R"("sizeDelta": [100, 100])", HitButton(1))))) << w.lastError;
    w.ui.Tap(*w.scene, w.surface, {960, 540});
    auto* b = w.Get<eng::Button>("B");
    EXPECT_TRUE(b->Pressed());
    for (int i = 0; i < 30; ++i) w.Fingers({});
    EXPECT_FALSE(b->Pressed());
}

// The grid lines of a nine-slice: x of the left edge, the two inset lines and
// the right edge; the same for y from the top.
struct SliceGrid {
    float xs[4], ys[4];
};

void ExpectGrid(const std::array<eng::ScreenRect, 9>& rects, const SliceGrid& g, const std::string& what) {
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const eng::ScreenRect& r = rects[row * 3 + col];
            SCOPED_TRACE(what + " part " + std::to_string(row * 3 + col));
            EXPECT_FLOAT_EQ(r.x, g.xs[col]);
            EXPECT_FLOAT_EQ(r.y, g.ys[row]);
            EXPECT_FLOAT_EQ(r.x + r.w, g.xs[col + 1]);
            EXPECT_FLOAT_EQ(r.y + r.h, g.ys[row + 1]);
        }
}

TEST(NineSlice, CornersKeepTheirSizeUntilTheyNoLongerFit) {
    struct Case {
        const char* what;
        eng::ScreenRect dest;
        eng::SliceInsets insets; // left, bottom, right, top
        float scale;
        SliceGrid grid;
    } cases[] = {
        {"wide panel", {10, 20, 200, 100}, {20, 20, 20, 20}, 1, {{10, 30, 190, 210}, {20, 40, 100, 120}}},
        {"uneven insets at half scale",
         {0, 0, 100, 50},
         {40, 10, 20, 30},
         0.5f,
         {{0, 20, 90, 100}, {0, 15, 45, 50}}},
        {"exactly two insets wide", {0, 0, 40, 60}, {20, 20, 20, 20}, 1, {{0, 20, 20, 40}, {0, 20, 40, 60}}},
        // Narrower than its two insets: every corner shrinks by 30 / 40 and stays square.
        {"narrower than two insets",
         {0, 0, 30, 100},
         {20, 20, 20, 20},
         1,
         {{0, 15, 15, 30}, {0, 15, 85, 100}}},
        // Both ways too small: the tighter side decides (10 / 40).
        {"smaller both ways", {5, 5, 20, 10}, {20, 20, 20, 20}, 1, {{5, 10, 20, 25}, {5, 10, 10, 15}}},
        {"uneven insets squeezed", {0, 0, 30, 200}, {40, 0, 20, 0}, 1, {{0, 20, 20, 30}, {0, 0, 200, 200}}},
        {"no insets", {0, 0, 50, 50}, {0, 0, 0, 0}, 2, {{0, 0, 50, 50}, {0, 0, 50, 50}}},
    };
    for (const Case& c : cases) ExpectGrid(eng::NineSliceRects(c.dest, c.insets, c.scale), c.grid, c.what);
}

// A bar sprite 256 x 40 with 20 px caps, drawn 200 x 40 and filled from the left.
TEST(NineSlice, HorizontalFillKeepsTheLeftCapAndClipsBelowTheCaps) {
    const eng::ScreenRect bar{0, 0, 200, 40};
    const eng::SliceInsets caps{20, 20, 20, 20};
    const float cap = 20.0f / 256;
    struct Part {
        float x0, x1, s0, s1;
    };
    struct Case {
        float fill;
        std::vector<Part> columns; // the parts of the top row, left to right
    } cases[] = {
        {1, {{0, 20, 0, cap}, {20, 180, cap, 1 - cap}, {180, 200, 1 - cap, 1}}},
        // Laid out over the filled half: the right cap follows the fill's end.
        {0.5f, {{0, 20, 0, cap}, {20, 80, cap, 1 - cap}, {80, 100, 1 - cap, 1}}},
        // Exactly the two caps.
        {0.2f, {{0, 20, 0, cap}, {20, 40, 1 - cap, 1}}},
        // Shorter than the two caps: the left cap stays whole and the right one is cut.
        {0.15f, {{0, 20, 0, cap}, {20, 30, 1 - cap, 1 - cap / 2}}},
        // Shorter than the left cap alone: only its left part shows, unsquashed.
        {0.05f, {{0, 10, 0, cap / 2}}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fill " + std::to_string(c.fill));
        eng::SlicedImage img = eng::SliceImage(bar, caps, {256, 40}, 1, eng::SliceFill::Horizontal, c.fill);
        // Caps as tall as the bar leave no middle row: a top row and a bottom row.
        ASSERT_EQ(img.count, int(c.columns.size() * 2));
        for (size_t i = 0; i < c.columns.size(); ++i) {
            const eng::SlicePart& top = img.parts[i];
            const eng::SlicePart& bottom = img.parts[i + c.columns.size()];
            EXPECT_FLOAT_EQ(top.rect.x, c.columns[i].x0);
            EXPECT_FLOAT_EQ(top.rect.x + top.rect.w, c.columns[i].x1);
            EXPECT_NEAR(top.s0, c.columns[i].s0, 1e-6f);
            EXPECT_NEAR(top.s1, c.columns[i].s1, 1e-6f);
            EXPECT_FLOAT_EQ(top.rect.h, 20);
            EXPECT_FLOAT_EQ(bottom.rect.y, 20);
            EXPECT_FLOAT_EQ(bottom.rect.x, top.rect.x);
            EXPECT_FLOAT_EQ(bottom.s1, top.s1);
        }
    }
}

TEST(NineSlice, VerticalFillGrowsFromTheBottom) {
    // A 40 x 200 column, a quarter full: laid out over its lowest 50 px.
    eng::SlicedImage img =
        eng::SliceImage({0, 0, 40, 200}, {20, 20, 20, 20}, {40, 256}, 1, eng::SliceFill::Vertical, 0.25f);
    ASSERT_EQ(img.count, 6);
    EXPECT_FLOAT_EQ(img.parts[0].rect.y, 150);
    EXPECT_FLOAT_EQ(img.parts[0].rect.h, 20);
    EXPECT_FLOAT_EQ(img.parts[0].t0, 0);
    EXPECT_FLOAT_EQ(img.parts[5].rect.y + img.parts[5].rect.h, 200);
    EXPECT_FLOAT_EQ(img.parts[5].t1, 1);
}

TEST(NineSlice, ImageSliceFieldTakesOneOrFourInsets) {
    struct Case {
        const char* slice;
        bool loads;
    } cases[] = {{"[]", true}, {"[12]", true}, {"[1, 2, 3, 4]", true}, {"[1, 2]", false}, {"[-4]", false}};
    for (const Case& c : cases) {
        UiWorld w;
        bool loaded = w.Load(SceneWith(Widget(
            "I", R"("sizeDelta": [10, 10])", std::string(R"({"type": "Image", "slice": )") + c.slice + "}")));
        EXPECT_EQ(loaded, c.loads) << c.slice << ": " << w.lastError;
        if (loaded && std::string(c.slice) == "[1, 2, 3, 4]") {
            eng::SliceInsets in = w.Get<eng::Image>("I")->Insets();
            EXPECT_EQ((std::array{in.left, in.bottom, in.right, in.top}),
                      (std::array{1.0f, 2.0f, 3.0f, 4.0f}));
        }
    }
}

// A half-resolution atlas with one 64 x 64 sprite (32 x 32 texture pixels):
// an 8-pixel red frame around green, i.e. 16-pixel insets in sprite pixels.
struct SlicedCanvas : test::TestWorld {
    SlicedCanvas() : fonts({ZS_DATA_DIR "/Fonts", "/usr/share/fonts/truetype/dejavu"}) {
        char tmpl[] = "/tmp/zs-slice-XXXXXX";
        std::string dir = mkdtemp(tmpl);
        std::filesystem::create_directories(dir + "/Atlases");
        SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(page, nullptr, 0xffff0000u);
        SDL_Rect inner{8, 8, 16, 16};
        SDL_FillRect(page, &inner, 0xff00ff00u);
        IMG_SavePNG(page, (dir + "/Atlases/atlas_0.png").c_str());
        SDL_FreeSurface(page);
        std::ofstream(dir + "/Atlases/atlas.json")
            << R"({"scale": 0.5, "pages": [{"file": "atlas_0.png", "w": 32, "h": 32}],
          "sprites": [{"name": "framed", "page": 0, "x": 0, "y": 0, "w": 32, "h": 32, "pixelsPerUnit": 64}]})";
        std::string error;
        EXPECT_TRUE(atlas.Load(dir + "/Atlases", error)) << error;
        resolver = std::make_unique<eng::PlatformAssetResolver>(atlas);
        services.SetAssets(resolver.get());
        surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<eng::Renderer>(sdl, atlas);
        texts = std::make_unique<eng::TextCache>(sdl, fonts);
    }
    ~SlicedCanvas() {
        texts.reset();
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        services.SetAssets(nullptr);
    }
    // One image 160 x `height` at (20, 70) on a 200 x 200 canvas, under a parent with `alpha`
    // (or `place`d elsewhere: its anchored position and size).
    bool LoadImage(const std::string& image, float alpha = 1, int height = 60,
                   const std::string& place = "") {
        return Load(
            R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [200, 200]}],
          "children": [{"name": "Group", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                                         "sizeDelta": [0, 0], "alpha": )" +
            std::to_string(alpha) + R"(}],
            "children": [{"name": "I", "components": [
              {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
               )" +
            (place.empty()
                 ? R"("anchoredPosition": [20, 70], "sizeDelta": [160, )" + std::to_string(height) + "]"
                 : place) +
            R"(},
              {"type": "Image", "sprite": "framed", )" +
            image + "}]}]}]}]}");
    }
    void Draw() {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        ui.Draw(*scene, *renderer, *texts);
        SDL_RenderFlush(sdl);
    }
    SDL_Color Pixel(int x, int y) const {
        Uint32 p = static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
        SDL_Color c;
        SDL_GetRGB(p, surface->format, &c.r, &c.g, &c.b);
        return c;
    }
    // "r", "g" or "-" (dark) for the strongest channel at a point.
    std::string Seen(int x, int y) const {
        SDL_Color c = Pixel(x, y);
        if (c.r < 40 && c.g < 40) return "-";
        return c.r > c.g ? "r" : "g";
    }

    eng::FontLibrary fonts;
    eng::SpriteAtlas atlas;
    std::unique_ptr<eng::PlatformAssetResolver> resolver;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<eng::Renderer> renderer;
    std::unique_ptr<eng::TextCache> texts;
    eng::UiSystem ui;
};

TEST(NineSliceDrawing, FrameKeepsItsWidthWhereAStretchedSpriteWouldWiden) {
    // Screen rows: the image spans y 70..130; its red frame is 16 px when
    // sliced and 40 px wide (160 * 16 / 64) when stretched whole.
    struct Case {
        const char* image;
        std::string along; // at y = 100: x = 25, 45, 92, 155, 175
    } cases[] = {
        {R"("slice": [16])", "rgggr"},
        {R"("slice": [])", "rrgrr"},
        // Fill to x = 20 + 80: the right cap ends the filled part.
        {R"("slice": [16], "fillMethod": "horizontal", "fillAmount": 0.5)", "rgr--"},
    };
    for (const Case& c : cases) {
        SlicedCanvas w;
        ASSERT_TRUE(w.LoadImage(c.image)) << w.lastError;
        w.Draw();
        std::string seen;
        for (int x : {25, 45, 92, 155, 175}) seen += w.Seen(x, 100);
        EXPECT_EQ(seen, c.along) << c.image;
        if (std::string(c.image) == R"("slice": [16])") {
            EXPECT_EQ(w.Seen(40, 75), "r"); // the top edge stays 16 px tall
            EXPECT_EQ(w.Seen(40, 90), "g");
        }
    }
}

// Insets that meet leave the middle row stretched from a line of the sprite.
TEST(NineSliceDrawing, EdgesBetweenInsetsThatMeetShowTheSpriteThere) {
    SlicedCanvas w;
    ASSERT_TRUE(w.LoadImage(R"("slice": [32])", 1, 100)) << w.lastError; // y 30..130, middle row 62..98
    w.Draw();
    std::string seen;
    for (int x : {22, 40, 100, 160, 178}) seen += w.Seen(x, 80);
    EXPECT_EQ(seen, "rgggr");
}

// Off whole pixels (a canvas scaled by 0.75 puts most edges there), the parts still meet: no
// line of what is below shows between them, across the image or along it.
TEST(NineSliceDrawing, PartsOffWholePixelsMeetWithoutAGap) {
    const char* places[] = {R"("anchoredPosition": [20.5, 70.25], "sizeDelta": [160.3, 60.4])",
                            R"("anchoredPosition": [19.75, 69.6], "sizeDelta": [159.6, 61.7])"};
    for (const char* place : places) {
        SlicedCanvas w;
        ASSERT_TRUE(w.LoadImage(R"("slice": [16.3])", 1, 0, place)) << w.lastError;
        w.Draw();
        std::string down, across;
        for (int y = 72; y < 129; ++y) down += w.Seen(100, 200 - y);
        for (int x = 22; x < 178; ++x) across += w.Seen(x, 100);
        EXPECT_EQ(down.find('-'), std::string::npos) << place << ": " << down;
        EXPECT_EQ(across.find('-'), std::string::npos) << place << ": " << across;
    }
}

TEST(NineSliceDrawing, TintAndInheritedAlphaReachEveryPart) {
    SlicedCanvas w;
    ASSERT_TRUE(w.LoadImage(R"("slice": [16], "color": [0.5, 1, 1, 1])", 0.5f)) << w.lastError;
    w.Draw();
    for (int x : {25, 175}) EXPECT_NEAR(w.Pixel(x, 100).r, 255 * 0.25, 3) << x; // both side caps
    EXPECT_NEAR(w.Pixel(100, 75).r, 255 * 0.25, 3);                             // the top edge
    EXPECT_NEAR(w.Pixel(100, 100).g, 255 * 0.5, 3);                             // the centre
}

// A turned image turns about the middle of its rectangle, anticlockwise as seen, whether drawn
// whole, sliced or filled: the 160 x 60 picture stands 60 x 160, its left end at the bottom.
TEST(ImageDrawing, RotationTurnsThePictureAboutTheMiddleOfItsRectangle) {
    struct Case {
        const char* image;
        std::string up;     // at x = 100: y = 25, 45, 100, 155, 175
        std::string across; // at y = 100: x = 30, 75, 100, 125, 170
    } cases[] = {
        {R"("rotation": 90)", "rrgrr", "-rgr-"},
        {R"("rotation": 90, "slice": [16])", "rgggr", "-rgr-"},
        // Filled to three quarters from the left end (the right quarter empty).
        {R"("rotation": 0, "fillMethod": "horizontal", "fillAmount": 0.75)", "--g--", "rggg-"},
        {R"("rotation": 90, "fillMethod": "horizontal", "fillAmount": 0.75)", "--grr", "-rgr-"},
        {R"("rotation": -90, "fillMethod": "horizontal", "fillAmount": 0.75)", "rrg--", "-rgr-"},
        {R"("rotation": 180, "fillMethod": "horizontal", "fillAmount": 0.75)", "--g--", "-gggr"},
    };
    for (const Case& c : cases) {
        SlicedCanvas w;
        ASSERT_TRUE(w.LoadImage(c.image)) << w.lastError;
        w.Draw();
        std::string up, across;
        for (int y : {25, 45, 100, 155, 175}) up += w.Seen(100, y);
        for (int x : {30, 75, 100, 125, 170}) across += w.Seen(x, 100);
        EXPECT_EQ(up, c.up) << c.image;
        EXPECT_EQ(across, c.across) << c.image;
    }
}

} // namespace
