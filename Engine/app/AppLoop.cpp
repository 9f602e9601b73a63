#include "AppLoop.h"

#include "DataFolder.h"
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
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

// A headless run with neither a script nor --seconds stops by itself after this much game time.
constexpr double kDefaultHeadlessSeconds = 600;

// A recording notes the state hash this often, so that a playback can tell where it parted.
constexpr uint64_t kReplayCheckFrames = 120;

// Seconds as a log line writes them: whole seconds without a fraction.
std::string FormatSeconds(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", std::round(seconds * 1000) / 1000);
    return buf;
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
        platform_.HoldStick(role, deflection, false);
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
    version_ = app.version.empty() ? "dev" : app.version;
    replayScene_ = app.replayScene;
    if (!options_.replayPath.empty() && !StartPlayback(exitCode)) return false;
    rt.SetHeadless(options_.headless);
    if (options_.headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    rt.SetDataDir(options_.dataDir.empty() ? DefaultDataDir(argc > 0 ? argv[0] : nullptr) : options_.dataDir);
    for (const std::string& table : app.textTables)
        if (!rt.Texts().Load(rt.DataDir(), table, error)) {
            LogError("text table refused: " + error);
            error.clear();
        }
    rt.Rand().Seed(options_.seedGiven ? options_.seed : static_cast<uint64_t>(SDL_GetPerformanceCounter()));
    if (playback_) rt.Rand().SetState(playback_->random);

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

    // A replay plays on the profile it recorded, held in memory: the player's own stays untouched.
    const std::string profilePath =
        options_.profilePath.empty() ? DefaultProfilePath(app) : options_.profilePath;
    auto profile = playback_ ? std::make_unique<Profile>() : std::make_unique<Profile>(profilePath);
    // The last replay the player kept lives beside the profile, under a name of the game's own.
    shelfPath_ = (std::filesystem::path(profilePath).parent_path() / "last.replay").string();
    services_.Provide<ReplayShelf>(this);
    if (playback_)
        for (const auto& [key, value] : playback_->prefs) {
            if (const int32_t* i = std::get_if<int32_t>(&value))
                profile->SetInt(key, *i);
            else
                profile->SetFloat(key, std::get<float>(value));
        }
    // Nothing at a refused path is touched, so the game cannot play on it either.
    if (profile->Refused()) {
        std::cerr << profile->Refusal() << '\n';
        if (!options_.scriptPath.empty())
            std::cout << Automation::ErrorLine(0, profile->Refusal()) << std::endl;
        exitCode = kExitUsage;
        return false;
    }
    rt.SetProfile(std::move(profile));
    lookOnlyPrefs_ = app.lookOnlyPrefs;
    automation_.SetLookOnlyPrefs(app.lookOnlyPrefs);
    automation_.SetReplayPlaying(playback_ != nullptr);
    automation_.RunStartupPrefs();
    // A replay starts from the profile as its match found it, first-run settling included.
    if (app.profileOpened && !playback_) app.profileOpened(services_.Prefs(), DeviceLocale());

    platform_ = CreatePlatform(options_, app, rt);
    // Headless runs have no person to wait for: there the pilot plays only when asked.
    if (platform_ && app.autopilot && !playback_ && (options_.bot || !options_.headless)) {
        pilot_ = app.autopilot(options_.bot);
        hands_ = std::make_unique<PilotHands>(*platform_, options_.headless, scene_);
    }
    if (!platform_) {
        exitCode = kExitFailed;
        return false;
    }
    // A replay plays the recorded input alone: the player's fingers, keys and pads would part it.
    if (playback_) platform_->MuteInput(true);

    scene_ = LoadIndexed(options_.firstScene, rt, error);
    if (!scene_) {
        LogError(error);
        std::cout << Automation::ErrorLine(0, error) << std::endl;
        exitCode = kExitFailed;
        return false;
    }
    platform_->SceneLoaded(*scene_);
    SceneStarting(options_.firstScene);
    scene_->RunCreation();

    scripted_ = !options_.scriptPath.empty();
    // A headless run ends at --seconds of game time when given, else when its script ends.
    endAt_ = options_.seconds;
    if (options_.headless && !scripted_ && endAt_ <= 0 && !playback_) {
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

void AppLoop::SetAway(bool away) {
    // A replay keeps to its recording's own trips to the background: this one only holds its
    // frames back (the page sends none meanwhile), as a window's does on the desktop.
    if (playback_) {
        LogInfo(away ? "application away; the replay waits" : "application back; the replay goes on");
        SaveProfile();
        return;
    }
    SetPaused(away);
}

void AppLoop::SetSafeArea(float left, float top, float right, float bottom) {
    if (platform_) platform_->SetSafeArea(left, top, right, bottom);
}

void AppLoop::SaveProfile() {
    Profile& prefs = services_.LastingPrefs();
    // A --replay run plays on the recorded profile alone, held in memory.
    if (!prefs.HasFile()) return;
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
    if (playback_ && PlaybackOver()) {
        if (!playingInGame_) return false;
        EndPlaybackInGame();
    }
    bool holding = false;
    if (playback_) {
        // This machine going to the background holds the replay where it is, without the
        // match's components hearing of it (a match opens its settings when called away, which
        // the recording did not do).
        if (pauseChange != 0 && watcherAway_ != (pauseChange > 0)) {
            watcherAway_ = pauseChange > 0;
            LogInfo(watcherAway_ ? "application paused: the replay holds"
                                 : "application resumed: the replay goes on");
            platform_->ApplicationPaused(watcherAway_);
            if (!watcherAway_) lastFrame_ = platform_->NowSeconds();
        }
        holding = watcherAway_;
        // The recording's pauses, whatever this machine's window does: the match steps no frame
        // in the background, so a frame marked as coming back had the game away just before it.
        pauseChange = 0;
        if (!holding && playback_->frames[played_].pause < 0) SetPaused(true), pauseChange = -1;
    }
    if (pauseChange != 0) SetPaused(pauseChange > 0);
    // Measured after the events: the frame that comes back from the background starts now.
    frameStart_ = platform_->NowSeconds();
    float dt = options_.headless || fixedFrameTime_
                   ? fixedDt_
                   : static_cast<float>(std::min(0.1, frameStart_ - lastFrame_));
    lastFrame_ = frameStart_;
    if (playback_) dt = playback_->frames[played_].dt; // the recording's time steps

    if (options_.headless && endAt_ > 0 && clock_ >= endAt_ - 1e-9) return false;
    if (paused_ || holding) return StepInBackground(dt);
    // The frame's clock moves on first: what commands and input start belongs to this frame.
    scene_->BeginFrame(dt);
    midFrame_ = true;
    // (1) script commands, then input and button presses.
    if (scripted_ && !RunScriptCommands()) return false;
    if (pilot_ && !playback_) pilot_->Drive(*scene_, *hands_);
    if (playback_) {
        const ReplayFrame& f = playback_->frames[played_];
        const auto& buttons = scene_->ComponentsOf<Button>();
        for (int index : f.presses)
            if (index >= 0 && static_cast<size_t>(index) < buttons.size())
                static_cast<Button*>(buttons[index])->Press();
        platform_->PlaySticks(f.move, f.aim, f.held, f.touch);
    }
    platform_->BeginFrame(*scene_, dt);
    // The player may leave a replay they started before its end.
    if (platform_->TakeLeaveRequest() && playingInGame_) EndPlaybackInGame();
    if (recording_) RecordInput(dt, pauseChange);
    platform_->UpdateServices(*scene_, dt);
    // (2)-(5) physics, frame hooks, delayed calls and sequences, destroys.
    scene_->EndFrame();
    if (trace_) {
        trace_->Frame(*scene_, playedSeconds_ + dt);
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
    FrameDone();
    midFrame_ = false;
    // (6) drawing: always in a window, only for screenshots when headless. A
    // scene about to be replaced is not drawn again: the new one's first
    // frame comes sooner, and the screen keeps the last picture meanwhile.
    if (!options_.headless && !rt.SceneLoadPending() && ++undrawn_ >= drawEvery_) {
        undrawn_ = 0;
        platform_->Draw(*scene_);
    }
    // (7) the profile reaches the disk, and a requested scene replaces this one.
    SaveProfile();
    if (pendingPlayback_) {
        // The last replay the player asked for: its scene in place of this one, which it comes back to.
        returnScene_ = rt.CurrentSceneIndex();
        rt.TakePendingScene();
        playback_ = std::move(pendingPlayback_);
        played_ = 0;
        partedAt_ = 0;
        playingInGame_ = startingPlayback_ = true;
        platform_->MuteInput(true);
        if (!SwitchScene(playback_->scene)) return false;
        if (startingPlayback_) {
            // Its scene did not load: the player stays where they were.
            startingPlayback_ = playingInGame_ = false;
            playback_.reset();
        }
    } else if (auto next = rt.TakePendingScene()) {
        if (!SwitchScene(*next)) return false;
    }
    // The player's input comes back with the scene a playback they started returns to.
    if (!playback_) platform_->MuteInput(false);
    clock_ += dt;
    playedSeconds_ += dt;
    return true;
}

// False when the run ends: a script's scene that does not load.
bool AppLoop::SwitchScene(int next) {
    Services& rt = services_;
    // The new scene is built before the old one goes, so a scene that
    // fails to load leaves the player where they were.
    std::string loadError;
    auto incoming = LoadSceneFile(ScenePath(rt.DataDir(), next), rt, loadError);
    if (!incoming) {
        LogError(loadError);
        if (leavingPlayback_) {
            // Stuck in the played match: it goes on with the player's own profile and input.
            leavingPlayback_ = false;
            services_.EndScratchProfile();
        }
        if (scripted_) {
            // A script run reports the broken scene and fails; a player stays where they are.
            std::cout << Automation::ErrorLine(clock_, loadError) << std::endl;
            exitCode_ = kExitFailed;
            return false;
        }
        return true;
    }
    EndRecording();
    platform_->SceneUnloading(*scene_);
    scene_->Unload();
    scene_ = std::move(incoming);
    rt.SetCurrentSceneIndex(next);
    platform_->SceneLoaded(*scene_);
    SceneStarting(next);
    scene_->RunCreation();
    undrawn_ = drawEvery_; // the new scene's first frame is drawn
    return true;
}

// In the background the scene stands still: no frame of it runs. A script's
// clock goes on, so that its later commands (the way back) still come.
bool AppLoop::StepInBackground(float dt) {
    if (!options_.headless && !scripted_) return true;
    if (scripted_ && !RunScriptCommands()) return false;
    clock_ += dt;
    return true;
}

// The commands that are due; false when the run ends with them.
bool AppLoop::RunScriptCommands() {
    automation_.SetReplayPlaying(playback_ != nullptr);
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
    if (automation_.Exhausted() && options_.headless && endAt_ <= 0 && !playback_) {
        LogInfo("script finished without quit; ending the run");
        return false;
    }
    return true;
}

void AppLoop::WaitForNextFrame() {
    // Nothing to draw in the background: a few looks a second for the way back are enough.
    constexpr int kBackgroundChecksPerSecond = 10;
    if (!options_.headless)
        platform_->LimitFrame(frameStart_, paused_ || watcherAway_ ? kBackgroundChecksPerSecond
                                                                   : services_.TargetFrameRate());
}

int AppLoop::Finish() {
    if (options_.headless) LogInfo("headless run ends after " + FormatSeconds(clock_) + " s of game time");
    if (std::string error; trace_ && !trace_->Finish(error)) {
        LogError("the trace: " + error);
        std::cout << Automation::ErrorLine(clock_, "the trace: " + error) << std::endl;
        if (exitCode_ == kExitOk) exitCode_ = kExitFailed;
    }
    EndRecording();
    if (automation_.RefusedDuringReplay() && exitCode_ == kExitOk) exitCode_ = kExitScriptFailed;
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

void AppLoop::ButtonPressed(Button& button, void* context) {
    auto& loop = *static_cast<AppLoop*>(context);
    if (!loop.recording_ || !loop.scene_) return;
    const auto& buttons = loop.scene_->ComponentsOf<Button>();
    const auto at = std::find(buttons.begin(), buttons.end(), &button);
    if (at != buttons.end()) loop.presses_.push_back(static_cast<int>(at - buttons.begin()));
}

void AppLoop::SceneStarting(int index) {
    if (startingPlayback_) {
        // The match starts as it did when it was recorded: after the old scene went, on the
        // recorded profile (a copy in memory) and random source.
        startingPlayback_ = false;
        auto profile = std::make_unique<Profile>();
        for (const auto& [key, value] : playback_->prefs) {
            if (const int32_t* i = std::get_if<int32_t>(&value))
                profile->SetInt(key, *i);
            else
                profile->SetFloat(key, std::get<float>(value));
        }
        // What only changes how the match reads, the player watches as they have it now.
        const Profile& own = services_.LastingPrefs();
        for (const std::string& key : lookOnlyPrefs_)
            if (auto at = own.Entries().find(key); at != own.Entries().end()) {
                if (const int32_t* i = std::get_if<int32_t>(&at->second))
                    profile->SetInt(key, *i);
                else
                    profile->SetFloat(key, std::get<float>(at->second));
            }
        services_.BeginScratchProfile(std::move(profile));
        services_.Rand().SetState(playback_->random);
    }
    if (leavingPlayback_) {
        leavingPlayback_ = false;
        services_.EndScratchProfile();
    }
    saveState_ = Save::Unavailable;
    saveError_.clear();
    if (playback_ || index != replayScene_) return;
    // The idle demonstration (on a scratch profile) is no match of the player's to keep.
    if (options_.recordPath.empty() && services_.UsingScratchProfile()) return;
    recording_ = std::make_unique<Replay>();
    recording_->version = version_;
    recording_->scene = index;
    services_.Rand().State(recording_->random);
    for (const auto& [key, value] : services_.Prefs().Entries()) recording_->prefs.emplace(key, value);
    presses_.clear();
    Button::SetPressObserver(&AppLoop::ButtonPressed, this);
    saveState_ = Save::Ready;
}

void AppLoop::RecordInput(float dt, int pauseChange) {
    ReplayFrame f;
    f.dt = dt;
    f.pause = pauseChange;
    f.presses = std::exchange(presses_, {});
    bool moveSeen = false, aimSeen = false;
    for (Component* c : scene_->ComponentsOf<Joystick>()) {
        auto* stick = static_cast<Joystick*>(c);
        bool& seen = stick->role == StickRole::Move ? moveSeen : aimSeen;
        if (seen || stick->Removed()) continue;
        seen = true;
        (stick->role == StickRole::Move ? f.move : f.aim) = {stick->horizontal, stick->vertical};
        if (stick->held) f.held |= stick->role == StickRole::Move ? 1 : 2;
        if (stick->held && stick->touch) f.touch |= stick->role == StickRole::Move ? 1 : 2;
    }
    recording_->frames.push_back(std::move(f));
}

void AppLoop::FrameDone() {
    if (recording_) {
        const uint64_t frames = recording_->frames.size();
        if (frames % kReplayCheckFrames == 0) recording_->checks.push_back({frames, HashSceneState(*scene_)});
        if (frames >= Replay::kMaxFrames) {
            LogWarning("the match is longer than a replay holds: recording it up to here");
            EndRecording();
        }
    }
    if (saveState_ == Save::Pending) WriteSavedMatch();
    if (playback_) {
        const uint64_t frames = ++played_;
        if (frames % kReplayCheckFrames == 0 && !partedAt_)
            for (const ReplayCheck& c : playback_->checks)
                if (c.frame == frames && c.hash != HashSceneState(*scene_)) partedAt_ = frames;
        if (frames == playback_->frames.size() && !partedAt_ &&
            HashSceneState(*scene_) != playback_->end.hash)
            partedAt_ = frames;
    }
}

void AppLoop::EndRecording() {
    if (!recording_) return;
    Button::SetPressObserver(nullptr, nullptr);
    if (midFrame_) {
        // The run ended inside a frame (a script's quit): the scene is past the last whole frame,
        // so the recording ends at its last check instead.
        const uint64_t last = recording_->checks.empty() ? 0 : recording_->checks.back().frame;
        recording_->frames.resize(last);
        recording_->end = last ? recording_->checks.back() : ReplayCheck{};
        if (last) recording_->checks.pop_back();
    } else
        recording_->end = {recording_->frames.size(), HashSceneState(*scene_)};
    if (saveState_ != Save::Saved) saveState_ = Save::Unavailable;
    if (options_.recordPath.empty()) {
        recording_.reset(); // kept in memory only, for the player to save
        return;
    }
    if (recording_->frames.empty()) {
        LogWarning("no whole frame of the match to keep: no replay written to " + options_.recordPath);
        recording_.reset();
        return;
    }
    std::string error;
    if (WriteReplayFile(options_.recordPath, recording_->Serialize(), error))
        LogInfo("replay of " + std::to_string(recording_->frames.size()) + " frames written to " +
                options_.recordPath);
    else {
        LogError(error);
        if (exitCode_ == kExitOk) exitCode_ = kExitUsage;
    }
    recording_.reset();
}

bool AppLoop::StartPlayback(int& exitCode) {
    auto replay = std::make_unique<Replay>();
    std::string error;
    if (!ReadReplayFile(options_.replayPath, *replay, error)) {
        LogError(error);
        exitCode = kExitUsage;
        return false;
    }
    if (replay->version != version_) {
        LogError("cannot play the replay " + options_.replayPath + ": it was recorded by version " +
                 replay->version + " of the game and this is version " + version_ +
                 ", which may play the same input differently");
        exitCode = kExitUsage;
        return false;
    }
    options_.firstScene = replay->scene;
    playback_ = std::move(replay);
    return true;
}

ReplayShelf::Save AppLoop::SaveState() const {
    return saveState_;
}

void AppLoop::SaveMatch() {
    if (saveState_ == Save::Ready || saveState_ == Save::Failed) saveState_ = Save::Pending;
}

// At the end of a frame: the match so far, up to this whole frame, as the last replay.
void AppLoop::WriteSavedMatch() {
    if (!recording_ || recording_->frames.empty()) {
        saveState_ = Save::Unavailable;
        return;
    }
    const ReplayCheck end = recording_->end;
    recording_->end = {recording_->frames.size(), HashSceneState(*scene_)};
    std::string error;
    const bool written = WriteReplayFile(shelfPath_, recording_->Serialize(), error);
    recording_->end = end;
    if (written) {
        saveState_ = Save::Saved;
        saveError_.clear();
        ProfileSaved(shelfPath_); // it lives in the profile's folder, and is kept with it
        LogInfo("the match's replay of " + std::to_string(recording_->frames.size()) + " frames kept in " +
                shelfPath_);
    } else {
        saveState_ = Save::Failed;
        saveError_ = error;
        LogError(error);
    }
}

ReplayShelf::Last AppLoop::LastReplay() {
    lastVersion_.clear();
    struct stat st {};
    if (::lstat(shelfPath_.c_str(), &st) != 0) return Last::None;
    Replay replay;
    std::string error;
    if (!ReadReplayFile(shelfPath_, replay, error)) {
        LogWarning(error);
        return Last::Unreadable;
    }
    if (replay.version != version_) {
        lastVersion_ = replay.version;
        return Last::OtherVersion;
    }
    return Last::Playable;
}

bool AppLoop::PlayLast() {
    if (playback_ || pendingPlayback_) return false;
    if (LastReplay() != Last::Playable) return false;
    auto replay = std::make_unique<Replay>();
    std::string error;
    if (!ReadReplayFile(shelfPath_, *replay, error) || replay->version != version_) return false;
    LogInfo("playing the last replay, " + std::to_string(replay->frames.size()) + " frames, from " +
            shelfPath_);
    pendingPlayback_ = std::move(replay);
    return true;
}

// The end of a playback the player started: their own profile and input again, and the scene
// they started it from.
void AppLoop::EndPlaybackInGame() {
    playback_.reset();
    playingInGame_ = false;
    // The played match keeps its scratch profile to its last frame and its unload.
    leavingPlayback_ = true;
    services_.RequestSceneLoad(returnScene_);
}

// After the last frame: says whether the playback met the recording's state, and ends the run.
bool AppLoop::PlaybackOver() {
    if (played_ < playback_->frames.size()) return false;
    const bool same = !partedAt_;
    std::cout << "{\"t\":" << FormatSeconds(clock_) << ",\"replay\":\"" << (same ? "same" : "parted")
              << "\",\"frames\":" << played_;
    if (!same) std::cout << ",\"partedBy\":" << (partedAt_ ? partedAt_ : played_);
    std::cout << "}" << std::endl;
    if (same)
        LogInfo("the replay played to the recorded end");
    else {
        LogError("the replay parted from the recording by frame " +
                 std::to_string(partedAt_ ? partedAt_ : played_));
        if (!playingInGame_) exitCode_ = kExitReplayParted;
    }
    return true;
}

} // namespace eng
