#pragma once
#include "Animator.h"
#include "Registry.h"

// Shows one menu panel at a time through the panels' "Active" parameters,
// and starts a match.
class MenuAnimatorController : public eng::Behaviour<MenuAnimatorController> {
  public:
    static constexpr eng::TraceRole kTraceRole = eng::TraceRole::Interface;
    int CurrentState = 0;
    eng::Refs<eng::Animator> Panels;

    static constexpr int kGameScene = 1;

    void DeclareFields(eng::FieldVisitor& f) override {
        f("CurrentState", CurrentState);
        f("Panels", Panels);
    }
    static void DeclareOperations(eng::OperationList<MenuAnimatorController>& ops) {
        ops("Change", &MenuAnimatorController::Change);
        ops("NotActiveAll", &MenuAnimatorController::NotActiveAll);
        ops("StartGame", &MenuAnimatorController::StartGame);
    }
    void OnCreate() override { CurrentState = 0; }

    // Shows panel `index` and hides every other; an index past the list hides them all.
    void Change(int index);
    void NotActiveAll();
    void StartGame();
};
