/*
 * Computes a screen rectangle for each active widget and finds the control under a pixel.
 * UiObjectsInto gathers the objects, LayoutUiInto orders the outermost canvases and walks their
 * trees through LayoutNode, and HitTestUi reads the boxes backwards. Parents are stored before
 * their children, so forwards is painting order and backwards meets the topmost widget first. A
 * layout holds plain pointers into the scene, so it must not outlive the objects it was made from.
 */
#include "UiLayout.h"

#include "Scene.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Canvas space (units, y up) to the parent's canvas space: p -> offset + p * k.
struct Placement {
    float k = 1;
    Vec2 offset;
};

// Matches the exact class and passes over components marked as removed.
bool Has(const GameObject& o, const ComponentClass* cls) {
    for (const auto& c : o.Components())
        if (&c->Class() == cls && !c->Removed()) return true;
    return false;
}

// Starts at the parent, so an object's own canvas does not count.
bool InsideCanvas(const GameObject& o) {
    for (GameObject* p = o.Parent(); p; p = p->Parent())
        if (Has(*p, Canvas::classInfo)) return true;
    return false;
}

// Shrinks a parent's rectangle (in its own units) to the part the screen's insets leave clear.
void IntoSafeArea(const CanvasLayout& out, Vec2 surface, Placement parent, Vec2& min, Vec2& size) {
    const ScreenInsets& in = out.safeInsets;
    // Nothing to do without insets; the other two tests guard the divisions below.
    if (in == ScreenInsets{} || out.scale <= 0 || parent.k <= 0) return;
    const float s = out.scale;
    // Pixels become canvas units with y up, so the bottom inset gives the low edge. On a surface
    // 1000 high at scale 2, a top inset of 100 puts the high edge at 450 of 500. The next two
    // lines undo the parent's placement.
    Vec2 lo{in.left / s, in.bottom / s}, hi{(surface.x - in.right) / s, (surface.y - in.top) / s};
    lo = (lo - parent.offset) * (1 / parent.k);
    hi = (hi - parent.offset) * (1 / parent.k);
    const Vec2 a{std::max(min.x, lo.x), std::max(min.y, lo.y)};
    const Vec2 b{std::min(min.x + size.x, hi.x), std::min(min.y + size.y, hi.y)};
    min = a;
    // When the two areas do not overlap, the size is zero rather than negative.
    size = {std::max(0.0f, b.x - a.x), std::max(0.0f, b.y - a.y)};
}

void LayoutNode(GameObject* object, Vec2 parentMin, Vec2 parentSize, Placement parent, float alpha, int depth,
                bool root, CanvasLayout& out, Vec2 surface) {
    // Returning here leaves out the object's whole subtree, not just its own box.
    if (!object->ActiveSelf()) return;
    WidgetBox box;
    box.object = object;
    // The first live component of each class wins; further ones are ignored.
    for (const auto& c : object->Components()) {
        if (c->Removed()) continue;
        const ComponentClass* cls = &c->Class();
        if (cls == RectTransform::classInfo && !box.rect)
            box.rect = static_cast<RectTransform*>(c.get());
        else if (cls == Image::classInfo && !box.image)
            box.image = static_cast<Image*>(c.get());
        else if (cls == Text::classInfo && !box.text)
            box.text = static_cast<Text*>(c.get());
        else if (cls == Button::classInfo && !box.button)
            box.button = static_cast<Button*>(c.get());
        else if (cls == Joystick::classInfo && !box.stick)
            box.stick = static_cast<Joystick*>(c.get());
    }
    box.depth = depth;

    Vec2 min = parentMin, size = parentSize;
    Placement here = parent;
    if (box.rect) {
        const RectTransform& rt = *box.rect;
        if (!root) {
            // parentMin and parentSize are this call's own copies, so siblings still see the full
            // parent.
            if (rt.safeArea) IntoSafeArea(out, surface, parent, parentMin, parentSize);
            Vec2 anchorMin{parentMin.x + rt.anchorMin.x * parentSize.x,
                           parentMin.y + rt.anchorMin.y * parentSize.y};
            Vec2 anchorMax{parentMin.x + rt.anchorMax.x * parentSize.x,
                           parentMin.y + rt.anchorMax.y * parentSize.y};
            Vec2 span = anchorMax - anchorMin;
            // With anchors at 0 and 1 in a parent 400 wide, a sizeDelta of -20 gives 380. With
            // equal anchors the span is zero and sizeDelta is the size itself.
            size = span + rt.sizeDelta;
            Vec2 pivot{anchorMin.x + span.x * rt.pivot.x + rt.anchoredPosition.x,
                       anchorMin.y + span.y * rt.pivot.y + rt.anchoredPosition.y};
            // Continuing that example with a pivot of 0.5 and no anchored offset, the pivot lies
            // at 200 and the left edge at 200 - 190 = 10.
            min = {pivot.x - size.x * rt.pivot.x, pivot.y - size.y * rt.pivot.y};
            float s = rt.scale;
            // Scales about the pivot, which stays where it was. With a pivot at 100, s = 0.5 and
            // an unscaled parent, the offset is 50 and 100 maps to 50 + 100 * 0.5 = 100. min and
            // size stay unscaled, since here carries the scale down to the children.
            here.offset = parent.offset + pivot * ((1 - s) * parent.k);
            here.k = parent.k * s;
        }
        // Opacity multiplies down the tree: 0.5 inside 0.5 gives 0.25. A root's alpha counts too,
        // though its position and size are ignored.
        alpha *= rt.alpha;
    }
    box.alpha = alpha;
    Vec2 canvasMin = here.offset + min * here.k;
    Vec2 canvasSize = size * here.k;
    // Flips y: the box's upper edge in canvas space becomes its top in pixels.
    box.screen = {canvasMin.x * out.scale, surface.y - (canvasMin.y + canvasSize.y) * out.scale,
                  canvasSize.x * out.scale, canvasSize.y * out.scale};
    box.pixelScale = here.k * out.scale;
    box.parentPixelScale = parent.k * out.scale;
    // Must come before the children, as painting, hit testing and Measure's framing rely on this
    // order.
    out.boxes.push_back(box);
    for (GameObject* child : object->Children())
        LayoutNode(child, min, size, here, alpha, depth + 1, false, out, surface);
}

// Bubbles a finger from a widget up to the button or stick it belongs to.
UiHit OwnerOf(GameObject* object) {
    for (GameObject* o = object; o; o = o->Parent()) {
        // A disabled button is passed over, so the finger can still reach an enclosing button or
        // stick.
        if (Button* b = Part<Button>(*o); b && b->interactable) return {b, nullptr};
        if (Joystick* j = Part<Joystick>(*o)) return {nullptr, j};
    }
    return {};
}

} // namespace

float CanvasScaleFactor(Vec2 reference, float match, Vec2 surface, ScreenMatch mode) {
    if (reference.x <= 0 || reference.y <= 0 || surface.x <= 0 || surface.y <= 0) return 1;
    if (mode == ScreenMatch::Expand) return std::min(surface.x / reference.x, surface.y / reference.y);
    if (mode == ScreenMatch::Shrink) return std::max(surface.x / reference.x, surface.y / reference.y);
    // Blending logarithms treats doubling and halving as equal opposites. If width is twice the
    // reference and height half of it, the logs are 1 and -1; a match of 0.5 gives 0, a scale of
    // 1, where a plain average would give 1.25.
    float logW = std::log2(surface.x / reference.x), logH = std::log2(surface.y / reference.y);
    float m = Clamp01(match);
    return std::exp2(logW + (logH - logW) * m);
}

const WidgetBox* UiLayout::Find(const GameObject* object) const {
    for (const CanvasLayout& c : canvases)
        for (const WidgetBox& b : c.boxes)
            if (b.object == object) return &b;
    return nullptr;
}

std::vector<GameObject*> UiObjects(Scene& scene) {
    std::vector<GameObject*> out;
    UiObjectsInto(scene, out);
    return out;
}

void UiObjectsInto(Scene& scene, std::vector<GameObject*>& out) {
    // The scene keeps its canvases and sticks by class, so nothing else is looked through.
    out.clear();
    // An object holding both a canvas and a stick is listed once, so its stick is not collected
    // twice later.
    auto add = [&out](GameObject* o) {
        if (std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
    };
    // Nested canvases are left out because the walk from the outermost one reaches them.
    for (Component* c : scene.ComponentsOf<Canvas>())
        if (!c->Removed() && !InsideCanvas(c->gameObject())) add(&c->gameObject());
    for (Component* c : scene.ComponentsOf<Joystick>())
        if (!c->Removed()) add(&c->gameObject());
}

UiLayout LayoutUi(const std::vector<GameObject*>& uiObjects, Vec2 surface) {
    UiLayout layout;
    LayoutUiInto(layout, uiObjects, surface);
    return layout;
}

void LayoutUiInto(UiLayout& layout, const std::vector<GameObject*>& uiObjects, Vec2 surface) {
    layout.surface = surface;
    layout.sticks.clear();
    layout.stickAreas.clear();
    std::vector<GameObject*>& roots = layout.roots;
    roots.clear();
    for (GameObject* o : uiObjects) {
        // The list may be older than this layout, so objects destroyed or switched off since are
        // skipped.
        if (o->Destroyed() || !o->ActiveInHierarchy()) continue;
        for (const auto& c : o->Components()) {
            if (c->Removed()) continue;
            if (&c->Class() == Joystick::classInfo) layout.sticks.push_back(static_cast<Joystick*>(c.get()));
            if (&c->Class() == Canvas::classInfo && !InsideCanvas(*o) &&
                std::find(roots.begin(), roots.end(), o) == roots.end())
                roots.push_back(o);
        }
    }
    // Stable, so canvases with equal sortingOrder keep the order in which they were listed.
    std::stable_sort(roots.begin(), roots.end(), [](GameObject* a, GameObject* b) {
        return Part<Canvas>(*a)->sortingOrder < Part<Canvas>(*b)->sortingOrder;
    });
    // Sticks that take fingers on a wider area than their base.
    for (Joystick* j : layout.sticks)
        if (j->area && j->area.get() != &j->gameObject()) layout.stickAreas.push_back({j->area.get(), j});
    // Each canvas keeps its list of boxes from the last layout, so nothing is allocated once it has grown.
    layout.canvases.resize(roots.size());
    for (size_t i = 0; i < roots.size(); ++i) {
        CanvasLayout& cl = layout.canvases[i];
        cl.boxes.clear();
        cl.canvas = Part<Canvas>(*roots[i]);
        cl.safeInsets = layout.safeInsets;
        cl.scale = CanvasScaleFactor(cl.canvas->referenceResolution, cl.canvas->matchWidthOrHeight, surface,
                                     cl.canvas->screenMatchMode);
        // The canvas measured in its own units: a surface 1920 wide at scale 1.5 is 1280 units.
        Vec2 canvasSize{surface.x / cl.scale, surface.y / cl.scale};
        LayoutNode(roots[i], {0, 0}, canvasSize, {}, 1, 0, true, cl, surface);
    }
}

UiLayout LayoutUi(Scene& scene, Vec2 surface) {
    return LayoutUi(UiObjects(scene), surface);
}

UiHit HitTestUi(const UiLayout& layout, Vec2 pixel) {
    for (auto c = layout.canvases.rbegin(); c != layout.canvases.rend(); ++c) {
        for (auto b = c->boxes.rbegin(); b != c->boxes.rend(); ++b) {
            if (!b->screen.Contains(pixel)) continue;
            if (b->button && b->button->interactable) return {b->button, nullptr};
            // A stick with a separate area is not matched by its own box here; the loop below
            // matches it through that area.
            if (b->stick && (!b->stick->area || b->stick->area.get() == b->object))
                return {nullptr, b->stick};
            for (auto& [area, stick] : layout.stickAreas)
                if (area == b->object) return {nullptr, stick};
            // An image that is a raycast target ends the search even when OwnerOf finds nothing,
            // so it blocks what lies beneath. Other images let the finger through.
            if (b->image && b->image->raycastTarget) return OwnerOf(b->object);
        }
    }
    return {};
}

} // namespace eng
