/*
 * Jitters an object around the position it had at creation, in a cycle counted by elapsed frame
 * time. The match vitals on the main camera can halt it; without them it runs on.
 */
#include "ItemShake.h"

#include "GameObject.h"
#include "Random.h"
#include "StatisticManager.h"

void ItemShake::DeclareFields(eng::FieldVisitor& f) {
    f("shakeDuration", shakeDuration);
    f("shakeMagnitude", shakeMagnitude);
    f("originalPosition", originalPosition);
    f("elapsed", elapsed);
}

void ItemShake::OnCreate() {
    originalPosition = gameObject().Position();
    sm_.Clear();
    if (eng::GameObject* camera = FindWithTag("MainCamera")) sm_ = camera->GetComponent<StatisticManager>();
}

void ItemShake::Update() {
    if (sm_ && sm_->Paused) return;
    if (elapsed < shakeDuration) {
        float a = Rand().Range(-shakeMagnitude, shakeMagnitude);
        float b = Rand().Range(-shakeMagnitude, shakeMagnitude);
        // Offsets start from the stored position, not the current one, so they never add up: at
        // magnitude 0.1 the object stays within 0.1 on x and y.
        gameObject().SetPosition({originalPosition.x + a, originalPosition.y + b, originalPosition.z});
        elapsed += DeltaTime();
    } else {
        gameObject().SetPosition(originalPosition);
        elapsed = 0;
    }
}

ZS_REGISTER_COMPONENT(ItemShake);
