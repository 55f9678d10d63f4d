#include "ZHMotorControl.h"

ZH_EXPORT const char* getMotorControlVersion(void) { return "1.7.1.17"; }
