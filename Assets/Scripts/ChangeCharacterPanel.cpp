/*
 * Shows one character at a time and lets a single button buy or choose it. The profile holds the
 * lasting state: OnCreate loads ownership, choice and coins from it, and Choose writes each change
 * back in the same call. Next, Back and Choose end their changes with Initialize, which redraws
 * the picture, description and button label for id. Update rereads coins and language every frame,
 * so changes made elsewhere in the profile appear here too.
 */
#include "ChangeCharacterPanel.h"

#include "GameText.h"
#include "Log.h"
#include "Profile.h"
#include "TextPro.h"

#include <string_view>

namespace {
std::string BoughtKey(int index) {
    return "boughtCharacter" + std::to_string(index);
}
} // namespace

void ChangeCharacterPanel::DeclareFields(eng::FieldVisitor& f) {
    f.Optional("PanelAnimator", PanelAnimator);
    f("ChoosedCharacter", ChoosedCharacter);
    f("id", id);
    f("Coins", Coins);
    f.LookOnly("Language", Language);
    f("BoughtedCharacters", BoughtedCharacters);
    f.Optional("CharacterPreview", CharacterPreview);
    f("Characters", Characters);
    f.Optional("ChooseButtonText", ChooseButtonText);
    f.Optional("txtPro", txtPro);
    f.Optional("CoinsCounter", CoinsCounter);
    sounds.Declare(f);
    f.Optional("CoinsShake", CoinsShake);
    f.Optional("ActionPriceTag", ActionPriceTag);
}

void ChangeCharacterPanel::DeclareOperations(eng::OperationList<ChangeCharacterPanel>& ops) {
    ops("Next", &ChangeCharacterPanel::Next);
    ops("Back", &ChangeCharacterPanel::Back);
    ops("Choose", &ChangeCharacterPanel::Choose);
    ops("ChangeAnim", &ChangeCharacterPanel::ChangeAnim);
}

// The other methods index Characters with an id checked only against BoughtedCharacters, so both
// lists must have the same length. At least one entry is needed because OnCreate writes to index 0
// unconditionally.
bool ChangeCharacterPanel::Validate(std::string& error) {
    const size_t n = BoughtedCharacters.size();
    if (n == 0 || Characters.size() != n) {
        error = "every character needs a picture";
        return false;
    }
    if (id < 0 || id >= static_cast<int>(n)) {
        error = "id must be the index of a character";
        return false;
    }
    return true;
}

void ChangeCharacterPanel::WriteCoins() {
    if (CoinsCounter) CoinsCounter->SetText(":" + std::to_string(Coins));
}

void ChangeCharacterPanel::ShowPrice() {
    // The tag is shown as affordable when there is nothing to buy, or when the coins cover the
    // price: 10 coins are enough, 9 are not.
    if (ActionPriceTag) ActionPriceTag->Show(!offersPurchase_ || Coins >= kPrice);
}

void ChangeCharacterPanel::OnCreate() {
    Language = Prefs().GetInt("Language");
    // The base character is always owned, even after the profile was cleared.
    BoughtedCharacters[0] = 1;
    // Stored before the loop below, which reads index 0 back from the profile and would otherwise
    // bring an old 0 into the list.
    Prefs().SetInt(BoughtKey(0), 1);
    eng::LogInfo("character shop: " + BoughtKey(0) + " = " + std::to_string(Prefs().GetInt(BoughtKey(0))));
    Coins = Prefs().GetInt("Coins");
    WriteCoins();
    ChoosedCharacter = Prefs().GetInt("Character");
    for (int i = CharacterCount() - 1; i >= 0; --i) {
        BoughtedCharacters[i] = Prefs().GetInt(BoughtKey(i));
        eng::LogInfo("character shop: " + BoughtKey(i) + " = " + std::to_string(BoughtedCharacters[i]));
    }
    Initialize();
}

void ChangeCharacterPanel::Update() {
    Language = Prefs().GetInt("Language");
    Coins = Prefs().GetInt("Coins");
    WriteCoins();
    if (Language != shownLanguage_) Initialize();
    ShowPrice();
}

void ChangeCharacterPanel::Initialize() {
    shownLanguage_ = Language;
    if (id < 0 || id >= CharacterCount()) return;
    if (CharacterPreview) CharacterPreview->sprite = Characters[id];
    // Each character's description is "character.<index>" in the language tables.
    if (txtPro) txtPro->ChangeText(GameText::Say(Services(), Language, "character." + std::to_string(id)));
    // Stays null when the stored ownership is neither 0 nor 1 and the character is not the chosen
    // one; the button then keeps its previous text and offer.
    const char* label = nullptr;
    const bool chosen = id == ChoosedCharacter;
    if (BoughtedCharacters[id] == 1)
        label = chosen ? "shop.chosen" : "shop.choose";
    else if (chosen)
        label = "shop.chosen";
    else if (BoughtedCharacters[id] == 0)
        label = "shop.buy";
    if (label) offersPurchase_ = std::string_view(label) == "shop.buy";
    if (label && ChooseButtonText) ChooseButtonText->SetText(GameText::Say(Services(), Language, label));
    ShowPrice();
}

void ChangeCharacterPanel::Next() {
    id += 1;
    // Wraps round: with three characters, 2 goes on to 0, and Back goes from 0 to 2.
    if (id >= CharacterCount()) id = 0;
    Initialize();
}

void ChangeCharacterPanel::Back() {
    id -= 1;
    if (id < 0) id = CharacterCount() - 1;
    Initialize();
}

void ChangeCharacterPanel::Choose() {
    if (id < 0 || id >= CharacterCount()) return;
    eng::LogInfo("character shop: " + BoughtKey(id) + " = " + std::to_string(Prefs().GetInt(BoughtKey(id))));
    if (BoughtedCharacters[id] == 1) {
        ChoosedCharacter = id;
        Prefs().SetInt("Character", id);
        sounds.Play(sounds.ChooseSFX);
        Initialize();
    } else if (BoughtedCharacters[id] == 0) {
        // A refusal returns before any coins, ownership or profile keys are touched.
        if (Coins < kPrice) {
            sounds.Play(sounds.DeniedSFX);
            if (CoinsShake) CoinsShake->Shake();
            return;
        }
        sounds.Play(sounds.BuySFX);
        // Buying does not choose the character: with 12 coins the first press leaves 2 and marks
        // it owned, and a second press chooses it.
        Coins -= kPrice;
        BoughtedCharacters[id] = 1;
        Prefs().SetInt(BoughtKey(id), 1);
        Prefs().SetInt("Coins", Coins);
        WriteCoins();
        Initialize();
    }
}

void ChangeCharacterPanel::ChangeAnim(int index) {
    if (!PanelAnimator) return;
    if (index == 0) PanelAnimator->SetBool("Active", true);
    if (index == 1) PanelAnimator->SetBool("Active", false);
}

ZS_REGISTER_COMPONENT(ChangeCharacterPanel);
