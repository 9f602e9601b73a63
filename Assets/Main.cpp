// The game's entry point: the engine's application loop over the game's
// scenes, with what the engine needs to know of the game.
#include "App.h"

int main(int argc, char** argv) {
    eng::AppDescription app;
    app.title = "Zombie Shooter";
    app.organisation = "Vellamorn";
    app.application = "ZombieShooter";
    app.bindings = {
        // Q, Tab or a pad's A or right shoulder changes the gun.
        {{"Q", "Tab"}, {"a", "rightshoulder"}, {"WeaponButton"}},
        // Esc or Start closes an open panel, otherwise opens the settings.
        {{"Escape"}, {"start"}, {"SettingsClose", "SettingsButton"}},
        // Enter starts a match from the menu.
        {{"Return", "Keypad Enter"}, {}, {"StartButton", "PlayButton"}},
    };
    return eng::RunApp(app, argc, argv);
}
