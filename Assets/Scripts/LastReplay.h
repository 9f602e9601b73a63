#pragma once
#include "Registry.h"
#include "Ui.h"

#include <string>

// The menu's way to the last replay the player kept: `PlayButton` shows only when that replay is
// whole and of this version, and its press plays it (the game comes back to the menu at its end).
// A replay of another version, or a damaged one, shows `Note` instead, saying why it cannot be
// played; "{recorded}" and "{version}" in its text stand for the two versions.
class LastReplay : public eng::Behaviour<LastReplay> {
  public:
    eng::Ref<eng::GameObject> PlayButton;
    eng::Ref<eng::Text> Note;
    std::string OtherVersionKey, UnreadableKey; // the note's texts in the language tables

    void DeclareFields(eng::FieldVisitor& f) override;
    static void DeclareOperations(eng::OperationList<LastReplay>& ops) { ops("Play", &LastReplay::Play); }
    void OnCreate() override;
    void Update() override { ShowNote(); }

    void Play();

  private:
    void Look();
    void ShowNote();
    int last_ = 0; // what the shelf said: a ReplayShelf::Last
    std::string recorded_, version_;
};
