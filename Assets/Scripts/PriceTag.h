#pragma once
#include "Registry.h"
#include "Ui.h"

// A shop's action button while it offers a purchase the balance cannot pay for: the button and
// its price look out of reach from the first frame, and come back the moment the coins suffice.
// The button still answers a press, so the shop can say no to it.
class PriceTag : public eng::Behaviour<PriceTag> {
  public:
    eng::Ref<eng::Image> Button;
    eng::Ref<eng::Text> Price;                     // the label that names the price
    eng::Color ButtonTint{0.55f, 0.55f, 0.55f, 1}; // multiplies the button's own colour
    eng::Color PriceColor{0.33f, 0.3f, 0.27f, 1};  // the price's colour while out of reach

    void DeclareFields(eng::FieldVisitor& f) override;

    // The shop tells it whether the offer on show can be paid for (anything that is no purchase can).
    void Show(bool affordable);
    bool OutOfReach() const { return outOfReach_; }

  private:
    bool outOfReach_ = false;
    eng::Color buttonColor_, priceColor_; // their own colours, put back when the offer comes in reach
};
