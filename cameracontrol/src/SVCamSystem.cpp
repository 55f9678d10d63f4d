/*
 * Searches one SDK system for cameras and holds those opened on it. The calls build on each other:
 * open gives the system handle, enumDevices lists the interfaces and then the devices on each, and
 * openDevice makes a camera from a device record. An interface or device that fails to answer is
 * passed over, so one bad entry does not hide the others.
 */
#include "SVCamSystem.h"

#include "Camera.h"
#include "CameraSdkModule.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr const char* kEnumInterface = "SVCamSystem::enumInterface";
constexpr uint32_t kListTimeoutMs = 5000;
} // namespace

// Defined here, where Camera is a complete type; the header only declares it, and destroying the
// camera pointers needs the full class.
SVCamSystem::~SVCamSystem() = default;

bool SVCamSystem::open(uint32_t index)
{
    // A second call keeps the handle already held and ignores its index.
    if (hSystem)
        return true;
    SV_SYSTEM_HANDLE h = nullptr;
    if (sdk().SVLibSystemOpen(index, &h) != 0 || !h)
        return false;
    hSystem = h;
    return true;
}

void SVCamSystem::enumInterface()
{
    bool changed = false;
    if (sdk().SVSystemUpdateInterfaceList(hSystem, &changed, kListTimeoutMs) != 0)
        return;
    uint32_t count = 0;
    if (SV_RETURN r = sdk().SVSystemGetNumInterfaces(hSystem, &count)) {
        std::printf(":%s SVSystemGetNumInterfaces failed!:%d\n", kEnumInterface, r);
        std::fflush(stdout);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        char id[SV_STRING_SIZE] = {};
        size_t size = sizeof id;
        if (sdk().SVSystemGetInterfaceId(hSystem, i, id, &size) != 0)
            continue;
        SV_INTERFACE_INFO info{};
        if (SV_RETURN r = sdk().SVSystemInterfaceGetInfo(hSystem, id, &info)) {
            std::printf(":%s SVSystemInterfaceGetInfo failed!:%d\n", kEnumInterface, r);
            std::fflush(stdout);
            continue;
        }
        // Appended without clearing the list, so a repeated call on the same object adds the
        // interfaces again. The same holds for the devices in enumDevices.
        interfaceInfos.push_back(info);
    }
}

void SVCamSystem::enumDevices()
{
    // Fills interfaceInfos for the loop below; if the listing fails there may be nothing to go
    // through and no device is added.
    enumInterface();
    for (const auto& iface : interfaceInfos) {
        SV_INTERFACE_HANDLE h = nullptr;
        if (sdk().SVSystemInterfaceOpen(hSystem, iface.uid, &h) != 0)
            continue;
        bool changed = false;
        if (sdk().SVInterfaceUpdateDeviceList(h, &changed, kListTimeoutMs) != 0)
            continue;
        uint32_t count = 0;
        if (sdk().SVInterfaceGetNumDevices(h, &count) != 0) {
            sdk().SVInterfaceClose(h);
            continue;
        }
        for (uint32_t j = 0; j < count; ++j) {
            char id[SV_STRING_SIZE] = {};
            size_t size = sizeof id;
            if (sdk().SVInterfaceGetDeviceId(h, j, id, &size) != 0)
                continue;
            SV_DEVICE_INFO info{};
            if (sdk().SVInterfaceDeviceGetInfo(h, id, &info) != 0)
                continue;
            deviceInfos.push_back(info);
        }
    }
}

void SVCamSystem::openDevice(const SV_DEVICE_INFO& info)
{
    auto camera = std::make_unique<Camera>(info);
    // A camera that did not open is destroyed when the local pointer goes out of scope.
    if (camera->isOpen())
        cameras.push_back(std::move(camera));
}

Camera* SVCamSystem::release(Camera* camera)
{
    for (auto it = cameras.begin(); it != cameras.end(); ++it) {
        if (it->get() == camera) {
            // Ownership is taken out before the erase, which would otherwise delete the camera.
            // The caller must then delete it; null means it is not in this system's list.
            Camera* c = it->release();
            cameras.erase(it);
            return c;
        }
    }
    return nullptr;
}
