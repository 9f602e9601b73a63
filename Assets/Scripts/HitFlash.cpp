#include "HitFlash.h"

void HitFlash::DeclareFields(eng::FieldVisitor& f) {
    f.Optional("Glow", Glow);
    f("Frames", Frames);
}

void HitFlash::OnCreate() {
    if (!Glow) Glow = GetComponent<eng::SpriteRenderer>();
    if (Glow) Glow->visible = false;
}

void HitFlash::Flash() {
    if (!Glow || Frames <= 0) return;
    StopSequences("Flash"); // a hit during a flash starts it over
    StartSequence("Flash", Show());
}

eng::Sequence HitFlash::Show() {
    // Shown from the frame of the hit and hidden before the drawing of the frame `Frames` later.
    Glow->visible = true;
    for (int shown = 0; shown < Frames; ++shown) co_await eng::NextFrame{};
    if (Glow) Glow->visible = false;
}

ZS_REGISTER_COMPONENT(HitFlash);
