/*
 * Places the character at the chosen map's spawn point, then sets its body's velocity from the
 * stick every frame. Pause and death both work through that velocity: one writes zero directly,
 * the other zeroes the speed it is multiplied by.
 */
#include "PlayerController.h"

#include "GameObject.h"
#include "Profile.h"
#include "StatisticManager.h"

void PlayerController::DeclareFields(eng::FieldVisitor& f) {
    f.Optional("_Joystick", _Joystick);
    f("_Speed", _Speed);
    f("Spawners", Spawners);
    f("horizontal", horizontal);
    f("vertical", vertical);
    f("ChoosedMap", ChoosedMap);
    f.Optional("PostProcessing_ChromaticObberation", PostProcessing_ChromaticObberation);
    f.Optional("RB", RB);
    f.Optional("SM", SM);
}

void PlayerController::DeclareOperations(eng::OperationList<PlayerController>& ops) {
    ops("Died", &PlayerController::Died);
}

void PlayerController::OnCreate() {
    ChoosedMap = Prefs().GetInt("Map");
    RB = GetComponent<eng::Body>();
    if (!SM)
        if (eng::GameObject* camera = FindWithTag("MainCamera"))
            SM = camera->GetComponent<StatisticManager>();
    // A map without a spawn point of its own keeps the character where the scene put it.
    if (ChoosedMap >= 0 && static_cast<size_t>(ChoosedMap) < Spawners.size())
        if (eng::GameObject* spawn = Spawners[ChoosedMap].get()) gameObject().SetPosition(spawn->Position());
}

void PlayerController::Update() {
    horizontal = _Joystick ? _Joystick->Horizontal() : 0;
    vertical = _Joystick ? _Joystick->Vertical() : 0;
    const bool paused = SM && SM->Paused;
    // A pause has to write zero, since skipping the write would leave the body its last velocity.
    // At speed 6, a stick at 0.5 gives 3.
    if (RB) RB->SetVelocity(paused ? eng::Vec2{0, 0} : eng::Vec2{_Speed * horizontal, _Speed * vertical});
}

void PlayerController::Died() {
    // Update goes on writing velocities, and they are now zero wherever the stick points.
    _Speed = 0;
    if (PostProcessing_ChromaticObberation) PostProcessing_ChromaticObberation->weight = 0;
}

ZS_REGISTER_COMPONENT(PlayerController);
