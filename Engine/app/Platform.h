#pragma once
// What a frame needs besides the scene: the window or the offscreen surface,
// drawing, input devices, sound and the ad stand-in. The application loop
// talks to one Platform; the automation interface drives it too.
#include "VectorMath.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class Scene;
class Services;
struct AppDescription;
struct DrawnWidget;

struct AppOptions {
    bool headless = false;
    bool fullscreen = false;
    int windowWidth = 1600, windowHeight = 900;
    bool windowGiven = false; // headless: the offscreen surface takes the window size instead of 1920x1080
    int fps = 120;            // headless frame rate (the fixed frame time is 1 / fps)
    uint64_t seed = 0;
    bool seedGiven = false;
    int firstScene = 0;
    std::string profilePath; // empty: the per-user data folder
    std::string dataDir;     // empty: the data folder built beside the binary
    std::string scriptPath;
    bool bot = false;       // --bot: the autoplay player takes the controls
    double seconds = 0;     // headless without a script: how long to run
    std::string tracePath;  // --trace: a hash of the simulated state, once a game second
    std::string recordPath; // --record: the match's replay goes there
    std::string replayPath; // --replay: plays that replay instead of the player
};

class Platform {
  public:
    virtual ~Platform() = default;

    // Reads the window's events; false when the player closed the game.
    // `pauseChange` is set to +1 (went to the background) or -1 (came back).
    virtual bool PollEvents(int& pauseChange) = 0;
    // Phase 1 of a frame: touches, mouse, keys and pads reach sticks and buttons.
    virtual void BeginFrame(Scene& scene, float dt) = 0;
    // Notifications of services that run on the main loop (the ad stand-in).
    virtual void UpdateServices(Scene& scene, float dt) = 0;
    virtual void Draw(Scene& scene) = 0;
    virtual void SceneLoaded(Scene& scene) = 0;
    virtual void SceneUnloading(Scene& scene) = 0;
    // The application went to the background or came back: held input is released.
    virtual void ApplicationPaused(bool paused) = 0;
    // Script commands ran at the start of the frame and may have changed the interface.
    virtual void ScriptRan() = 0;

    // Automation verbs that need the platform. Each returns false with a message when unavailable.
    virtual bool Screenshot(Scene& scene, const std::string& path, std::string& error) = 0;
    virtual bool Tap(Scene& scene, Vec2 canvasPoint, std::string& error) = 0;
    // What a frame drawn now would show where: the interface, then the advert over it.
    virtual bool Layout(Scene& scene, std::vector<DrawnWidget>& widgets, Vec2& surface, std::string& error) {
        (void)scene, (void)widgets, (void)surface;
        error = "layout needs a drawing surface";
        return false;
    }
    virtual bool AdCommand(const std::string& command, std::string& error) = 0;
    // A script holds a stick at a deflection; (0, 0) releases it. With `touch` it plays a finger
    // on a touch screen.
    virtual void HoldStick(const std::string& role, Vec2 deflection, bool touch) = 0;
    // The screen's cut-outs and rounded corners, in pixels from each edge (a phone's browser tells them).
    virtual void SetSafeArea(float, float, float, float) {}
    // The window system's events as a person's desktop sends them: the window
    // loses or gains the focus; it is read with the next frame's events.
    virtual bool FocusCommand(bool focused, std::string& error) {
        (void)focused;
        error = "this platform has no window focus";
        return false;
    }
    // The application goes to the background (a phone's home button) or comes back, as the
    // system tells it: read with the next frame's events, so the game pauses as it does for
    // the system (no frame of the scene runs meanwhile) and a recording keeps the pause.
    virtual bool BackgroundCommand(bool background, std::string& error) {
        (void)background;
        error = "this platform has no background";
        return false;
    }
    // A finger as a touch screen sends it, at a point of the 1920x1080 reference canvas:
    // `kind` 1 lands, 0 moves, -1 lifts; read with the next frame's events.
    virtual bool FingerCommand(int kind, int id, Vec2 canvasPoint, std::string& error) {
        (void)kind, (void)id, (void)canvasPoint;
        error = "this platform has no touch screen";
        return false;
    }
    // The player asked to leave what plays by itself (Escape, a phone's back key) while the
    // input was muted; each request is told once.
    virtual bool TakeLeaveRequest() { return false; }
    // A key as the keyboard sends it (SDL's key name): `down` 1 holds it down,
    // 0 lets it go, -1 presses and lets go at once.
    virtual bool KeyCommand(const std::string& key, int down, std::string& error) {
        (void)key, (void)down;
        error = "this platform has no keyboard";
        return false;
    }
    // A replay plays: the sticks read exactly these deflections from the next frame on, and the
    // player's own fingers, keys and pads reach nothing (muted) until it ends.
    // `held`: 1 the move stick is held, 2 the aim stick, 3 both; `touch` the same for the sticks a
    // finger on a touch screen held.
    virtual void PlaySticks(Vec2 move, Vec2 aim, int held, int touch) {
        (void)move, (void)aim, (void)held, (void)touch;
    }
    virtual void MuteInput(bool muted) { (void)muted; }
    // Seconds since a person last touched, clicked, typed or moved a pad.
    virtual double IdleSeconds() const { return 0; }

    // Time to wait before the next frame in a window (frame limiter), in seconds.
    virtual void LimitFrame(double frameStartSeconds, int targetFps) = 0;
    virtual double NowSeconds() = 0;
};

// Starts SDL, the window (or the headless surface), drawing, sound and the
// advert stand-in, and provides them in `services` for as long as it lives.
std::unique_ptr<Platform> CreatePlatform(const AppOptions& options, const AppDescription& app,
                                         Services& services);

} // namespace eng
