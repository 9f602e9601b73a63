#pragma once
#include "Registry.h"
#include "Ui.h"

// The coin balance on the main menu, so a player sees what the shops and the rewarded advert
// changed. Coins that come in show as a gain ("+10") beside it for a moment. Behind a full-screen
// advert the balance waits: the gain shows once the advert is gone, where the player sees it.
class MenuBalance : public eng::Behaviour<MenuBalance> {
  public:
    eng::Ref<eng::Text> Balance, Gain;
    float GainSeconds = 1.6f; // how long a gain ("menu.coinGain" of the language tables) stays up

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void Update() override;

  private:
    int shown_ = 0;
    float gainLeft_ = 0;
};
