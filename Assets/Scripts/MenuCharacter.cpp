/*
 * Keeps the menu portrait matched to the character stored in the profile.
 */
#include "MenuCharacter.h"

#include "Profile.h"

void MenuCharacter::DeclareFields(eng::FieldVisitor& f) {
    f("Portrait", Portrait);
    f("Portraits", Portraits);
}

bool MenuCharacter::Validate(std::string& error) {
    if (!Portraits.empty()) return true;
    error = "Portraits needs a picture for every character";
    return false;
}

void MenuCharacter::Show() {
    const int character = Prefs().GetInt("Character");
    // The range check comes before the index is used; since shown_ starts at -1, character 0 also
    // counts as a change and gets drawn.
    if (character == shown_ || character < 0 || character >= static_cast<int>(Portraits.size())) return;
    shown_ = character;
    if (Portrait) Portrait->sprite = Portraits[static_cast<size_t>(character)];
}

ZS_REGISTER_COMPONENT(MenuCharacter);
