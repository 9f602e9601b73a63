#pragma once
#include "Registry.h"
#include "Ui.h"

#include <string>

// A label that shows one text of the language tables, by its name (`Key`): it writes the
// profile's language on its own Text every frame, so a switch in the settings shows at once.
class LanguageText : public eng::Behaviour<LanguageText> {
  public:
    static constexpr eng::TraceRole kTraceRole = eng::TraceRole::Interface;
    std::string Key;

    void DeclareFields(eng::FieldVisitor& f) override;
    bool Validate(std::string& error) override;
    void OnCreate() override { Write(); }
    void Update() override { Write(); }

  private:
    void Write();
};
