#include "LanguageText.h"

#include "GameObject.h"
#include "Profile.h"

void LanguageText::DeclareFields(eng::FieldVisitor& f) {
    f("Texts", Texts);
}

bool LanguageText::Validate(std::string& error) {
    if (Texts.size() == 2) return true;
    error = "Texts needs the Russian and the English words";
    return false;
}

void LanguageText::Write() {
    eng::Text* label = GetComponent<eng::Text>();
    if (!label) return;
    const size_t column = Prefs().GetInt("Language") == 1 ? 1 : 0;
    if (column < Texts.size() && label->text != Texts[column]) label->SetText(Texts[column]);
}

ZS_REGISTER_COMPONENT(LanguageText);
