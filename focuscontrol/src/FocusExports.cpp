#include "ZHFocusControl.h"

ZH_EXPORT const char* getFocusControlVersion(void) { return "1.7.1.18"; }
