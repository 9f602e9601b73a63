/*
 * Mirrors the profile's last save trouble in the box and its label, writing to either one only
 * when it differs from what is wanted.
 */
#include "SaveNotice.h"

#include "GameObject.h"
#include "GameText.h"
#include "Profile.h"

void SaveNotice::DeclareFields(eng::FieldVisitor& f) {
    f("Box", Box);
    f("Label", Label);
    f("NoSpaceKey", NoSpaceKey);
    f("OtherKey", OtherKey);
}

bool SaveNotice::Validate(std::string& error) {
    // One empty name is enough to fail, since either kind of trouble may need its words.
    if (!NoSpaceKey.empty() && !OtherKey.empty()) return true;
    error = "NoSpaceKey and OtherKey need the names of texts";
    return false;
}

void SaveNotice::Show() {
    // A replay's or a demonstration's store is never saved, so it never shows the notice.
    using Trouble = eng::Profile::SaveTrouble;
    const Trouble trouble = Prefs().LastSaveTrouble();
    const bool shown = trouble != Trouble::None;
    if (Box && Box->ActiveSelf() != shown) Box->SetActive(shown);
    // Without trouble the label keeps its old words; they are compared again when trouble returns.
    if (!shown || !Label) return;
    const std::string& text = GameText::Say(*this, trouble == Trouble::NoSpace ? NoSpaceKey : OtherKey);
    if (Label->text != text) Label->SetText(text);
}

ZS_REGISTER_COMPONENT(SaveNotice);
