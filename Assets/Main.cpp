// The game's entry point: the engine's application loop over the game's
// scenes, with what the engine needs to know of the game.
#include "App.h"
#include "AutoPlayer.h"
#include "FirstRunLanguage.h"
#include "GameBindings.h"
#include "GameText.h"

int main(int argc, char** argv) {
    eng::AppDescription app;
    app.title = "Zombie Shooter";
    app.version = ZS_VERSION;
    app.organisation = "Vellamorn";
    app.application = "ZombieShooter";
    app.windowIcon = "Icons/window.png";
    app.bindings = GameBindings();
    app.replayScene = 1;
    app.lookOnlyPrefs = {"Language"};
    app.autopilot = [](bool playAlways) { return std::make_unique<AutoPlayer>(playAlways); };
    app.profileOpened = &FirstRunLanguage::Settle;
    app.textTables = GameText::Tables();
    return eng::RunApp(app, argc, argv);
}
