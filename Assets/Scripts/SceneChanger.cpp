#include "SceneChanger.h"

#include "AdService.h"
#include "Runtime.h"

void SceneChanger::OnCreate() {
    eng::Runtime::Get().SetTargetFrameRate(kTargetFrameRate);
}

void SceneChanger::NewScene(int index) {
    eng::Runtime::Get().RequestSceneLoad(index);
}

void SceneChanger::OnApplicationPause(bool paused) {
    eng::AdService::Get().SetPaused(paused);
}

ZS_REGISTER_COMPONENT(SceneChanger);
