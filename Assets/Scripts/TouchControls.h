#pragma once
#include "Registry.h"
#include "TouchSettings.h"
#include "Ui.h"

#include <vector>

// Lays the match's sticks out as the player set them on the settings panel: a floating movement stick
// that comes to the thumb anywhere on its half of the screen, the sticks swapped for the left hand (the
// weapon switch goes with the aiming stick), and the sticks' size. It follows the profile every frame,
// so a change on the settings panel shows at once, and waits while a finger holds a stick.
class TouchControls : public eng::Behaviour<TouchControls> {
  public:
    eng::Ref<eng::Joystick> MoveStick, AimStick;
    eng::Ref<eng::GameObject> WeaponButton;
    // The half of the screen where a floating movement stick takes the thumb (the left one, unswapped).
    eng::Ref<eng::GameObject> MoveArea;
    // The sticks' scale for small, medium and large.
    std::vector<float> Sizes{0.8f, 1.0f, 1.25f};
    // What the sticks show now.
    bool Floating = false, Swapped = false;
    int Size = 0;

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void Update() override;

  private:
    struct Placement {
        eng::RectTransform* rect = nullptr;
        eng::Vec2 anchorMin, anchorMax, pivot, position;
    };
    std::vector<Placement> placements_; // as the scene data placed them, unswapped

    void Apply(const TouchSettings& settings);
    bool StickHeld() const;
};
