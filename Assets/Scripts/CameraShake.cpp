#include "CameraShake.h"

#include "GameObject.h"
#include "Random.h"

eng::Sequence CameraShake::Shake(float duration, float magnitude) {
    eng::GameObject& self = gameObject();
    if (running_ == 0) rest_ = self.LocalPosition();
    running_ += 1;
    float elapsed = 0;
    while (elapsed < duration) {
        float rx = Rand().Range(-1.0f, 1.0f);
        float ry = Rand().Range(-1.0f, 1.0f);
        self.SetLocalPosition({rest_.x + rx * magnitude, rest_.y + ry * magnitude, rest_.z});
        elapsed += DeltaTime(eng::Clock::Play);
        co_await eng::NextFrame{};
    }
    running_ -= 1;
    self.SetLocalPosition(rest_);
}

void CameraShake::TriggerShake(float duration, float magnitude) {
    StartSequence("Shake", Shake(duration, magnitude));
}

ZS_REGISTER_COMPONENT(CameraShake);
