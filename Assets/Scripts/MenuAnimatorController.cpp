/*
 * Switches menu panels through their animators and requests the game scene.
 */
#include "MenuAnimatorController.h"

#include "Services.h"

void MenuAnimatorController::Change(int index) {
    CurrentState = index;
    // With three panels, index 1 sends false, true, false; empty entries are skipped.
    for (size_t k = 0; k < Panels.size(); ++k)
        if (Panels[k]) Panels[k]->SetBool("Active", static_cast<int>(k) == index);
}

void MenuAnimatorController::NotActiveAll() {
    for (auto& panel : Panels)
        if (panel) panel->SetBool("Active", false);
}

void MenuAnimatorController::StartGame() {
    Services().RequestSceneLoad(kGameScene);
}

ZS_REGISTER_COMPONENT(MenuAnimatorController);
