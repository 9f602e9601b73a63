/*
 * Reads the stored setting once, at creation; only 0 deactivates the object.
 */
#include "EffectBool.h"

#include "Profile.h"

void EffectBool::OnCreate() {
    Effect = Prefs().GetInt("Effects");
    if (Effect == 0) gameObject().SetActive(false);
}

ZS_REGISTER_COMPONENT(EffectBool);
