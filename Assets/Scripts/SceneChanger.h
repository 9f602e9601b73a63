#pragma once
#include "Registry.h"

// Switches scenes from buttons; wherever a scene places one, it also sets the
// frame rate the game aims for.
class SceneChanger : public eng::Behaviour<SceneChanger> {
  public:
    static constexpr int kTargetFrameRate = 120;

    static void DeclareOperations(eng::OperationList<SceneChanger>& ops) {
        ops("NewScene", &SceneChanger::NewScene);
    }
    void OnCreate() override;
    // The ad service hears when the game goes to the background and comes back.
    void OnApplicationPause(bool paused) override;
    void NewScene(int index);
};
