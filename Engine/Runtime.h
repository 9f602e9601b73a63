#pragma once
#include "Profile.h"
#include "Random.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace eng {

// Process-wide services that outlive a scene: the profile store, the random
// source, the pending scene load and the frame-rate target.
class Runtime {
  public:
    static Runtime& Get();

    Profile& Prefs() { return *profile_; }
    void SetProfile(std::unique_ptr<Profile> profile) { profile_ = std::move(profile); }
    Random& Rand() { return GameRandom(); }

    // A scene load replaces the open scene at the end of the frame.
    void RequestSceneLoad(int index) { pendingScene_ = index; }
    std::optional<int> TakePendingScene() { return std::exchange(pendingScene_, std::nullopt); }
    int CurrentSceneIndex() const { return currentScene_; }
    void SetCurrentSceneIndex(int index) { currentScene_ = index; }

    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int TargetFrameRate() const { return targetFrameRate_; }

    bool Headless() const { return headless_; }
    void SetHeadless(bool headless) { headless_ = headless; }

    // The game data folder (scenes, atlases, sounds, configuration).
    const std::string& DataDir() const { return dataDir_; }
    void SetDataDir(std::string dir) { dataDir_ = std::move(dir); }

  private:
    Runtime();
    std::unique_ptr<Profile> profile_;
    std::optional<int> pendingScene_;
    int currentScene_ = -1;
    int targetFrameRate_ = 60;
    bool headless_ = false;
    std::string dataDir_;
};

} // namespace eng
