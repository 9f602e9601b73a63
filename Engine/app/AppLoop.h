#pragma once
#include "Autopilot.h"
// The application's frame loop as one step at a time, so that whoever owns the main loop (a plain
// loop on the desktop, the browser's animation frames on the web) can drive it.
#include "App.h"
#include "Automation.h"
#include "Platform.h"
#include "Replay.h"
#include "ReplayShelf.h"
#include "Services.h"
#include "StateTrace.h"

#include <algorithm>
#include <memory>
#include <string>

namespace eng {

class Scene;
class Button;

class AppLoop final : public ReplayShelf {
  public:
    AppLoop();
    ~AppLoop();

    // Parses the command line, opens the window (or runs headless) and loads the first scene;
    // false, with the process's exit code, when the game cannot run.
    bool Start(const AppDescription& app, int argc, char** argv, int& exitCode);
    // One frame in the engine's frame order; false when the run is over.
    bool Step();
    // The frame limiter of a window (the browser paces its frames itself).
    void WaitForNextFrame();
    // Unloads the scene, saves the profile and closes the platform; returns the exit code.
    int Finish();

    // The application went to the background (true) or came back.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    // The application went away (or came back) between frames: a replay that plays goes on from
    // where it was, anything else pauses as SetPaused does.
    void SetAway(bool away);
    // No window and a fixed frame time: frames need not wait for the screen.
    bool Headless() const { return options_.headless; }
    // Every frame lasts 1 / --fps in a window too, as headless: a soak draws
    // every frame of many matches without waiting for real time to pass.
    void UseFixedFrameTime() { fixedFrameTime_ = true; }
    // Draws one frame in `frames` (a scene's first frame always), so that a
    // soak in a window plays its matches in less time; 1 draws every frame.
    void DrawOneFrameIn(int frames) { drawEvery_ = undrawn_ = std::max(1, frames); }
    // The screen's cut-outs and rounded corners, in pixels from each edge.
    void SetSafeArea(float left, float top, float right, float bottom);
    // More script lines, their times counted from now.
    bool AddScript(const std::string& text, std::string& error);
    // The run's services (the profile, the scene index), for whoever drives the loop.
    eng::Services& RunServices() { return services_; }

    // The game's replay buttons (see ReplayShelf).
    Save SaveState() const override;
    const std::string& SaveError() const override { return saveError_; }
    void SaveMatch() override;
    Last LastReplay() override;
    const std::string& LastVersion() const override { return lastVersion_; }
    const std::string& Version() const override { return version_; }
    bool PlayLast() override;
    bool Playing() const override { return playback_ != nullptr; }

  private:
    void SaveProfile();
    bool StepInBackground(float dt);
    bool RunScriptCommands();
    // Replays: a recording runs from the load of the app's replay scene to its end.
    void SceneStarting(int index);
    void RecordInput(float dt, int pauseChange);
    void FrameDone();
    void EndRecording();
    bool StartPlayback(int& exitCode);
    bool PlaybackOver();
    bool SwitchScene(int next);
    void WriteSavedMatch();
    void EndPlaybackInGame();
    static void ButtonPressed(Button& button, void* loop);

    AppOptions options_;
    Services services_; // before everything that holds on to it
    Automation automation_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Autopilot> pilot_; // the game's autoplay player, when it plays
    std::unique_ptr<PilotControls> hands_;
    std::unique_ptr<StateTrace> trace_; // --trace
    bool scripted_ = false, paused_ = false, fixedFrameTime_ = false;
    int drawEvery_ = 1, undrawn_ = 0; // see DrawOneFrameIn
    double endAt_ = 0; // headless: the game time at which the run ends (0: when the script does)
    float fixedDt_ = 1.0f / 120;
    double clock_ = 0; // simulated seconds since start, across scene loads
    // The frames' time steps added up: clock_ without the time spent in the background, which a
    // script's clock counts and a replay does not know.
    double playedSeconds_ = 0;
    double lastFrame_ = 0, frameStart_ = 0;
    int exitCode_ = 0;
    std::string version_;
    int replayScene_ = -1;
    std::unique_ptr<Replay> recording_; // the match being recorded
    std::vector<int> presses_;          // buttons pressed in this frame, for the recording
    std::unique_ptr<Replay> playback_;  // --replay
    size_t played_ = 0;                 // frames of it played
    uint64_t partedAt_ = 0;             // the first check that differed (0: none yet)
    bool midFrame_ = false;             // between the scene's clock moving on and the frame's end
    // The last replay kept, beside the profile; the match is kept in memory as it is played.
    std::string shelfPath_;
    Save saveState_ = Save::Unavailable;
    std::string saveError_, lastVersion_;
    std::unique_ptr<Replay> pendingPlayback_; // the last replay, to play from the end of this frame
    bool playingInGame_ = false;              // a playback the player started, not --replay
    // The application went to the background while a replay plays: the replay holds where it
    // is until it comes back (the match's own pauses are the recording's).
    bool watcherAway_ = false;
    std::vector<std::string> lookOnlyPrefs_; // see AppDescription
    bool startingPlayback_ = false;          // its scene loads: profile and random source come next
    bool leavingPlayback_ = false;           // it is over: the player's own profile with the next scene
    int returnScene_ = 0;                    // where a playback the player started goes back to
};

// Runs the loop to its end and returns the exit code.
int RunLoop(std::unique_ptr<AppLoop> loop);
// A file of the profile's folder was written at `path` (the browser copies the folder into
// lasting storage).
void ProfileSaved(const std::string& path);
// The run is over with this exit code, whether its loop ran or the game never started (the
// browser's page hears of it).
void RunEnded(int exitCode);

} // namespace eng
