#pragma once
// Raw input turned into what the interface needs: fingers (touches, and the
// mouse as one more finger), the keyboard's two sticks and its shortcut keys,
// and game controllers. The UI system hands fingers to buttons and sticks.
#include "VectorMath.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

union SDL_Event;

namespace eng {

using FingerId = int64_t;
// The mouse is a finger of its own; touch screens never report this id.
constexpr FingerId kMouseFinger = -0x7000000000000001LL;

struct FingerEvent {
    enum class Kind { Down, Move, Up, Cancel }; // Cancel: let go without a tap (the game paused)
    Kind kind = Kind::Down;
    FingerId id = 0;
    Vec2 pixel; // on the drawing surface, y down
};

// Keys and pad buttons that press a button of the open scene: the game hands
// these in as data. `buttons` names objects with a Button (by name or path)
// in priority order: the first one that is active and interactable is pressed.
struct ButtonBinding {
    std::vector<std::string> keys;       // key names as SDL names them: "Q", "Tab", "Escape", "Return"
    std::vector<std::string> padButtons; // game controller buttons: "a", "rightshoulder", "start"
    std::vector<std::string> buttons;
};

// What a key or pad button did: pressed a binding (its index), or toggled
// fullscreen (F11, Alt+Enter), which the platform itself handles.
struct InputAction {
    enum class Kind { Binding, ToggleFullscreen };
    Kind kind = Kind::Binding;
    int binding = -1;
    bool operator==(const InputAction&) const = default;
    static InputAction Press(int binding) { return {Kind::Binding, binding}; }
    static InputAction Fullscreen() { return {Kind::ToggleFullscreen, -1}; }
};

// A mouse event SDL made up from a touch: the touch itself already counts.
bool IsSyntheticMouseEvent(const SDL_Event& event);
// A touch event SDL made up from the mouse: the mouse itself already counts.
bool IsSyntheticTouchEvent(const SDL_Event& event);

// A game controller, by the instance id SDL gives it.
using PadId = int32_t;

// Pad sticks drift a little at rest; this much of the travel counts as zero.
constexpr float kPadDeadZone = 0.2f;
// Radial dead zone with the rest of the travel rescaled to [0, 1].
Vec2 ApplyPadDeadZone(Vec2 raw, float deadZone = kPadDeadZone);

class InputState {
  public:
    // Where input lands on the drawing surface: touch positions are fractions
    // of `outputPixels`; mouse positions are window points times `pointScale`
    // (more than 1 on a high-density screen).
    void SetSurface(Vec2 outputPixels, Vec2 pointScale);
    // The game's bindings. False (with the names it does not know) when a key
    // or pad button name is unknown; the known ones still work.
    bool SetBindings(const std::vector<ButtonBinding>& bindings, std::string& error);

    // True when the event was input (and is now accounted for).
    bool HandleEvent(const SDL_Event& event);

    std::vector<FingerEvent> TakeFingerEvents() { return std::exchange(fingerEvents_, {}); }
    std::vector<InputAction> TakeActions() { return std::exchange(actions_, {}); }
    // Escape or a phone's back key went down since the last call.
    bool TakeLeaveKey() { return std::exchange(leaveKey_, false); }

    Vec2 KeyMove() const; // W A S D
    Vec2 KeyAim() const;  // arrow keys
    Vec2 PadMove() const; // left sticks, dead zone applied
    Vec2 PadAim() const;  // right sticks
    size_t HeldFingers() const { return fingers_.size(); }

    // Every held finger is cancelled; keys and pad sticks read as released.
    void ReleaseAll();
    void PadRemoved(PadId pad);

  private:
    struct PadSticks {
        float lx = 0, ly = 0, rx = 0, ry = 0;
    };
    void FingerDown(FingerId id, Vec2 pixel);
    void FingerMove(FingerId id, Vec2 pixel);
    void FingerUp(FingerId id, Vec2 pixel);
    // Keys by SDL scancode; 0 is no key.
    bool KeyHeld(int scancode, int orScancode = 0) const;

    std::map<int, int> keyBindings_; // scancode to binding
    std::map<int, int> padBindings_; // SDL_GameControllerButton to binding
    Vec2 output_ = kReferenceCanvas;
    Vec2 pointScale_{1, 1};
    std::map<FingerId, Vec2> fingers_;
    std::set<int> keys_; // scancodes held
    std::map<PadId, PadSticks> pads_;
    std::vector<FingerEvent> fingerEvents_;
    bool leaveKey_ = false;
    std::vector<InputAction> actions_;
};

} // namespace eng
