/*
 * Turns SDL events into held state and queues. Touches and the left mouse button become fingers
 * with positions in surface pixels, while keys and pad buttons become actions through the binding
 * tables. Held keys and stick positions are stored as they arrive and only combined into
 * directions when asked for. Finger events and actions wait in their queues until taken, and
 * ReleaseAll lets go of everything held without emptying those queues.
 */
#include "Input.h"

#include <SDL.h>
#include <type_traits>

namespace eng {

// The event is a union, so `which` is read only from the member that the type selects.
bool IsSyntheticMouseEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.which == SDL_TOUCH_MOUSEID;
    case SDL_MOUSEMOTION:
        return event.motion.which == SDL_TOUCH_MOUSEID;
    case SDL_MOUSEWHEEL:
        return event.wheel.which == SDL_TOUCH_MOUSEID;
    default:
        return false;
    }
}

bool IsSyntheticTouchEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return event.tfinger.touchId == SDL_MOUSE_TOUCHID;
    default:
        return false;
    }
}

// With a dead zone of 0.2, a push of 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, so movement starts from
// zero at the edge instead of jumping. A corner reading longer than 1 is cut to length 1. The
// early return also avoids dividing by zero, for a centred stick or a dead zone of 1.
Vec2 ApplyPadDeadZone(Vec2 raw, float deadZone) {
    float len = raw.Length();
    if (len <= deadZone || deadZone >= 1) return {0, 0};
    float scaled = std::min(1.0f, (len - deadZone) / (1 - deadZone));
    return raw * (scaled / len);
}

void InputState::SetSurface(Vec2 outputPixels, Vec2 pointScale) {
    output_ = outputPixels;
    pointScale_ = pointScale;
}

bool InputState::SetBindings(const std::vector<ButtonBinding>& bindings, std::string& error) {
    keyBindings_.clear();
    padBindings_.clear();
    std::string unknown;
    for (size_t i = 0; i < bindings.size(); ++i) {
        // Unknown names are gathered rather than stopping the loop. `emplace` keeps an existing
        // entry, so a key listed in two bindings belongs to the earlier one.
        for (const std::string& key : bindings[i].keys) {
            SDL_Scancode sc = SDL_GetScancodeFromName(key.c_str());
            if (sc == SDL_SCANCODE_UNKNOWN)
                unknown += (unknown.empty() ? "key '" : ", key '") + key + "'";
            else
                keyBindings_.emplace(sc, int(i));
        }
        for (const std::string& pad : bindings[i].padButtons) {
            SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(pad.c_str());
            if (b == SDL_CONTROLLER_BUTTON_INVALID)
                unknown += (unknown.empty() ? "pad button '" : ", pad button '") + pad + "'";
            else
                padBindings_.emplace(int(b), int(i));
        }
    }
    if (unknown.empty()) return true;
    error = "unknown binding names: " + unknown;
    return false;
}

bool InputState::HandleEvent(const SDL_Event& e) {
    // Must come first: otherwise one touch would count as both a touch and a mouse press.
    if (IsSyntheticMouseEvent(e) || IsSyntheticTouchEvent(e)) return true;
    auto mousePixel = [&](int x, int y) { return Vec2{x * pointScale_.x, y * pointScale_.y}; };
    auto touchPixel = [&] { return Vec2{e.tfinger.x * output_.x, e.tfinger.y * output_.y}; };
    switch (e.type) {
    case SDL_FINGERDOWN:
        FingerDown(e.tfinger.fingerId, touchPixel());
        return true;
    case SDL_FINGERMOTION:
        FingerMove(e.tfinger.fingerId, touchPixel());
        return true;
    case SDL_FINGERUP:
        FingerUp(e.tfinger.fingerId, touchPixel());
        return true;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) FingerDown(kMouseFinger, mousePixel(e.button.x, e.button.y));
        return true;
    case SDL_MOUSEMOTION:
        // Without the button down the mouse is no finger, so hovering is consumed but reports
        // nothing.
        if (fingers_.count(kMouseFinger)) FingerMove(kMouseFinger, mousePixel(e.motion.x, e.motion.y));
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) FingerUp(kMouseFinger, mousePixel(e.button.x, e.button.y));
        return true;
    case SDL_KEYDOWN: {
        SDL_Scancode sc = e.key.keysym.scancode;
        // Stored before the repeat check, so a key still down after ReleaseAll reads as held again
        // at its next repeat, while repeats never press a binding twice.
        keys_.insert(sc);
        if (e.key.repeat) return true;
        if (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_AC_BACK) leaveKey_ = true;
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        // Tested ahead of the bindings, so one on F11 never fires, whereas Return without Alt
        // still reaches its own. Escape sets the leave flag above and can press a binding as well.
        if (sc == SDL_SCANCODE_F11 || (alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)))
            actions_.push_back(InputAction::Fullscreen());
        else if (auto it = keyBindings_.find(sc); it != keyBindings_.end())
            actions_.push_back(InputAction::Press(it->second));
        return true;
    }
    case SDL_KEYUP:
        keys_.erase(e.key.keysym.scancode);
        return true;
    case SDL_CONTROLLERAXISMOTION: {
        PadSticks& p = pads_[e.caxis.which];
        // The axis runs from -32768 to 32767, so full negative travel would come out slightly
        // beyond -1.
        float v = std::max(-1.0f, e.caxis.value / 32767.0f);
        switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            p.lx = v;
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            p.ly = -v;
            break; // pads report down as positive
        case SDL_CONTROLLER_AXIS_RIGHTX:
            p.rx = v;
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            p.ry = -v;
            break;
        default:
            break;
        }
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
        if (auto it = padBindings_.find(e.cbutton.button); it != padBindings_.end())
            actions_.push_back(InputAction::Press(it->second));
        return true;
    case SDL_CONTROLLERBUTTONUP:
        return true;
    default:
        return false;
    }
}

void InputState::FingerDown(FingerId id, Vec2 pixel) {
    // A down without an up (events lost while in the background) starts over.
    if (fingers_.count(id)) fingerEvents_.push_back({FingerEvent::Kind::Cancel, id, fingers_[id]});
    fingers_[id] = pixel;
    fingerEvents_.push_back({FingerEvent::Kind::Down, id, pixel});
}

void InputState::FingerMove(FingerId id, Vec2 pixel) {
    // A finger let go by ReleaseAll may still be on the glass; its moves are ignored until it goes
    // down again.
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    it->second = pixel;
    fingerEvents_.push_back({FingerEvent::Kind::Move, id, pixel});
}

void InputState::FingerUp(FingerId id, Vec2 pixel) {
    if (!fingers_.erase(id)) return; // released after a pause already let go of it
    fingerEvents_.push_back({FingerEvent::Kind::Up, id, pixel});
}

// The header spells these as a plain int32_t and a default of 0 so that it need not include SDL;
// this stops the build if they ever differ.
static_assert(std::is_same_v<PadId, SDL_JoystickID> && SDL_SCANCODE_UNKNOWN == 0);

bool InputState::KeyHeld(int scancode, int orScancode) const {
    return keys_.count(scancode) || (orScancode != SDL_SCANCODE_UNKNOWN && keys_.count(orScancode));
}

Vec2 InputState::KeyMove() const {
    // Opposite keys cancel out: A and D together give 1 - 1 = 0.
    Vec2 v{float(KeyHeld(SDL_SCANCODE_D)) - float(KeyHeld(SDL_SCANCODE_A)),
           float(KeyHeld(SDL_SCANCODE_W)) - float(KeyHeld(SDL_SCANCODE_S))};
    return v.Normalized();
}

Vec2 InputState::KeyAim() const {
    Vec2 v{float(KeyHeld(SDL_SCANCODE_RIGHT)) - float(KeyHeld(SDL_SCANCODE_LEFT)),
           float(KeyHeld(SDL_SCANCODE_UP)) - float(KeyHeld(SDL_SCANCODE_DOWN))};
    return v.Normalized();
}

Vec2 InputState::PadMove() const {
    Vec2 best;
    // The pad pushed furthest wins and sticks are not added up, so an idle second pad changes
    // nothing.
    for (const auto& [id, p] : pads_) {
        Vec2 v = ApplyPadDeadZone({p.lx, p.ly});
        if (v.Length() > best.Length()) best = v;
    }
    return best;
}

Vec2 InputState::PadAim() const {
    Vec2 best;
    for (const auto& [id, p] : pads_) {
        Vec2 v = ApplyPadDeadZone({p.rx, p.ry});
        if (v.Length() > best.Length()) best = v;
    }
    return best;
}

void InputState::ReleaseAll() {
    for (const auto& [id, pixel] : fingers_) fingerEvents_.push_back({FingerEvent::Kind::Cancel, id, pixel});
    fingers_.clear();
    keys_.clear();
    // Zeroed rather than read again: a stick still being pushed counts as centred until its next
    // axis event.
    for (auto& [id, p] : pads_) p = {};
}

void InputState::PadRemoved(PadId pad) {
    // Drops the last stick position, which would otherwise keep steering after the pad is gone.
    pads_.erase(pad);
}

} // namespace eng
