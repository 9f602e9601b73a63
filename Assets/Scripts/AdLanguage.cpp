#include "AdLanguage.h"

#include "AdService.h"
#include "Profile.h"
#include "Services.h"

void AdLanguage::DeclareFields(eng::FieldVisitor& f) {
    f("Title", Title);
    f("Rewarded", Rewarded);
    f("Interstitial", Interstitial);
    f("Countdown", Countdown);
    f("CloseHint", CloseHint);
    f("Banner", Banner);
}

bool AdLanguage::Validate(std::string& error) {
    for (const auto* texts : {&Title, &Rewarded, &Interstitial, &Countdown, &CloseHint, &Banner})
        if (texts->size() != 2) {
            error = "every advert text needs a Russian and an English line";
            return false;
        }
    return true;
}

void AdLanguage::OnCreate() {
    Hand();
}

void AdLanguage::Update() {
    Hand();
}

void AdLanguage::Hand() {
    const int column = Prefs().GetInt("Language") == 1 ? 1 : 0;
    if (column == handed_) return;
    eng::AdService* ads = Services().Find<eng::AdService>();
    if (!ads) return;
    handed_ = column;
    const size_t at = static_cast<size_t>(column);
    ads->SetTexts({Title[at], Rewarded[at], Interstitial[at], Countdown[at], CloseHint[at], Banner[at]});
}

ZS_REGISTER_COMPONENT(AdLanguage);
