// Feeds arbitrary bytes to the scene loader: it must refuse or load, never crash.
#include "EngineComponents.h"
#include "Registry.h"
#include "Scene.h"
#include "SceneLoader.h"
#include "Services.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::RegisterEngineComponents();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    eng::Services services;
    auto scene = eng::LoadSceneText(text, "fuzz.json", "/nonexistent", services, error);
    if (scene) {
        // A scene that loads must also survive its creation steps, a few frames and its unloading.
        scene->RunCreation();
        for (int i = 0; i < 3; ++i) scene->Frame(1.0f / 60);
        for (eng::GameObject* t : scene->Objects()) scene->Destroy(t);
        scene->Frame(1.0f / 60);
        scene->Unload();
    }
    return 0;
}
