/*
 * Finds the match vitals once, at the start, for Ends to consult later.
 */
#include "MatchLifetime.h"

#include "GameObject.h"
#include "StatisticManager.h"

void MatchLifetime::Start(const eng::Component& owner) {
    sm_.Clear();
    if (eng::GameObject* camera = owner.FindWithTag("MainCamera"))
        sm_ = camera->GetComponent<StatisticManager>();
}
