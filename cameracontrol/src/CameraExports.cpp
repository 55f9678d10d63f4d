#include "ZHCameraControl.h"

ZH_EXPORT const char* getCameraVersion(void) { return "1.7.1.18"; }
