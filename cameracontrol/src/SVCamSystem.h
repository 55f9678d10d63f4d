// One transport-layer system of the SDK, found while a camera is opened: its
// interfaces, the devices on them and the cameras opened on it. The SDK's
// system and interface handles stay open until the SDK is closed.
#pragma once
#include "CameraSdk.h"

#include <memory>
#include <vector>

class Camera;

class SVCamSystem {
public:
    explicit SVCamSystem(const SV_TL_INFO& info) : systemInfo(info) {}
    ~SVCamSystem();

    bool open(uint32_t index);
    void enumInterface();
    void enumDevices();
    // Opens a camera on a copy of the record; kept when the device opened.
    void openDevice(const SV_DEVICE_INFO& info);
    // Hands the camera over to the caller (it is no longer this system's).
    Camera* release(Camera* camera);

    std::vector<SV_DEVICE_INFO> deviceInfos;
    std::vector<SV_INTERFACE_INFO> interfaceInfos;
    std::vector<std::unique_ptr<Camera>> cameras;
    SV_TL_INFO systemInfo;
    SV_SYSTEM_HANDLE hSystem = nullptr;
};
