/*
 * Switches its object on or off, only when the state differs.
 */
#include "DemoCaption.h"

#include "GameObject.h"

void DemoCaption::Show(bool shown) {
    if (gameObject().ActiveSelf() != shown) gameObject().SetActive(shown);
}

ZS_REGISTER_COMPONENT(DemoCaption);
