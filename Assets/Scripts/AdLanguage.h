#pragma once
#include "Registry.h"

#include <string>
#include <vector>

// Hands the advert stand-in the words its screens show, in the player's language: the title, what
// kind of advert it is, the countdown before it can be closed, how to close it, and the banner's
// line. Each text is a pair from scene data (Russian, English); "{seconds}" in the countdown is
// the count. A language we have no texts for (a damaged profile) reads the Russian ones.
class AdLanguage : public eng::Behaviour<AdLanguage> {
  public:
    static constexpr eng::TraceRole kTraceRole = eng::TraceRole::Interface;
    std::vector<std::string> Title, Rewarded, Interstitial, Countdown, CloseHint, Banner;

    void DeclareFields(eng::FieldVisitor& f) override;
    bool Validate(std::string& error) override;
    void OnCreate() override;
    void Update() override;

  private:
    void Hand();
    int handed_ = -1; // the language the service was last given
};
