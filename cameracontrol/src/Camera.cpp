/*
 * Opens one camera for exclusive use, holds its streaming and feature objects, and takes them down
 * before the device is closed. The constructor reports nothing: when the open fails it returns
 * before setting the handles or creating the objects, and the destructor checks each before use.
 * Stopping ends the acquisition, clears the shared delivery targets and then joins the delivery
 * thread, so it must not run on that thread.
 */
#include "Camera.h"

#include "CameraSdkModule.h"

#include <cstdio>

namespace {
constexpr const char* kDestroy = "Camera::~Camera";
}

Camera::Camera(const SV_DEVICE_INFO& info) : deviceInfo(info)
{
    SV_DEVICE_HANDLE device = nullptr;
    SV_REMOTE_DEVICE_HANDLE remote = nullptr;
    if (sdk().SVInterfaceDeviceOpen(deviceInfo.hParentIF, deviceInfo.uid, SV_DEVICE_ACCESS_EXCLUSIVE, &device,
                                    &remote) != 0)
        return;
    hDevice = device;
    hRemoteDev = remote;
    acquisition = std::make_unique<SVCamAcquisition>(hDevice, hRemoteDev);
    features = std::make_unique<Feature>(hRemoteDev);
}

Camera::~Camera()
{
    std::printf("%s delete Camera instance:  %s\n", kDestroy, deviceInfo.model);
    if (acquisition) {
        std::printf("%s ==> delete acquisition  instance.   \n", kDestroy);
        // Delivery has to end before the stream is closed, and the stream before the device it was
        // opened from.
        stopStreaming();
        acquisition->closeStream();
        acquisition.reset();
    }
    if (features) {
        std::printf("%s ==> delete Feature instance.  \n", kDestroy);
        features.reset();
    }
    std::printf("%s ==> close device module.   \n", kDestroy);
    std::fflush(stdout);
    if (hDevice)
        sdk().SVDeviceClose(hDevice);
    hDevice = nullptr;
    hRemoteDev = nullptr;
}

// Needs a camera that opened, as acquisition is used without a check.
void Camera::stopStreaming()
{
    acquisition->AcquisitionStop();
    acquisition->destination.store(nullptr);
    acquisition->singleShot.store(false);
    acquisition->frameCallback.store(nullptr);
    // A second call finds h_AqThread reset and skips the join.
    if (h_AqThread) {
        h_AqThread->join();
        h_AqThread.reset();
    }
}

int32_t Camera::setBrightness(double exposure, double gain)
{
    // Both values are written: a gain that makes up for exposure lost to a
    // cap must reach the camera together with the capped exposure.
    SV_FEATURE_HANDLE hExposure = nullptr;
    SV_FEATURE_HANDLE hGain = nullptr;
    const bool hasExposure = sdk().SVFeatureGetByName(hRemoteDev, "ExposureTime", &hExposure) == 0;
    const bool hasGain = sdk().SVFeatureGetByName(hRemoteDev, "Gain", &hGain) == 0;
    if (!hasExposure && !hasGain)
        return SV_ERROR_INVALID_HANDLE;
    int32_t result = 0;
    if (hasExposure)
        result = sdk().SVFeatureSetValueFloat(hRemoteDev, hExposure, exposure, false);
    if (hasGain) {
        const int32_t r = sdk().SVFeatureSetValueFloat(hRemoteDev, hGain, gain, false);
        // The first failure wins: if the exposure write gives -1011 and the gain write 0, -1011 is
        // returned.
        if (result == 0)
            result = r;
    }
    return result;
}
