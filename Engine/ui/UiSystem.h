#pragma once
// The interface's input: fingers to buttons and sticks, key and pad bindings
// to named buttons, scripts holding sticks; and drawing every canvas.
#include "Input.h"
#include "Ui.h"
#include "UiDraw.h"
#include "UiLayout.h"
#include "VectorMath.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Renderer;
class Scene;
class TextCache;

// Something drawn over the whole interface that takes fingers first (the
// advert on screen).
class UiOverlay {
  public:
    virtual ~UiOverlay() = default;
    // A finger lands: true if the overlay takes it (the widgets below never see it).
    virtual bool TakesFinger(Vec2 pixel) = 0;
    // A finger the overlay took lifts there.
    virtual void FingerLifted(Vec2 pixel) = 0;
};

// Stick input other than fingers, by role.
struct StickInputs {
    Vec2 keyMove, keyAim, padMove, padAim;
};

class UiSystem {
  public:
    void SetOverlay(UiOverlay* overlay) { overlay_ = overlay; }
    // The screen's cut-outs and rounded corners, for the widgets laid out in its safe area.
    const ScreenInsets& SafeInsets() const { return safeInsets_; }
    void SetSafeInsets(ScreenInsets insets) {
        if (insets == safeInsets_) return;
        safeInsets_ = insets;
        layoutFresh_ = false;
        layoutScene_ = nullptr;
    }

    // Phase 1 of a frame: fingers, shortcut keys, pads and scripts reach the
    // sticks and buttons. `surface` is the drawing surface in pixels.
    void BeginFrame(Scene& scene, Vec2 surface, const std::vector<FingerEvent>& fingers,
                    const std::vector<InputAction>& actions, const StickInputs& sticks, float dt);
    // A press and release at one point, as a quick tap would be.
    void Tap(Scene& scene, Vec2 surface, Vec2 pixel);
    // A script holds the sticks of a role at a deflection; (0, 0) lets go.
    // With `touch` it holds it as a finger on a touch screen would.
    void HoldStick(const std::string& role, Vec2 deflection, bool touch = false);
    // A replay sets the sticks of a role to exactly this deflection (its dead zone already
    // applied when it was recorded) from the next frame on, over fingers, keys and scripts.
    void PlayStick(StickRole role, Vec2 deflection, bool held, bool touch = false) {
        played_[role] = {deflection, held, touch};
    }
    // A replay plays: a finger reaches the overlay over the interface (an advert and its close
    // button, which are no part of the match), and nothing of the interface under it.
    void SetOverlayOnly(bool only) { overlayOnly_ = only; }
    // Every finger lets go without tapping, script holds end, sticks centre.
    void ReleaseAll(Scene* scene);
    void SceneUnloading();
    // Something outside the frame's phases changed the scene (a script, a pause): lay out anew.
    void Invalidate() { layoutFresh_ = false; }

    // The game's key and pad bindings; actions name them by index.
    void SetBindings(std::vector<ButtonBinding> bindings) { bindings_ = std::move(bindings); }
    // The button a binding presses now: the first of its buttons that is
    // active and interactable, or null.
    static Button* FindBoundButton(Scene& scene, const ButtonBinding& binding);
    // The first button of an active object bound to that operation and argument
    // (of that component class, unless empty); null when there is none.
    static Button* FindButtonFor(Scene& scene, const std::string& component, const std::string& operation,
                                 int argument);

    // Draws every canvas, in order, over whatever is on the surface.
    void Draw(Scene& scene, Renderer& renderer, TextCache& texts);
    // What drawing now would put where, in drawing order (labels made as drawing makes them).
    std::vector<DrawnWidget> Measure(Scene& scene, Vec2 surface, TextCache& texts);

    bool ButtonHeld(const Button* button) const;
    // Which stick a finger holds (null when none).
    Joystick* StickOf(FingerId finger) const;

  private:
    ScreenInsets safeInsets_;
    struct FingerHold {
        enum class Kind { Nothing, Button, Stick, Overlay } kind = Kind::Nothing;
        std::weak_ptr<Component> target;
        Vec2 pixel;
    };
    struct StickRest {
        std::weak_ptr<Component> stick;
        Vec2 baseRest, knobRest;
        bool knobKnown = false;
        bool baseMoved = false;
    };
    void HandleFinger(Scene& scene, const UiLayout& layout, const FingerEvent& e);
    void GrabStick(Joystick& stick, FingerId id, Vec2 pixel, const UiLayout& layout);
    void LetGoOfStick(Joystick& stick);
    void UpdateSticks(Scene& scene, const UiLayout& layout, const StickInputs& inputs);
    StickRest& RestOf(Joystick& stick);
    // Lays the interface out into the kept buffers.
    const UiLayout& Relayout(Scene& scene, Vec2 surface);

    UiOverlay* overlay_ = nullptr;
    UiLayout layout_;
    std::vector<GameObject*> uiObjects_;
    bool layoutFresh_ = false; // laid out by the last drawing, and nothing has run since
    const Scene* layoutScene_ = nullptr;
    std::vector<ButtonBinding> bindings_;
    std::map<FingerId, FingerHold> fingers_;
    struct ScriptedStick {
        Vec2 deflection;
        bool touch = false;
    };
    struct PlayedStick {
        Vec2 deflection;
        bool held = false, touch = false;
    };
    std::map<StickRole, ScriptedStick> scripted_;
    std::map<StickRole, PlayedStick> played_;
    std::map<const Joystick*, StickRest> rests_;
    int nextStickFinger_ = 0;
    bool overlayOnly_ = false;
};

} // namespace eng
