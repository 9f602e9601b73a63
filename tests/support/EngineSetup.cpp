// The engine's own component classes are there before any test loads a scene.
#include "EngineComponents.h"

namespace {

const bool kEngineClasses = [] {
    eng::RegisterEngineComponents();
    return true;
}();

} // namespace
