/*
 * Compares the player's language with the one last handed over, at creation and on each update,
 * and sends the advert texts only when it differs.
 */
#include "AdLanguage.h"

#include "AdService.h"
#include "GameText.h"
#include "Profile.h"
#include "Services.h"

void AdLanguage::OnCreate() {
    Hand();
}

void AdLanguage::Update() {
    Hand();
}

void AdLanguage::Hand() {
    const int language = GameText::Shown(GameText::Stored(*this));
    if (language == handed_) return;
    eng::AdService* ads = Services().Find<eng::AdService>();
    if (!ads) return;
    // Recorded only once a service is found; until then each update tries again.
    handed_ = language;
    auto say = [&](const char* key) { return GameText::Say(Services(), language, key); };
    ads->SetTexts({say("advert.title"), say("advert.rewarded"), say("advert.interstitial"),
                   say("advert.countdown"), say("advert.closeHint"), say("advert.banner")});
}

ZS_REGISTER_COMPONENT(AdLanguage);
