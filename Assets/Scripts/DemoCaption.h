#pragma once
#include "Registry.h"

// The caption over the idle menu's demonstration match ("Demo — tap to play"): the autoplay player
// shows it while it plays one and takes it away the moment a person touches the game. Its words,
// in the player's language, are the object's own label.
class DemoCaption : public eng::Behaviour<DemoCaption> {
  public:
    void Show(bool shown);
};
