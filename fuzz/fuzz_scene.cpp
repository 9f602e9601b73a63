// Feeds arbitrary bytes to the scene loader: it must refuse or load, never crash.
#include "Registry.h"
#include "Scene.h"
#include "SceneLoader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto scene = eng::LoadSceneText(text, "fuzz.json", "/nonexistent", error);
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
