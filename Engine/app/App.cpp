#include "App.h"
#include "AppLoop.h"

#include <memory>

namespace eng {

int RunApp(const AppDescription& app, int argc, char** argv) {
    auto loop = std::make_unique<AppLoop>();
    int exitCode = 0;
    if (!loop->Start(app, argc, argv, exitCode)) {
        RunEnded(exitCode);
        return exitCode;
    }
    return RunLoop(std::move(loop));
}

#ifndef __EMSCRIPTEN__
// The browser runs the loop itself (app/web/WebApp.cpp); everywhere else it is ours.
int RunLoop(std::unique_ptr<AppLoop> loop) {
    while (loop->Step()) loop->WaitForNextFrame();
    return loop->Finish();
}

void ProfileSaved(const std::string&) {}
void RunEnded(int) {}
#endif

} // namespace eng
