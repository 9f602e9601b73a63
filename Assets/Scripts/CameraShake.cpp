/*
 * Displaces the camera at random around a recorded rest position until the play clock has used up
 * the duration.
 */
#include "CameraShake.h"

#include "GameObject.h"

void CameraShake::DeclareFields(eng::FieldVisitor& f) {
    f("_seed", _seed);
}

void CameraShake::OnCreate() {
    random_.Seed(static_cast<uint64_t>(_seed));
}

eng::Sequence CameraShake::Shake(float duration, float magnitude) {
    eng::GameObject& self = gameObject();
    if (running_ == 0) rest_ = self.LocalPosition();
    running_ += 1;
    float elapsed = 0;
    while (elapsed < duration) {
        float rx = random_.Range(-1.0f, 1.0f);
        float ry = random_.Range(-1.0f, 1.0f);
        self.SetLocalPosition({rest_.x + rx * magnitude, rest_.y + ry * magnitude, rest_.z});
        elapsed += DeltaTime(eng::Clock::Play);
        co_await eng::NextFrame{};
    }
    running_ -= 1;
    // This also runs while another shake is under way; an unfinished one displaces the camera
    // again from the same rest_ when it resumes.
    self.SetLocalPosition(rest_);
}

void CameraShake::TriggerShake(float duration, float magnitude) {
    StartSequence("Shake", Shake(duration, magnitude));
}

ZS_REGISTER_COMPONENT(CameraShake);
