/*
 * Destroys its object after Timer seconds, unless the match is decided by then.
 */
#include "OptimizeObject.h"

#include "GameObject.h"

void OptimizeObject::OnCreate() {
    lifetime_.Start(*this);
    Invoke("Destroing", &OptimizeObject::Destroing, Timer);
}

void OptimizeObject::Destroing() {
    if (!lifetime_.Ends()) return;
    Destroy(&gameObject());
}

ZS_REGISTER_COMPONENT(OptimizeObject);
