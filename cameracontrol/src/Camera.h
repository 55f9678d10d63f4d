// One opened camera device (the library's camera handle): its stream object,
// its feature list, the SDK's device and remote-device handles, a copy of
// its device information and the frame-delivery thread of a hardware-trigger
// stream.
#pragma once
#include "CameraSdk.h"
#include "Feature.h"
#include "SVCamAcquisition.h"
#include "Threading.h"

#include <memory>

class Camera {
public:
    // Opens the device; isOpen() tells whether that worked.
    explicit Camera(const SV_DEVICE_INFO& info);
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    bool isOpen() const { return hDevice != nullptr; }
    // Stops the stream and the delivery thread and clears the delivery
    // settings (what stopStream does).
    void stopStreaming();
    // Writes the exposure time, and the gain as well, without any lock.
    int32_t setBrightness(double exposure, double gain);

    std::unique_ptr<SVCamAcquisition> acquisition;
    std::unique_ptr<Feature> features;
    SV_REMOTE_DEVICE_HANDLE hRemoteDev = nullptr;
    SV_DEVICE_INFO deviceInfo;
    SV_DEVICE_HANDLE hDevice = nullptr;
    std::unique_ptr<zh::platform::Thread> h_AqThread;
};
