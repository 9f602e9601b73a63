#pragma once
// The interface laid out on the drawing surface: canvases against their
// reference resolution, widget rectangles, and hit-testing.
//
// Widget rectangles follow the usual canvas rules: anchors are fractions of
// the parent rectangle from its bottom-left corner, y up; `anchoredPosition`
// places the pivot relative to the anchors; `sizeDelta` adds to the anchored
// size. The drawing surface is in pixels from the top-left corner, y down.
#include "Ui.h"
#include "VectorMath.h"

#include <utility>
#include <vector>

namespace eng {

class Scene;

// The object's first component of exactly class T: a comparison of class
// records, cheaper than the dynamic casts of GetComponent on every frame.
template <class T> T* Part(const GameObject& o) {
    for (const auto& c : o.Components())
        if (&c->Class() == T::classInfo && !c->Removed()) return static_cast<T*>(c.get());
    return nullptr;
}

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0; // pixels, top-left corner, y down
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

// Canvas units to pixels: the reference resolution scaled to the surface,
// by width (0), height (1) or in between (logarithmically), or so that it
// just fits inside the surface (expand) or just covers it (shrink).
float CanvasScaleFactor(Vec2 referenceResolution, float matchWidthOrHeight, Vec2 surface,
                        ScreenMatch mode = ScreenMatch::WidthOrHeight);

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
    ScreenInsets safeInsets;
    std::vector<WidgetBox> boxes; // tree order: each parent before its children
};

struct UiLayout {
    Vec2 surface;
    ScreenInsets safeInsets;            // read by the next layout into it
    std::vector<CanvasLayout> canvases; // back to front
    std::vector<Joystick*> sticks;      // every active stick of the scene, on a canvas or not
    // Sticks that take fingers on a wider area than their base: the area and its stick.
    std::vector<std::pair<const GameObject*, Joystick*>> stickAreas;
    std::vector<GameObject*> roots; // the canvases laid out, a buffer kept between layouts
    const WidgetBox* Find(const GameObject* object) const;
};

// What the interface is made of: the canvases not inside another canvas,
// and the sticks; active or not, in scene order.
std::vector<GameObject*> UiObjects(Scene& scene);
void UiObjectsInto(Scene& scene, std::vector<GameObject*>& out);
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

// Lays the interface out again into `layout`, keeping its buffers.
void LayoutUiInto(UiLayout& layout, const std::vector<GameObject*>& uiObjects, Vec2 surface);

} // namespace eng
