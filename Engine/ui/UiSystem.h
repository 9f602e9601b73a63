#pragma once
// The interface on its canvases: layout against the reference resolution,
// fingers to buttons and sticks, shortcut keys and pads, and drawing.
//
// Widget rectangles follow the usual canvas rules: anchors are fractions of
// the parent rectangle from its bottom-left corner, y up; `anchoredPosition`
// places the pivot relative to the anchors; `sizeDelta` adds to the anchored
// size. The drawing surface is in pixels from the top-left corner, y down.
#include "Input.h"
#include "Math.h"
#include "Ui.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Renderer;
class Scene;
class TextCache;
class TextLabel;

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0; // pixels, top-left corner, y down
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

// Canvas units to pixels: the reference resolution scaled to the surface,
// by width (0), height (1) or in between (logarithmically).
float CanvasScaleFactor(Vec2 referenceResolution, float matchWidthOrHeight, Vec2 surface);

// A laid-out widget.
struct WidgetBox {
    GameObject* object = nullptr;
    RectTransform* rect = nullptr; // null: the object takes its parent's rectangle
    ScreenRect screen;
    float alpha = 1;            // product of the RectTransform alphas down to here
    float pixelScale = 1;       // pixels per canvas unit of this widget (scales included)
    float parentPixelScale = 1; // the same for the widget's parent
    int depth = 0;
    // The widget parts on the object (null when absent).
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    Joystick* stick = nullptr;
};

struct CanvasLayout {
    Canvas* canvas = nullptr;
    float scale = 1;
    std::vector<WidgetBox> boxes; // tree order: each parent before its children
};

struct UiLayout {
    Vec2 surface;
    std::vector<CanvasLayout> canvases; // back to front
    std::vector<Joystick*> sticks;      // every active stick of the scene, on a canvas or not
    const WidgetBox* Find(const GameObject* object) const;
};

// What the interface is made of: the canvases not inside another canvas,
// and the sticks; active or not, in scene order.
std::vector<GameObject*> UiObjects(Scene& scene);
// The active canvases among them laid out on a surface.
UiLayout LayoutUi(const std::vector<GameObject*>& uiObjects, Vec2 surface);
UiLayout LayoutUi(Scene& scene, Vec2 surface);

// What a finger landing on a point would take: the topmost interactable
// button or stick there. A raycast-target image above them stops the finger.
struct UiHit {
    Button* button = nullptr;
    Joystick* stick = nullptr;
};
UiHit HitTestUi(const UiLayout& layout, Vec2 pixel);

// The nine parts of a 9-sliced picture drawn into `dest`, row by row from
// the top-left: top-left corner, top edge, top-right corner, left edge,
// centre, right edge, then the bottom row. The corners are their insets times
// `pixelScale` (pixels per sprite pixel); when two of them do not fit side by
// side, all four shrink together and keep their shape.
std::array<ScreenRect, 9> NineSliceRects(const ScreenRect& dest, const SliceInsets& insets, float pixelScale);

// One part of a sliced image: where it goes and what it shows of the sprite
// (fractions of the sprite from its top-left corner).
struct SlicePart {
    ScreenRect rect;
    float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
};
struct SlicedImage {
    std::array<SlicePart, 9> parts;
    int count = 0; // empty parts are left out
};
enum class SliceFill { None, Horizontal, Vertical };

// A sliced image of a `spriteSize` sprite, filled from the left or the
// bottom by `fill`. A fill lays the picture out over the filled length, so
// the far end keeps its cap; once that length is shorter than the two caps,
// the picture stops shrinking and is clipped instead, so the near cap is
// never squashed.
SlicedImage SliceImage(const ScreenRect& dest, const SliceInsets& insets, Vec2 spriteSize, float pixelScale,
                       SliceFill axis = SliceFill::None, float fill = 1);

// Draws a label's texture with its top-left corner at (x, y), tinted, its
// outline (if any) dark behind it.
void DrawLabel(Renderer& renderer, const TextLabel& label, float x, float y, Color color);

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

    // Phase 1 of a frame: fingers, shortcut keys, pads and scripts reach the
    // sticks and buttons. `surface` is the drawing surface in pixels.
    void BeginFrame(Scene& scene, Vec2 surface, const std::vector<FingerEvent>& fingers,
                    const std::vector<InputAction>& actions, const StickInputs& sticks, float dt);
    // A press and release at one point, as a quick tap would be.
    void Tap(Scene& scene, Vec2 surface, Vec2 pixel);
    // A script holds the sticks of a role at a deflection; (0, 0) lets go.
    void HoldStick(const std::string& role, Vec2 deflection);
    // Every finger lets go without tapping, script holds end, sticks centre.
    void ReleaseAll(Scene* scene);
    void SceneUnloading();

    // The game's key and pad bindings; actions name them by index.
    void SetBindings(std::vector<ButtonBinding> bindings) { bindings_ = std::move(bindings); }
    // The button a binding presses now: the first of its buttons that is
    // active and interactable, or null.
    static Button* FindBoundButton(Scene& scene, const ButtonBinding& binding);

    // Draws every canvas, in order, over whatever is on the surface.
    void Draw(Scene& scene, Renderer& renderer, TextCache& texts);

    bool ButtonHeld(const Button* button) const;
    // Which stick a finger holds (null when none).
    Joystick* StickOf(FingerId finger) const;

  private:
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
    UiLayout Layout(Scene& scene, Vec2 surface);

    UiOverlay* overlay_ = nullptr;
    std::vector<ButtonBinding> bindings_;
    std::map<FingerId, FingerHold> fingers_;
    std::map<StickRole, Vec2> scripted_;
    std::map<const Joystick*, StickRest> rests_;
    int nextStickFinger_ = 0;
};

} // namespace eng
