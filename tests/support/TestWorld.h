#pragma once
// A scene under test: built from JSON text, stepped frame by frame on the
// simulated clock, with its own services: a fresh in-memory profile, a seeded
// random source, no asset resolver (every sprite and clip name is accepted) and the game's own text
// tables.
#include "FieldJson.h"
#include "Profile.h"
#include "Scene.h"
#include "SceneLoader.h"
#include "Services.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace test {

// Every table of the built data folder's Text/ (the game's languages), into `services`.
inline void LoadGameTexts(eng::Services& services) {
#ifdef ZS_DATA_DIR
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ZS_DATA_DIR) + "/Text", ec)) {
        if (entry.path().extension() != ".json") continue;
        std::string error;
        EXPECT_TRUE(services.Texts().Load(ZS_DATA_DIR, entry.path().stem().string(), error)) << error;
    }
#else
    (void)services;
#endif
}

class TestWorld {
  public:
    explicit TestWorld(uint64_t seed = 1, float fps = 120) : dt_(1.0f / fps) {
        services.Rand().Seed(seed);
        LoadGameTexts(services);
    }
    ~TestWorld() {
        if (scene) scene->Unload();
    }

    // Loads the scene (and runs every creation step unless told not to).
    bool Load(const std::string& json, bool create = true) {
        std::string error;
        scene = eng::LoadSceneText(json, "test.json", ".", services, error);
        lastError = error;
        if (!scene) return false;
        if (create) scene->RunCreation();
        return true;
    }

    void Frame() { scene->Frame(dt_); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames until the scene clock has reached `seconds` (inclusive).
    void RunUntil(double seconds) {
        while (scene->Time() + 1e-9 < seconds) Frame();
    }
    double Now() const { return scene->Time(); }
    float Dt() const { return dt_; }

    eng::GameObject* Find(const std::string& name) const { return scene->FindByName(name); }
    template <class T> T* Get(const std::string& name) const {
        eng::GameObject* o = Find(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
    eng::Profile& Prefs() const { return services.Prefs(); }

    eng::Services services; // outlives the scene
    std::unique_ptr<eng::Scene> scene;
    std::string lastError;

  private:
    float dt_;
};

} // namespace test
