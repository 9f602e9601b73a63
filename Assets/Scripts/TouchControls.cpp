/*
 * Captures the scene's own layout of the touch controls once, then lays them out again whenever
 * the stored settings differ from those in effect. OnCreate must fill placements_ before its first
 * Apply, because that call already moves the rectangles. Apply records what it set in Floating,
 * Swapped and Size, and Update compares the profile with these three. Every Apply starts from the
 * captured layout, so repeated swaps do not add up.
 */
#include "TouchControls.h"

#include "GameObject.h"

void TouchControls::DeclareFields(eng::FieldVisitor& f) {
    f("MoveStick", MoveStick);
    f("AimStick", AimStick);
    f.Optional("WeaponButton", WeaponButton);
    f.Optional("MoveArea", MoveArea);
    f("Sizes", Sizes);
    f("Floating", Floating);
    f("Swapped", Swapped);
    f("Size", Size);
}

void TouchControls::OnCreate() {
    // Controls that are absent or have no RectTransform get no entry, so Apply can use each stored
    // rect without a null check.
    for (eng::GameObject* object :
         {MoveStick ? &MoveStick->gameObject() : nullptr, AimStick ? &AimStick->gameObject() : nullptr,
          WeaponButton.get(), MoveArea.get()})
        if (object)
            if (auto* rect = object->GetComponent<eng::RectTransform>())
                placements_.push_back(
                    {rect, rect->anchorMin, rect->anchorMax, rect->pivot, rect->anchoredPosition});
    Apply(TouchSettings::Read(Prefs()));
}

void TouchControls::Update() {
    const TouchSettings settings = TouchSettings::Read(Prefs());
    // Vibration and aim assist are left out of the comparison, since Apply does not use them.
    if (settings.floating == Floating && settings.swapped == Swapped && settings.size == Size) return;
    // A floating stick moved under a finger goes back to its place when the finger lifts: moving the
    // place meanwhile would send it to the old one.
    if (!StickHeld()) Apply(settings);
}

bool TouchControls::StickHeld() const {
    return (MoveStick && MoveStick->finger >= 0) || (AimStick && AimStick->finger >= 0);
}

void TouchControls::Apply(const TouchSettings& settings) {
    Floating = settings.floating;
    Swapped = settings.swapped;
    Size = settings.size;
    for (const Placement& p : placements_) {
        eng::RectTransform& rect = *p.rect;
        rect.anchorMin = p.anchorMin;
        rect.anchorMax = p.anchorMax;
        rect.pivot = p.pivot;
        rect.anchoredPosition = p.position;
        // The four values restored above are what undoes an earlier swap.
        if (!Swapped) continue;
        // Mirrored about the screen's middle.
        rect.anchorMin.x = 1 - p.anchorMax.x;
        // The anchors trade places as they are mirrored, which keeps the minimum below the
        // maximum: 0.1 to 0.3 becomes 0.7 to 0.9.
        rect.anchorMax.x = 1 - p.anchorMin.x;
        rect.pivot.x = 1 - p.pivot.x;
        rect.anchoredPosition.x = -p.position.x;
    }
    // Sizes -1, 0 and 1 become indexes 0, 1 and 2; a list too short for the index leaves the scale
    // at 1.
    const size_t index = size_t(Size - TouchSettings::kSmallest);
    const float scale = index < Sizes.size() ? Sizes[index] : 1.0f;
    for (auto* stick : {&MoveStick, &AimStick})
        if (*stick)
            if (auto* rect = (*stick)->gameObject().GetComponent<eng::RectTransform>()) rect->scale = scale;
    if (MoveStick) {
        MoveStick->floating = Floating;
        MoveStick->area.Set(Floating ? MoveArea.get() : nullptr);
    }
}

ZS_REGISTER_COMPONENT(TouchControls);
