// The library's exports.
#include "ZHFocusControl.h"

#include "FocusFrame.h"
#include "FocusRegistry.h"

#include "ZHImageEngine.h"

#include <limits>
#include <mutex>
#include <string>

namespace {

// Both magnifications share this body. A null request gets the same code as an unknown handle, and
// an exception thrown during the run becomes ZH_FOCUS_FAILED instead of leaving the library.
int32_t runExport(ZHFocusModule* handle, int magnification, int32_t mode, ZH_FocusRequest* request)
{
    return focusExport<int32_t>(handle, ZH_FOCUS_INVALID_HANDLE, ZH_FOCUS_FAILED, [&](ZHFocusModule& m) {
        if (!request)
            return static_cast<int32_t>(ZH_FOCUS_INVALID_HANDLE);
        // Each handle has its own lock, but the frame state and the samples exist once per
        // process, so runs on different handles take turns here. The handle's lock is already held
        // at this point; the two must keep that order.
        std::lock_guard<std::mutex> run(focusRunLock());
        return m.focusRun(magnification, mode, *request);
    });
}

// The buffer's size cannot be checked here: callers must supply width * height bytes, one per
// pixel, with no padding between rows.
bool usableImage(const uint8_t* image, int32_t width, int32_t height)
{
    return image && width > 0 && height > 0;
}

} // namespace

ZH_EXPORT ZHFocusModule* initializeFocusControl(uint32_t address, int32_t port)
{
    // An address and port that are already open give the same handle with one more reference, so
    // each successful open needs its own close.
    return FocusRegistry::instance().open(address, port);
}

ZH_EXPORT int32_t closeFocusControl(ZHFocusModule* handle)
{
    FocusRegistry::instance().close(handle);
    return ZH_FOCUS_OK;
}

ZH_EXPORT int32_t doFocusLowMag(ZHFocusModule* handle, int32_t mode, ZH_FocusRequest* request)
{
    return runExport(handle, ZH_MAGNIFICATION_LOW, mode, request);
}

ZH_EXPORT int32_t doFocusHighMag(ZHFocusModule* handle, int32_t mode, ZH_FocusRequest* request)
{
    return runExport(handle, ZH_MAGNIFICATION_HIGH, mode, request);
}

ZH_EXPORT int32_t setFocusROI(ZHFocusModule* handle, float x, float y, float width, float height)
{
    return focusExport<int32_t>(handle, ZH_FOCUS_INVALID_HANDLE, ZH_FOCUS_FAILED, [&](ZHFocusModule& m) {
        m.clampRoiPercentages(x, y, width, height);
        return static_cast<int32_t>(ZH_FOCUS_OK);
    });
}

ZH_EXPORT int32_t getFocusLastError(ZHFocusModule* handle)
{
    return focusExport<int32_t>(handle, ZH_FOCUS_INVALID_HANDLE, ZH_FOCUS_FAILED,
                                [](ZHFocusModule&) { return static_cast<int32_t>(ZH_FOCUS_OK); });
}

ZH_EXPORT float getFocusMeasure(const uint8_t* image, int32_t width, int32_t height)
{
    if (!usableImage(image, width, height))
        return 0.0f;
    // The threshold applies to the squared difference: a step of 3 (9) is skipped, a step of 4
    // (16) counts.
    return rectFocusMeasure(image, width, 0, 0, width, height, 15);
}

ZH_EXPORT float getFastCladding(const uint8_t* image, int32_t width, int32_t height, float expectedRadius,
                                float* centreX, float* centreY)
{
    float x = 0, y = 0, r = 0;
    // The finder takes 16-bit sizes: a larger image is not searched.
    const int32_t limit = std::numeric_limits<uint16_t>::max();
    if (usableImage(image, width, height) && width <= limit && height <= limit) {
        r = fastCladdingFind(image, static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, 0,
                             static_cast<uint16_t>(width), static_cast<uint16_t>(height), expectedRadius, &x, &y);
        // The negated test also treats a NaN radius as not found.
        if (!(r > 0))
            r = x = y = 0;
    }
    if (centreX)
        *centreX = x;
    if (centreY)
        *centreY = y;
    return r;
}

ZH_EXPORT float getLastFocusMeasure(ZHFocusModule* handle)
{
    return focusExport<float>(handle, 0.0f, 0.0f, [](ZHFocusModule& m) {
        std::lock_guard<std::mutex> run(focusRunLock());
        return m.lastFocusMeasure();
    });
}

ZH_EXPORT const char* getFocusControlVersion(void) { return "1.7.1.18"; }

ZH_EXPORT const char* getDebugString(ZHFocusModule* handle)
{
    // One copy serves all handles and outlives them. The next call for any handle rewrites it, so
    // a caller must copy the text before then.
    static std::mutex textLock;
    static std::string text;
    return focusExport<const char*>(handle, nullptr, nullptr, [](ZHFocusModule& m) {
        std::lock_guard<std::mutex> g(textLock);
        text = m.debugText;
        return text.c_str();
    });
}
