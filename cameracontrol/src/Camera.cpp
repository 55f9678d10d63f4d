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

void Camera::stopStreaming()
{
    acquisition->AcquisitionStop();
    acquisition->destination.store(nullptr);
    acquisition->singleShot.store(false);
    acquisition->frameCallback.store(nullptr);
    if (h_AqThread) {
        h_AqThread->join();
        h_AqThread.reset();
    }
}
