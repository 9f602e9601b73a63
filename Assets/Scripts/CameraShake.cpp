#include "CameraShake.h"

#include "GameObject.h"
#include "Random.h"

eng::Sequence CameraShake::Shake(float duration, float magnitude) {
    eng::GameObject& self = gameObject();
    const eng::Vec3 rest = self.LocalPosition();
    float elapsed = 0;
    while (elapsed < duration) {
        float rx = Rand().Range(-1.0f, 1.0f);
        float ry = Rand().Range(-1.0f, 1.0f);
        self.SetLocalPosition({rest.x + rx * magnitude, rest.y + ry * magnitude, rest.z});
        elapsed += DeltaTime();
        co_await eng::NextFrame{};
    }
    self.SetLocalPosition(rest);
}

void CameraShake::TriggerShake(float duration, float magnitude) {
    StartSequence("Shake", Shake(duration, magnitude));
}

ZS_REGISTER_COMPONENT(CameraShake);
