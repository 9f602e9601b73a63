/*
 * Offers the last kept replay, or a note on why it cannot be played. Look asks the replay shelf
 * and stores its answer; ShowNote turns that stored answer into text every frame, so a language
 * switch reaches the note without asking the shelf again.
 */
#include "LastReplay.h"

#include "GameObject.h"
#include "GameText.h"
#include "ReplayShelf.h"
#include "Services.h"

void LastReplay::DeclareFields(eng::FieldVisitor& f) {
    f("PlayButton", PlayButton);
    f("Note", Note);
    f("OtherVersionKey", OtherVersionKey);
    f("UnreadableKey", UnreadableKey);
}

void LastReplay::OnCreate() {
    Look();
}

void LastReplay::Play() {
    auto* shelf = Services().Find<eng::ReplayShelf>();
    // A successful start needs nothing more here; a missing shelf or a refusal falls through to a
    // fresh look.
    if (shelf && shelf->PlayLast()) return;
    Look(); // it changed since the menu opened: say why it cannot be played now
}

void LastReplay::Look() {
    using Last = eng::ReplayShelf::Last;
    auto* shelf = Services().Find<eng::ReplayShelf>();
    // Without a shelf the state is None, which hides both button and note.
    const Last last = shelf ? shelf->LastReplay() : Last::None;
    last_ = static_cast<int>(last);
    if (shelf) recorded_ = shelf->LastVersion(), version_ = shelf->Version();
    if (PlayButton) PlayButton->SetActive(last == Last::Playable);
    ShowNote();
}

void LastReplay::ShowNote() {
    if (!Note) return;
    using Last = eng::ReplayShelf::Last;
    const Last last = static_cast<Last>(last_);
    const bool shown = last == Last::OtherVersion || last == Last::Unreadable;
    if (Note->gameObject().ActiveSelf() != shown) Note->gameObject().SetActive(shown);
    if (!shown) return;
    const std::string& pattern =
        GameText::Say(*this, last == Last::OtherVersion ? OtherVersionKey : UnreadableKey);
    // Fills "{recorded}" first, then "{version}" in that result.
    const std::string words =
        GameText::Fill(GameText::Fill(pattern, "recorded", recorded_), "version", version_);
    if (Note->text != words) Note->SetText(words);
}
ZS_REGISTER_COMPONENT(LastReplay);
