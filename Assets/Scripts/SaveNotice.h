#pragma once
#include "Registry.h"
#include "Ui.h"

#include <string>

// A small line at the top of the screen while the player's coins and purchases cannot reach the
// disk (it is full, or the profile's folder refuses writes): without it they would be lost at quit
// with no word. It goes the moment a save goes through. Its words, in the player's language, are
// the language tables' texts named by the object: one for a full disk, one for any other refusal.
class SaveNotice : public eng::Behaviour<SaveNotice> {
  public:
    static constexpr eng::TraceRole kTraceRole = eng::TraceRole::Interface;
    eng::Ref<eng::GameObject> Box;
    eng::Ref<eng::Text> Label;
    std::string NoSpaceKey, OtherKey;

    void DeclareFields(eng::FieldVisitor& f) override;
    bool Validate(std::string& error) override;
    void OnCreate() override { Show(); }
    void Update() override { Show(); }

  private:
    void Show();
};
