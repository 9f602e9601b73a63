#include "UiSystem.h"

#include "Renderer.h"
#include "Scene.h"
#include "SpriteAtlas.h"
#include "TextCache.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr FingerId kTapFinger = -0x7000000000000002LL;
constexpr float kPressedDarken = 0.7f;
const Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
constexpr float kPi = 3.14159265f;

// Canvas space (units, y up) to the parent's canvas space: p -> offset + p * k.
struct Placement {
    float k = 1;
    Vec2 offset;
};

// The object's first component of exactly class T: a comparison of class
// records, cheaper than the dynamic casts of GetComponent on every frame.
template <class T> T* Part(const GameObject& o) {
    for (const auto& c : o.Components())
        if (&c->Class() == T::classInfo && !c->Removed()) return static_cast<T*>(c.get());
    return nullptr;
}

bool Has(const GameObject& o, const ComponentClass* cls) {
    for (const auto& c : o.Components())
        if (&c->Class() == cls && !c->Removed()) return true;
    return false;
}

bool InsideCanvas(const GameObject& o) {
    for (GameObject* p = o.Parent(); p; p = p->Parent())
        if (Has(*p, Canvas::classInfo)) return true;
    return false;
}

void LayoutNode(GameObject* object, Vec2 parentMin, Vec2 parentSize, Placement parent, float alpha, int depth,
                bool root, CanvasLayout& out, Vec2 surface) {
    if (!object->ActiveSelf()) return;
    WidgetBox box;
    box.object = object;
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
            Vec2 anchorMin{parentMin.x + rt.anchorMin.x * parentSize.x,
                           parentMin.y + rt.anchorMin.y * parentSize.y};
            Vec2 anchorMax{parentMin.x + rt.anchorMax.x * parentSize.x,
                           parentMin.y + rt.anchorMax.y * parentSize.y};
            Vec2 span = anchorMax - anchorMin;
            size = span + rt.sizeDelta;
            Vec2 pivot{anchorMin.x + span.x * rt.pivot.x + rt.anchoredPosition.x,
                       anchorMin.y + span.y * rt.pivot.y + rt.anchoredPosition.y};
            min = {pivot.x - size.x * rt.pivot.x, pivot.y - size.y * rt.pivot.y};
            float s = rt.scale;
            here.offset = parent.offset + pivot * ((1 - s) * parent.k);
            here.k = parent.k * s;
        }
        alpha *= rt.alpha;
    }
    box.alpha = alpha;
    Vec2 canvasMin = here.offset + min * here.k;
    Vec2 canvasSize = size * here.k;
    box.screen = {canvasMin.x * out.scale, surface.y - (canvasMin.y + canvasSize.y) * out.scale,
                  canvasSize.x * out.scale, canvasSize.y * out.scale};
    box.pixelScale = here.k * out.scale;
    box.parentPixelScale = parent.k * out.scale;
    out.boxes.push_back(box);
    for (GameObject* child : object->Children())
        LayoutNode(child, min, size, here, alpha, depth + 1, false, out, surface);
}

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Bubbles a finger from a widget up to the button or stick it belongs to.
UiHit OwnerOf(GameObject* object) {
    for (GameObject* o = object; o; o = o->Parent()) {
        if (Button* b = Part<Button>(*o); b && b->interactable) return {b, nullptr};
        if (Joystick* j = Part<Joystick>(*o)) return {nullptr, j};
    }
    return {};
}

} // namespace

float CanvasScaleFactor(Vec2 reference, float match, Vec2 surface) {
    if (reference.x <= 0 || reference.y <= 0 || surface.x <= 0 || surface.y <= 0) return 1;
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
    // The scene keeps its canvases and sticks by class, so nothing else is looked through.
    std::vector<GameObject*> out;
    auto add = [&out](GameObject* o) {
        if (std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
    };
    for (Component* c : scene.ComponentsOf<Canvas>())
        if (!c->Removed() && !InsideCanvas(c->gameObject())) add(&c->gameObject());
    for (Component* c : scene.ComponentsOf<Joystick>())
        if (!c->Removed()) add(&c->gameObject());
    return out;
}

UiLayout LayoutUi(const std::vector<GameObject*>& uiObjects, Vec2 surface) {
    UiLayout layout;
    layout.surface = surface;
    std::vector<GameObject*> roots;
    for (GameObject* o : uiObjects) {
        if (o->Destroyed() || !o->ActiveInHierarchy()) continue;
        for (const auto& c : o->Components()) {
            if (c->Removed()) continue;
            if (&c->Class() == Joystick::classInfo) layout.sticks.push_back(static_cast<Joystick*>(c.get()));
            if (&c->Class() == Canvas::classInfo && !InsideCanvas(*o) &&
                std::find(roots.begin(), roots.end(), o) == roots.end())
                roots.push_back(o);
        }
    }
    std::stable_sort(roots.begin(), roots.end(), [](GameObject* a, GameObject* b) {
        return Part<Canvas>(*a)->sortingOrder < Part<Canvas>(*b)->sortingOrder;
    });
    for (GameObject* root : roots) {
        CanvasLayout cl;
        cl.canvas = Part<Canvas>(*root);
        cl.scale = CanvasScaleFactor(cl.canvas->referenceResolution, cl.canvas->matchWidthOrHeight, surface);
        Vec2 canvasSize{surface.x / cl.scale, surface.y / cl.scale};
        LayoutNode(root, {0, 0}, canvasSize, {}, 1, 0, true, cl, surface);
        layout.canvases.push_back(std::move(cl));
    }
    return layout;
}

UiLayout LayoutUi(Scene& scene, Vec2 surface) {
    return LayoutUi(UiObjects(scene), surface);
}

UiLayout UiSystem::Layout(Scene& scene, Vec2 surface) {
    return LayoutUi(scene, surface);
}

UiHit HitTestUi(const UiLayout& layout, Vec2 pixel) {
    // Sticks that take fingers on a wider area than their base.
    std::vector<std::pair<const GameObject*, Joystick*>> areas;
    for (Joystick* j : layout.sticks)
        if (j->area && j->area.get() != &j->gameObject()) areas.push_back({j->area.get(), j});

    for (auto c = layout.canvases.rbegin(); c != layout.canvases.rend(); ++c) {
        for (auto b = c->boxes.rbegin(); b != c->boxes.rend(); ++b) {
            if (!b->screen.Contains(pixel)) continue;
            if (b->button && b->button->interactable) return {b->button, nullptr};
            if (b->stick && (!b->stick->area || b->stick->area.get() == b->object))
                return {nullptr, b->stick};
            for (auto& [area, stick] : areas)
                if (area == b->object) return {nullptr, stick};
            if (b->image && b->image->raycastTarget) return OwnerOf(b->object);
        }
    }
    return {};
}

void UiSystem::BeginFrame(Scene& scene, Vec2 surface, const std::vector<FingerEvent>& fingers,
                          const std::vector<InputAction>& actions, const StickInputs& sticks, float dt) {
    UiLayout layout = Layout(scene, surface);
    for (const CanvasLayout& c : layout.canvases)
        for (const WidgetBox& b : c.boxes)
            if (b.button) b.button->pressedVisual = std::max(0.0f, b.button->pressedVisual - dt);
    for (const FingerEvent& e : fingers) {
        HandleFinger(scene, layout, e);
        // A press may open or close panels; later fingers see the new layout.
        if (e.kind == FingerEvent::Kind::Up) layout = Layout(scene, surface);
    }
    for (InputAction a : actions) {
        if (a.kind != InputAction::Kind::Binding || a.binding < 0 || size_t(a.binding) >= bindings_.size())
            continue;
        if (Button* b = FindBoundButton(scene, bindings_[size_t(a.binding)])) b->Press();
        layout = Layout(scene, surface);
    }
    UpdateSticks(scene, layout, sticks);
}

void UiSystem::Tap(Scene& scene, Vec2 surface, Vec2 pixel) {
    UiLayout layout = Layout(scene, surface);
    HandleFinger(scene, layout, {FingerEvent::Kind::Down, kTapFinger, pixel});
    HandleFinger(scene, layout, {FingerEvent::Kind::Up, kTapFinger, pixel});
}

void UiSystem::HandleFinger(Scene&, const UiLayout& layout, const FingerEvent& e) {
    using Kind = FingerHold::Kind;
    if (e.kind == FingerEvent::Kind::Down) {
        FingerHold hold;
        hold.pixel = e.pixel;
        UiHit hit;
        if (overlay_ && overlay_->TakesFinger(e.pixel))
            hold.kind = Kind::Overlay;
        else
            hit = HitTestUi(layout, e.pixel);
        if (hit.stick && hit.stick->finger < 0) {
            hold.kind = Kind::Stick;
            hold.target = hit.stick->weak_from_this();
            GrabStick(*hit.stick, e.id, e.pixel, layout);
        } else if (hit.button) {
            hold.kind = Kind::Button;
            hold.target = hit.button->weak_from_this();
        }
        fingers_[e.id] = hold;
        return;
    }
    auto it = fingers_.find(e.id);
    if (it == fingers_.end()) return;
    FingerHold& hold = it->second;
    hold.pixel = e.pixel;
    if (e.kind == FingerEvent::Kind::Move) return;

    auto target = hold.target.lock();
    if (hold.kind == Kind::Stick && target) LetGoOfStick(static_cast<Joystick&>(*target));
    if (e.kind == FingerEvent::Kind::Up) {
        if (hold.kind == Kind::Overlay && overlay_) overlay_->FingerLifted(e.pixel);
        if (hold.kind == Kind::Button && target) {
            // A tap counts when the finger lifts over the button it went down on.
            auto* button = static_cast<Button*>(target.get());
            if (HitTestUi(layout, e.pixel).button == button) button->Press();
        }
    }
    fingers_.erase(it);
}

void UiSystem::GrabStick(Joystick& stick, FingerId, Vec2 pixel, const UiLayout& layout) {
    StickRest& rest = RestOf(stick);
    stick.finger = nextStickFinger_++;
    if (nextStickFinger_ > 1000000) nextStickFinger_ = 0;
    const WidgetBox* box = layout.Find(&stick.gameObject());
    stick.touchOrigin = box ? box->screen.Center() : pixel;
    if (stick.floating && box && box->rect) {
        // The base comes to the finger and goes back when it lifts.
        if (!rest.baseMoved) rest.baseRest = box->rect->anchoredPosition;
        Vec2 delta = pixel - box->screen.Center();
        box->rect->anchoredPosition =
            rest.baseRest + Vec2{delta.x / box->parentPixelScale, -delta.y / box->parentPixelScale};
        rest.baseMoved = true;
        stick.touchOrigin = pixel;
    }
}

void UiSystem::LetGoOfStick(Joystick& stick) {
    stick.finger = -1;
    StickRest& rest = RestOf(stick);
    if (rest.baseMoved) {
        if (auto* rt = Part<RectTransform>(stick.gameObject())) rt->anchoredPosition = rest.baseRest;
        rest.baseMoved = false;
    }
}

UiSystem::StickRest& UiSystem::RestOf(Joystick& stick) {
    StickRest& rest = rests_[&stick];
    if (rest.stick.lock().get() != &stick) {
        rest = StickRest{};
        rest.stick = stick.weak_from_this();
        if (auto* rt = Part<RectTransform>(stick.gameObject())) rest.baseRest = rt->anchoredPosition;
    }
    if (!rest.knobKnown && stick.knob) {
        if (auto* rt = Part<RectTransform>(*stick.knob)) rest.knobRest = rt->anchoredPosition;
        rest.knobKnown = true;
    }
    return rest;
}

void UiSystem::UpdateSticks(Scene&, const UiLayout& layout, const StickInputs& inputs) {
    for (Joystick* stick : layout.sticks) {
        StickRest& rest = RestOf(*stick);
        const WidgetBox* box = layout.Find(&stick->gameObject());
        float radiusPx = std::max(1.0f, stick->radius * (box ? box->pixelScale : 1));
        Vec2 raw;
        const bool move = stick->role == StickRole::Move;
        auto scripted = scripted_.find(stick->role);
        const FingerHold* hold = nullptr;
        if (stick->finger >= 0)
            for (const auto& [id, h] : fingers_)
                if (h.kind == FingerHold::Kind::Stick && h.target.lock().get() == stick) hold = &h;
        if (scripted != scripted_.end()) {
            raw = scripted->second;
        } else if (hold) {
            Vec2 d = hold->pixel - stick->touchOrigin;
            raw = {d.x / radiusPx, -d.y / radiusPx};
        } else {
            Vec2 pad = move ? inputs.padMove : inputs.padAim;
            raw = pad.Length() > 0 ? pad : (move ? inputs.keyMove : inputs.keyAim);
        }
        if (!hold && stick->finger >= 0) LetGoOfStick(*stick); // its finger was cancelled elsewhere
        stick->SetDeflection(raw);

        if (stick->knob && rest.knobKnown) {
            if (auto* rt = Part<RectTransform>(*stick->knob)) {
                const WidgetBox* knobBox = layout.Find(stick->knob.get());
                float knobUnit = knobBox ? knobBox->parentPixelScale : 1;
                rt->anchoredPosition =
                    rest.knobRest + Vec2{stick->horizontal, stick->vertical} * (radiusPx / knobUnit);
            }
        }
    }
}

void UiSystem::HoldStick(const std::string& roleName, Vec2 deflection) {
    int index = ChoiceNames{kStickRoleNames, int(std::size(kStickRoleNames))}.Find(roleName);
    if (index < 0) return;
    const auto role = static_cast<StickRole>(index);
    if (deflection.x == 0 && deflection.y == 0)
        scripted_.erase(role);
    else
        scripted_[role] = deflection;
}

void UiSystem::ReleaseAll(Scene*) {
    for (auto& [id, hold] : fingers_)
        if (auto t = hold.target.lock(); t && hold.kind == FingerHold::Kind::Stick)
            LetGoOfStick(static_cast<Joystick&>(*t));
    fingers_.clear();
    scripted_.clear();
    for (auto& [ptr, rest] : rests_) {
        auto alive = rest.stick.lock();
        if (!alive) continue;
        auto& stick = static_cast<Joystick&>(*alive);
        stick.finger = -1;
        stick.Release();
        if (rest.knobKnown && stick.knob)
            if (auto* rt = Part<RectTransform>(*stick.knob)) rt->anchoredPosition = rest.knobRest;
    }
}

void UiSystem::SceneUnloading() {
    fingers_.clear();
    rests_.clear();
}

bool UiSystem::ButtonHeld(const Button* button) const {
    for (const auto& [id, hold] : fingers_)
        if (hold.kind == FingerHold::Kind::Button && hold.target.lock().get() == button) return true;
    return false;
}

Joystick* UiSystem::StickOf(FingerId finger) const {
    auto it = fingers_.find(finger);
    if (it == fingers_.end() || it->second.kind != FingerHold::Kind::Stick) return nullptr;
    return static_cast<Joystick*>(it->second.target.lock().get());
}

Button* UiSystem::FindBoundButton(Scene& scene, const ButtonBinding& binding) {
    for (const std::string& name : binding.buttons) {
        const std::vector<std::string> path = GameObject::SplitPath(name);
        for (Component* c : scene.ComponentsOf<Button>()) {
            auto* b = static_cast<Button*>(c);
            GameObject& o = b->gameObject();
            if (b->Removed() || !b->interactable || o.Destroyed() || !o.ActiveInHierarchy()) continue;
            if (o.MatchesPath(path)) return b;
        }
    }
    return nullptr;
}

std::array<ScreenRect, 9> NineSliceRects(const ScreenRect& dest, const SliceInsets& insets,
                                         float pixelScale) {
    float l = std::max(0.0f, insets.left * pixelScale), r = std::max(0.0f, insets.right * pixelScale);
    float b = std::max(0.0f, insets.bottom * pixelScale), t = std::max(0.0f, insets.top * pixelScale);
    float w = std::max(0.0f, dest.w), h = std::max(0.0f, dest.h);
    float k = 1;
    if (l + r > w) k = std::min(k, w / (l + r));
    if (b + t > h) k = std::min(k, h / (b + t));
    l *= k, r *= k, b *= k, t *= k;
    const float xs[4] = {dest.x, dest.x + l, dest.x + w - r, dest.x + w};
    const float ys[4] = {dest.y, dest.y + t, dest.y + h - b, dest.y + h};
    std::array<ScreenRect, 9> out;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out[row * 3 + col] = {xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
    return out;
}

SlicedImage SliceImage(const ScreenRect& dest, const SliceInsets& insets, Vec2 spriteSize, float pixelScale,
                       SliceFill axis, float fill) {
    SlicedImage out;
    fill = axis == SliceFill::None ? 1 : Clamp01(fill);
    if (dest.w <= 0 || dest.h <= 0 || fill <= 0 || spriteSize.x <= 0 || spriteSize.y <= 0) return out;

    // Where the sprite's inset lines fall, as fractions of the sprite.
    auto split = [](float a, float b, float size) {
        float fa = std::max(0.0f, a) / size, fb = std::max(0.0f, b) / size;
        if (fa + fb > 1) {
            float k = 1 / (fa + fb);
            fa *= k, fb *= k;
        }
        return std::pair{fa, 1 - fb};
    };
    auto [sa, sb] = split(insets.left, insets.right, spriteSize.x);
    auto [ta, tb] = split(insets.top, insets.bottom, spriteSize.y);
    const float ss[4] = {0, sa, sb, 1}, ts[4] = {0, ta, tb, 1};

    ScreenRect layout = dest, clip = dest;
    if (fill < 1) {
        std::array<ScreenRect, 9> whole = NineSliceRects(dest, insets, pixelScale);
        if (axis == SliceFill::Horizontal) {
            clip.w = dest.w * fill;
            layout.w = std::max(clip.w, whole[0].w + whole[2].w);
        } else {
            clip.h = dest.h * fill;
            clip.y = dest.y + dest.h - clip.h;
            layout.h = std::max(clip.h, whole[0].h + whole[6].h);
            layout.y = dest.y + dest.h - layout.h;
        }
    }
    std::array<ScreenRect, 9> rects = NineSliceRects(layout, insets, pixelScale);
    for (int i = 0; i < 9; ++i) {
        SlicePart p{rects[i], ss[i % 3], ts[i / 3], ss[i % 3 + 1], ts[i / 3 + 1]};
        ScreenRect& r = p.rect;
        float right = clip.x + clip.w, top = clip.y;
        if (r.x + r.w > right) {
            if (r.x >= right) continue;
            p.s1 = p.s0 + (p.s1 - p.s0) * (right - r.x) / r.w;
            r.w = right - r.x;
        }
        if (r.y < top) {
            if (r.y + r.h <= top) continue;
            p.t0 = p.t1 - (p.t1 - p.t0) * (r.y + r.h - top) / r.h;
            r.h = r.y + r.h - top;
            r.y = top;
        }
        if (r.w <= 0 || r.h <= 0) continue;
        out.parts[out.count++] = p;
    }
    return out;
}

namespace {

void DrawImage(const WidgetBox& box, const UiSystem& ui, Renderer& renderer) {
    const Image& image = *box.image;
    Color color = image.color;
    color.a *= box.alpha;
    if (box.button) {
        if (!box.button->interactable)
            color = Multiply(color, kDisabledTint);
        else if (box.button->Pressed() || ui.ButtonHeld(box.button))
            color = Multiply(color, {kPressedDarken, kPressedDarken, kPressedDarken, 1});
    }
    if (color.a <= 0) return;
    ScreenRect r = box.screen;
    if (r.w <= 0 || r.h <= 0) return;

    const SpriteFrame* frame = renderer.Atlas().White();
    if (!image.sprite.Empty()) {
        frame = static_cast<const SpriteFrame*>(image.sprite.handle);
        if (!frame) frame = renderer.Atlas().Find(image.sprite.name);
        if (!frame) return;
    }
    bool sliced = image.Sliced() && image.fillMethod != FillMethod::Radial;
    if (image.preserveAspect && !sliced && frame->w > 0 && frame->h > 0) {
        float aspect = float(frame->w) / frame->h;
        if (r.w / r.h > aspect) {
            float w = r.h * aspect;
            r.x += (r.w - w) * 0.5f, r.w = w;
        } else {
            float h = r.w / aspect;
            r.y += (r.h - h) * 0.5f, r.h = h;
        }
    }
    SDL_Texture* texture = renderer.Texture(*frame);
    if (!texture) return;
    Vec2 uv[4];
    renderer.FrameUv(*frame, uv);
    float u0 = uv[0].x, v0 = uv[0].y, u1 = uv[2].x, v1 = uv[2].y;
    float fill = Clamp01(image.fillAmount);
    const FillMethod method = image.fillMethod;
    bool filled = method != FillMethod::None;
    if (filled && fill <= 0) return;
    SDL_Color c = ToSdlColor(color);
    GeometryBatch& batch = renderer.Batch();
    batch.Use(texture);

    if (sliced) {
        SliceFill axis = method == FillMethod::Horizontal ? SliceFill::Horizontal
                         : method == FillMethod::Vertical ? SliceFill::Vertical
                                                          : SliceFill::None;
        Vec2 spriteSize{frame->w / frame->artScale, frame->h / frame->artScale};
        SlicedImage parts = SliceImage(r, image.Insets(), spriteSize, box.pixelScale, axis, fill);
        // Insets that meet (a bar's caps as tall as the bar) leave an edge
        // stretched from a line of no width; the software renderer samples
        // such a part from the wrong place, so it gets one texel.
        Vec2 page = renderer.TextureSize(*frame);
        auto atLeastATexel = [](float& a, float& b, float texel, float lo, float hi) {
            if (std::abs(b - a) >= texel) return;
            float mid = (a + b) * 0.5f;
            a = std::max(lo, mid - texel * 0.5f), b = std::min(hi, mid + texel * 0.5f);
        };
        for (int i = 0; i < parts.count; ++i) {
            const SlicePart& p = parts.parts[i];
            const ScreenRect& d = p.rect;
            float pu0 = u0 + (u1 - u0) * p.s0, pu1 = u0 + (u1 - u0) * p.s1;
            float pv0 = v0 + (v1 - v0) * p.t0, pv1 = v0 + (v1 - v0) * p.t1;
            atLeastATexel(pu0, pu1, 1 / page.x, std::min(u0, u1), std::max(u0, u1));
            atLeastATexel(pv0, pv1, 1 / page.y, std::min(v0, v1), std::max(v0, v1));
            const Vec2 corners[4] = {{d.x, d.y}, {d.x + d.w, d.y}, {d.x + d.w, d.y + d.h}, {d.x, d.y + d.h}};
            const Vec2 quv[4] = {{pu0, pv0}, {pu1, pv0}, {pu1, pv1}, {pu0, pv1}};
            batch.Quad(corners, quv, c);
        }
        return;
    }
    if (method == FillMethod::Horizontal) {
        r.w *= fill;
        u1 = u0 + (u1 - u0) * fill;
    } else if (method == FillMethod::Vertical) {
        r.y += r.h * (1 - fill);
        r.h *= fill;
        v0 = v1 - (v1 - v0) * fill;
    } else if (method == FillMethod::Radial && fill < 1) {
        // Clockwise from twelve o'clock, as a fan around the centre.
        Vec2 center = r.Center();
        float hw = r.w * 0.5f, hh = r.h * 0.5f;
        // Texture coordinates outside the frame make SDL refuse the whole
        // draw, so points are kept exactly on the rectangle.
        auto clampToRect = [&](Vec2 p) {
            return Vec2{std::clamp(p.x, r.x, r.x + r.w), std::clamp(p.y, r.y, r.y + r.h)};
        };
        auto uvAt = [&](Vec2 p) {
            return Vec2{u0 + (p.x - r.x) / r.w * (u1 - u0), v0 + (p.y - r.y) / r.h * (v1 - v0)};
        };
        auto edgeAt = [&](float a) {
            Vec2 d{std::sin(a), -std::cos(a)};
            float tx = std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e30f;
            float ty = std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e30f;
            return clampToRect(center + d * std::min(tx, ty));
        };
        float end = fill * 2 * kPi, corner = std::atan2(hw, hh);
        const std::pair<float, Vec2> stops[] = {{0, {center.x, r.y}},
                                                {corner, {r.x + r.w, r.y}},
                                                {kPi - corner, {r.x + r.w, r.y + r.h}},
                                                {kPi + corner, {r.x, r.y + r.h}},
                                                {2 * kPi - corner, {r.x, r.y}}};
        int mid = batch.Vertex(center, uvAt(center), c);
        int prev = -1;
        auto add = [&](Vec2 p) {
            int v = batch.Vertex(p, uvAt(p), c);
            if (prev >= 0) batch.Triangle(mid, prev, v);
            prev = v;
        };
        for (const auto& [angle, p] : stops)
            if (angle < end) add(p);
        add(edgeAt(end));
        return;
    }
    const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    const Vec2 quv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    batch.Quad(corners, quv, c);
}

} // namespace

void DrawLabel(Renderer& renderer, const TextLabel& label, float x, float y, Color color) {
    if (label.Outline()) {
        int w = 0, h = 0;
        SDL_QueryTexture(label.Outline(), nullptr, nullptr, &w, &h);
        int o = label.OutlinePixels();
        renderer.DrawTexture(label.Outline(), x - o, y - o, float(w), float(h),
                             ToSdlColor({0, 0, 0, color.a * 0.85f}));
    }
    renderer.DrawTexture(label.Glyphs(), x, y, float(label.Width()), float(label.Height()),
                         ToSdlColor(color));
}

namespace {

void DrawText(const WidgetBox& box, Renderer& renderer, TextCache& texts) {
    const Text& text = *box.text;
    Color color = text.color;
    color.a *= box.alpha;
    if (color.a <= 0 || text.text.empty()) return;
    TextStyle style;
    style.pixelSize = static_cast<int>(std::lround(text.fontSize * box.pixelScale));
    if (style.pixelSize < 2) return;
    style.bold = text.bold;
    style.outline = text.outline;
    style.align = text.alignment;
    style.wrapWidth = box.screen.w >= 1 ? static_cast<int>(box.screen.w) : 0;
    TextLabel& label = texts.For(text, text.text, style);
    if (!label.Glyphs()) return;
    const ScreenRect& r = box.screen;
    float x = style.align == TextAlign::Left    ? r.x
              : style.align == TextAlign::Right ? r.x + r.w - label.Width()
                                                : r.x + (r.w - label.Width()) * 0.5f;
    float y = r.y + (r.h - label.Height()) * 0.5f;
    x = std::round(x), y = std::round(y); // whole pixels keep the glyphs sharp
    DrawLabel(renderer, label, x, y, color);
}

} // namespace

void UiSystem::Draw(Scene& scene, Renderer& renderer, TextCache& texts) {
    UiLayout layout = Layout(scene, renderer.OutputSize());
    for (const CanvasLayout& c : layout.canvases)
        for (const WidgetBox& b : c.boxes) {
            if (b.image) DrawImage(b, *this, renderer);
            if (b.text) DrawText(b, renderer, texts);
        }
    renderer.Batch().Flush();
}

} // namespace eng
