#pragma once
#include "Registry.h"

// Hands the advert stand-in the words its screens show, in the player's language: the title, what
// kind of advert it is, the countdown before it can be closed, how to close it, and the banner's
// line (the language tables' "advert.*"; "{seconds}" in the countdown is the count).
class AdLanguage : public eng::Behaviour<AdLanguage> {
  public:
    static constexpr eng::TraceRole kTraceRole = eng::TraceRole::Interface;
    void DeclareFields(eng::FieldVisitor&) override {}
    void OnCreate() override;
    void Update() override;

  private:
    void Hand();
    int handed_ = -1; // the language the service was last given
};
