#include "App.h"
#include "AppLoop.h"
#include "DeviceLocale.h"

#include "Automation.h"
#include "CommandLine.h"
#include "EngineComponents.h"
#include "FieldJson.h"
#include "Log.h"
#include "Platform.h"
#include "Registry.h"
#include "Scene.h"
#include "SceneLoader.h"
#include "Services.h"
#include "Ui.h"
#include "UiSystem.h"

#include <SDL.h>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace eng {

namespace {

// A headless run with neither a script nor --seconds stops by itself after this much game time.
constexpr double kDefaultHeadlessSeconds = 600;

// Seconds as a log line writes them: whole seconds without a fraction.
std::string FormatSeconds(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", std::round(seconds * 1000) / 1000);
    return buf;
}

// A build keeps the data folder beside the binary; an installed copy keeps it where the
// filesystem layout puts shared data: <prefix>/bin/<name> reads <prefix>/share/<name>.
std::string DefaultDataDir(const char* argv0) {
    char* base = SDL_GetBasePath();
    const std::string baseDir = base ? base : "";
    SDL_free(base);
    const std::string beside = baseDir + "data";
    std::error_code ec;
    if (std::filesystem::is_directory(beside, ec) || baseDir.empty() || !argv0) return beside;
    const std::string installed = baseDir + "../share/" + std::filesystem::path(argv0).filename().string();
    if (!std::filesystem::is_directory(installed, ec)) return beside;
    const std::filesystem::path tidy = std::filesystem::weakly_canonical(installed, ec);
    return ec ? installed : tidy.string();
}

std::string DefaultProfilePath(const AppDescription& app) {
    char* pref = SDL_GetPrefPath(app.organisation.c_str(), app.application.c_str());
    std::string path = pref ? std::string(pref) + "profile.txt" : "profile.txt";
    SDL_free(pref);
    return path;
}

#ifndef __EMSCRIPTEN__
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void RequestStop(int signal) {
    gStopSignal = signal;
}

// SIGINT and SIGTERM end the run at the next frame, as closing the window does: the profile is saved
// and the trace finished. A second one while the run winds down stops the process at once.
void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() {
    return gStopSignal;
}
#else
// The browser's page ends the game; there are no signals.
void CatchStopSignals() {}
int StopSignal() {
    return 0;
}
#endif

std::unique_ptr<Scene> LoadIndexed(int index, Services& services, std::string& error) {
    auto scene = LoadSceneFile(ScenePath(services.DataDir(), index), services, error);
    if (scene) services.SetCurrentSceneIndex(index);
    return scene;
}

} // namespace

// The pilot's hands: the same sticks and buttons a person's fingers reach.
class PilotHands final : public PilotControls {
  public:
    PilotHands(Platform& platform, bool headless, std::unique_ptr<Scene>& scene)
        : platform_(platform), scene_(scene), headless_(headless) {}
    void HoldStick(const std::string& role, Vec2 deflection) override {
        platform_.HoldStick(role, deflection);
    }
    bool PressButton(const std::string& component, const std::string& operation, int argument) override {
        if (!scene_) return false;
        Button* b = UiSystem::FindButtonFor(*scene_, component, operation, argument);
        if (b) b->Press();
        return b != nullptr;
    }
    double IdleSeconds() const override { return platform_.IdleSeconds(); }
    bool Headless() const override { return headless_; }

  private:
    Platform& platform_;
    std::unique_ptr<Scene>& scene_;
    bool headless_;
};

AppLoop::AppLoop() : automation_(std::cout, services_) {}

AppLoop::~AppLoop() = default;

bool AppLoop::Start(const AppDescription& app, int argc, char** argv, int& exitCode) {
    RegisterEngineComponents();
    switch (ParseCommandLine(argc, argv, app, options_, std::cout, std::cerr)) {
    case CommandLineAction::Run:
        break;
    case CommandLineAction::Done:
        exitCode = kExitOk;
        if (!std::cout.flush()) {
            LogError("cannot write to standard output");
            exitCode = kExitFailed;
        }
        return false;
    case CommandLineAction::Refused:
        exitCode = kExitUsage;
        return false;
    }
    CatchStopSignals();
    std::string error;
    Services& rt = services_;
    rt.SetTextValue("version", app.version);
    rt.SetHeadless(options_.headless);
    if (options_.headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    rt.SetDataDir(options_.dataDir.empty() ? DefaultDataDir(argc > 0 ? argv[0] : nullptr) : options_.dataDir);
    rt.Rand().Seed(options_.seedGiven ? options_.seed : static_cast<uint64_t>(SDL_GetPerformanceCounter()));

    if (!options_.scriptPath.empty() && automation_.LoadFile(options_.scriptPath, error) &&
        automation_.Empty() && options_.seconds <= 0)
        error = "script " + options_.scriptPath +
                " has no commands: end it with a line such as {\"t\":10,\"quit\":true}, or give --seconds";
    if (!error.empty()) {
        LogError(error);
        std::cout << Automation::ErrorLine(0, error) << std::endl;
        exitCode = kExitUsage;
        return false;
    }
    if (!options_.tracePath.empty()) {
        trace_ = std::make_unique<StateTrace>(options_.fps);
        if (!trace_->Open(options_.tracePath, error)) {
            LogError("the trace: " + error);
            std::cout << Automation::ErrorLine(0, "the trace: " + error) << std::endl;
            exitCode = kExitUsage;
            return false;
        }
    }

    auto profile = std::make_unique<Profile>(options_.profilePath.empty() ? DefaultProfilePath(app)
                                                                          : options_.profilePath);
    // Nothing at a refused path is touched, so the game cannot play on it either.
    if (profile->Refused()) {
        std::cerr << profile->Refusal() << '\n';
        if (!options_.scriptPath.empty())
            std::cout << Automation::ErrorLine(0, profile->Refusal()) << std::endl;
        exitCode = kExitUsage;
        return false;
    }
    rt.SetProfile(std::move(profile));
    automation_.RunStartupPrefs();
    if (app.profileOpened) app.profileOpened(services_.Prefs(), DeviceLocale());

    platform_ = CreatePlatform(options_, app, rt);
    // Headless runs have no person to wait for: there the pilot plays only when asked.
    if (platform_ && app.autopilot && (options_.bot || !options_.headless)) {
        pilot_ = app.autopilot(options_.bot);
        hands_ = std::make_unique<PilotHands>(*platform_, options_.headless, scene_);
    }
    if (!platform_) {
        exitCode = kExitFailed;
        return false;
    }

    scene_ = LoadIndexed(options_.firstScene, rt, error);
    if (!scene_) {
        LogError(error);
        std::cout << Automation::ErrorLine(0, error) << std::endl;
        exitCode = kExitFailed;
        return false;
    }
    platform_->SceneLoaded(*scene_);
    scene_->RunCreation();

    scripted_ = !options_.scriptPath.empty();
    // A headless run ends at --seconds of game time when given, else when its script ends.
    endAt_ = options_.seconds;
    if (options_.headless && !scripted_ && endAt_ <= 0) {
        endAt_ = kDefaultHeadlessSeconds;
        LogInfo("headless run without --script or --seconds: stopping after " +
                std::to_string(int(kDefaultHeadlessSeconds)) + " s of game time");
    }
    fixedDt_ = 1.0f / static_cast<float>(options_.fps);
    lastFrame_ = platform_->NowSeconds();
    return true;
}

void AppLoop::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    LogInfo(paused ? "application paused" : "application resumed");
    platform_->ApplicationPaused(paused);
    scene_->ApplicationPause(paused);
    SaveProfile();
    // The time spent away is no frame time.
    if (!paused) lastFrame_ = platform_->NowSeconds();
}

void AppLoop::SetSafeArea(float left, float top, float right, float bottom) {
    if (platform_) platform_->SetSafeArea(left, top, right, bottom);
}

void AppLoop::SaveProfile() {
    Profile& prefs = services_.LastingPrefs();
    if (prefs.Dirty() && prefs.Save()) ProfileSaved(prefs.Path());
}

bool AppLoop::AddScript(const std::string& text, std::string& error) {
    if (!automation_.LoadText(text, error, clock_)) return false;
    scripted_ = true;
    return true;
}

bool AppLoop::Step() {
    Services& rt = services_;
    if (const int signal = StopSignal()) {
        LogInfo(std::string(signal == SIGINT ? "SIGINT" : "SIGTERM") + ": ending the run");
        exitCode_ = kExitSignalBase + signal;
        return false;
    }
    int pauseChange = 0;
    if (!platform_->PollEvents(pauseChange)) return false;
    if (pauseChange != 0) SetPaused(pauseChange > 0);
    // Measured after the events: the frame that comes back from the background starts now.
    frameStart_ = platform_->NowSeconds();
    float dt = options_.headless || fixedFrameTime_
                   ? fixedDt_
                   : static_cast<float>(std::min(0.1, frameStart_ - lastFrame_));
    lastFrame_ = frameStart_;

    if (options_.headless && endAt_ > 0 && clock_ >= endAt_ - 1e-9) return false;
    if (paused_) return StepInBackground(dt);
    // The frame's clock moves on first: what commands and input start belongs to this frame.
    scene_->BeginFrame(dt);
    // (1) script commands, then input and button presses.
    if (scripted_ && !RunScriptCommands()) return false;
    if (pilot_) pilot_->Drive(*scene_, *hands_);
    platform_->BeginFrame(*scene_, dt);
    platform_->UpdateServices(*scene_, dt);
    // (2)-(5) physics, frame hooks, delayed calls and sequences, destroys.
    scene_->EndFrame();
    if (trace_) {
        trace_->Frame(*scene_, clock_ + dt);
        if (trace_->Failed()) {
            std::string error;
            trace_->Finish(error);
            trace_.reset();
            LogError("the trace: " + error);
            std::cout << Automation::ErrorLine(clock_, "the trace: " + error) << std::endl;
            exitCode_ = kExitFailed;
            return false;
        }
    }
    // (6) drawing: always in a window, only for screenshots when headless. A
    // scene about to be replaced is not drawn again: the new one's first
    // frame comes sooner, and the screen keeps the last picture meanwhile.
    if (!options_.headless && !rt.SceneLoadPending()) platform_->Draw(*scene_);
    // (7) the profile reaches the disk, and a requested scene replaces this one.
    SaveProfile();
    if (auto next = rt.TakePendingScene()) {
        // The new scene is built before the old one goes, so a scene that
        // fails to load leaves the player where they were.
        std::string loadError;
        auto incoming = LoadSceneFile(ScenePath(rt.DataDir(), *next), rt, loadError);
        if (!incoming) {
            LogError(loadError);
            if (scripted_) {
                // A script run reports the broken scene and fails; a player stays where they are.
                std::cout << Automation::ErrorLine(clock_, loadError) << std::endl;
                exitCode_ = kExitFailed;
                return false;
            }
        } else {
            platform_->SceneUnloading(*scene_);
            scene_->Unload();
            scene_ = std::move(incoming);
            rt.SetCurrentSceneIndex(*next);
            platform_->SceneLoaded(*scene_);
            scene_->RunCreation();
        }
    }
    clock_ += dt;
    return true;
}

// In the background the scene stands still: no frame of it runs. A headless
// script's clock goes on, so that its later commands (the way back) still come.
bool AppLoop::StepInBackground(float dt) {
    if (!options_.headless) return true;
    if (scripted_ && !RunScriptCommands()) return false;
    clock_ += dt;
    return true;
}

// The commands that are due; false when the run ends with them.
bool AppLoop::RunScriptCommands() {
    auto r = automation_.RunDue(clock_, *scene_, *platform_, options_.headless);
    platform_->ScriptRan();
    if (!std::cout) {
        // Whoever runs the script would read results that are not there.
        LogError("cannot write the script's results to standard output");
        exitCode_ = kExitFailed;
        return false;
    }
    if (r == Automation::Result::Quit) return false;
    if (r == Automation::Result::Error) {
        exitCode_ = kExitScriptFailed;
        return false;
    }
    if (automation_.Exhausted() && options_.headless && endAt_ <= 0) {
        LogInfo("script finished without quit; ending the run");
        return false;
    }
    return true;
}

void AppLoop::WaitForNextFrame() {
    // Nothing to draw in the background: a few looks a second for the way back are enough.
    constexpr int kBackgroundChecksPerSecond = 10;
    if (!options_.headless)
        platform_->LimitFrame(frameStart_,
                              paused_ ? kBackgroundChecksPerSecond : services_.TargetFrameRate());
}

int AppLoop::Finish() {
    if (options_.headless) LogInfo("headless run ends after " + FormatSeconds(clock_) + " s of game time");
    if (std::string error; trace_ && !trace_->Finish(error)) {
        LogError("the trace: " + error);
        std::cout << Automation::ErrorLine(clock_, "the trace: " + error) << std::endl;
        if (exitCode_ == kExitOk) exitCode_ = kExitFailed;
    }
    if (scene_) {
        platform_->SceneUnloading(*scene_);
        scene_->Unload();
        scene_.reset();
    }
    SaveProfile();
    platform_.reset();
    if (!std::cout.flush() && exitCode_ == kExitOk) {
        LogError("cannot write to standard output");
        exitCode_ = kExitFailed;
    }
    return exitCode_;
}

int RunApp(const AppDescription& app, int argc, char** argv) {
    auto loop = std::make_unique<AppLoop>();
    int exitCode = 0;
    if (!loop->Start(app, argc, argv, exitCode)) return exitCode;
    return RunLoop(std::move(loop));
}

#ifndef __EMSCRIPTEN__
// The browser runs the loop itself (app/web/WebApp.cpp); everywhere else it is ours.
int RunLoop(std::unique_ptr<AppLoop> loop) {
    while (loop->Step()) loop->WaitForNextFrame();
    return loop->Finish();
}

void ProfileSaved(const std::string&) {}
#endif

} // namespace eng
