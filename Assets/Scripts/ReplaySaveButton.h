#pragma once
#include "Registry.h"
#include "ReplayShelf.h"
#include "Ui.h"

#include <string>

// "Save replay" on a result panel: keeps the match just played as the last replay, beside the
// profile. Its label says, in the profile's language, whether it was kept or could not be (then it
// may be tried again); a match kept is not written twice. Where nothing can be kept (the browser,
// the idle demonstration, a replay playing) the button goes, and the panel's window closes up over
// its row: `Window` shrinks by `RowHeight` and each of `Lowered` moves down by it.
class ReplaySaveButton : public eng::Behaviour<ReplaySaveButton> {
  public:
    eng::Ref<eng::Text> Label;
    std::string SaveKey, SavedKey, FailedKey; // the labels' texts in the language tables
    eng::Ref<eng::RectTransform> Window;
    eng::Refs<eng::RectTransform> Lowered;
    float RowHeight = 0;

    void DeclareFields(eng::FieldVisitor& f) override;
    static void DeclareOperations(eng::OperationList<ReplaySaveButton>& ops) {
        ops("Save", &ReplaySaveButton::Save);
    }
    void OnCreate() override { Show(); }
    void Update() override { Show(); }

    void Save();

  private:
    void Show();
    void CloseUp();
    bool closedUp_ = false;
};
