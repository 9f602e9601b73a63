#pragma once
#include "Registry.h"

// Jolts the camera object after impacts: a new random offset of its local
// position every frame, then back to where it was when the shake began.
class CameraShake : public eng::Behaviour<CameraShake> {
  public:
    // The shake itself; callers start it on this component so that it runs to
    // its end even when the caller removes itself at once (a grenade, a barrel).
    eng::Sequence Shake(float duration, float magnitude);
    void TriggerShake(float duration, float magnitude);
};
