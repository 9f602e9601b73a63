/*
 * Keeps the Text on the same object in step with the language tables.
 */
#include "LanguageText.h"

#include "GameObject.h"
#include "GameText.h"

void LanguageText::DeclareFields(eng::FieldVisitor& f) {
    f("Key", Key);
}

bool LanguageText::Validate(std::string& error) {
    if (!Key.empty()) return true;
    error = "Key needs the name of a text";
    return false;
}

void LanguageText::Write() {
    eng::Text* label = GetComponent<eng::Text>();
    if (!label) return;
    const std::string& text = GameText::Say(*this, Key);
    // Comparing first spares the label a rewrite in frames where nothing changed.
    if (label->text != text) label->SetText(text);
}

ZS_REGISTER_COMPONENT(LanguageText);
