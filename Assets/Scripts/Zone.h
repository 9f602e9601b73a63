#pragma once
#include "Graphics.h"
#include "Registry.h"

class GameModesContoller;

// A capture zone: fills while the player stands in it, reports the capture
// to the match controller when full and removes itself.
class Zone : public eng::Behaviour<Zone> {
  public:
    eng::Ref<eng::SpriteRenderer> Filled;
    eng::Ref<eng::GameObject> ArrowToZone;
    eng::Ref<GameModesContoller> GMC;
    float fill = 0;
    bool isTouch = false;
    eng::Color color;

    static constexpr float kFillStep = 0.04f;

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

  private:
    eng::Sequence Fill();
    void ShowArrow(bool shown);
};
