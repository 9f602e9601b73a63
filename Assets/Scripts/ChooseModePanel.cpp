#include "ChooseModePanel.h"

#include "GameText.h"
#include "Profile.h"

void ChooseModePanel::DeclareFields(eng::FieldVisitor& f) {
    f("_id", _id);
    f("GameModesCount", GameModesCount);
    f.LookOnly("Language", Language);
    f.Optional("ModeName", ModeName);
}

void ChooseModePanel::DeclareOperations(eng::OperationList<ChooseModePanel>& ops) {
    ops("Next", &ChooseModePanel::Next);
    ops("Back", &ChooseModePanel::Back);
    ops("ChooseMode", &ChooseModePanel::ChooseMode);
}

void ChooseModePanel::OnCreate() {
    // The mode of the last match stays chosen; a stored mode the menu does not offer (a damaged
    // profile) gives way to the scene's starting mode, or the first one.
    const int stored = Prefs().GetInt("Mode");
    if (stored >= 0 && stored <= GameModesCount)
        _id = stored;
    else if (_id < 0 || _id > GameModesCount)
        _id = 0;
    Language = Prefs().GetInt("Language");
    Initialize();
    ChooseMode();
}

void ChooseModePanel::Update() {
    Language = Prefs().GetInt("Language");
    if (Language != shownLanguage_) Initialize();
}

void ChooseModePanel::Initialize() {
    shownLanguage_ = Language;
    // Each mode's name is "mode.<index>" in the language tables.
    if (_id < 0 || !ModeName) return;
    ModeName->SetText(GameText::Say(Services(), Language, "mode." + std::to_string(_id)));
}

void ChooseModePanel::Next() {
    _id = _id + 1 > GameModesCount ? 0 : _id + 1;
    Initialize();
    ChooseMode();
}

void ChooseModePanel::Back() {
    _id -= 1;
    if (_id < 0) _id = GameModesCount;
    Initialize();
    ChooseMode();
}

void ChooseModePanel::ChooseMode() {
    Prefs().SetInt("Mode", _id);
}

ZS_REGISTER_COMPONENT(ChooseModePanel);
