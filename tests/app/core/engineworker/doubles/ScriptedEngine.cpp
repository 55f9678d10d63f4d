/*
 * Plays the image engine's C interface from the script a test has set. A find or analyse export
 * copies its arguments into a Call and passes it through begin(), which records it and may throw,
 * before search() or analyse() delivers records to the callback. The remaining exports answer from
 * the shared state or with constants. The handle carries no state, so calls on it all meet the
 * same script.
 */
#include "ScriptedEngine.h"

#include <QException>

#include <cstring>


namespace {

// raise() and clone() let Qt rethrow the exception in another thread with its own type; without
// them it would arrive as a plain QException.
class EngineFault : public QException {
public:
    const char* what() const noexcept override { return scripted::kFaultText; }
    void raise() const override { throw *this; }
    EngineFault* clone() const override { return new EngineFault(*this); }
};

int g_handle = 0;

// Gives a non-null pointer that is only a token: no export here dereferences it.
ZHFiberInspector* handle()
{
    return reinterpret_cast<ZHFiberInspector*>(&g_handle);
}

// A null image leaves `given` false; an image without data keeps its sizes but has no pixels.
scripted::ImageCopy copyOf(const ZH_Image* image)
{
    scripted::ImageCopy c;
    if (!image)
        return c;
    c.given = true;
    c.width = image->width;
    c.height = image->height;
    c.bitsPerPixel = image->bitsPerPixel;
    c.nmPerPixel = image->nmPerPixel;
    // One byte per pixel with no row padding, whatever bitsPerPixel says: 4 x 3 copies 12 bytes.
    if (image->data)
        c.pixels.assign(image->data, image->data + size_t(image->width) * size_t(image->height));
    return c;
}

// Records the call; throws when the script says so.
const scripted::Call& begin(const scripted::Call& call)
{
    // Cleared before the call can throw, so a cancel from an earlier call does not show in this
    // one.
    scripted::setCancelled(false);
    if (scripted::recordCall(call))
        throw EngineFault();
    return call;
}

int search(const scripted::Call&, ZH_ResultCallback cb)
{
    // This is a copy, so the state's lock is free while the callback runs, and the records
    // delivered live only until search() returns.
    const scripted::Script script = scripted::script();
    std::vector<ZH_Cladding> claddings = script.claddings;
    for (ZH_Cladding& c : claddings) {
        ZH_FeatureHead* record = &c.head;
        cb(&record, 1);
    }
    return script.searchResult;
}

int analyse(const scripted::Call& call, ZH_ResultCallback cb)
{
    const scripted::AnalyseHook hook = scripted::script().analyse;
    // Calling an empty std::function would throw std::bad_function_call.
    if (hook)
        hook(call, cb);
    return 0;
}

} // namespace

extern "C" {

ZH_EXPORT ZHFiberInspector* initializeAnalyser(void) { return handle(); }

ZH_EXPORT void closeAnalyser(ZHFiberInspector*) { scripted::countClose(); }

ZH_EXPORT int32_t findCladdings(ZHFiberInspector*, const ZH_Image* image, int32_t fiberType,
                                const ZH_AnalysisSettings* settings, ZH_ResultCallback cb)
{
    scripted::Call call;
    call.name = "findCladdings";
    call.fiberType = fiberType;
    call.settings = *settings;
    call.image = copyOf(image);
    return search(begin(call), cb);
}

ZH_EXPORT int32_t findCladdingsLM(ZHFiberInspector*, const ZH_Image* image, int32_t fiberType,
                                  const ZH_ArraySettings* settings, ZH_ResultCallback cb)
{
    scripted::Call call;
    call.name = "findCladdingsLM";
    call.fiberType = fiberType;
    call.array = *settings;
    call.image = copyOf(image);
    return search(begin(call), cb);
}

ZH_EXPORT int32_t analyseFiber(ZHFiberInspector*, int32_t fiberType, const ZH_AnalysisSettings* settings,
                               ZH_ResultCallback cb)
{
    scripted::Call call;
    call.name = "analyseFiber";
    call.fiberType = fiberType;
    call.settings = *settings;
    return analyse(begin(call), cb);
}

ZH_EXPORT int32_t analyseFiberHdr(ZHFiberInspector*, int32_t fiberType, const ZH_AnalysisSettings* settings,
                                  const ZH_Image* secondExposure, ZH_ResultCallback cb)
{
    scripted::Call call;
    call.name = "analyseFiberHdr";
    call.fiberType = fiberType;
    call.settings = *settings;
    call.second = copyOf(secondExposure);
    return analyse(begin(call), cb);
}

ZH_EXPORT int32_t getInputImage(ZHFiberInspector*, ZH_Image* destination)
{
    scripted::Call call;
    call.name = "getInputImage";
    // Recorded without begin(), so the cancel mark stays as it was.
    scripted::recordCall(call);
    const scripted::Script s = scripted::script();
    // A non-zero result leaves the picture untouched.
    if (s.inputImageResult == 0 && destination && destination->data)
        std::memset(destination->data, s.inputImageValue, size_t(destination->width) * size_t(destination->height));
    return s.inputImageResult;
}

ZH_EXPORT int32_t cancelAnalysis(ZHFiberInspector*)
{
    scripted::setCancelled(true);
    return 0;
}

ZH_EXPORT int32_t getFoundCladdingsNum(ZHFiberInspector*)
{
    return int32_t(scripted::script().claddings.size());
}

// Used by the camera library; not reached in these tests.
ZH_EXPORT float fastCladdingFind(const uint8_t*, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, float,
                                 float*, float*)
{
    return 0.0f;
}

ZH_EXPORT float getImageSaturationOffset(const uint8_t*, uint16_t, uint16_t, float, float, float, float, float)
{
    return 0.0f;
}

ZH_EXPORT const char* getAnalyserVersion(void) { return "1.7.1.29"; }

} // extern "C"
