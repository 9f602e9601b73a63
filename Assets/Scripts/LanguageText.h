#pragma once
#include "Registry.h"
#include "Ui.h"

#include <string>
#include <vector>

// A label whose words the scene gives in both languages (Russian, English): it writes the
// profile's language on its own Text every frame, so a switch in the settings shows at once. A
// language we have no words for (a damaged profile) reads the Russian ones, as every label does.
class LanguageText : public eng::Behaviour<LanguageText> {
  public:
    std::vector<std::string> Texts; // Russian, English

    void DeclareFields(eng::FieldVisitor& f) override;
    bool Validate(std::string& error) override;
    void OnCreate() override { Write(); }
    void Update() override { Write(); }

  private:
    void Write();
};
