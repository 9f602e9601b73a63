/*
 * Reads the stored setting once, at creation; only 0 deactivates.
 */
#include "BloodBool.h"

#include "Profile.h"

void BloodBool::OnCreate() {
    Blood = Prefs().GetInt("Blood");
    if (Blood == 0) gameObject().SetActive(false);
}

ZS_REGISTER_COMPONENT(BloodBool);
