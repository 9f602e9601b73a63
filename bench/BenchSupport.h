#pragma once
// What every benchmark scene needs: the engine's component classes and a
// services context that outlives the scenes.
#include "EngineComponents.h"
#include "Services.h"

namespace bench {

inline eng::Services& Services() {
    static eng::Services* services = [] {
        eng::RegisterEngineComponents();
        return new eng::Services();
    }();
    return *services;
}

} // namespace bench
