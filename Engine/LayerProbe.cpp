// Built only by the test `layers.refuse_upward_include`, against the core
// library alone: the core must not see the physics layer's headers, so this
// file must fail to compile.
#include "Physics.h"

int LayerProbe() {
    return 0;
}
