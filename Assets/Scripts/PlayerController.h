#pragma once
#include "Graphics.h"
#include "Physics.h"
#include "Registry.h"
#include "Ui.h"

class StatisticManager;

// Walks the character: places it at the chosen map's spawn point when the
// match starts, then drives its body straight from the movement stick.
class PlayerController : public eng::Behaviour<PlayerController> {
  public:
    eng::Ref<eng::Joystick> _Joystick;
    float _Speed = 6;
    eng::Refs<eng::GameObject> Spawners;
    float horizontal = 0;
    float vertical = 0;
    int ChoosedMap = 0;
    eng::Ref<eng::PostProcessVolume> PostProcessing_ChromaticObberation;
    eng::Ref<eng::Body> RB;
    eng::Ref<StatisticManager> SM; // the match's vitals: a paused match holds the character still

    void DeclareFields(eng::FieldVisitor& f) override;
    static void DeclareOperations(eng::OperationList<PlayerController>& ops);
    void OnCreate() override;
    void Update() override;

    // The character has died: it stands still and the speed-boost blur goes.
    void Died();
};
