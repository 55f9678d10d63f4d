// Recording stand-in of the image engine: the exports the driver binds.
#include "StandinLog.h"
#include "ZHImageEngine.h"

// The engine exports share one pattern: log the call, then answer from the values held in
// StandinLog. The handle expression is evaluated inside the function, so a test can make opening
// fail at any time with setOpenFails(true).
ZH_STANDIN_EXPORT(ZHFiberInspector*, static_cast<ZHFiberInspector*>(standin::openHandle("engine")), initializeAnalyser,
                  (void))

ZH_EXPORT void closeAnalyser(ZHFiberInspector* handle) {
    // Written out by hand because the macro ends in a return with a value, which a void function
    // cannot have.
    standin::call("closeAnalyser", handle);
}

// Image, settings and callback are logged as pointers, not by content: a null prints as "null" and
// any address other than the four handles in %p form. No analysis runs and cb is not invoked.
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, findCladdings,
                  (ZHFiberInspector* handle, const ZH_Image* image, int32_t fiberType,
                   const ZH_AnalysisSettings* settings, ZH_ResultCallback cb),
                  handle, image, fiberType, settings, cb)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, findCladdingsLM,
                  (ZHFiberInspector* handle, const ZH_Image* image, int32_t fiberType,
                   const ZH_ArraySettings* settings, ZH_ResultCallback cb),
                  handle, image, fiberType, settings, cb)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, analyseFiber,
                  (ZHFiberInspector* handle, int32_t fiberType, const ZH_AnalysisSettings* settings,
                   ZH_ResultCallback cb),
                  handle, fiberType, settings, cb)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, analyseFiberHdr,
                  (ZHFiberInspector* handle, int32_t fiberType, const ZH_AnalysisSettings* settings,
                   const ZH_Image* secondExposure, ZH_ResultCallback cb),
                  handle, fiberType, settings, secondExposure, cb)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, getInputImage, (ZHFiberInspector* handle, ZH_Image* destination), handle,
                  destination)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, getFoundCladdingsNum, (ZHFiberInspector* handle), handle)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, cancelAnalysis, (ZHFiberInspector* handle), handle)
ZH_STANDIN_EXPORT(const char*, ZH_STANDIN_TEXT, getAnalyserVersion, (void))
