#pragma once
// The game's keys and pad buttons, each pressing the first button of its list
// that is shown: the engine gets them from Main, the tests read them here.
#include "Input.h"

#include <vector>

// Which binding is which, in the order of GameBindings().
enum GameBinding { kBindingChangeGun, kBindingBack, kBindingStart };

inline std::vector<eng::ButtonBinding> GameBindings() {
    return {
        // Q, Tab or a pad's A or right shoulder changes the gun.
        {{"Q", "Tab"}, {"a", "rightshoulder"}, {"WeaponButton"}},
        // Esc, or a pad's Start or Back, closes the panel that is open as its own close button would;
        // a match's result panel, whose one way out is back to the menu, takes it there; with none
        // open it opens the settings.
        {{"Escape"},
         {"start", "back"},
         {"CloseSettings", "PlayClose", "CloseCharacters", "CloseGun", "LoseMenuButton", "WinMenuButton",
          "SettingsButton"}},
        // Enter starts a match from the menu (the map and mode panel first, then the match) and goes
        // back to the menu from a result panel.
        {{"Return", "Keypad Enter"}, {}, {"StartButton", "PlayButton", "LoseMenuButton", "WinMenuButton"}},
    };
}
