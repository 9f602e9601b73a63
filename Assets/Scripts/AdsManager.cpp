/*
 * Registers AdsManager as a component; its behaviour comes from AdGlueComponent.
 */
#include "AdsManager.h"

ZS_REGISTER_COMPONENT(AdsManager);
