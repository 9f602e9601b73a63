#pragma once
#include "Physics.h"
#include "Profile.h"
#include "Registry.h"
#include "TouchSettings.h"
#include "Ui.h"

// Helps a thumb on a small screen: a pistol or rifle shot bends a few degrees toward the living
// zombie nearest the line of aim, if that zombie stands inside a narrow cone ahead of the muzzle,
// within the shot's reach, and nothing a bullet stops at (scenery, another zombie) stands between.
// It only turns where the bullet heads; what a hit does is the zombie's business as ever. It draws
// no random numbers and reads nothing but the scene and the profile, so a replay bends alike.
//
// The player chooses on the control page (TouchSettings::kAimAssistKey): always, never, or, as at
// first, for a finger on a touch screen only, so the mouse, the keys and a pad aim unaided unless
// the player asks for help.
class AimAssist : public eng::Behaviour<AimAssist> {
  public:
    // It holds tuning and no state of its own: what it does shows in the bullets it bends, so the
    // state trace leaves it out as it leaves out drawing, and a match without its help traces as
    // one before it.
    static constexpr eng::TraceRole kTraceRole = eng::TraceRole::Presentation;

    float ConeAngle = 10; // degrees either side of the aim where a zombie is noticed
    float MaxBend = 5;    // degrees the shot turns at most

    // Whether a shot aimed with this stick gets help.
    static bool Helps(const eng::Profile& prefs, const eng::Joystick& aim);

    void DeclareFields(eng::FieldVisitor& f) override;

    // The zombie a shot from `muzzle` toward `aimPoint` would bend to, or null. `shot` is how the
    // bullet meets the world (its collision layer).
    eng::GameObject* Target(eng::Vec2 muzzle, eng::Vec2 aimPoint, const eng::LayerFilter& shot);
    // Where that shot heads instead: `aimPoint` turned about the muzzle toward the target, by
    // `MaxBend` at most; `aimPoint` itself when there is none.
    eng::Vec2 Bend(eng::Vec2 muzzle, eng::Vec2 aimPoint, const eng::LayerFilter& shot);

  private:
    // Signed degrees from the direction `from` to the direction `to`, in [-180, 180].
    static float AngleBetween(eng::Vec2 from, eng::Vec2 to);
};
