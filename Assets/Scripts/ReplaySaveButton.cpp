/*
 * Polls the replay shelf's save state and turns it into a label, or into a single collapse of the
 * row. `Save` only forwards the press; the label follows at the next `Show`.
 */
#include "ReplaySaveButton.h"

#include "GameObject.h"
#include "GameText.h"
#include "Services.h"

void ReplaySaveButton::DeclareFields(eng::FieldVisitor& f) {
    f("Label", Label);
    f("SaveKey", SaveKey);
    f("SavedKey", SavedKey);
    f("FailedKey", FailedKey);
    f.Optional("Window", Window);
    f("Lowered", Lowered);
    f("RowHeight", RowHeight);
}

void ReplaySaveButton::Save() {
    auto* shelf = Services().Find<eng::ReplayShelf>();
    if (shelf && !shelf->Playing()) shelf->SaveMatch();
}

void ReplaySaveButton::Show() {
    const auto* shelf = Services().Find<eng::ReplayShelf>();
    using Save = eng::ReplayShelf::Save;
    // No shelf and a replay playing both count as `Unavailable`, so either one closes the row.
    const Save state = shelf && !shelf->Playing() ? shelf->SaveState() : Save::Unavailable;
    // A match kept stays kept: the button goes only when there never was one to keep.
    if (state == Save::Unavailable) {
        CloseUp();
        return;
    }
    const std::string& key = state == Save::Saved ? SavedKey : state == Save::Failed ? FailedKey : SaveKey;
    const std::string& words = GameText::Say(*this, key);
    if (Label && Label->text != words) Label->SetText(words);
}

void ReplaySaveButton::CloseUp() {
    // The shifts below are relative: a second pass would take off `RowHeight` again. The flag is
    // never reset, so the collapse is final.
    if (closedUp_) return;
    closedUp_ = true;
    gameObject().SetActive(false);
    if (Window) Window->sizeDelta.y -= RowHeight;
    for (auto& rect : Lowered.items)
        if (rect) rect->anchoredPosition.y -= RowHeight;
}

ZS_REGISTER_COMPONENT(ReplaySaveButton);
