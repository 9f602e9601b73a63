#pragma once
// Interface widgets on a canvas with a 1920x1080 reference resolution.
// These components hold the widgets' data and behaviour; the UI system lays
// them out, draws them and feeds them touches, mouse, keys and pads.
#include "Audio.h"
#include "Graphics.h"
#include "Registry.h"

namespace eng {

// How a canvas scales to the window: by width, by height or in between
// (`matchWidthOrHeight`); "expand" scales so the whole reference rectangle
// fits and the canvas grows the other way (taller on 4:3, wider on 21:9);
// "shrink" scales so the reference rectangle covers the window.
enum class ScreenMatch { WidthOrHeight, Expand, Shrink };
inline constexpr const char* kScreenMatchNames[] = {"matchWidthOrHeight", "expand", "shrink"};

// How far the screen's cut-outs and rounded corners reach in from each edge, in pixels.
struct ScreenInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScreenInsets&) const = default;
};

// The canvas: the root of a widget tree, scaled to the window.
class Canvas : public Behaviour<Canvas> {
  public:
    static constexpr TraceRole kTraceRole = TraceRole::Interface;
    Vec2 referenceResolution = kReferenceCanvas;
    ScreenMatch screenMatchMode = ScreenMatch::WidthOrHeight;
    float matchWidthOrHeight = 1; // 0 scales by width, 1 by height
    int sortingOrder = 0;
    // The screen the canvas is fitted to in this frame, for widgets that place their children
    // themselves: its size and its cut-outs, in pixels (a zero size until a frame has begun).
    // The platform writes them; they are no scene data.
    Vec2 screenSize;
    ScreenInsets screenInsets;

    void DeclareFields(FieldVisitor& f) override {
        f("referenceResolution", referenceResolution);
        f.Choice("screenMatchMode", screenMatchMode, kScreenMatchNames);
        f("matchWidthOrHeight", matchWidthOrHeight);
        f("sortingOrder", sortingOrder);
    }
};

// A widget's rectangle: anchors within the parent rectangle (0..1, from its
// bottom-left corner, y up), a pivot, a position relative to the anchors and
// a size, in canvas units. `scale` scales the widget and its children about
// the pivot. `safeArea` lays the widget out within the part of its parent's
// rectangle that the screen's cut-outs and rounded corners leave clear.
class RectTransform : public Behaviour<RectTransform> {
  public:
    static constexpr TraceRole kTraceRole = TraceRole::Interface;
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    float scale = 1;
    float alpha = 1; // multiplies the alpha of this widget and all below it
    bool safeArea = false;

    void DeclareFields(FieldVisitor& f) override {
        f("anchorMin", anchorMin);
        f("anchorMax", anchorMax);
        f("pivot", pivot);
        f("anchoredPosition", anchoredPosition);
        f("sizeDelta", sizeDelta);
        f("scale", scale);
        f("alpha", alpha);
        f("safeArea", safeArea);
    }
};

// How far a 9-sliced sprite's corners reach in from each edge, in the
// sprite's own pixels (canvas units).
struct SliceInsets {
    float left = 0, bottom = 0, right = 0, top = 0;
};

enum class FillMethod { None, Horizontal, Vertical, Radial };
inline constexpr const char* kFillMethodNames[] = {"none", "horizontal", "vertical", "radial"};

class Image : public Behaviour<Image> {
  public:
    static constexpr TraceRole kTraceRole = TraceRole::Interface;
    Sprite sprite;
    Color color;
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::None; // "none", "horizontal", "vertical", "radial" in data
    bool preserveAspect = false;
    bool raycastTarget = false;
    // 9-slice insets in the sprite's pixels: [all sides] or [left, bottom,
    // right, top]. Empty draws the sprite whole. A sliced image keeps its
    // corners at their own size (times the canvas scale) and stretches the
    // edges and the centre; it ignores preserveAspect, and a radial fill
    // draws it whole.
    std::vector<float> slice;
    // Degrees anticlockwise that the picture is turned about the centre of its rectangle. Only the
    // drawing turns: the widget's rectangle, its children and where fingers land stay as laid out.
    float rotation = 0;

    void DeclareFields(FieldVisitor& f) override {
        f("sprite", sprite);
        f("color", color);
        f("fillAmount", fillAmount);
        f.Choice("fillMethod", fillMethod, kFillMethodNames);
        f("preserveAspect", preserveAspect);
        f("raycastTarget", raycastTarget);
        f("slice", slice);
        f("rotation", rotation);
    }
    void SetFillAmount(float v) { fillAmount = Clamp01(v); }
    void AfterFieldWrite() override { fillAmount = Clamp01(fillAmount); }
    bool Validate(std::string& error) override;
    bool Sliced() const { return slice.size() == 1 || slice.size() == 4; }
    SliceInsets Insets() const;
    // Resizes the widget to the sprite's own size (in canvas units).
    void SetNativeSize();
};

class Text : public Behaviour<Text> {
  public:
    static constexpr TraceRole kTraceRole = TraceRole::Interface;
    std::string text;
    Color color;
    float fontSize = 36;
    bool bold = false;
    TextAlign alignment = TextAlign::Center; // "left", "center", "right" in data
    bool outline = false;

    void DeclareFields(FieldVisitor& f) override {
        f("text", text);
        f("color", color);
        f("fontSize", fontSize);
        f("bold", bold);
        f.Choice("alignment", alignment, kTextAlignNames);
        f("outline", outline);
    }
    // The label's texture is remade when the text cache sees the text or style change.
    void SetText(const std::string& t) { text = t; }
    const std::string& GetText() const { return text; }
};

// A button bound in scene data to an operation of a component, with an
// integer argument: "target", "component", "operation", "argument".
class Button : public Behaviour<Button> {
  public:
    static constexpr TraceRole kTraceRole = TraceRole::Interface;
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    int argument = 0;
    bool interactable = true;
    AudioClip clickSound;
    float clickVolume = 1; // clamped to [0, 1] when the click plays

    void DeclareFields(FieldVisitor& f) override {
        f.Optional("target", target);
        f("component", component);
        f("operation", operation);
        f("argument", argument);
        f("interactable", interactable);
        f("clickSound", clickSound);
        f("clickVolume", clickVolume);
    }
    bool Validate(std::string& error) override;
    // Calls the bound operation, as a tap would.
    void Press();
    // Told of every press that reaches an interactable button (a replay being recorded).
    static void SetPressObserver(void (*observer)(Button&, void*), void* context);
    bool Pressed() const { return pressedVisual > 0; }
    float pressedVisual = 0; // seconds of pressed look left
    const Operation* BoundOperation() const;
    Component* BoundComponent() const;

  private:
    AudioSource clickPlayer_; // plays clickSound; belongs to no object
};

enum class StickRole { Move, Aim };
inline constexpr const char* kStickRoleNames[] = {"move", "aim"};

// An on-screen stick. Each stick follows its own finger; the mouse is one
// finger; keys and pads deflect the stick by `role` ("move" or "aim").
class Joystick : public Behaviour<Joystick> {
  public:
    static constexpr TraceRole kTraceRole = TraceRole::Interface;
    StickRole role = StickRole::Move; // "move" or "aim" in data
    bool floating = false;            // the base jumps to where the finger lands
    float radius = 120;               // knob travel in canvas units
    float deadZone = 0.1f;
    Ref<GameObject> knob; // optional widget moved with the deflection
    Ref<GameObject> area; // optional widget where a finger may land to take the stick (default: the base)

    void DeclareFields(FieldVisitor& f) override {
        f.Choice("role", role, kStickRoleNames);
        f("floating", floating);
        f("radius", radius);
        f("deadZone", deadZone);
        f.Optional("knob", knob);
        f.Optional("area", area);
        f("horizontal", horizontal);
        f("vertical", vertical);
        f("held", held);
        f("touch", touch);
    }
    float Horizontal() const { return horizontal; }
    float Vertical() const { return vertical; }
    // Someone holds the stick: a finger on it (even at its very centre), a script, or
    // keys and pad sticks deflecting it. A stick straight up or down is held all the same.
    bool Held() const { return held || horizontal != 0 || vertical != 0; }
    // Sets the deflection, clamped to the unit circle, with the dead zone applied.
    void SetDeflection(Vec2 raw);
    void Release() {
        held = false;
        touch = false;
        SetDeflection({0, 0});
    }

    float horizontal = 0, vertical = 0;
    bool held = false; // a finger, a script, keys or a pad have it, whatever its deflection
    // A finger on a touch screen holds it: not the mouse, keys, a pad or a script (unless the script
    // says it plays a finger). Games may help a thumb more than a mouse.
    bool touch = false;
    int finger = -1;  // the finger that holds the stick, -1 when free
    Vec2 touchOrigin; // where the held stick's centre is, in surface pixels
};

} // namespace eng
