#pragma once
#include "Registry.h"
#include "Ui.h"

// A shop's coin balance shakes sideways and its figure flashes when a purchase is refused for too few coins,
// as the refusal sound plays. A refusal during a shake starts it again from where the balance
// rests; behind a full-screen advert the shake waits, so it ends where the player sees it.
class BalanceShake : public eng::Behaviour<BalanceShake> {
  public:
    float Amplitude = 16;                     // canvas units at the start, dying away to none
    float Seconds = 0.45f;                    // how long a shake lasts
    float Swings = 4;                         // back-and-forths in that time
    eng::Color FlashColor{1, 0.35f, 0.3f, 1}; // the figure's colour at the start, fading back
    eng::Ref<eng::Text> Label;                // the figure that flashes

    void DeclareFields(eng::FieldVisitor& f) override;
    static void DeclareOperations(eng::OperationList<BalanceShake>& ops);
    void Update() override;
    void OnDisable() override;

    void Shake();
    bool Shaking() const { return shaking_; }

  private:
    void Pose(float k); // k: how far through the shake, 0 to 1
    void Rest();
    bool shaking_ = false;
    float elapsed_ = 0;
    eng::Vec2 restPosition_;
    eng::Color restColor_; // the figure's own colour
};
