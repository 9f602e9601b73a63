#pragma once
#include "Registry.h"
#include "TouchSettings.h"
#include "Ui.h"

// The touch options on the settings panel's control page: a floating movement stick, swapped sticks,
// the sticks' size, vibration and when the aim gets help, each stored under its own profile key the moment it
// changes. The labels follow the language.
class TouchOptions : public eng::Behaviour<TouchOptions> {
  public:
    eng::Ref<eng::Image> FloatingState, SwapState, VibrationState;
    eng::Ref<eng::Text> SizeValue, AssistValue;
    eng::Ref<eng::Text> FloatingLabel, SwapLabel, SizeLabel, VibrationLabel, AssistLabel;
    eng::Sprite StateActive, StateNotActive;
    int Language = 0; // the language the labels show

    void DeclareFields(eng::FieldVisitor& f) override;
    static void DeclareOperations(eng::OperationList<TouchOptions>& ops);
    void OnCreate() override;
    void Update() override;

    // Bound to the control page's buttons: 0 floating stick, 1 swapped sticks, 2 smaller sticks,
    // 3 larger sticks, 4 vibration, 5 less aim assist, 6 more; other indices do nothing.
    void ChangeTouch(int index);

  private:
    TouchSettings shown_;
    int shownLanguage_ = -1;

    void Show();
    void ShowSwitch(eng::Ref<eng::Image>& picture, bool on);
};
