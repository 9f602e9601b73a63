// Feeds arbitrary bytes to the scene loader as the game's own scene: the engine's and the
// game's components, with includes reaching the game's real scene files. It must refuse or
// load, never crash; a scene that loads must also survive its creation steps, half a second
// of frames and its unloading.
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
    services.SetHeadless(true);
    // The game's components read what the menu stored; a few such values take them down other paths.
    services.Prefs().SetInt("Mode", static_cast<int>(size % 3));
    services.Prefs().SetInt("Map", static_cast<int>(size / 3 % 3));
    services.Prefs().SetInt("Character", static_cast<int>(size / 9 % 3));
    auto scene = eng::LoadSceneText(text, "fuzz.json", ZS_SCENES_DIR, services, error);
    if (scene) {
        scene->RunCreation();
        for (int i = 0; i < 30; ++i) scene->Frame(1.0f / 60);
        for (eng::GameObject* t : scene->Objects()) scene->Destroy(t);
        scene->Frame(1.0f / 60);
        scene->Unload();
    }
    return 0;
}
