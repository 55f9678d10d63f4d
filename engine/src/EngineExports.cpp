// The exported functions of the engine handle.
#include "ZHImageEngine.h"

#include "EngineLastError.h"
#include "JsonExport.h"
#include "ZHFiberInspector.h"

#include <string>

using zh::engine::selectRecords;

// The handle is the pointer from ZHFiberInspector::instance, handed out only when initialisation
// returns 0. A null result leaves getAnalyserLastError usable, as that takes no handle.
ZH_EXPORT ZHFiberInspector* initializeAnalyser(void)
{
    ZHFiberInspector* engine = ZHFiberInspector::instance(true);
    return engine->initializeAnalyser() == 0 ? engine : nullptr;
}

// A null handle is ignored, so the result of a failed initializeAnalyser can be passed here.
ZH_EXPORT void closeAnalyser(ZHFiberInspector* handle)
{
    if (handle)
        handle->closeAnalyser();
}

// The image comes before the fibre type here but after it in the inspector's method; keep the swap
// when changing either signature.
ZH_EXPORT int32_t findCladdings(ZHFiberInspector* handle, const ZH_Image* image, int32_t fiberType,
                                const ZH_AnalysisSettings* settings, ZH_ResultCallback cb)
{
    if (!handle)
        return ZH_ANALYSER_BAD_ARGUMENT;
    return handle->findCladdings(fiberType, image, settings, cb);
}

ZH_EXPORT int32_t findCladdingsLM(ZHFiberInspector* handle, const ZH_Image* image, int32_t fiberType,
                                  const ZH_ArraySettings* settings, ZH_ResultCallback cb)
{
    if (!handle)
        return ZH_ANALYSER_BAD_ARGUMENT;
    return handle->findCladdingsLM(fiberType, image, settings, cb);
}

// Unlike findCladdings, this call brings no image of its own.
ZH_EXPORT int32_t analyseFiber(ZHFiberInspector* handle, int32_t fiberType, const ZH_AnalysisSettings* settings,
                               ZH_ResultCallback cb)
{
    if (!handle)
        return ZH_ANALYSER_BAD_ARGUMENT;
    return handle->analyseFiber(fiberType, settings, cb);
}

ZH_EXPORT int32_t analyseFiberHdr(ZHFiberInspector* handle, int32_t fiberType, const ZH_AnalysisSettings* settings,
                                  const ZH_Image* secondExposure, ZH_ResultCallback cb)
{
    if (!handle)
        return ZH_ANALYSER_BAD_ARGUMENT;
    return handle->analyseFiberHdr(fiberType, settings, secondExposure, cb);
}

// Only the handle is checked here; settings and count are passed on as they come.
ZH_EXPORT int32_t analyseCladdings(ZHFiberInspector* handle, int32_t fiberType, const ZH_AnalysisSettings* settings,
                                   int32_t count, ZH_ResultCallback cb)
{
    if (!handle)
        return ZH_ANALYSER_BAD_ARGUMENT;
    return handle->analyseCladdings(fiberType, settings, count, cb);
}

ZH_EXPORT int32_t getInputImage(ZHFiberInspector* handle, ZH_Image* destination)
{
    if (!handle)
        return ZH_ANALYSER_BAD_ARGUMENT;
    return handle->getInputImage(destination);
}

// OK means the request was passed on, not that an analysis was running or has stopped.
ZH_EXPORT int32_t cancelAnalysis(ZHFiberInspector* handle)
{
    if (!handle)
        return ZH_ANALYSER_BAD_ARGUMENT;
    handle->cancel();
    return ZH_ANALYSER_OK;
}

ZH_EXPORT int32_t getAnalyserLastError(void) { return zh::engine::lastCallError(); }

ZH_EXPORT const char* getAnalyserVersion(void)
{
    // Static storage keeps the returned pointer valid after the call; the caller must not free it.
    static const std::string version = "1.7.1.29";
    return version.c_str();
}

// 0 stands both for a null handle and for no claddings, so a caller that must tell them apart has
// to check the handle itself.
ZH_EXPORT int32_t getFoundCladdingsNum(ZHFiberInspector* handle)
{
    if (!handle)
        return 0;
    return static_cast<int32_t>(selectRecords(handle->results(), ZH_FEATURE_CLADDING, nullptr).size());
}

ZH_EXPORT int32_t getFoundParticlesNum(ZHFiberInspector* handle, const char* parentId)
{
    if (!handle)
        return 0;
    return static_cast<int32_t>(selectRecords(handle->results(), ZH_FEATURE_PARTICLE, parentId).size());
}

ZH_EXPORT int32_t getFoundScratchesNum(ZHFiberInspector* handle, const char* parentId)
{
    if (!handle)
        return 0;
    return static_cast<int32_t>(selectRecords(handle->results(), ZH_FEATURE_SCRATCH, parentId).size());
}

ZH_EXPORT int32_t getFoundGroupsNum(ZHFiberInspector* handle)
{
    if (!handle)
        return 0;
    return static_cast<int32_t>(selectRecords(handle->results(), ZH_FEATURE_GROUP, nullptr).size());
}

ZH_EXPORT int32_t getFoundCladdingsJson(ZHFiberInspector* handle, char* buffer, int32_t size)
{
    if (!handle || !buffer)
        return ZH_ANALYSER_BAD_ARGUMENT;
    auto records = selectRecords(handle->results(), ZH_FEATURE_CLADDING, nullptr);
    // Tested before the size is looked at, so an empty result gives its own code even for a tiny
    // buffer.
    if (records.empty())
        return ZH_ANALYSER_NOTHING_FOUND;
    return zh::engine::copyJson(zh::engine::claddingsJson(records), buffer, size);
}

ZH_EXPORT int32_t getFoundParticlesJson(ZHFiberInspector* handle, char* buffer, int32_t size, const char* parentId)
{
    if (!handle || !buffer)
        return ZH_ANALYSER_BAD_ARGUMENT;
    auto records = selectRecords(handle->results(), ZH_FEATURE_PARTICLE, parentId);
    if (records.empty())
        return ZH_ANALYSER_NO_PARTICLE;
    const int64_t n = static_cast<int64_t>(records.size());
    int64_t points = 0;
    // The cast relies on the selection above holding particle records only, and on the head being
    // the start of ZH_Particle.
    for (const ZH_FeatureHead* r : records)
        points += reinterpret_cast<const ZH_Particle*>(r)->pointCount;
    // The budget is 400 bytes a particle, counted in 64 bits so that large results cannot
    // overflow. A negative size fails here too.
    if (size < 400 * n)
        return ZH_ANALYSER_BAD_ARGUMENT;
    // Points are written for all particles or for none, at 18 bytes each. Two particles with 30
    // points in total need 800 bytes without points and 800 + 540 = 1340 with them; a buffer of
    // 1000 gets the short form.
    const bool withPoints = size >= 400 * n + 18 * points;
    return zh::engine::copyJson(zh::engine::particlesJson(records, withPoints), buffer, size);
}

ZH_EXPORT int32_t getFoundScratchesJson(ZHFiberInspector* handle, char* buffer, int32_t size, const char* parentId)
{
    if (!handle || !buffer)
        return ZH_ANALYSER_BAD_ARGUMENT;
    auto records = selectRecords(handle->results(), ZH_FEATURE_SCRATCH, parentId);
    // No records gives the scratch code, distinct from the codes the cladding and particle exports
    // use for an empty result.
    if (records.empty())
        return ZH_ANALYSER_NO_SCRATCH;
    return zh::engine::copyJson(zh::engine::scratchesJson(records), buffer, size);
}

// The buffer is neither checked nor written, so it may be null.
ZH_EXPORT int32_t getFoundGroupsJson(ZHFiberInspector* handle, char* buffer, int32_t size)
{
    if (!handle)
        return ZH_ANALYSER_BAD_ARGUMENT;
    // The result list never holds a group record.
    return ZH_ANALYSER_NO_SCRATCH;
}

// Computed from the results held at this moment, so ask again after each analysis before
// allocating a buffer.
ZH_EXPORT uint32_t getResultBufferMaxSizeJson(ZHFiberInspector* handle)
{
    if (!handle)
        return 0;
    return zh::engine::maxJsonBufferSize(handle->results());
}
