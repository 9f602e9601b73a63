#pragma once
#include "Registry.h"
#include "Ui.h"

#include <string>

// Makes the text label on its object write itself out like a typewriter:
// one letter every `letterDelay` seconds; a new text starts over.
class TextPro : public eng::Behaviour<TextPro> {
  public:
    float letterDelay = 0.1f;
    eng::Ref<eng::Text> textLabel;
    std::string fullText;

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;

    // Shows `newText` from its first letter, cutting off a reveal in progress.
    void ChangeText(const std::string& newText);

  private:
    void StartReveal();
    eng::Sequence AnimateText();
    // A new text handed over before this component's own creation step is the one to reveal.
    bool revealing_ = false;
};
