#include "Platform.h"

#include "AdScreen.h"
#include "AdService.h"
#include "App.h"
#include "Audio.h"
#include "AudioSystem.h"
#include "FramePacing.h"
#include "Haptics.h"
#include "Input.h"
#include "Log.h"
#include "OutputFile.h"
#include "Renderer.h"
#include "Scene.h"
#include "Services.h"
#include "SpriteAtlas.h"
#include "TextCache.h"
#include "UiSystem.h"
#include "WindowIcon.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace eng {

namespace {

// The headless drawing surface, and the canvas that taps use.
constexpr int kHeadlessWidth = static_cast<int>(kReferenceCanvas.x);
constexpr int kHeadlessHeight = static_cast<int>(kReferenceCanvas.y);
constexpr float kReferenceWidth = kReferenceCanvas.x, kReferenceHeight = kReferenceCanvas.y;
// While minimised or in the background nothing is drawn; the loop idles at this rate.
constexpr int kBackgroundFps = 20;
// After the window changes (resized, uncovered, back from the background) this many frames are
// drawn whether or not their picture changed: the first of them may land in buffers the window
// is about to drop. A sixth of a second at 60 Hz.
constexpr int kFramesDrawnAfterWindowChange = 10;

// SDL falls back to drivers that show nothing when there is no display; a
// window on them would run unseen. Asking for one by SDL_VIDEODRIVER is the player's choice.
bool HasDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return true;
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// A scene switch frees the last scene's pages, texts and objects; the C
// library keeps such memory for itself unless asked to give it back.
void GiveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Decoded pages and the driver's textures are megabytes each. The C library
// maps blocks that large on their own and unmaps them when freed, but once
// one such block is freed it raises that bound to the block's size, so that
// the next scene's pages and decoding buffers land in the heap instead: the
// buffers freed after the upload then stay with the process (about 20 MB in
// a match). A fixed bound keeps every block of a megabyte or more on its own.
void MapLargeBlocksAlone() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

std::vector<std::string> FontFolders(const std::string& dataDir) {
    std::vector<std::string> folders{dataDir + "/Fonts"};
    if (char* base = SDL_GetBasePath()) {
        folders.push_back(std::string(base) + "data/Fonts");
        SDL_free(base);
    }
    folders.push_back("/usr/share/fonts/truetype/dejavu");
    return folders;
}

// The window (or the offscreen surface), drawing, input devices, sound and
// the advert stand-in.
// The device's vibration: the phone's motor in a browser, the rumble of every connected pad elsewhere.
class DeviceHaptics final : public Haptics {
  public:
    explicit DeviceHaptics(const std::map<SDL_JoystickID, SDL_GameController*>& pads) : pads_(pads) {}
    bool Available() const override {
#ifdef __EMSCRIPTEN__
        return EM_ASM_INT({ return typeof navigator.vibrate == 'function' ? 1 : 0; }) != 0;
#else
        for (const auto& [id, pad] : pads_)
            if (SDL_GameControllerHasRumble(pad)) return true;
        return false;
#endif
    }
    void Vibrate(float strength, int milliseconds) override {
        if (milliseconds <= 0 || !(strength > 0)) return;
#ifdef __EMSCRIPTEN__
        // The browser refuses a vibration before the page's first touch; that is no fault of ours.
        EM_ASM(
            {
                try {
                    if (typeof navigator.vibrate == 'function') navigator.vibrate($0);
                } catch (e) {
                }
            },
            milliseconds);
#else
        const auto level = Uint16(std::lround(std::min(strength, 1.0f) * 0xFFFF));
        for (const auto& [id, pad] : pads_) SDL_GameControllerRumble(pad, level, level, Uint32(milliseconds));
#endif
    }

  private:
    [[maybe_unused]] const std::map<SDL_JoystickID, SDL_GameController*>& pads_; // not in a browser
};

class SdlPlatform final : public Platform {
  public:
    SdlPlatform(const AppOptions& options, const AppDescription& app, Services& services)
        : options_(options), app_(app), services_(services), headless_(options.headless),
          ads_(services.DataDir()), adScreen_(ads_) {}
    ~SdlPlatform() override;

    bool Start(std::string& error);

    bool PollEvents(int& pauseChange) override;
    void BeginFrame(Scene& scene, float dt) override;
    void UpdateServices(Scene&, float dt) override {
        ads_.Update(dt);
        audio_.Frame();
    }
    void Draw(Scene& scene) override {
        presented_ = false;
        if (minimized_ || background_) return;
        // A picture the same as the one on the screen is neither drawn nor presented.
        if (!RenderFrame(scene, Renderer::FrameEnd::SkipIfShown)) return;
        SDL_RenderPresent(sdl_);
        presented_ = true;
    }
    void SceneLoaded(Scene& scene) override {
        scene_ = &scene;
        audio_.SceneLoaded();
        GiveBackFreedMemory();
    }
    void SceneUnloading(Scene&) override {
        ui_.SceneUnloading();
        texts_->Clear();
        // Atlas pages are loaded again as the next scene draws them, so it holds only the pages it uses.
        renderer_->ReleaseTextures();
        scene_ = nullptr;
    }
    void ScriptRan() override { ui_.Invalidate(); }
    void ApplicationPaused(bool paused) override {
        ui_.Invalidate();
        if (!paused) return;
        input_.ReleaseAll();
        input_.TakeFingerEvents(); // the interface lets go of them below, without taps
        ui_.ReleaseAll(scene_);
    }
    bool Screenshot(Scene& scene, const std::string& path, std::string& error) override;
    bool Tap(Scene& scene, Vec2 canvasPoint, std::string& error) override;
    bool Layout(Scene& scene, std::vector<DrawnWidget>& widgets, Vec2& surface, std::string& error) override;
    bool AdCommand(const std::string& command, std::string& error) override {
        return ads_.HandleCommand(command, error);
    }
    void HoldStick(const std::string& role, Vec2 deflection, bool touch) override {
        ui_.HoldStick(role, deflection, touch);
    }
    bool FocusCommand(bool focused, std::string&) override {
        WindowEvent(focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
        return true;
    }
    bool BackgroundCommand(bool background, std::string&) override {
        background_ = background;
        return true;
    }
    bool KeyCommand(const std::string& key, int down, std::string& error) override;
    bool FingerCommand(int kind, int id, Vec2 point, std::string& error) override;
    void PlaySticks(Vec2 move, Vec2 aim, int held, int touch) override {
        ui_.PlayStick(StickRole::Move, move, held & 1, touch & 1);
        ui_.PlayStick(StickRole::Aim, aim, held & 2, touch & 2);
    }
    void MuteInput(bool muted) override {
        muted_ = muted;
        ui_.SetOverlayOnly(muted);
    }
    bool TakeLeaveRequest() override { return std::exchange(leaveRequested_, false); }
    double IdleSeconds() const override { return idleSeconds_; }
    void OpenUrl(const std::string& url) {
        if (headless_) {
            LogInfo("open url (not opened when headless): " + url);
            return;
        }
        LogInfo("open url: " + url);
        if (SDL_OpenURL(url.c_str()) != 0) LogWarning("cannot open " + url + ": " + SDL_GetError());
    }
    void LimitFrame(double frameStart, int targetFps) override;
    void SetSafeArea(float left, float top, float right, float bottom) override {
        ui_.SetSafeInsets({left, top, right, bottom});
    }
    double NowSeconds() override {
        return static_cast<double>(SDL_GetPerformanceCounter()) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    }

  private:
    // The window gained or lost the focus, was minimised or came back.
    void WindowEvent(Uint8 event);
    // Background, minimised or without the focus: the game pauses, as a phone's does.
    int PauseChange();
    Vec2 Surface() const { return renderer_->OutputSize(); }
    // False when the frame was left out (see Renderer::FrameEnd).
    bool RenderFrame(Scene& scene, Renderer::FrameEnd end);
    void ToggleFullscreen();
    void OpenPad(int deviceIndex);
    void ClosePad(SDL_JoystickID id);

    AppOptions options_;
    bool muted_ = false; // a replay plays: the player's input reaches nothing
    bool leaveRequested_ = false;
    const AppDescription& app_;
    Services& services_;
    bool headless_;
    bool sdlStarted_ = false, audioStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Surface* target_ = nullptr; // the headless drawing surface
    SDL_Renderer* sdl_ = nullptr;
    SpriteAtlas atlas_;
    std::unique_ptr<PlatformAssetResolver> resolver_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<TextCache> texts_;
    InputState input_;
    UiSystem ui_;
    AudioSystem audio_;
    AdService ads_;
    AdScreen adScreen_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    DeviceHaptics haptics_{pads_};
    Scene* scene_ = nullptr;
    double idleSeconds_ = 0; // since a person last gave any input
    bool focused_ = true, minimized_ = false, background_ = false, reportedPause_ = false;
    bool presented_ = false; // the last frame reached the screen
    bool provided_ = false;
    FramePacer pacer_{0}; // vsync or not, known once the renderer is made
};

bool SdlPlatform::Start(std::string& error) {
    // A touch is a touch: SDL must not also turn it into a click, nor clicks into touches.
    // SIGINT and SIGTERM are the app loop's (see App.cpp): SDL's own handlers would swallow them
    // in a headless run, which reads no events.
    MapLargeBlocksAlone();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

    Uint32 systems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | (headless_ ? 0 : SDL_INIT_GAMECONTROLLER);
    if (SDL_Init(systems) != 0) {
        if (!headless_) {
            error = std::string("cannot start SDL: ") + SDL_GetError();
            return false;
        }
        // Headless drawing needs no video driver: the surface below is enough.
        LogWarning(std::string("no offscreen video: ") + SDL_GetError());
        if (SDL_Init(SDL_INIT_EVENTS) != 0) {
            error = std::string("cannot start SDL even without video: ") + SDL_GetError();
            return false;
        }
    }
    sdlStarted_ = true;
    if (!headless_ && !HasDisplay()) {
        error = std::string("no display found (SDL chose its '") + SDL_GetCurrentVideoDriver() +
                "' video driver): run with --headless to play without a window";
        return false;
    }
    IMG_Init(IMG_INIT_PNG);
    if (TTF_Init() != 0) LogWarning(std::string("no text rendering: ") + TTF_GetError());

    if (headless_) {
        // A given window size lets a script see the game on another screen shape (2400x1080 phones).
        const int w = options_.windowGiven ? options_.windowWidth : kHeadlessWidth;
        const int h = options_.windowGiven ? options_.windowHeight : kHeadlessHeight;
        target_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl_ = target_ ? SDL_CreateSoftwareRenderer(target_) : nullptr;
    } else {
        Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#ifndef __EMSCRIPTEN__
        // SDL's OpenGL ES renderer on an ES 3 context, so that the world's
        // sprites can go to the driver themselves (Renderer.h). Where there
        // is none SDL picks another renderer; SDL_RENDER_DRIVER in the
        // environment still overrides the choice.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        flags |= SDL_WINDOW_OPENGL;
#endif
        window_ = SDL_CreateWindow(app_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options_.windowWidth, options_.windowHeight, flags);
        if (!window_) {
            error = std::string("cannot open the window: ") + SDL_GetError();
            return false;
        }
        SDL_SetWindowMinimumSize(window_, 480, 270);
#ifndef __EMSCRIPTEN__
        if (!app_.windowIcon.empty()) {
            std::string why;
            if (SurfacePtr icon = LoadWindowIcon(services_.DataDir(), app_.windowIcon, why))
                SDL_SetWindowIcon(window_, icon.get());
            else
                LogWarning("the window has no icon: " + why);
        }
#endif
        // Presents wait for the display's refresh where the driver can: no frame is drawn that
        // the screen would never show.
        sdl_ = SDL_CreateRenderer(
            window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
        if (!sdl_) {
            LogWarning(std::string("no accelerated renderer, drawing in software: ") + SDL_GetError());
            sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        SDL_RendererInfo info;
        if (sdl_ && SDL_GetRendererInfo(sdl_, &info) == 0) {
            int refreshHz = 0;
            if (info.flags & SDL_RENDERER_PRESENTVSYNC) {
                SDL_DisplayMode mode;
                const int display = SDL_GetWindowDisplayIndex(window_);
                // A display that does not say its refresh is taken as the common 60 Hz.
                refreshHz =
                    display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                        ? mode.refresh_rate
                        : 60;
            }
            pacer_ = FramePacer(refreshHz);
            LogInfo(std::string("renderer: ") + info.name +
                    (refreshHz ? ", presents wait for the display (" + std::to_string(refreshHz) + " Hz)"
                               : ", no vsync: frames are paced by sleeping"));
        }
    }
    if (!sdl_) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return false;
    }

    const std::string& dataDir = services_.DataDir();
    if (!atlas_.Load(dataDir + "/Atlases", error, dataDir)) return false;
    if (!atlas_.Present()) LogInfo("no atlas in " + dataDir + "/Atlases: sprites are drawn as white squares");
    resolver_ = std::make_unique<PlatformAssetResolver>(
        atlas_, [this](const std::string& name) { return audio_.ResolveClip(name); });

    renderer_ = std::make_unique<Renderer>(sdl_, atlas_);
    fonts_ = std::make_unique<FontLibrary>(FontFolders(dataDir));
    texts_ = std::make_unique<TextCache>(sdl_, *fonts_);
    ui_.SetOverlay(&adScreen_);
    ui_.SetBindings(app_.bindings);
    std::string bindingError;
    if (!input_.SetBindings(app_.bindings, bindingError)) LogWarning(bindingError);
    audio_.Start(headless_, dataDir);
    audioStarted_ = true;

    services_.SetAssets(resolver_.get());
    services_.Provide<SpriteAtlas>(&atlas_);
    services_.Provide<AudioSystem>(&audio_);
    services_.Provide<AudioBackend>(&audio_.Backend());
    services_.Provide<AdService>(&ads_);
    services_.Provide<Haptics>(&haptics_);
    services_.SetUrlOpener([this](const std::string& url) { OpenUrl(url); });
    provided_ = true;
    return true;
}

SdlPlatform::~SdlPlatform() {
    if (provided_) {
        services_.SetAssets(nullptr);
        services_.Provide<SpriteAtlas>(nullptr);
        services_.Provide<AudioSystem>(nullptr);
        services_.Provide<AudioBackend>(nullptr);
        services_.Provide<AdService>(nullptr);
        services_.Provide<Haptics>(nullptr);
        services_.SetUrlOpener({});
    }
    ui_.SetOverlay(nullptr);
    if (audioStarted_) audio_.Stop();
    adScreen_.Release();
    texts_.reset();
    renderer_.reset();
    fonts_.reset();
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    if (target_) SDL_FreeSurface(target_);
    if (sdlStarted_) {
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
}

void SdlPlatform::WindowEvent(Uint8 event) {
    // Uncovered, resized, shown again: what the window shows may be gone.
    if (renderer_) renderer_->ForgetShown(kFramesDrawnAfterWindowChange);
    switch (event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focused_ = false;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused_ = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        minimized_ = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
        minimized_ = false;
        break;
    default:
        break;
    }
}

int SdlPlatform::PauseChange() {
    const bool paused = background_ || minimized_ || !focused_;
    if (paused == reportedPause_) return 0;
    reportedPause_ = paused;
    return paused ? 1 : -1;
}

bool SdlPlatform::KeyCommand(const std::string& key, int down, std::string& error) {
    const SDL_Scancode code = SDL_GetScancodeFromName(key.c_str());
    if (code == SDL_SCANCODE_UNKNOWN) {
        error = "unknown key '" + key + "'";
        return false;
    }
    SDL_Event e{};
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    if (down != 0) {
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        input_.HandleEvent(e);
    }
    if (down <= 0) {
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        input_.HandleEvent(e);
    }
    return true;
}

bool SdlPlatform::FingerCommand(int kind, int id, Vec2 point, std::string& error) {
    if (!(point.x >= 0 && point.x <= kReferenceWidth && point.y >= 0 && point.y <= kReferenceHeight)) {
        error = "finger at [" + std::to_string(point.x) + ", " + std::to_string(point.y) +
                "] is off the 1920x1080 canvas";
        return false;
    }
    SDL_Event e{};
    e.type = kind > 0 ? SDL_FINGERDOWN : kind == 0 ? SDL_FINGERMOTION : SDL_FINGERUP;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = point.x / kReferenceWidth;
    e.tfinger.y = point.y / kReferenceHeight;
    e.tfinger.pressure = kind < 0 ? 0 : 1;
    input_.SetSurface(Surface(), {1, 1});
    if (input_.HandleEvent(e)) idleSeconds_ = 0;
    return true;
}

bool SdlPlatform::PollEvents(int& pauseChange) {
    pauseChange = 0;
    // Headless, the only window events are those a script sends.
    if (headless_) {
        pauseChange = PauseChange();
        return true;
    }
    Vec2 out = Surface();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    input_.SetSurface(out, {out.x / std::max(1, ww), out.y / std::max(1, wh)});

    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quit = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            background_ = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            background_ = false;
            renderer_->ForgetShown(kFramesDrawnAfterWindowChange);
            break;
        case SDL_WINDOWEVENT:
            WindowEvent(e.window.event);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            OpenPad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            ClosePad(e.cdevice.which);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // Every texture is remade on its next use, the advert's labels included.
            renderer_->ReleaseTextures();
            texts_->Clear();
            adScreen_.Release();
            break;
        default:
            if (input_.HandleEvent(e)) idleSeconds_ = 0;
            break;
        }
    }
    pauseChange = PauseChange();
    return !quit;
}

void SdlPlatform::BeginFrame(Scene& scene, float dt) {
    idleSeconds_ += dt;
    // A full-screen advert covers the interface: keys and pads reach nothing under it, as fingers don't.
    const bool covered = ads_.FullScreenAdShown();
    std::vector<InputAction> actions;
    for (InputAction a : input_.TakeActions()) {
        if (a.kind == InputAction::Kind::ToggleFullscreen)
            ToggleFullscreen();
        else if (!covered)
            actions.push_back(a);
    }
    StickInputs sticks;
    if (!covered) sticks = {input_.KeyMove(), input_.KeyAim(), input_.PadMove(), input_.PadAim()};
    std::vector<FingerEvent> fingers = input_.TakeFingerEvents();
    leaveRequested_ = input_.TakeLeaveKey() && muted_;
    // Fingers still reach an advert over a replay (the interface keeps none of them).
    if (muted_) actions.clear(), sticks = StickInputs{};
    const Vec2 surface = Surface();
    adScreen_.SetSurface(surface);
    // The game reads what its cameras show from here on in this frame.
    if (surface.x > 0 && surface.y > 0) {
        for (Component* c : scene.ComponentsOf<Camera>())
            static_cast<Camera*>(c)->aspect = surface.x / surface.y;
        for (Component* c : scene.ComponentsOf<Canvas>()) {
            auto* canvas = static_cast<Canvas*>(c);
            canvas->screenSize = surface;
            canvas->screenInsets = ui_.SafeInsets();
        }
    }
    ui_.BeginFrame(scene, surface, fingers, actions, sticks, dt);
}

bool SdlPlatform::RenderFrame(Scene& scene, Renderer::FrameEnd end) {
    renderer_->Batch().ResetCounters();
    renderer_->BeginFrame();
    renderer_->DrawWorld(scene);
    ui_.Draw(scene, *renderer_, *texts_);
    adScreen_.Draw(*renderer_, *fonts_);
    // Before the labels not drawn for a while go: the frame still draws with their textures.
    const bool drawn = renderer_->EndFrame(end);
    texts_->EndFrame();
    return drawn;
}

bool SdlPlatform::Screenshot(Scene& scene, const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "screenshot needs a file name";
        return false;
    }
    RenderFrame(scene, Renderer::FrameEnd::Offscreen);
    Vec2 size = Surface();
    int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot || SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) != 0) {
        error = std::string("screenshot: cannot read the frame: ") + SDL_GetError();
        if (shot) SDL_FreeSurface(shot);
        return false;
    }
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    OutputFile file;
    std::string why;
    bool ok = file.Open(path, why);
    if (ok) {
        SDL_RWops* rw = SDL_RWFromFP(file.Stream(), SDL_FALSE);
        ok = rw && IMG_SavePNG_RW(shot, rw, 1) == 0;
        if (!ok) why = "cannot write " + path + ": " + IMG_GetError();
        // A write that the PNG writer did not see fail shows when the file is closed.
        std::string closing;
        if (!file.Close(closing) && ok) {
            ok = false;
            why = closing;
        }
        // What is left of a PNG cut short would pass for a frame.
        if (!ok) std::filesystem::remove(path, ec);
    }
    if (!ok) error = "screenshot: " + why;
    SDL_FreeSurface(shot);
    return ok;
}

bool SdlPlatform::Layout(Scene& scene, std::vector<DrawnWidget>& widgets, Vec2& surface, std::string&) {
    surface = Surface();
    widgets = ui_.Measure(scene, surface, *texts_);
    const int below = static_cast<int>(widgets.size());
    for (DrawnWidget& w : adScreen_.Measure(*renderer_, *fonts_)) {
        if (w.frame >= 0) w.frame += below;
        widgets.push_back(std::move(w));
    }
    return true;
}

bool SdlPlatform::Tap(Scene& scene, Vec2 point, std::string& error) {
    if (!(point.x >= 0 && point.x <= kReferenceWidth && point.y >= 0 && point.y <= kReferenceHeight)) {
        error = "tap at [" + std::to_string(point.x) + ", " + std::to_string(point.y) +
                "] is off the 1920x1080 canvas";
        return false;
    }
    Vec2 surface = Surface();
    adScreen_.SetSurface(surface);
    ui_.Tap(scene, surface, {point.x * surface.x / kReferenceWidth, point.y * surface.y / kReferenceHeight});
    return true;
}

void SdlPlatform::LimitFrame(double frameStart, int targetFps) {
    if (minimized_ || background_) targetFps = std::min(targetFps, kBackgroundFps);
    const double sleep = pacer_.SleepSeconds(frameStart, NowSeconds(), targetFps, presented_);
    if (sleep > 0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
}

void SdlPlatform::ToggleFullscreen() {
    if (!window_) return;
    bool full =
        (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlPlatform::OpenPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads_.count(id)) {
        SDL_GameControllerClose(pad);
        return;
    }
    pads_[id] = pad;
    LogInfo(std::string("game controller: ") +
            (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
}

void SdlPlatform::ClosePad(SDL_JoystickID id) {
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    input_.PadRemoved(id);
}

} // namespace

std::unique_ptr<Platform> CreatePlatform(const AppOptions& options, const AppDescription& app,
                                         Services& services) {
    auto p = std::make_unique<SdlPlatform>(options, app, services);
    std::string error;
    if (!p->Start(error)) {
        LogError(error);
        return nullptr;
    }
    return p;
}

} // namespace eng
