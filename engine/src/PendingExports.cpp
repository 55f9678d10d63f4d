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
