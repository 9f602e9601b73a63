#include "Zone.h"

#include "GameModesContoller.h"
#include "GameObject.h"
#include "Physics.h"
#include "StatisticManager.h"

void Zone::DeclareFields(eng::FieldVisitor& f) {
    f("Filled", Filled);
    f.Optional("ArrowToZone", ArrowToZone);
    f.Optional("GMC", GMC);
    f("fill", fill);
    f("isTouch", isTouch);
    f("color", color);
}

void Zone::OnCreate() {
    GMC.Clear();
    if (eng::GameObject* camera = FindWithTag("MainCamera")) GMC = camera->GetComponent<GameModesContoller>();
    // A zone placed right after a capture is created while the player may
    // still stand in the old one, with the arrow hidden: a look-up by tag
    // would miss it, so take the one arrow the controller keeps.
    ArrowToZone = GMC ? GMC->ArrowToZone.get() : nullptr;
    if (Filled) color = Filled->color;
}

void Zone::ShowArrow(bool shown) {
    if (ArrowToZone) ArrowToZone->SetActive(shown);
}

void Zone::OnTriggerEnter(eng::Collider& other) {
    if (other.Tag() != "Player") return;
    isTouch = true;
    ShowArrow(false);
    StartSequence("Fill", Fill());
}

void Zone::OnTriggerExit(eng::Collider& other) {
    if (other.Tag() != "Player") return;
    isTouch = false;
    ShowArrow(true);
    StopSequences("Fill");
}

// A step at once and then one a second of match time: a paused match fills nothing.
eng::Sequence Zone::Fill() {
    StatisticManager* sm = GMC ? GMC->SM.get() : nullptr;
    for (;;) {
        while (sm && sm->Paused) {
            if (sm->MatchOver()) co_return;
            co_await eng::NextFrame{};
        }
        fill += kFillStep;
        if (Filled) Filled->color = {color.r, color.g, color.b, fill};
        if (fill >= 1) {
            if (GMC) GMC->ZoneCaptured();
            Destroy(&gameObject());
            co_return;
        }
        co_await eng::WaitForSeconds(1);
        if (sm && sm->MatchOver()) co_return;
        if (!isTouch) co_return;
    }
}

ZS_REGISTER_COMPONENT(Zone);
