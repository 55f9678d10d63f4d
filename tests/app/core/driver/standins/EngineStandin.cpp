// Recording stand-in of the image engine: the exports the driver binds.
#include "StandinLog.h"
#include "ZHImageEngine.h"

using standin::call;

// Calls to the engine end here as log lines with preset answers; no image is processed. The handle
// returned is a fixed address, the same at every open, so reopening cannot be told apart by its
// value.
ZH_EXPORT ZHFiberInspector* initializeAnalyser(void)
{
    call("initializeAnalyser");
    return static_cast<ZHFiberInspector*>(standin::openHandle("engine"));
}

// Only logs: the handle is not allocated, so nothing is freed and its address is still recognised
// in later calls.
ZH_EXPORT void closeAnalyser(ZHFiberInspector* handle) { call("closeAnalyser", handle); }

ZH_EXPORT int32_t findCladdings(ZHFiberInspector* handle, const ZH_Image* image, int32_t fiberType,
                                const ZH_AnalysisSettings* settings, ZH_ResultCallback cb)
{
    // The image and settings are logged as addresses, and their fields are not read. A test that
    // cares about the values inside must check them another way.
    call("findCladdings", handle, image, fiberType, settings, cb);
    return standin::intAnswer();
}

ZH_EXPORT int32_t findCladdingsLM(ZHFiberInspector* handle, const ZH_Image* image, int32_t fiberType,
                                  const ZH_ArraySettings* settings, ZH_ResultCallback cb)
{
    // Differs from findCladdings in the settings type and the logged name; the name is what shows
    // which of the two the driver chose.
    call("findCladdingsLM", handle, image, fiberType, settings, cb);
    return standin::intAnswer();
}

ZH_EXPORT int32_t analyseFiber(ZHFiberInspector* handle, int32_t fiberType, const ZH_AnalysisSettings* settings,
                               ZH_ResultCallback cb)
{
    // Returns at once and does not call cb, so a test waiting for a result callback gets none from
    // here.
    call("analyseFiber", handle, fiberType, settings, cb);
    return standin::intAnswer();
}

ZH_EXPORT int32_t analyseFiberHdr(ZHFiberInspector* handle, int32_t fiberType, const ZH_AnalysisSettings* settings,
                                  const ZH_Image* secondExposure, ZH_ResultCallback cb)
{
    // The second exposure is logged between settings and callback, so a missing one shows as
    // "null" in fourth place.
    call("analyseFiberHdr", handle, fiberType, settings, secondExposure, cb);
    return standin::intAnswer();
}

ZH_EXPORT int32_t getInputImage(ZHFiberInspector* handle, ZH_Image* destination)
{
    // The destination image is left unchanged, even when the answer is non-zero.
    call("getInputImage", handle, destination);
    return standin::intAnswer();
}

ZH_EXPORT int32_t getFoundCladdingsNum(ZHFiberInspector* handle)
{
    call("getFoundCladdingsNum", handle);
    return standin::intAnswer();
}

ZH_EXPORT int32_t cancelAnalysis(ZHFiberInspector* handle)
{
    call("cancelAnalysis", handle);
    return standin::intAnswer();
}

ZH_EXPORT const char* getAnalyserVersion(void)
{
    call("getAnalyserVersion");
    return standin::textAnswer();
}
