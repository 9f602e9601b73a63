/*
 * Steps an index through the maps, shows the chosen map's name and picture, and keeps the choice
 * in the profile. Creation, Next and Back each settle _id first, then redraw through Initialize
 * and store through ChooseMap. Update polls the stored language and redraws only when it differs
 * from the one last drawn.
 */
#include "ChooseMapPanel.h"

#include "GameText.h"
#include "Profile.h"

void ChooseMapPanel::DeclareFields(eng::FieldVisitor& f) {
    f("_id", _id);
    f("MapCount", MapCount);
    f.LookOnly("Language", Language);
    f.Optional("MapName", MapName);
    f.Optional("MapPreview", MapPreview);
    f("MapSprites", MapSprites);
}

void ChooseMapPanel::DeclareOperations(eng::OperationList<ChooseMapPanel>& ops) {
    ops("Initialize", &ChooseMapPanel::Initialize);
    ops("Next", &ChooseMapPanel::Next);
    ops("Back", &ChooseMapPanel::Back);
    ops("ChooseMap", &ChooseMapPanel::ChooseMap);
}

bool ChooseMapPanel::Validate(std::string& error) {
    // Indices run from 0 to MapCount inclusive, so a MapCount of 2 needs three sprites; extra ones
    // are accepted.
    if (MapCount < 0 || static_cast<int>(MapSprites.size()) < MapCount + 1) {
        error = "MapSprites needs a preview for every map up to MapCount";
        return false;
    }
    return true;
}

void ChooseMapPanel::OnCreate() {
    // The map of the last match stays chosen; a stored map the menu does not offer (a damaged
    // profile) gives way to the first one.
    _id = Prefs().GetInt("Map");
    if (_id < 0 || _id > MapCount) _id = 0;
    Language = Prefs().GetInt("Language");
    Initialize();
    // Stores the index even if it was just corrected, so a damaged entry is replaced without the
    // player touching the panel.
    ChooseMap();
}

void ChooseMapPanel::Update() {
    Language = Prefs().GetInt("Language");
    if (Language != shownLanguage_) Initialize();
}

void ChooseMapPanel::Initialize() {
    shownLanguage_ = Language;
    // Each map's name is "map.<index>" in the language tables.
    if (_id >= 0 && MapName)
        MapName->SetText(GameText::Say(Services(), Language, "map." + std::to_string(_id)));
    if (MapPreview && _id >= 0 && _id < static_cast<int>(MapSprites.size()))
        MapPreview->sprite = MapSprites[_id];
}

void ChooseMapPanel::Next() {
    // With MapCount 2 the steps are 0, 1, 2 and back to 0.
    _id = _id + 1 > MapCount ? 0 : _id + 1;
    Initialize();
    ChooseMap();
}

void ChooseMapPanel::Back() {
    _id -= 1;
    if (_id < 0) _id = MapCount;
    Initialize();
    ChooseMap();
}

void ChooseMapPanel::ChooseMap() {
    Prefs().SetInt("Map", _id);
}

ZS_REGISTER_COMPONENT(ChooseMapPanel);
