/*
 * Shows the stored coins and, for a while, what was just gained, by comparing the profile with the
 * last shown amount each frame.
 */
#include "MenuBalance.h"

#include "AdService.h"
#include "GameObject.h"
#include "GameText.h"
#include "Profile.h"
#include "Services.h"

void MenuBalance::DeclareFields(eng::FieldVisitor& f) {
    f("Balance", Balance);
    f.Optional("Gain", Gain);
    f("GainSeconds", GainSeconds, eng::Range{0, 60});
}

void MenuBalance::OnCreate() {
    // Starting from the stored amount keeps the opening balance from counting as a gain.
    shown_ = Prefs().GetInt("Coins");
    if (Balance) Balance->SetText(std::to_string(shown_));
    if (Gain) Gain->gameObject().SetActive(false);
}

void MenuBalance::Update() {
    const auto* ads = Services().Find<eng::AdService>();
    // Leaving before the comparison keeps the old amount and the countdown for after the advert.
    if (ads && ads->FullScreenAdShown()) return;
    const int coins = Prefs().GetInt("Coins");
    if (coins != shown_) {
        if (coins > shown_ && Gain) {
            Gain->SetText(GameText::Fill(GameText::Say(*this, "menu.coinGain"), "coins",
                                         std::to_string(coins - shown_)));
            Gain->gameObject().SetActive(true);
            // A further gain restarts the time and shows only its own difference: 100 to 110 to
            // 130 shows 10, then 20.
            gainLeft_ = GainSeconds;
        }
        shown_ = coins;
        if (Balance) Balance->SetText(std::to_string(shown_));
    } else if (gainLeft_ > 0) {
        gainLeft_ -= DeltaTime();
        if (gainLeft_ <= 0 && Gain) Gain->gameObject().SetActive(false);
    }
}

ZS_REGISTER_COMPONENT(MenuBalance);
