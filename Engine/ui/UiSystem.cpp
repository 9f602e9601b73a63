/*
 * Turns one frame's fingers, bound actions, pads, keys and script holds into button presses and
 * stick deflections. BeginFrame makes sure there is a layout, passes each finger event through
 * HandleFinger, presses bound buttons and ends with UpdateSticks, which writes the sticks' state
 * and moves their knobs. What a finger took when it landed stays in `fingers_` until it lifts or
 * is cancelled, so a drag keeps its target wherever it goes. `rests_` remembers where each stick's
 * base and knob stood before input moved them. ReleaseAll puts these back; SceneUnloading only
 * forgets them.
 */
#include "UiSystem.h"

#include "Renderer.h"
#include "Scene.h"
#include "TextCache.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Tap's Down and Up share this id, so the Up finds the hold that the Down stored.
constexpr FingerId kTapFinger = -0x7000000000000002LL;

} // namespace

// The insets must be in `layout_` before LayoutUiInto reads them. The result refers to `layout_`
// itself, so the next call changes what earlier callers still hold.
const UiLayout& UiSystem::Relayout(Scene& scene, Vec2 surface) {
    UiObjectsInto(scene, uiObjects_);
    layout_.safeInsets = safeInsets_;
    LayoutUiInto(layout_, uiObjects_, surface);
    layoutScene_ = &scene;
    return layout_;
}

void UiSystem::BeginFrame(Scene& scene, Vec2 surface, const std::vector<FingerEvent>& fingers,
                          const std::vector<InputAction>& actions, const StickInputs& sticks, float dt) {
    // Fingers land on what the last drawing showed, when nothing has changed since; else it is laid out now.
    if (!layoutFresh_ || layoutScene_ != &scene || layout_.surface != surface) Relayout(scene, surface);
    // The events below may change the scene, so this layout does not count as fresh for the next
    // frame.
    layoutFresh_ = false;
    for (const CanvasLayout& c : layout_.canvases)
        for (const WidgetBox& b : c.boxes)
            if (b.button) b.button->pressedVisual = std::max(0.0f, b.button->pressedVisual - dt);
    // A press may open or close panels: what follows it sees the new layout.
    bool stale = false;
    for (const FingerEvent& e : fingers) {
        // Laid out again only if another event follows a lift: Down, Up, Down costs one layout
        // here, before the second Down. A lift that ends the list is covered after the actions.
        if (std::exchange(stale, false)) Relayout(scene, surface);
        HandleFinger(scene, layout_, e);
        stale = e.kind == FingerEvent::Kind::Up;
    }
    // Bound buttons are looked up in the scene, not in the layout, so several presses in a row can
    // share the single layout below.
    for (InputAction a : actions) {
        if (a.kind != InputAction::Kind::Binding || a.binding < 0 || size_t(a.binding) >= bindings_.size())
            continue;
        if (Button* b = FindBoundButton(scene, bindings_[size_t(a.binding)])) {
            b->Press();
            stale = true;
        }
    }
    if (stale) Relayout(scene, surface);
    UpdateSticks(scene, layout_, sticks);
}

void UiSystem::Tap(Scene& scene, Vec2 surface, Vec2 pixel) {
    const UiLayout& layout = Relayout(scene, surface);
    HandleFinger(scene, layout, {FingerEvent::Kind::Down, kTapFinger, pixel});
    HandleFinger(scene, layout, {FingerEvent::Kind::Up, kTapFinger, pixel});
    layoutFresh_ = false;
}

// A Down picks the target, a Move only records the position, and an Up or any other kind ends the
// hold. Only an Up can press a button or reach the overlay.
void UiSystem::HandleFinger(Scene&, const UiLayout& layout, const FingerEvent& e) {
    using Kind = FingerHold::Kind;
    if (e.kind == FingerEvent::Kind::Down) {
        FingerHold hold;
        hold.pixel = e.pixel;
        UiHit hit;
        if (overlay_ && overlay_->TakesFinger(e.pixel))
            hold.kind = Kind::Overlay;
        else if (overlayOnly_)
            return; // not held at all: its moves and lift reach nothing either
        else
            hit = HitTestUi(layout, e.pixel);
        // A stick that already has a finger is not taken over by a second one.
        if (hit.stick && hit.stick->finger < 0) {
            hold.kind = Kind::Stick;
            hold.target = hit.stick->weak_from_this();
            GrabStick(*hit.stick, e.id, e.pixel, layout);
        } else if (hit.button) {
            hold.kind = Kind::Button;
            hold.target = hit.button->weak_from_this();
        }
        // Stored even when nothing was hit; a repeated Down with the same id replaces the earlier
        // hold.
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
            // Hit-tested again at the lift, so a button that has since been covered, or that the
            // finger has slid off, is not pressed.
            if (HitTestUi(layout, e.pixel).button == button) button->Press();
        }
    }
    fingers_.erase(it);
}

void UiSystem::GrabStick(Joystick& stick, FingerId, Vec2 pixel, const UiLayout& layout) {
    StickRest& rest = RestOf(stick);
    // A running number from 0 to 1000000, not the finger's own id; it must not be negative,
    // because a negative value marks a free stick.
    stick.finger = nextStickFinger_++;
    if (nextStickFinger_ > 1000000) nextStickFinger_ = 0;
    const WidgetBox* box = layout.Find(&stick.gameObject());
    // Measured from the centre, a fixed stick deflects as soon as it is touched off-centre;
    // without a box it starts at zero.
    stick.touchOrigin = box ? box->screen.Center() : pixel;
    if (stick.floating && box && box->rect) {
        // The base comes to the finger and goes back when it lifts.
        if (!rest.baseMoved) rest.baseRest = box->rect->anchoredPosition;
        // Pixels run y down and anchored positions y up, in the parent's units. With a parent
        // scale of 2, a finger 40 px right of and 20 px below the centre moves the base by (20,
        // -10).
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
    // The map is keyed by address, which a new stick may reuse after an old one is gone. The
    // expired weak pointer reveals that, and a brand-new entry takes the same path.
    if (rest.stick.lock().get() != &stick) {
        rest = StickRest{};
        rest.stick = stick.weak_from_this();
        if (auto* rt = Part<RectTransform>(stick.gameObject())) rest.baseRest = rt->anchoredPosition;
    }
    // Taken once, when the stick first has a knob, and before UpdateSticks moves it; a later
    // reading would take a deflected knob for its rest.
    if (!rest.knobKnown && stick.knob) {
        if (auto* rt = Part<RectTransform>(*stick.knob)) rest.knobRest = rt->anchoredPosition;
        rest.knobKnown = true;
    }
    return rest;
}

// For each role a replay wins over a script, a script over a finger, a finger over the pad, and
// the pad over the keys.
void UiSystem::UpdateSticks(Scene&, const UiLayout& layout, const StickInputs& inputs) {
    for (Joystick* stick : layout.sticks) {
        StickRest& rest = RestOf(*stick);
        const WidgetBox* box = layout.Find(&stick->gameObject());
        // At least one pixel, since the finger's offset is divided by it.
        float radiusPx = std::max(1.0f, stick->radius * (box ? box->pixelScale : 1));
        Vec2 raw;
        const bool move = stick->role == StickRole::Move;
        auto scripted = scripted_.find(stick->role);
        const FingerHold* hold = nullptr;
        bool byTouch = false;
        if (stick->finger >= 0)
            for (const auto& [id, h] : fingers_)
                if (h.kind == FingerHold::Kind::Stick && h.target.lock().get() == stick)
                    hold = &h, byTouch = id != kMouseFinger;
        if (scripted != scripted_.end()) {
            raw = scripted->second.deflection;
            byTouch = scripted->second.touch;
        } else if (hold) {
            Vec2 d = hold->pixel - stick->touchOrigin;
            // In radii, y up: with a radius of 100 px, a finger 50 px right and 25 px down gives
            // (0.5, -0.25).
            raw = {d.x / radiusPx, -d.y / radiusPx};
        } else {
            Vec2 pad = move ? inputs.padMove : inputs.padAim;
            raw = pad.Length() > 0 ? pad : (move ? inputs.keyMove : inputs.keyAim);
        }
        if (!hold && stick->finger >= 0) LetGoOfStick(*stick); // its finger was cancelled elsewhere
        if (auto played = played_.find(stick->role); played != played_.end()) {
            stick->horizontal = played->second.deflection.x;
            stick->vertical = played->second.deflection.y;
            stick->held = played->second.held;
            stick->touch = played->second.held && played->second.touch;
        } else {
            stick->SetDeflection(raw);
            stick->held = scripted != scripted_.end() || hold || raw.Length() > 0;
            stick->touch = (scripted != scripted_.end() || hold) && byTouch;
        }

        if (stick->knob && rest.knobKnown) {
            if (auto* rt = Part<RectTransform>(*stick->knob)) {
                const WidgetBox* knobBox = layout.Find(stick->knob.get());
                float knobUnit = knobBox ? knobBox->parentPixelScale : 1;
                // Both sides are y up, so no sign changes. At a radius of 120 px, a knob unit of 2
                // px and a horizontal deflection of 0.5, the knob moves 30 units right.
                rt->anchoredPosition =
                    rest.knobRest + Vec2{stick->horizontal, stick->vertical} * (radiusPx / knobUnit);
            }
        }
    }
}

// An unknown role name is ignored. A hold lasts over frames until (0, 0) or ReleaseAll removes it.
void UiSystem::HoldStick(const std::string& roleName, Vec2 deflection, bool touch) {
    int index = ChoiceNames{kStickRoleNames, int(std::size(kStickRoleNames))}.Find(roleName);
    if (index < 0) return;
    const auto role = static_cast<StickRole>(index);
    if (deflection.x == 0 && deflection.y == 0)
        scripted_.erase(role);
    else
        scripted_[role] = {deflection, touch};
}

void UiSystem::ReleaseAll(Scene*) {
    for (auto& [id, hold] : fingers_)
        if (auto t = hold.target.lock(); t && hold.kind == FingerHold::Kind::Stick)
            LetGoOfStick(static_cast<Joystick&>(*t));
    fingers_.clear();
    scripted_.clear();
    // Covers sticks moved by keys, pads or scripts too, which have no entry in `fingers_`. Knobs
    // are put back here, without waiting for an UpdateSticks.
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

// The layout and object list hold raw pointers into the scene, so they must not outlive it.
// Bindings, insets, script holds and replayed sticks are kept.
void UiSystem::SceneUnloading() {
    fingers_.clear();
    rests_.clear();
    layout_ = UiLayout{};
    uiObjects_.clear();
    layoutFresh_ = false;
    layoutScene_ = nullptr;
}

// Stays true while the finger slides off the button, since a Move leaves the hold's target alone.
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
    // The binding's order comes before the scene's: if the first name has a usable button, it wins
    // even when a button of the second name stands earlier in the scene.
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

Button* UiSystem::FindButtonFor(Scene& scene, const std::string& component, const std::string& operation,
                                int argument) {
    for (Component* c : scene.ComponentsOf<Button>()) {
        auto* b = static_cast<Button*>(c);
        GameObject& o = b->gameObject();
        if (b->Removed() || !b->interactable || o.Destroyed() || !o.ActiveInHierarchy()) continue;
        if (b->operation != operation || b->argument != argument) continue;
        if (!component.empty() && b->component != component) continue;
        return b;
    }
    return nullptr;
}

} // namespace eng
