/*
 * Swaps the button and its price between their own colours and a dimmed look, holding the
 * originals while dimmed.
 */
#include "PriceTag.h"

void PriceTag::DeclareFields(eng::FieldVisitor& f) {
    f.Optional("Button", Button);
    f.Optional("Price", Price);
    f("ButtonTint", ButtonTint);
    f("PriceColor", PriceColor);
}

void PriceTag::Show(bool affordable) {
    // Equal flags mean a change: false against false dims, true against true restores. A repeated
    // dimming would otherwise save the dimmed colours as the originals.
    if (affordable != outOfReach_) return;
    outOfReach_ = !affordable;
    if (outOfReach_) {
        if (Button) {
            buttonColor_ = Button->color;
            Button->color = {buttonColor_.r * ButtonTint.r, buttonColor_.g * ButtonTint.g,
                             buttonColor_.b * ButtonTint.b, buttonColor_.a * ButtonTint.a};
        }
        if (Price) {
            priceColor_ = Price->color;
            Price->color = PriceColor;
        }
    } else {
        if (Button) Button->color = buttonColor_;
        if (Price) Price->color = priceColor_;
    }
}

ZS_REGISTER_COMPONENT(PriceTag);
