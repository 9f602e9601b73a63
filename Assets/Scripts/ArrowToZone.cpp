#include "ArrowToZone.h"

#include "GameObject.h"

void ArrowToZone::Update() {
    eng::GameObject& self = gameObject();
    if (Player) {
        eng::Vec3 p = Player->Position();
        self.SetPosition({p.x, p.y + kHeightAbovePlayer, 0});
    }
    if (!Zone) {
        eng::GameObject* zone = FindWithTag("Zone");
        if (!zone) return;
        Zone = zone;
    }
    eng::Vec2 d = (Zone->Position().xy() - self.Position().xy()).Normalized();
    float target = eng::AngleDeg(d);
    // It turns on the play clock: over a paused match it stays as it pointed.
    self.SetRotation(
        eng::SlerpAngleDeg(self.Rotation(), target, RotationSpeed * DeltaTime(eng::Clock::Play)));
}

ZS_REGISTER_COMPONENT(ArrowToZone);
