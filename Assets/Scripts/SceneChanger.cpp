/*
 * Passes scene requests, the frame rate and pause changes on to the services; without an ad
 * service a pause is ignored.
 */
#include "SceneChanger.h"

#include "AdService.h"
#include "Services.h"

void SceneChanger::OnCreate() {
    Services().SetTargetFrameRate(kTargetFrameRate);
}

void SceneChanger::NewScene(int index) {
    Services().RequestSceneLoad(index);
}

void SceneChanger::OnApplicationPause(bool paused) {
    if (auto* ads = Services().Find<eng::AdService>()) ads->SetPaused(paused);
}

ZS_REGISTER_COMPONENT(SceneChanger);
