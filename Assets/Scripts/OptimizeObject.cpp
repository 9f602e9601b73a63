#include "OptimizeObject.h"

#include "GameObject.h"

ZS_REGISTER_COMPONENT(OptimizeObject);
