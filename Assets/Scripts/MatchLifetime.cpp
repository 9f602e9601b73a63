#include "MatchLifetime.h"

#include "GameObject.h"
#include "StatisticManager.h"

void MatchLifetime::Start(const eng::Component& owner) {
    sm_.Clear();
    if (eng::GameObject* camera = owner.FindWithTag("MainCamera"))
        sm_ = camera->GetComponent<StatisticManager>();
    pausedAtStart_ = sm_ ? sm_->PausedSeconds() : 0;
}

float MatchLifetime::PausedMeanwhile() {
    if (!sm_) return 0;
    const double paused = sm_->PausedSeconds() - pausedAtStart_;
    pausedAtStart_ = sm_->PausedSeconds();
    return static_cast<float>(paused);
}
