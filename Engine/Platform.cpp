/*
 * Supplies the windowless platform and the free function OpenUrl. CreatePlatform hands ownership
 * to its caller and keeps a plain pointer, through which OpenUrl reaches the platform; before that
 * call it only logs. Stick deflections set by HoldStick stay in a map and are applied again in
 * each BeginFrame.
 */
#include "Platform.h"

#include "Log.h"
#include "Runtime.h"
#include "Scene.h"
#include "Ui.h"

#include <chrono>
#include <map>
#include <thread>

namespace eng {

namespace {

// Runs scenes without a window: sticks held by scripts, no drawing yet.
class BasicPlatform final : public Platform {
  public:
    bool PollEvents(int& pauseChange) override {
        pauseChange = 0;
        return true;
    }
    void BeginFrame(Scene& scene, float) override {
        for (GameObject* o : scene.Objects())
            for (Joystick* j : o->GetComponents<Joystick>()) {
                // A role that was never held is left alone; a held one keeps its deflection until
                // HoldStick gives it another, zero included.
                auto it = held_.find(j->role);
                if (it != held_.end()) j->SetDeflection(it->second);
            }
    }
    void UpdateServices(Scene&, float) override {}
    void Draw(Scene&) override {}
    void SceneLoaded(Scene&) override {}
    void SceneUnloading(Scene&) override {}
    void ApplicationPaused(bool) override {}
    bool Screenshot(Scene&, const std::string&, std::string& error) override {
        error = "screenshot is not available in this build";
        return false;
    }
    bool Tap(Scene&, Vec2, std::string& error) override {
        error = "tap is not available in this build";
        return false;
    }
    bool AdCommand(const std::string&, std::string& error) override {
        error = "ad is not available in this build";
        return false;
    }
    void HoldStick(const std::string& role, Vec2 deflection) override { held_[role] = deflection; }
    void OpenUrl(const std::string& url) override { LogInfo("open url: " + url); }
    // Sleeps for what is left of the frame's time: at 50 fps a frame has 20 ms, so one that took 5
    // ms waits about 15. A late frame does not wait, and a target of zero or less means no limit.
    // frameStart has to come from NowSeconds.
    void LimitFrame(double frameStart, int targetFps) override {
        if (targetFps <= 0) return;
        double wait = frameStart + 1.0 / targetFps - NowSeconds();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    double NowSeconds() override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

  private:
    std::map<std::string, Vec2> held_;
};

Platform* gPlatform = nullptr;

} // namespace

std::unique_ptr<Platform> CreatePlatform(const AppOptions&) {
    auto p = std::make_unique<BasicPlatform>();
    gPlatform = p.get();
    return p;
}

void OpenUrl(const std::string& url) {
    if (gPlatform)
        gPlatform->OpenUrl(url);
    else
        LogInfo("open url: " + url);
}

} // namespace eng
