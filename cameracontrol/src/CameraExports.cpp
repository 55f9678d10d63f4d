// The exported functions: each forwards to the container, which looks the
// camera up and holds its lock for the call.
#include "Camera.h"
#include "ZHCameraContainer.h"
#include "ZHCameraControl.h"

#include <cstring>

namespace {

// The exports below hold no state of their own, apart from a version string; cameras, locks and
// the last SDK result live in this one container.
ZHCameraContainer& container() { return ZHCameraContainer::instance(); }

// 1 when the current entry's name contains onText, else 0 when it contains
// offText, else -1 (also when it cannot be read).
int32_t enumFlag(Camera* camera, const char* feature, const char* onText, const char* offText)
{
    // getFeatureEnum is given no buffer size and may write up to 255 characters plus the
    // terminator, so this array must not be smaller than 256.
    char entry[256] = {};
    if (container().getFeatureEnum(camera, feature, entry) != 0)
        return -1;
    // The on text is tested first, so an entry containing both texts would count as on. These are
    // substring tests: the entry may have other text around the word.
    if (std::strstr(entry, onText))
        return 1;
    return std::strstr(entry, offText) ? 0 : -1;
}

// Setters that leave an unchanged value alone: one locked read, then (when
// it differs or cannot be read) one locked write.
int32_t setIntUnlessEqual(Camera* camera, const char* feature, int32_t value)
{
    // The read returns an optional, and an empty one equals no integer, so a failed read goes on
    // to the write. Going through getFeatureInt instead would turn a failure into -1 and make a
    // request for -1 look already done.
    if (container().readFeatureInt(camera, feature) == value)
        return ZH_CAMERA_OK;
    return container().setFeatureInt(camera, feature, value);
}

// The camera's double is narrowed to float before the exact comparison, so a stored 0.1 equals a
// requested 0.1f. If the camera keeps a slightly different value than the one requested, the same
// request is written again each time.
int32_t setFloatUnlessEqual(Camera* camera, const char* feature, float value)
{
    if (container().readFeatureFloat(camera, feature) == value)
        return ZH_CAMERA_OK;
    // The read has released the camera's lock by now, so another thread may change the feature
    // before this write.
    return container().setFeatureFloat(camera, feature, value);
}

} // namespace

ZH_EXPORT Camera* initializeCamera(const char* serialText) { return container().findCamera(serialText); }

ZH_EXPORT int32_t closeCamera(Camera* camera) { return container().closeCamera(camera); }

// The text sits in one buffer shared by all cameras and the next successful lookup overwrites it,
// so callers copy it before asking again. An unknown camera gives an empty string, not null.
ZH_EXPORT const char* getCameraInfo(Camera* camera) { return container().cameraInfo(camera); }

ZH_EXPORT float getCameraTemperature(Camera* camera) { return container().cameraTemperature(camera); }

ZH_EXPORT int32_t getCameraLastError(void) { return container().lastError(); }

ZH_EXPORT const char* getCameraVersion(void)
{
    // The literal lives as long as the module, so the caller keeps the pointer without freeing it.
    static const char* const version = "1.7.1.18";
    return version;
}

ZH_EXPORT int32_t startStream(Camera* camera, bool hardwareTrigger, ZH_FrameCallback callback)
{
    return container().startAquisition(camera, hardwareTrigger, callback);
}

ZH_EXPORT int32_t stopStream(Camera* camera) { return container().stopStream(camera); }

ZH_EXPORT int32_t getImage(Camera* camera, void* destination)
{
    return container().getSoftwareTriggerredImage(camera, destination);
}

// The radii are in micrometres and are turned into pixels with nmPerPixel, while the centre is
// already in pixels. A centre coordinate of -1 asks for the cladding to be searched for in the
// image.
ZH_EXPORT int32_t setAutoExposure(Camera* camera, bool enable, float targetBrightness, float centerX, float centerY,
                                  float claddingRadiusUm, float ringInnerUm, float ringOuterUm, float nmPerPixel,
                                  ZH_ExposureCallback callback)
{
    return container().setAutoExposure(camera, enable, targetBrightness, centerX, centerY, claddingRadiusUm,
                                       ringInnerUm, ringOuterUm, nmPerPixel, callback);
}

// No lookup and no lock: meant for frame callbacks, which run while the
// camera's lock may be held. The caller passes an open camera.
ZH_EXPORT int32_t _internal_setBrightness(Camera* camera, double exposure, double gain)
{
    // Null is the one value caught here. Any other pointer is used as given, so the camera must
    // stay open until the call returns.
    if (!camera)
        return SV_ERROR_INVALID_HANDLE;
    return camera->setBrightness(exposure, gain);
}

ZH_EXPORT int32_t setImageWidth(Camera* camera, int32_t width) { return setIntUnlessEqual(camera, "Width", width); }
// The integer getters return -1 when the value cannot be read.
ZH_EXPORT int32_t getImageWidth(Camera* camera) { return container().getFeatureInt(camera, "Width"); }
ZH_EXPORT int32_t setImageHeight(Camera* camera, int32_t height)
{
    return setIntUnlessEqual(camera, "Height", height);
}
ZH_EXPORT int32_t getImageHeight(Camera* camera) { return container().getFeatureInt(camera, "Height"); }
ZH_EXPORT int32_t setImageOffsetX(Camera* camera, int32_t offsetX)
{
    return setIntUnlessEqual(camera, "OffsetX", offsetX);
}
ZH_EXPORT int32_t getImageOffsetX(Camera* camera) { return container().getFeatureInt(camera, "OffsetX"); }
ZH_EXPORT int32_t setImageOffsetY(Camera* camera, int32_t offsetY)
{
    return setIntUnlessEqual(camera, "OffsetY", offsetY);
}
ZH_EXPORT int32_t getImageOffsetY(Camera* camera) { return container().getFeatureInt(camera, "OffsetY"); }

ZH_EXPORT int32_t getImageDecimation(Camera* camera)
{
    // Gives 1 for subsampling, 0 for normal readout and -1 for another mode or a failed read.
    return enumFlag(camera, "SensorReadoutMode", "SubSampling", "Normal");
}
ZH_EXPORT int32_t setImageDecimation(Camera* camera, int32_t on)
{
    // Only a mode that was read (0 or 1) can be equal; a flag other than 0
    // and 1 writes "SubSampling" every time.
    const int32_t current = getImageDecimation(camera);
    // Without the range test, a failed read (-1) and a flag of -1 would match and return success
    // with nothing written. As it is, that pair goes on to write "SubSampling".
    if ((current == 0 || current == 1) && on == current)
        return ZH_CAMERA_OK;
    return container().setFeatureEnum(camera, "SensorReadoutMode", on ? "SubSampling" : "Normal");
}

ZH_EXPORT int32_t setImageHorinzontalBinning(Camera* camera, int32_t factor)
{
    // Unlike width and height, the binning factors are written without a read first, even when
    // they are unchanged.
    return container().setFeatureInt(camera, "BinningHorizontal", factor);
}
ZH_EXPORT int32_t getImageHorinzontalBinning(Camera* camera)
{
    return container().getFeatureInt(camera, "BinningHorizontal");
}
ZH_EXPORT int32_t setImageVerticalBinning(Camera* camera, int32_t factor)
{
    return container().setFeatureInt(camera, "BinningVertical", factor);
}
ZH_EXPORT int32_t getImageVerticalBinning(Camera* camera)
{
    return container().getFeatureInt(camera, "BinningVertical");
}

ZH_EXPORT int32_t setImageHorinzontalBinningSum(Camera* camera, int32_t sum)
{
    // Any nonzero flag selects "Sum"; the getter reports that mode as 1.
    return container().setFeatureEnum(camera, "BinningHorizontalMode", sum ? "Sum" : "Average");
}
ZH_EXPORT int32_t getImageHorinzontalBinningSum(Camera* camera)
{
    return enumFlag(camera, "BinningHorizontalMode", "Sum", "Average");
}
ZH_EXPORT int32_t setImageVerticalBinningSum(Camera* camera, int32_t sum)
{
    return container().setFeatureEnum(camera, "BinningVerticalMode", sum ? "Sum" : "Average");
}
ZH_EXPORT int32_t getImageVerticalBinningSum(Camera* camera)
{
    return enumFlag(camera, "BinningVerticalMode", "Sum", "Average");
}

ZH_EXPORT int32_t setPixelFormat12(Camera* camera, int32_t on)
{
    // The getter looks for these same two texts, so setter and getter must be changed together. A
    // pixel size containing neither reads back as -1.
    return container().setFeatureEnum(camera, "PixelSize", on ? "Bpp12" : "Bpp8");
}
ZH_EXPORT int32_t getPixelFormat12(Camera* camera) { return enumFlag(camera, "PixelSize", "Bpp12", "Bpp8"); }

ZH_EXPORT int32_t setExposureTime(Camera* camera, float exposure)
{
    return setFloatUnlessEqual(camera, "ExposureTime", exposure);
}
// The float getters return -1.0f when the value cannot be read.
ZH_EXPORT float getExposureTime(Camera* camera) { return container().getFeatureFloat(camera, "ExposureTime"); }
ZH_EXPORT int32_t setGainDb(Camera* camera, float gain) { return setFloatUnlessEqual(camera, "Gain", gain); }
ZH_EXPORT float getGainDb(Camera* camera) { return container().getFeatureFloat(camera, "Gain"); }
ZH_EXPORT int32_t setMaxFrameRate(Camera* camera, float frameRate)
{
    return setFloatUnlessEqual(camera, "AcquisitionFrameRate", frameRate);
}
ZH_EXPORT float getMaxFrameRate(Camera* camera)
{
    return container().getFeatureFloat(camera, "AcquisitionFrameRate");
}

ZH_EXPORT int32_t setCropWindow(Camera* camera, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Not all or nothing: after a failure some of the four values may already have been written.
    return container().SVCamSetCropWindow(camera, x, y, width, height);
}

ZH_EXPORT int32_t saveUserConfiguration(Camera* camera, const char* userSet)
{
    // The text is an entry of the camera's "UserSetSelector" feature. Saving and loading both
    // leave that set selected.
    return container().userSetSave(camera, userSet);
}

ZH_EXPORT int32_t loadUserConfiguration(Camera* camera, const char* userSet)
{
    return container().userSetLoad(camera, userSet);
}
