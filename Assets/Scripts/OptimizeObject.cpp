#include "OptimizeObject.h"

#include "GameObject.h"

void OptimizeObject::OnCreate() {
    lifetime_.Start(*this);
    Invoke("Destroing", &OptimizeObject::Destroing, Timer);
}

void OptimizeObject::Destroing() {
    if (float more = lifetime_.PausedMeanwhile(); more > 0)
        return Invoke("Destroing", &OptimizeObject::Destroing, more);
    Destroy(&gameObject());
}

ZS_REGISTER_COMPONENT(OptimizeObject);
