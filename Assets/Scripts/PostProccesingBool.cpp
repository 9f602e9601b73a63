/*
 * Copies the stored setting to the object's active state; any value but 0 or 1 changes nothing.
 */
#include "PostProccesingBool.h"

#include "Profile.h"

void PostProccesingBool::Refresh() {
    PostProccesing = Prefs().GetInt("PostProccesing");
    if (PostProccesing == 0) gameObject().SetActive(false);
    if (PostProccesing == 1) gameObject().SetActive(true);
}

ZS_REGISTER_COMPONENT(PostProccesingBool);
