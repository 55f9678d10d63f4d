/*
 * ZHFocusControl: the autofocus library's flat interface.
 */
#ifndef ZH_FOCUS_CONTROL_H
#define ZH_FOCUS_CONTROL_H

#include <stdint.h>

#include "zh_export.h"

#ifdef __cplusplus
extern "C" {
#endif

ZH_EXPORT const char* getFocusControlVersion(void);

#ifdef __cplusplus
}
#endif

#endif /* ZH_FOCUS_CONTROL_H */
