/*
 * Registers the component, whose behaviour comes from its AdGlueComponent base.
 */
#include "MervaneSample.h"

ZS_REGISTER_COMPONENT(MervaneSample);
