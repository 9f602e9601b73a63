#pragma once
#include "Registry.h"
#include "Ui.h"

// The game scene's fixed labels (settings panel and result panels) in the language tables' words;
// the language buttons of its settings store the language
// and write the texts again at once.
class GameLanguage : public eng::Behaviour<GameLanguage> {
  public:
    int Language = 0;
    eng::Ref<eng::Text> Sound, Video, Control, CloseSettings, ToMenu, About, Version, MusicOn, SoundOn,
        JoyOpacity, Blood, Effects, PostProcessing, LogoLose, LogoWin, ToMenu1, ToMenu2;

    void DeclareFields(eng::FieldVisitor& f) override;
    static void DeclareOperations(eng::OperationList<GameLanguage>& ops) {
        ops("Change", &GameLanguage::Change);
    }
    void OnCreate() override;

    void Change(int index);
};
