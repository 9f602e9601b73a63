#pragma once
// What the game and the engine's layers share while the app runs: the
// player's profile, the seeded random source, the asset look-ups, the scene
// switch and frame-rate target, opening web addresses, and the services of
// the other layers (sound, adverts, atlases) by type. The app owns one and
// every scene reaches it; a test builds its own.
#include "Profile.h"
#include "Random.h"
#include "TextTables.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace eng {

class AssetResolver;

class Services {
  public:
    // An in-memory profile and a source seeded with 1.
    Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The profile the game reads and writes: the lasting one, or a scratch copy while one is in use.
    Profile& Prefs() const { return scratch_ ? *scratch_ : *profile_; }
    // The player's own profile, the one saved to disk, whatever is in use.
    Profile& LastingPrefs() const { return *profile_; }
    void SetProfile(std::unique_ptr<Profile> profile) { profile_ = std::move(profile); }
    // From now on Prefs() is a copy held in memory only: what is written there
    // never reaches the lasting profile or its file, and goes when it ends.
    void BeginScratchProfile();
    // The same with a profile of the caller's making (one that is never saved).
    void BeginScratchProfile(std::unique_ptr<Profile> scratch) { scratch_ = std::move(scratch); }
    void EndScratchProfile() { scratch_.reset(); }
    // The scratch copy ends as the scene load asked for goes ahead, so that the
    // next scene is built on the lasting profile from its first creation step.
    void EndScratchProfileWithSceneLoad() { endScratchWithLoad_ = true; }
    bool UsingScratchProfile() const { return scratch_ != nullptr; }
    Random& Rand() { return random_; }
    // The random source of what only shows or sounds (which shot sound plays, which corpse
    // sprite lies there): kept apart from the match's, so that a change to the looks or a draw
    // more of them never moves the match.
    Random& PresentationRand() { return presentation_; }
    // A scene starts: the presentation's source starts from the match's state, so that a seed
    // (and a replay, which starts from the recorded state) looks and sounds the same each time.
    void StartPresentationRandom();

    // Sprites and clips by name for the scene loader; null accepts every name.
    AssetResolver* Assets() const { return assets_; }
    void SetAssets(AssetResolver* assets) { assets_ = assets; }

    // A scene load replaces the open scene at the end of the frame.
    void RequestSceneLoad(int index) { pendingScene_ = index; }
    std::optional<int> TakePendingScene() {
        std::optional<int> next = std::exchange(pendingScene_, std::nullopt);
        if (next && std::exchange(endScratchWithLoad_, false)) EndScratchProfile();
        return next;
    }
    bool SceneLoadPending() const { return pendingScene_.has_value(); }
    int CurrentSceneIndex() const { return currentScene_; }
    void SetCurrentSceneIndex(int index) { currentScene_ = index; }

    // The frame rate a window aims for (headless runs step at their own fixed rate).
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int TargetFrameRate() const { return targetFrameRate_; }

    bool Headless() const { return headless_; }
    void SetHeadless(bool headless) { headless_ = headless; }
    // The game data folder (scenes, atlases, sounds, configuration).
    const std::string& DataDir() const { return dataDir_; }
    void SetDataDir(std::string dir) { dataDir_ = std::move(dir); }

    // Words the app knows and scene data cannot: a text label that says "{version}" shows the value
    // given for "version". A name without a value stays as it is written.
    void SetTextValue(const std::string& name, std::string value) { textValues_[name] = std::move(value); }
    std::string FillText(const std::string& text) const;
    // The game's words by language and name (Text/<language>.json).
    TextTables& Texts() { return texts_; }
    const TextTables& Texts() const { return texts_; }

    // Opens a web address outside the game (the app installs how; otherwise it is only logged).
    void OpenUrl(const std::string& url);
    void SetUrlOpener(std::function<void(const std::string&)> opener) { urlOpener_ = std::move(opener); }

    // A service of another layer, by type: `Find<AdService>()`; null when the app has none.
    // `Find<const AdService>()` finds the same one, read-only.
    template <class T> T* Find() const {
        using Held = std::remove_cv_t<T>;
        auto it = provided_.find(std::type_index(typeid(Held)));
        if (it == provided_.end()) return nullptr;
        Held* const* service = std::any_cast<Held*>(&it->second);
        return service ? *service : nullptr;
    }
    // Installs (or, with null, removes) the service of type T. The caller keeps it alive.
    template <class T> void Provide(T* service) {
        static_assert(!std::is_const_v<T>, "services are provided for use, not for reading only");
        if (service)
            provided_[std::type_index(typeid(T))] = service;
        else
            provided_.erase(std::type_index(typeid(T)));
    }

  private:
    std::unique_ptr<Profile> profile_;
    std::unique_ptr<Profile> scratch_;
    bool endScratchWithLoad_ = false;
    Random random_;
    Random presentation_{2};
    AssetResolver* assets_ = nullptr;
    std::optional<int> pendingScene_;
    int currentScene_ = -1;
    int targetFrameRate_ = 60;
    bool headless_ = false;
    std::string dataDir_;
    std::function<void(const std::string&)> urlOpener_;
    std::unordered_map<std::string, std::string> textValues_;
    TextTables texts_;
    // Each entry holds a T* under T's key; Find checks the type it takes out.
    std::unordered_map<std::type_index, std::any> provided_;
};

} // namespace eng
