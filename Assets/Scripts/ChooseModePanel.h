#pragma once
#include "Registry.h"
#include "Ui.h"

// Picks the mode of the next match and stores it at once under "Mode"; the
// choice wraps round in both directions and opens on the stored mode.
class ChooseModePanel : public eng::Behaviour<ChooseModePanel> {
  public:
    int _id = 0;            // the mode on show; the scene's value stands in for a stored mode out of range
    int GameModesCount = 2; // the highest mode index, not the number of modes
    int Language = 0;
    eng::Ref<eng::Text> ModeName;

    void DeclareFields(eng::FieldVisitor& f) override;
    static void DeclareOperations(eng::OperationList<ChooseModePanel>& ops);

    void OnCreate() override;
    void Update() override;

    void Next();
    void Back();
    void ChooseMode();

  private:
    // The language the labels were last written in: a language switch redraws them.
    int shownLanguage_ = 0;
    void Initialize();
};
