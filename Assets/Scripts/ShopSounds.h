#pragma once
// What both shops' buy-or-choose button sounds like: a click when an owned
// item is chosen, the purchase jingle when coins buy one, and a refusal when
// the coins are too few. They play through the menu's effects source, so the
// player's effects volume applies; a scene that names no sound plays none.
#include "Audio.h"
#include "Fields.h"

struct ShopSounds {
    eng::AudioClip ChooseSFX, BuySFX, DeniedSFX;
    eng::Ref<eng::AudioSource> SFX_Source;

    void Declare(eng::FieldVisitor& f) {
        f("ChooseSFX", ChooseSFX);
        f("BuySFX", BuySFX);
        f("DeniedSFX", DeniedSFX);
        f.Optional("SFX_Source", SFX_Source);
    }
    void Play(const eng::AudioClip& clip) {
        if (!SFX_Source || clip.Empty()) return;
        SFX_Source->SetClip(clip);
        SFX_Source->Play();
    }
};
