#pragma once
#include "Registry.h"
#include "Ui.h"

// The chosen character beside the main menu's coin balance, so the player sees who goes into the
// next match; it follows a choice made in the character shop at once. A stored character without
// a picture (a damaged profile) leaves the picture as it is.
class MenuCharacter : public eng::Behaviour<MenuCharacter> {
  public:
    eng::Ref<eng::Image> Portrait;
    eng::Sprites Portraits; // one per character index

    void DeclareFields(eng::FieldVisitor& f) override;
    bool Validate(std::string& error) override;
    void OnCreate() override { Show(); }
    void Update() override { Show(); }

  private:
    void Show();
    int shown_ = -1;
};
