#include "App.h"
#include "AppLoop.h"

#include "Automation.h"
#include "EngineComponents.h"
#include "FieldJson.h"
#include "Log.h"
#include "Platform.h"
#include "Registry.h"
#include "Scene.h"
#include "SceneLoader.h"
#include "Services.h"
#include "Ui.h"

#include <SDL.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace eng {

namespace {

// A headless run with neither a script nor --seconds stops by itself after this much game time.
constexpr double kDefaultHeadlessSeconds = 600;

const char* kUsage =
    "usage: zombie-shooter [--headless] [--fps N] [--seed N] [--scene N] [--profile PATH] [--data DIR]\n"
    "                      [--script FILE] [--seconds S] [--fullscreen] [--window WxH] [--bot]\n"
    "                      [--trace FILE]\n";

bool ParseInt(const char* s, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    if (errno || !end || *end || end == s || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Seconds as a log line writes them: whole seconds without a fraction.
std::string FormatSeconds(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", std::round(seconds * 1000) / 1000);
    return buf;
}

// Seconds of game time: a finite number above zero, nothing after it.
bool ParseSeconds(const char* s, double& out) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s, &end);
    if (errno || !end || *end || end == s || !std::isfinite(v) || v <= 0) return false;
    out = v;
    return true;
}

bool ParseArgs(int argc, char** argv, AppOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = a + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        long long n = 0;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--bot")
            o.bot = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--fps") {
            const char* v = value("a frame rate");
            if (!v || !ParseInt(v, 1, 1000, n))
                return error = error.empty() ? "--fps needs 1 to 1000" : error, false;
            o.fps = static_cast<int>(n);
        } else if (a == "--seed") {
            const char* v = value("a number");
            if (!v || !ParseInt(v, 0, INT64_MAX, n))
                return error = error.empty() ? "--seed needs a number" : error, false;
            o.seed = static_cast<uint64_t>(n);
            o.seedGiven = true;
        } else if (a == "--scene") {
            const char* v = value("a scene index");
            if (!v || !ParseInt(v, 0, 99, n))
                return error = error.empty() ? "--scene needs 0 to 99" : error, false;
            o.firstScene = static_cast<int>(n);
        } else if (a == "--profile") {
            const char* v = value("a path");
            if (!v) return false;
            o.profilePath = v;
        } else if (a == "--data") {
            const char* v = value("a folder");
            if (!v) return false;
            o.dataDir = v;
        } else if (a == "--script") {
            const char* v = value("a file");
            if (!v) return false;
            o.scriptPath = v;
        } else if (a == "--trace") {
            const char* v = value("a file");
            if (!v) return false;
            o.tracePath = v;
        } else if (a == "--seconds") {
            const char* v = value("seconds");
            if (!v || !ParseSeconds(v, o.seconds))
                return error = error.empty() ? "--seconds needs a number of seconds above 0" : error, false;
        } else if (a == "--window") {
            const char* v = value("WxH");
            int w = 0, h = 0;
            if (!v || std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 320 || h < 240 || w > 16384 || h > 16384)
                return error = "--window needs WxH, e.g. 1600x900", false;
            o.windowWidth = w;
            o.windowHeight = h;
            o.windowGiven = true;
        } else if (a == "--list-components") {
            // Every registered component with its declared fields and operations, for the docs.
            for (const std::string& name : Registry::Get().Names()) {
                const ComponentClass* info = Registry::Get().Find(name);
                auto instance = info->make();
                std::cout << name << ":";
                for (const std::string& f : FieldNames(*instance)) std::cout << " " << f;
                if (!info->operations.empty()) {
                    std::cout << " | ops:";
                    for (const auto& op : info->operations)
                        std::cout << " " << op.name << (op.takesInt ? "(int)" : "()");
                }
                std::cout << "\n";
            }
            std::exit(0);
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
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
        for (Component* c : scene_->ComponentsOf<Button>()) {
            auto* b = static_cast<Button*>(c);
            GameObject& o = b->gameObject();
            if (b->Removed() || !b->interactable || o.Destroyed() || !o.ActiveInHierarchy()) continue;
            if (b->operation != operation || b->argument != argument) continue;
            if (!component.empty() && b->component != component) continue;
            b->Press();
            return true;
        }
        return false;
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
    std::string error;
    if (!ParseArgs(argc, argv, options_, error)) {
        std::cerr << error << '\n' << kUsage;
        exitCode = 2;
        return false;
    }
    Services& rt = services_;
    rt.SetHeadless(options_.headless);
    if (options_.headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    rt.SetDataDir(options_.dataDir.empty() ? DefaultDataDir(argc > 0 ? argv[0] : nullptr) : options_.dataDir);
    rt.Rand().Seed(options_.seedGiven ? options_.seed : static_cast<uint64_t>(SDL_GetPerformanceCounter()));

    if (!options_.scriptPath.empty() && !automation_.LoadFile(options_.scriptPath, error)) {
        std::cerr << error << '\n';
        std::cout << Automation::ErrorLine(0, error) << std::endl;
        exitCode = 2;
        return false;
    }

    auto profile = std::make_unique<Profile>(options_.profilePath.empty() ? DefaultProfilePath(app)
                                                                          : options_.profilePath);
    // Nothing at a refused path is touched, so the game cannot play on it either.
    if (profile->Refused()) {
        std::cerr << profile->Refusal() << '\n';
        if (!options_.scriptPath.empty())
            std::cout << Automation::ErrorLine(0, profile->Refusal()) << std::endl;
        exitCode = 2;
        return false;
    }
    rt.SetProfile(std::move(profile));
    automation_.RunStartupPrefs();

    platform_ = CreatePlatform(options_, app, rt);
    // Headless runs have no person to wait for: there the pilot plays only when asked.
    if (platform_ && app.autopilot && (options_.bot || !options_.headless)) {
        pilot_ = app.autopilot(options_.bot);
        hands_ = std::make_unique<PilotHands>(*platform_, options_.headless, scene_);
    }
    if (!platform_) {
        exitCode = 1;
        return false;
    }

    scene_ = LoadIndexed(options_.firstScene, rt, error);
    if (!scene_) {
        LogError(error);
        std::cout << Automation::ErrorLine(0, error) << std::endl;
        exitCode = 1;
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
    if (!options_.tracePath.empty()) {
        trace_ = std::make_unique<StateTrace>(options_.tracePath, options_.fps);
        if (!trace_->Open()) {
            std::cerr << "cannot write the trace to " << options_.tracePath << '\n';
            exitCode = 2;
            return false;
        }
    }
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

void AppLoop::SaveProfile() {
    Profile& prefs = services_.Prefs();
    if (prefs.Dirty() && prefs.Save()) ProfileSaved(prefs.Path());
}

bool AppLoop::AddScript(const std::string& text, std::string& error) {
    if (!automation_.LoadText(text, error, clock_)) return false;
    scripted_ = true;
    return true;
}

bool AppLoop::Step() {
    Services& rt = services_;
    frameStart_ = platform_->NowSeconds();
    float dt = options_.headless || fixedFrameTime_
                   ? fixedDt_
                   : static_cast<float>(std::min(0.1, frameStart_ - lastFrame_));
    lastFrame_ = frameStart_;

    int pauseChange = 0;
    if (!platform_->PollEvents(pauseChange)) return false;
    if (pauseChange != 0) SetPaused(pauseChange > 0);

    if (options_.headless && endAt_ > 0 && clock_ >= endAt_ - 1e-9) return false;
    // The frame's clock moves on first: what commands and input start belongs to this frame.
    scene_->BeginFrame(dt);
    // (1) script commands, then input and button presses.
    if (scripted_) {
        auto r = automation_.RunDue(clock_, *scene_, *platform_, options_.headless);
        platform_->ScriptRan();
        if (r == Automation::Result::Quit) return false;
        if (r == Automation::Result::Error) {
            exitCode_ = 3;
            return false;
        }
        if (automation_.Exhausted() && options_.headless && endAt_ <= 0) {
            LogInfo("script finished without quit; ending the run");
            return false;
        }
    }
    if (pilot_) pilot_->Drive(*scene_, *hands_);
    platform_->BeginFrame(*scene_, dt);
    platform_->UpdateServices(*scene_, dt);
    // (2)-(5) physics, frame hooks, delayed calls and sequences, destroys.
    scene_->EndFrame();
    if (trace_) trace_->Frame(*scene_, clock_ + dt);
    // (6) drawing: always in a window, only for screenshots when headless.
    if (!options_.headless) platform_->Draw(*scene_);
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
                exitCode_ = 1;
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

void AppLoop::WaitForNextFrame() {
    if (!options_.headless) platform_->LimitFrame(frameStart_, services_.TargetFrameRate());
}

int AppLoop::Finish() {
    if (options_.headless) LogInfo("headless run ends after " + FormatSeconds(clock_) + " s of game time");
    if (trace_) trace_->Finish();
    if (scene_) {
        platform_->SceneUnloading(*scene_);
        scene_->Unload();
        scene_.reset();
    }
    SaveProfile();
    platform_.reset();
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
