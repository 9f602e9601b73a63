#pragma once
// A scene under test: built from JSON text, stepped frame by frame on the
// simulated clock, with a fresh in-memory profile and a seeded random source.
#include "FieldJson.h"
#include "Profile.h"
#include "Runtime.h"
#include "Scene.h"
#include "SceneLoader.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace test {

class TestWorld {
  public:
    explicit TestWorld(uint64_t seed = 1, float fps = 120) : dt_(1.0f / fps) {
        eng::Runtime::Get().SetProfile(std::make_unique<eng::Profile>());
        eng::Runtime::Get().Rand().Seed(seed);
        eng::Runtime::Get().TakePendingScene();
        eng::SetAssetResolver(nullptr);
    }
    ~TestWorld() {
        if (scene) scene->Unload();
    }

    // Loads the scene (and runs every creation step unless told not to).
    bool Load(const std::string& json, bool create = true) {
        std::string error;
        scene = eng::LoadSceneText(json, "test.json", ".", error);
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
    eng::Profile& Prefs() const { return eng::Runtime::Get().Prefs(); }

    std::unique_ptr<eng::Scene> scene;
    std::string lastError;

  private:
    float dt_;
};

} // namespace test
