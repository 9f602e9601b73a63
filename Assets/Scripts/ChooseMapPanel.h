#pragma once
#include "Registry.h"
#include "Ui.h"

// Picks the map of the next match and stores it at once under "Map"; the
// choice wraps round in both directions and opens on the stored map.
class ChooseMapPanel : public eng::Behaviour<ChooseMapPanel> {
  public:
    int _id = 0;
    int MapCount = 2; // the highest map index, not the number of maps
    int Language = 0;
    eng::Ref<eng::Text> MapName;
    eng::Ref<eng::Image> MapPreview;
    eng::Sprites MapSprites;

    void DeclareFields(eng::FieldVisitor& f) override;
    static void DeclareOperations(eng::OperationList<ChooseMapPanel>& ops);
    bool Validate(std::string& error) override;

    void OnCreate() override;
    void Update() override;

    void Initialize();
    void Next();
    void Back();
    void ChooseMap();

  private:
    // The language the labels were last written in: a language switch redraws them.
    int shownLanguage_ = 0;
};
