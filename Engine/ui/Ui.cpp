/*
 * Holds the behaviour of the widgets: checking image slices and button bindings, pressing buttons
 * and limiting stick deflection. A button finds its component and operation by name at each use,
 * so validation and pressing go through the same lookup. The press observer is one slot shared by
 * all buttons.
 */
#include "Ui.h"

#include "GameObject.h"
#include "Graphics.h"
#include "Services.h"

#include <algorithm>

namespace eng {

void Image::SetNativeSize() {
    if (auto* rect = gameObject().GetComponent<RectTransform>()) {
        Vec2 native = NativeSpriteSize(sprite);
        if (native.x > 0 && native.y > 0) rect->sizeDelta = native;
    }
}

bool Image::Validate(std::string& error) {
    if (!slice.empty() && !Sliced()) {
        error = "field 'slice' takes one inset for every side or four: left, bottom, right, top";
        return false;
    }
    // Written as a negated comparison so that NaN is refused too.
    for (float inset : slice)
        if (!(inset >= 0)) {
            error = "field 'slice': insets cannot be negative";
            return false;
        }
    return true;
}

SliceInsets Image::Insets() const {
    if (slice.size() == 1) return {slice[0], slice[0], slice[0], slice[0]};
    if (slice.size() == 4) return {slice[0], slice[1], slice[2], slice[3]};
    return {};
}

bool Button::Validate(std::string& error) {
    // The checks below follow the lookup order, so the error names the first link that fails.
    if (operation.empty()) return true; // a decorative button
    if (!target) {
        error = "field 'target' must name the object whose operation '" + operation + "' the button calls";
        return false;
    }
    Component* c = BoundComponent();
    if (!c) {
        error = "field 'component': '" + target->Name() + "' has no component '" + component + "'";
        return false;
    }
    if (!BoundOperation()) {
        error = "field 'operation': " + component + " has no operation '" + operation + "'";
        return false;
    }
    return true;
}

Component* Button::BoundComponent() const {
    GameObject* o = target.get();
    return o ? o->GetComponentByClass(component) : nullptr;
}

const Operation* Button::BoundOperation() const {
    Component* c = BoundComponent();
    return c ? c->Class().FindOperation(operation) : nullptr;
}

namespace {
void (*pressObserver)(Button&, void*) = nullptr;
void* pressObserverContext = nullptr;
} // namespace

// A later call replaces the observer, and null turns it off. The context is kept as a bare
// pointer, so it must stay valid until then.
void Button::SetPressObserver(void (*observer)(Button&, void*), void* context) {
    pressObserver = observer;
    pressObserverContext = context;
}

void Button::Press() {
    if (!interactable) return;
    if (pressObserver) pressObserver(*this, pressObserverContext);
    pressedVisual = 0.12f;
    if (!clickSound.Empty()) {
        clickPlayer_.clip = clickSound;
        clickPlayer_.volume = clickVolume > 0 ? std::min(clickVolume, 1.0f) : 0.0f; // NaN is silence
        clickPlayer_.PlayOn(Services().Find<AudioBackend>());
    }
    Component* c = BoundComponent();
    const Operation* op = BoundOperation();
    // Runs last, after the observer and the click sound; a button without a binding still does
    // both.
    if (c && op) op->call(*c, argument);
}

void Joystick::SetDeflection(Vec2 raw) {
    float len = raw.Length();
    // (3, 4) has length 5 and becomes (0.6, 0.8). Inside the dead zone the stick reads zero, but
    // beyond it the value is not rescaled, unlike a pad's.
    if (len > 1) raw = raw * (1 / len), len = 1;
    if (len < deadZone) raw = {0, 0};
    horizontal = raw.x;
    vertical = raw.y;
}

} // namespace eng
