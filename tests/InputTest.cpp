// Raw SDL events to fingers, stick keys, shortcut actions and pad sticks.
#include "Input.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using eng::FingerEvent;
using eng::InputAction;
using eng::Vec2;
using Kind = FingerEvent::Kind;

// Bindings as a game hands them in: 0 changes the gun, 1 opens the settings, 2 starts.
enum Bound { kGun, kSettings, kStart };
// Each binding lists its key names, its pad button names and a third list of names. Its place in
// the outer list is the number its press carries, so the order has to follow Bound. A bad name is
// reported with EXPECT, since ASSERT cannot be used in a function that returns a value.
eng::InputState BoundInput() {
    eng::InputState in;
    std::string error;
    EXPECT_TRUE(in.SetBindings({{{"Q", "Tab"}, {"a", "rightshoulder"}, {"Gun"}},
                                {{"Escape"}, {"start"}, {"Close", "Open"}},
                                {{"Return", "Keypad Enter"}, {}, {"Play"}}},
                               error))
        << error;
    return in;
}
// Fullscreen stands apart from the bound numbers: no binding above names it, yet the key cases
// expect it.
const InputAction kPressGun = InputAction::Press(kGun), kPressSettings = InputAction::Press(kSettings),
                  kPressStart = InputAction::Press(kStart), kFullscreen = InputAction::Fullscreen();

// The event starts zeroed, so fields not set here are 0. The default `which` of 0 stands for a
// real mouse; SDL_TOUCH_MOUSEID marks one that SDL made from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Touch positions are fractions of the surface from 0 to 1, unlike the mouse's points. Device 1
// keeps the default apart from SDL_MOUSE_TOUCHID.
SDL_Event Touch(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Only the scancode is filled in, so these tests cover keys by their physical place and not by the
// letter of a layout.
SDL_Event Key(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

// The value is SDL's raw one, from -32768 to 32767, and on the vertical axes negative means up.
SDL_Event PadAxis(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

SDL_Event PadButton(SDL_JoystickID pad, SDL_GameControllerButton button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    return e;
}

TEST(Input, ATouchNeverAlsoArrivesAsAClick) {
    eng::InputState in;
    in.SetSurface({1920, 1080}, {1, 1});
    // SDL's made-up mouse events for a touch, and made-up touches for the mouse.
    EXPECT_TRUE(in.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID)));
    EXPECT_TRUE(in.HandleEvent(MouseMotion(20, 20, SDL_TOUCH_MOUSEID)));
    EXPECT_TRUE(in.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 20, 20, SDL_TOUCH_MOUSEID)));
    EXPECT_TRUE(in.HandleEvent(Touch(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)));
    EXPECT_TRUE(in.TakeFingerEvents().empty());
    // The made-up events are reported as handled, yet they leave neither a queued event nor a held
    // finger behind.
    EXPECT_EQ(in.HeldFingers(), 0u);

    // The real touch and the real mouse each count once, as separate fingers.
    in.HandleEvent(Touch(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
    in.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
    auto events = in.TakeFingerEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, 7);
    // The fractions are scaled by the surface: 0.25 * 1920 = 480 and 0.5 * 1080 = 540. The mouse
    // position is multiplied by the scale, here 1, and so stays as it came.
    EXPECT_EQ(events[0].pixel, (Vec2{480, 540}));
    EXPECT_EQ(events[1].id, eng::kMouseFinger);
    EXPECT_EQ(events[1].pixel, (Vec2{100, 200}));
}

TEST(Input, TheMouseIsOneFingerWhileTheLeftButtonIsDown) {
    eng::InputState in;
    in.SetSurface({3200, 1800}, {2, 2}); // a high-density screen: points are two pixels
    in.HandleEvent(MouseMotion(10, 10));
    in.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT));
    EXPECT_TRUE(in.TakeFingerEvents().empty());
    in.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
    in.HandleEvent(MouseMotion(30, 40));
    in.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 35, 45));
    in.HandleEvent(MouseMotion(50, 50));
    auto events = in.TakeFingerEvents();
    // Three events out of six: the motion before the press, the right button and the motion after
    // the release add nothing. Each position is doubled, so the press at (10, 20) lands on pixel
    // (20, 40).
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Kind::Down);
    EXPECT_EQ(events[0].pixel, (Vec2{20, 40}));
    EXPECT_EQ(events[1].kind, Kind::Move);
    EXPECT_EQ(events[1].pixel, (Vec2{60, 80}));
    EXPECT_EQ(events[2].kind, Kind::Up);
    EXPECT_EQ(events[2].pixel, (Vec2{70, 90}));
}

TEST(Input, KeysMoveAimAndPress) {
    eng::InputState in = BoundInput();
    in.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_W));
    in.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_D));
    in.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
    // W and D together would be (1, 1), which is longer than one key's step. It is brought to
    // length 1, so each part is 1 / sqrt(2), about 0.7071. Up is positive y.
    EXPECT_NEAR(in.KeyMove().x, 0.70710677f, 1e-6f);
    EXPECT_NEAR(in.KeyMove().y, 0.70710677f, 1e-6f);
    EXPECT_EQ(in.KeyAim(), (Vec2{-1, 0}));
    in.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_W));
    EXPECT_EQ(in.KeyMove(), (Vec2{1, 0}));

    struct Case {
        SDL_Scancode key;
        Uint16 mod;
        Uint8 repeat;
        std::vector<InputAction> actions;
    } cases[] = {
        {SDL_SCANCODE_Q, KMOD_NONE, 0, {kPressGun}},
        {SDL_SCANCODE_TAB, KMOD_NONE, 0, {kPressGun}},
        {SDL_SCANCODE_Q, KMOD_NONE, 1, {}}, // held down: one press only
        {SDL_SCANCODE_ESCAPE, KMOD_NONE, 0, {kPressSettings}},
        {SDL_SCANCODE_RETURN, KMOD_NONE, 0, {kPressStart}},
        {SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0, {kPressStart}},
        {SDL_SCANCODE_RETURN, KMOD_LALT, 0, {kFullscreen}},
        {SDL_SCANCODE_F11, KMOD_NONE, 0, {kFullscreen}},
        {SDL_SCANCODE_E, KMOD_NONE, 0, {}},
    };
    // TakeActions empties the queue, so each row sees only its own key. Return with Alt held gives
    // fullscreen alone, without the start press that Return is bound to.
    for (const Case& c : cases) {
        in.HandleEvent(Key(SDL_KEYDOWN, c.key, c.mod, c.repeat));
        EXPECT_EQ(in.TakeActions(), c.actions) << SDL_GetScancodeName(c.key);
        in.HandleEvent(Key(SDL_KEYUP, c.key));
    }
}

TEST(Input, PadSticksHaveADeadZoneAndButtonsPress) {
    eng::InputState in = BoundInput();
    // 4000 of 32767 is about 0.12 of the full throw, which has to fall inside the dead zone.
    in.HandleEvent(PadAxis(3, SDL_CONTROLLER_AXIS_LEFTX, 4000)); // drift at rest
    EXPECT_EQ(in.PadMove(), (Vec2{0, 0}));
    in.HandleEvent(PadAxis(3, SDL_CONTROLLER_AXIS_LEFTX, 32767));
    EXPECT_NEAR(in.PadMove().x, 1, 1e-6f);
    // The sign is turned over, so up on the stick is positive y as with the keys. Both raw ends
    // have to read as a full 1, although -32768 is one step longer than 32767.
    in.HandleEvent(PadAxis(3, SDL_CONTROLLER_AXIS_RIGHTY, -32768)); // pushed up
    EXPECT_NEAR(in.PadAim().y, 1, 1e-6f);
    // Halfway past the dead zone reads as half.
    Vec2 half = eng::ApplyPadDeadZone({0, -(eng::kPadDeadZone + (1 - eng::kPadDeadZone) / 2)});
    // What lies past the dead zone is stretched back over 0 to 1. With a zone of 0.2, for example,
    // the input would be 0.2 + 0.4 = 0.6 and come out as 0.5. The sign stays negative, as the dead
    // zone does not turn the axis over.
    EXPECT_NEAR(half.y, -0.5f, 1e-6f);

    in.HandleEvent(PadButton(3, SDL_CONTROLLER_BUTTON_A));
    in.HandleEvent(PadButton(3, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
    in.HandleEvent(PadButton(3, SDL_CONTROLLER_BUTTON_START));
    in.HandleEvent(PadButton(3, SDL_CONTROLLER_BUTTON_X));
    // Two buttons of one binding give two presses, not a merged one. The pad's start button opens
    // the settings, since it is listed under binding 1, and the unbound X gives nothing.
    EXPECT_EQ(in.TakeActions(), (std::vector<InputAction>{kPressGun, kPressGun, kPressSettings}));
    // The left stick is still at full throw here. No event brings it back to the middle once the
    // pad is gone, so the removal has to clear it.
    in.PadRemoved(3);
    EXPECT_EQ(in.PadMove(), (Vec2{0, 0}));
}

TEST(Input, UnknownBindingNamesAreReportedAndTheRestStillWork) {
    eng::InputState in;
    std::string error;
    // Reading goes on past a bad name: the error holds both the key and the pad button, and the
    // good Q of the same binding still presses action 0.
    EXPECT_FALSE(in.SetBindings({{{"Q", "Kwerty"}, {"a", "bigred"}, {"Gun"}}}, error));
    EXPECT_NE(error.find("key 'Kwerty'"), std::string::npos) << error;
    EXPECT_NE(error.find("pad button 'bigred'"), std::string::npos) << error;
    in.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_Q));
    EXPECT_EQ(in.TakeActions(), (std::vector<InputAction>{InputAction::Press(0)}));
}

TEST(Input, ReleaseAllCancelsFingersKeysAndPads) {
    eng::InputState in;
    in.SetSurface({1000, 1000}, {1, 1});
    in.HandleEvent(Touch(SDL_FINGERDOWN, 1, 0.1f, 0.1f));
    in.HandleEvent(Touch(SDL_FINGERDOWN, 2, 0.9f, 0.9f));
    in.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
    in.HandleEvent(PadAxis(0, SDL_CONTROLLER_AXIS_RIGHTX, 32767));
    // Throws away the two Down events, so that what is taken after ReleaseAll comes from it alone.
    in.TakeFingerEvents();
    in.ReleaseAll();
    auto events = in.TakeFingerEvents();
    ASSERT_EQ(events.size(), 2u);
    // The fingers end as Cancel and not as Up, so a reader of the events can tell this from a real
    // lift.
    for (const FingerEvent& e : events) EXPECT_EQ(e.kind, Kind::Cancel);
    EXPECT_EQ(in.HeldFingers(), 0u);
    EXPECT_EQ(in.KeyMove(), (Vec2{0, 0}));
    EXPECT_EQ(in.PadAim(), (Vec2{0, 0}));
    // The fingers lift later: nothing more to report.
    in.HandleEvent(Touch(SDL_FINGERUP, 1, 0.1f, 0.1f));
    // A finger that was cancelled is forgotten, so its later motion or lift has nothing to belong
    // to and queues no event.
    in.HandleEvent(Touch(SDL_FINGERMOTION, 2, 0.5f, 0.5f));
    EXPECT_TRUE(in.TakeFingerEvents().empty());
}

} // namespace
