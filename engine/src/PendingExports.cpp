// Exports whose analysers are not built yet. Each answers as it does when
// it finds nothing or cannot run, and leaves this file when its module lands.
#include "ZHImageEngine.h"

ZH_EXPORT float fastCladdingFind(const uint8_t*, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, float,
                                 float*, float*)
{
    return 0.0f;
}

ZH_EXPORT float getImageSaturationOffset(const uint8_t*, uint16_t, uint16_t, float, float, float, float, float)
{
    return 0.0f;
}

ZH_EXPORT const char* decodeFacePlateDMx2(const uint8_t*, uint16_t, uint16_t, float*) { return ""; }

ZH_EXPORT float registerImage(const uint8_t*, uint16_t, uint16_t, const uint8_t*, uint16_t, uint16_t, float, float*,
                              float*)
{
    return -1.0f;
}

ZH_EXPORT const char* computeGlare(const uint8_t*, uint16_t, uint16_t) { return ""; }
ZH_EXPORT const char* computeIllumination(const uint8_t*, uint16_t, uint16_t) { return ""; }
ZH_EXPORT const char* computeMTF(const uint8_t*, uint16_t, uint16_t) { return ""; }
