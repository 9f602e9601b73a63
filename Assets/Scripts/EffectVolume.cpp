/*
 * Multiplies the source's own volume by the stored level, once, at creation.
 */
#include "EffectVolume.h"

#include "Audio.h"
#include "Profile.h"

void EffectVolume::OnCreate() {
    if (auto* source = GetComponent<eng::AudioSource>())
        source->SetVolume(source->Volume() * Prefs().GetFloat("SFX"));
}

ZS_REGISTER_COMPONENT(EffectVolume);
