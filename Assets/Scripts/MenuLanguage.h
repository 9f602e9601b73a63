#pragma once
#include "Registry.h"
#include "Ui.h"

// The menu scene's fixed labels in the language tables' words; its language buttons
// store the language and write the texts again at once.
class MenuLanguage : public eng::Behaviour<MenuLanguage> {
  public:
    static constexpr eng::TraceRole kTraceRole = eng::TraceRole::Interface;
    int Language = 0;
    eng::Ref<eng::Text> PlayButton, SettingsButton, Sound, Video, Control, CloseSettings, Music, SFX,
        PostProcessing, Blood, Effects, JoyOpacity, About, Version, BackMap, NextMap, PistolButton, ArButton,
        KnifeButton, CloseGun, AdButton, CloseCharacters, ChangeGunsButtons, StartButton;

    void DeclareFields(eng::FieldVisitor& f) override;
    static void DeclareOperations(eng::OperationList<MenuLanguage>& ops) {
        ops("Change", &MenuLanguage::Change);
    }
    void OnCreate() override;

    void Change(int index);
};
