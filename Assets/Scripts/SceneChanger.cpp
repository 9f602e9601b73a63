#include "SceneChanger.h"

#include "Runtime.h"

void SceneChanger::OnCreate() {
    eng::Runtime::Get().SetTargetFrameRate(kTargetFrameRate);
}

void SceneChanger::NewScene(int index) {
    eng::Runtime::Get().RequestSceneLoad(index);
}

ZS_REGISTER_COMPONENT(SceneChanger);
