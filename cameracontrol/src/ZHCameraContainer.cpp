/*
 * Opens cameras by a text that is matched first against the open entries and then against the
 * serial numbers the SDK reports, and closes them by reference count. Opening runs from the
 * environment variables through SDK loading and device enumeration to a default set-up, and ends
 * with an entry in the shared list. Closing undoes this: the last reference deletes the camera,
 * and the last camera closes and unloads the SDK. Both change the list under containerLock, and
 * each successful findCamera needs its own closeCamera.
 */
#include "ZHCameraContainer.h"

#include "Camera.h"
#include "CameraSdkModule.h"
#include "PerfLog.h"
#include "SVCamSystem.h"
#include "TxtLog.h"
#include "ZHConfiguration.h"

#include "Environment.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kFind = "ZHCameraContainer::findCamera";
constexpr int64_t kMinUsbSpeed = 4; // SuperSpeed

// The SDK's search paths, read from the environment in this order.
const char* const kSdkVariables[] = {"GENICAM_GENTL64_PATH", "SVS_GENICAM_ROOT", "SVS_GENICAM_CACHE",
                                     "SVS_GENICAM_CLPROTOCOL"};

// Returns null so that a failing step of findCamera can log and leave in one statement. Level 1 is
// kept by every log that is not off.
Camera* failOpening(const std::string& detail, long long value)
{
    txtLog(std::string(kFind) + detail + std::to_string(value), 1);
    return nullptr;
}

// The library's default state of a newly opened camera; a camera without
// one of these features still opens.
void applyDefaultSetup(SV_REMOTE_DEVICE_HANDLE dev)
{
    auto feature = [dev](const char* name) {
        SV_FEATURE_HANDLE f = nullptr;
        sdk().SVFeatureGetByName(dev, name, &f);
        return f;
    };
    // The user set is selected, then loaded, and only then come the single settings, because
    // loading a set replaces the values it holds.
    sdk().SVFeatureSetValueEnum(dev, feature("UserSetSelector"), "Default", false);
    sdk().SVFeatureCommandExecute(dev, feature("UserSetLoad"), 1000, true);
    sdk().SVFeatureSetValueInt64Enum(dev, feature("AcquisitionMode"), 2, false);
    sdk().SVFeatureSetValueInt64Enum(dev, feature("TriggerMode"), 1, false);
    // The selector comes first: it decides which line the following LineSource applies to.
    sdk().SVFeatureSetValueEnum(dev, feature("LineSelector"), "Line6", false);
    sdk().SVFeatureSetValueEnum(dev, feature("LineSource"), "Input1", false);
}

} // namespace

ZHCameraContainer& ZHCameraContainer::instance()
{
    static ZHCameraContainer container;
    return container;
}

// Only addresses are compared and the camera is not dereferenced, so a pointer that has been
// closed can be looked up too. The shared pointer keeps the entry and its lock alive after the
// entry leaves the list.
std::shared_ptr<CameraEntry> ZHCameraContainer::entryOf(Camera* camera)
{
    for (auto& e : cameras)
        if (e->camera == camera)
            return e;
    return nullptr;
}

size_t ZHCameraContainer::openCameras()
{
    std::lock_guard<std::mutex> guard(containerLock);
    return cameras.size();
}

// A thread that holds a camera's lock is turned away because containerLock must be taken first.
// That lock stays held for the whole opening, so two threads cannot load the SDK or open the same
// device at once.
Camera* ZHCameraContainer::findCamera(const char* text)
{
    if (!text || CameraLock::anyHeldByThisThread())
        return nullptr;
    std::lock_guard<std::mutex> guard(containerLock);
    for (auto& e : cameras) {
        if (e->matches(text)) {
            ++e->refCount;
            return e->camera;
        }
    }

    ZHConfiguration config;
    std::string paths[4];
    for (size_t i = 0; i < 4; ++i) {
        const auto value = zh::platform::getEnv(kSdkVariables[i]);
        if (!value)
            return failOpening(std::string(" Error finding ") + kSdkVariables[i] + ": ", lastOsError());
        paths[i] = *value;
    }

    int32_t code = sdk().load();
    // The SDK log needs the loaded functions, and it is set up before SVLibInit so that it is
    // already requested when initialisation runs. Afterwards code holds the failure of either
    // step.
    if (code == 0) {
        setupSdkLog(config);
        code = sdk().SVLibInit(paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str());
    }
    if (code != 0) {
        txtLog(std::string(kFind) + " SVLibInit FAILED, code: " + std::to_string(code) +
                   ", GetLastError: " + std::to_string(lastOsError()),
               1);
        return nullptr;
    }

    // Every device of every system, numbered systems first, then their
    // interfaces, then the devices of each interface.
    std::vector<std::unique_ptr<SVCamSystem>> systems;
    uint32_t systemCount = 0;
    // A failed count is treated as no systems, so the call ends with the "No Device Found"
    // message.
    if (sdk().SVLibSystemGetCount(&systemCount) != 0)
        systemCount = 0;
    for (uint32_t i = 0; i < systemCount; ++i) {
        SV_TL_INFO info{};
        if (sdk().SVLibSystemGetInfo(i, &info) != 0)
            continue;
        auto system = std::make_unique<SVCamSystem>(info);
        if (!system->open(i))
            continue;
        system->enumDevices();
        systems.push_back(std::move(system));
    }

    // "***" anywhere in the text takes the first device. Otherwise the text must occur within the
    // serial number: "123" finds "SN1234", but "SN12345" does not. An empty text occurs in every
    // serial number and so also takes the first device.
    const bool anyCamera = std::strstr(text, "***") != nullptr;
    const SVCamSystem* foundIn = nullptr;
    const SV_DEVICE_INFO* devinf = nullptr;
    for (const auto& system : systems) {
        for (const auto& info : system->deviceInfos) {
            if (anyCamera || std::strstr(info.serialNumber, text)) {
                foundIn = system.get();
                devinf = &info;
                break;
            }
        }
        if (devinf)
            break;
    }
    if (!devinf)
        return failOpening(" No Device Found: ", lastOsError());

    SVCamSystem* svCam = nullptr;
    for (auto& system : systems)
        if (std::strncmp(system->systemInfo.displayName, foundIn->systemInfo.displayName, SV_STRING_SIZE) == 0)
            svCam = system.get();
    if (!svCam || !devinf)
        return failOpening(" sv_cam == NULL || devinf == NULL: ", lastOsError());

    // A copy, because devinf points into the device list of a system that openDevice is about to
    // work on.
    const SV_DEVICE_INFO chosen = *devinf;
    svCam->openDevice(chosen);
    Camera* camera = nullptr;
    // Success is judged by whether a camera with the chosen uid now stands in the system's list,
    // not by a result of openDevice.
    for (auto& c : svCam->cameras)
        if (std::strncmp(c->deviceInfo.uid, chosen.uid, SV_STRING_SIZE) == 0)
            camera = c.get();
    if (!camera)
        return failOpening(" opening camera device failed: ", lastOsError());
    // The systems are destroyed when this function returns, so the camera has to leave its system
    // to outlive them. Until the entry takes it over, owned deletes it on every early return.
    std::unique_ptr<Camera> owned(svCam->release(camera));

    const int64_t speed = owned->acquisition->getUsbSpeed();
    if (speed < kMinUsbSpeed)
        return failOpening(" invalid USB link speed, index: ", speed); // owned closes the device again

    applyDefaultSetup(owned->hRemoteDev);

    // The entry is named after the caller's text, not the serial number, so a camera opened with
    // "***" carries that name.
    auto entry = std::make_shared<CameraEntry>();
    entry->camera = owned.release();
    // The first 16 characters, without a terminator when there are 16.
    for (size_t i = 0; i < CameraEntry::kNameLength && text[i]; ++i)
        entry->name[i] = text[i];
    entry->refCount = 1;
    cameras.push_back(entry);
    return entry->camera;
}

// With two references the first close only lowers the count to 1 and reports that references
// remain; the second deletes the camera. Even lowering the count needs the camera's lock, so a
// running call delays either close.
int32_t ZHCameraContainer::closeCamera(Camera* camera)
{
    if (!camera)
        return ZH_CAMERA_INVALID_HANDLE;
    // A callback that runs under a camera's lock cannot wait for it.
    if (CameraLock::anyHeldByThisThread())
        return ZH_CAMERA_BUSY;
    // Set once before the loop, so all rounds together share the 5000 ms.
    const auto deadline = std::chrono::steady_clock::now() + kCloseWait;
    for (;;) {
        std::unique_lock<std::mutex> containerGuard(containerLock);
        std::shared_ptr<CameraEntry> entry = entryOf(camera);
        if (!entry)
            return ZH_CAMERA_INVALID_HANDLE;
        // Only tried, never waited for, because containerLock is held here and a wait would hold
        // up calls on every other camera.
        if (entry->lock.try_lock()) {
            std::unique_lock<CameraLock> cameraGuard(entry->lock, std::adopt_lock);
            if (entry->refCount > 1) {
                --entry->refCount;
                return ZH_CAMERA_REFERENCES_REMAIN;
            }
            // The entry leaves the list before the camera is deleted, so no later look-up finds
            // it. The local shared pointer keeps the lock alive until cameraGuard has released it.
            cameras.erase(std::find(cameras.begin(), cameras.end(), entry));
            delete entry->camera;
            entry->camera = nullptr;
            cameraGuard.unlock();
            PerfLog::instance().writeFile();
            // SVLibClose must come before unload, which takes the function away. containerLock is
            // still held, so no findCamera can start loading in between.
            if (cameras.empty() && sdk().isLoaded()) {
                sdk().SVLibClose();
                sdk().unload();
            }
            return ZH_CAMERA_OK;
        }
        // Another call works on the camera: wait for it outside containerLock
        // (lock order), then look again.
        containerGuard.unlock();
        // The wait does not take the lock, so another call may get it first or close the camera
        // meanwhile. That is why the next round looks the entry up again.
        if (!entry->lock.waitUntilFree(deadline))
            return ZH_CAMERA_BUSY;
    }
}
