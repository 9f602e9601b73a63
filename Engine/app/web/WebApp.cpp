// The browser's side of the application loop. The page's animation frames drive the frames; a
// hidden page pauses the game at once, as a phone's background does (the browser sends no more
// frames to notice it in); profile saves are copied into the browser's lasting storage
// (web/platform.js); the page can hand the automation more script lines while the game runs.
#include "AppLoop.h"
#include "Log.h"
#include "Profile.h"
#include "Services.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <string>

namespace eng {

namespace {

AppLoop* gLoop = nullptr;
bool gFirstFrameShown = false;
// The game is away while the page is hidden or the phone is held upright (the page asks to turn it).
bool gHidden = false, gUpright = false;

void FollowAway() {
    const bool away = gHidden || gUpright;
    gLoop->SetAway(away);
    if (away)
        emscripten_pause_main_loop();
    else
        emscripten_resume_main_loop();
}

// A headless run has no screen to wait for: each animation frame steps as many fixed frames as fit
// in this much of the page's time, and gives the page its turn.
constexpr double kHeadlessSliceMs = 30;

// One step of the loop; false once the run is over (and the loop gone).
bool StepOnce() {
    if (!gLoop->Step()) {
        emscripten_cancel_main_loop();
        const int exitCode = gLoop->Finish();
        delete gLoop;
        gLoop = nullptr;
        RunEnded(exitCode);
        return false;
    }
    return true;
}

void Frame(void*) {
    if (gLoop->Headless()) {
        const double start = emscripten_get_now();
        while (emscripten_get_now() - start < kHeadlessSliceMs)
            if (!StepOnce()) return;
    } else if (!StepOnce())
        return;
    if (!gFirstFrameShown) {
        gFirstFrameShown = true;
        EM_ASM({
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
    }
}

EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (!gLoop) return EM_FALSE;
    gHidden = event->hidden;
    FollowAway();
    return EM_FALSE;
}

} // namespace

int RunLoop(std::unique_ptr<AppLoop> loop) {
    gLoop = loop.release();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChanged);
    // 0 frames per second: one frame per animation frame of the page. main returns at once and
    // the runtime stays up for the loop.
    emscripten_set_main_loop_arg(Frame, nullptr, 0, false);
    return 0;
}

void RunEnded(int exitCode) {
    LogInfo("the game ended with code " + std::to_string(exitCode));
    EM_ASM(
        {
            if (Module.onGameEnded) Module.onGameEnded($0);
        },
        exitCode);
}

void ProfileSaved(const std::string& path) {
    EM_ASM(
        {
            if (Module.zsProfileStore) Module.zsProfileStore.save(UTF8ToString($0));
        },
        path.c_str());
}

} // namespace eng

// The page saves the profile when it is closing (web/platform.js): a change made in the last
// frames is then on its way to the browser's storage before the page goes.
extern "C" EMSCRIPTEN_KEEPALIVE void zs_save_profile() {
    if (!eng::gLoop) return;
    // The player's own profile, not the copy a replay or the demonstration plays on; a replay
    // page has no profile file of its own to save.
    eng::Profile& prefs = eng::gLoop->RunServices().LastingPrefs();
    if (prefs.HasFile() && prefs.Dirty() && prefs.Save()) eng::ProfileSaved(prefs.Path());
}

// An integer of the profile, for the page's own notices (their language); 0 when absent or
// while no game runs.
extern "C" EMSCRIPTEN_KEEPALIVE int zs_profile_int(const char* key) {
    if (!eng::gLoop || !key) return 0;
    return eng::gLoop->RunServices().LastingPrefs().GetInt(key);
}

// The page's orientation (web/shell.html): held upright, the match pauses under the note to turn it.
extern "C" EMSCRIPTEN_KEEPALIVE void zs_set_upright(int upright) {
    if (!eng::gLoop || eng::gUpright == (upright != 0)) return;
    eng::gUpright = upright != 0;
    eng::FollowAway();
}

// The screen's cut-outs and rounded corners, in canvas pixels from each edge (web/shell.html).
extern "C" EMSCRIPTEN_KEEPALIVE void zs_set_safe_area(int left, int top, int right, int bottom) {
    if (eng::gLoop) eng::gLoop->SetSafeArea(float(left), float(top), float(right), float(bottom));
}

// Script lines from the page (web/platform.js), their times counted from now; 0 when taken.
extern "C" EMSCRIPTEN_KEEPALIVE int zs_add_script(const char* text) {
    if (!eng::gLoop) return 1;
    std::string error;
    if (eng::gLoop->AddScript(text ? text : "", error)) return 0;
    eng::LogError("script from the page: " + error);
    return 1;
}
