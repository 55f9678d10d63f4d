// Camera settings by feature name: the six accessors, the crop window and
// the user sets. Every SDK result of these operations goes to lastSdkResult.
#include "Camera.h"
#include "CameraSdkModule.h"
#include "TxtLog.h"
#include "ZHCameraContainer.h"

#include <cstring>

namespace {
constexpr const char* kCrop = "ZHCameraContainer::SVCamSetCropWindow";
constexpr uint32_t kCommandTimeoutMs = 1000;
constexpr uint32_t kEnumTextSize = 256;

// Returns the handle, which stays null if the SDK does not set it. Callers that pass no result
// pointer do not see the lookup's code and judge by the SDK call that follows.
SV_FEATURE_HANDLE lookup(Camera& cam, const char* name, int32_t* result = nullptr)
{
    SV_FEATURE_HANDLE f = nullptr;
    const int32_t r = sdk().SVFeatureGetByName(cam.hRemoteDev, name, &f);
    if (result)
        *result = r;
    return f;
}
} // namespace

std::optional<int32_t> ZHCameraContainer::readFeatureInt(Camera* camera, const char* name)
{
    return withCamera(camera, std::optional<int32_t>(), [&](Camera& cam) -> std::optional<int32_t> {
        int32_t r = 0;
        SV_FEATURE_HANDLE f = lookup(cam, name, &r);
        // note passes the result code back, so a nonzero value here is a failure.
        if (note(r))
            return std::nullopt;
        int64_t value = 0;
        if (note(sdk().SVFeatureGetValueInt64(cam.hRemoteDev, f, &value, false, false)))
            return std::nullopt;
        // Higher bits are dropped: 4294967301 becomes 5, and 4294967295 becomes -1.
        return static_cast<int32_t>(static_cast<uint32_t>(value & 0xffffffff)); // the low 32 bits
    });
}

int32_t ZHCameraContainer::getFeatureInt(Camera* camera, const char* name)
{
    // A stored -1 and a failed read look alike here; code that must tell them apart uses
    // readFeatureInt.
    return readFeatureInt(camera, name).value_or(-1);
}

int32_t ZHCameraContainer::setFeatureInt(Camera* camera, const char* name, int32_t value)
{
    return withCamera(camera, kNotOpen, [&](Camera& cam) -> int32_t {
        SV_FEATURE_HANDLE f = lookup(cam, name);
        // The caller gets one general failure code, while the SDK's own code is kept through note.
        return note(sdk().SVFeatureSetValueInt64(cam.hRemoteDev, f, value, false)) ? ZH_CAMERA_SDK_FAILED
                                                                                   : ZH_CAMERA_OK;
    });
}

std::optional<float> ZHCameraContainer::readFeatureFloat(Camera* camera, const char* name)
{
    return withCamera(camera, std::optional<float>(), [&](Camera& cam) -> std::optional<float> {
        SV_FEATURE_HANDLE f = lookup(cam, name);
        double value = 0.0;
        if (note(sdk().SVFeatureGetValueFloat(cam.hRemoteDev, f, &value, false, false)))
            return std::nullopt;
        // Narrowing here lets setFloatUnlessEqual compare the value with a float argument.
        return static_cast<float>(value);
    });
}

float ZHCameraContainer::getFeatureFloat(Camera* camera, const char* name)
{
    return readFeatureFloat(camera, name).value_or(-1.0f);
}

int32_t ZHCameraContainer::setFeatureFloat(Camera* camera, const char* name, float value)
{
    return withCamera(camera, kNotOpen, [&](Camera& cam) -> int32_t {
        SV_FEATURE_HANDLE f = lookup(cam, name);
        return note(sdk().SVFeatureSetValueFloat(cam.hRemoteDev, f, static_cast<double>(value), false))
                   ? ZH_CAMERA_SDK_FAILED
                   : ZH_CAMERA_OK;
    });
}

// The caller's buffer must hold 256 characters. It is written only on success, so after a failure
// it keeps its old content.
int32_t ZHCameraContainer::getFeatureEnum(Camera* camera, const char* name, char* entry)
{
    return withCamera(camera, int32_t(-1), [&](Camera& cam) -> int32_t {
        SV_FEATURE_HANDLE f = lookup(cam, name);
        char text[kEnumTextSize] = {};
        if (note(sdk().SVFeatureGetValueEnum(cam.hRemoteDev, f, text, kEnumTextSize, false, false)))
            return -1;
        // Forces an end within the buffer, so that strlen below cannot run past it even if the SDK
        // filled all 256 bytes.
        text[kEnumTextSize - 1] = '\0';
        std::memcpy(entry, text, std::strlen(text) + 1);
        return 0;
    });
}

int32_t ZHCameraContainer::setFeatureEnum(Camera* camera, const char* name, const char* entry)
{
    return withCamera(camera, kNotOpen, [&](Camera& cam) -> int32_t {
        SV_FEATURE_HANDLE f = lookup(cam, name);
        return note(sdk().SVFeatureSetValueEnum(cam.hRemoteDev, f, entry, false)) ? ZH_CAMERA_SDK_FAILED
                                                                                   : ZH_CAMERA_OK;
    });
}

int32_t ZHCameraContainer::SVCamSetCropWindow(Camera* camera, int32_t x, int32_t y, int32_t width, int32_t height)
{
    return withCamera(camera, kNotOpen, [&](Camera& cam) -> int32_t {
        SVCamAcquisition& acq = *cam.acquisition;
        struct Item {
            // A reference into the acquisition object, so storing a handle here caches it for
            // later calls on the same camera.
            SV_FEATURE_HANDLE& cache;
            const char* name;
            const char* lookupFailure;
            int32_t value;
        };
        // The order of this table is the order of writing: offsets first, then sizes.
        Item items[] = {{acq.hOffsetX, "OffsetX", "SVFeatureGetByName-OffsetX Failed!: ", x},
                        {acq.hOffsetY, "OffsetY", "SVFeatureGetByName-OffsetY Failed!: ", y},
                        {acq.hWidth, "Width", "SVFeatureGetByName-Width Failed!: ", width},
                        {acq.hHeight, "Height", "SVFeatureGetByName-Height Failed!: ", height}};
        // All four handles are resolved before the first write, so a failed lookup leaves the
        // window as it was. Handles found up to then stay cached.
        for (Item& item : items) {
            if (item.cache)
                continue;
            int32_t r = 0;
            SV_FEATURE_HANDLE f = lookup(cam, item.name, &r);
            if (note(r)) {
                txtLog(kCrop, item.lookupFailure, r);
                return ZH_CAMERA_SDK_FAILED;
            }
            item.cache = f;
        }
        // Written in this order whatever the camera refuses; the first
        // refusal ends the window, the values before it stay written.
        for (const Item& item : items) {
            // The loop stops at the first nonzero result. If the width is refused, both offsets
            // are already changed and the height is not.
            if (int32_t r = note(sdk().SVFeatureSetValueInt64(cam.hRemoteDev, item.cache, item.value, false))) {
                txtLog(kCrop, "SVFeatureSetValueInt64 Failed!: ", r);
                return ZH_CAMERA_SDK_FAILED;
            }
        }
        return ZH_CAMERA_OK;
    });
}

// Shared by saving and loading, which differ in the command feature they execute. The operation
// text is used for log lines only.
int32_t ZHCameraContainer::userSet(Camera* camera, const char* userSetName, const char* command,
                                   const char* operation)
{
    return withCamera(camera, kNotOpen, [&](Camera& cam) -> int32_t {
        // The set must be selected before the command runs, because the command acts on the
        // selected set. The selection is not put back afterwards, whether or not the command
        // succeeds.
        SV_FEATURE_HANDLE selector = lookup(cam, "UserSetSelector");
        if (int32_t r = note(sdk().SVFeatureSetValueEnum(cam.hRemoteDev, selector, userSetName, false))) {
            txtLog(operation, "ERROR SVFeatureSetValueEnum-UserSetSelector", r);
            return ZH_CAMERA_SDK_FAILED;
        }
        int32_t r = 0;
        // This lookup is checked separately, so that the log can tell a missing command from one
        // that failed to execute.
        SV_FEATURE_HANDLE f = lookup(cam, command, &r);
        if (note(r)) {
            txtLog(operation, (std::string("ERROR SVFeatureGetByName-") + command).c_str(), r);
            return ZH_CAMERA_SDK_FAILED;
        }
        // The command gets a timeout of 1000 ms, and the camera stays held meanwhile, so other
        // operations on it wait.
        if (int32_t r = note(sdk().SVFeatureCommandExecute(cam.hRemoteDev, f, kCommandTimeoutMs, true))) {
            txtLog(operation, (std::string("ERROR SVFeatureCommandExecute-") + command).c_str(), r);
            return ZH_CAMERA_SDK_FAILED;
        }
        return ZH_CAMERA_OK;
    });
}

int32_t ZHCameraContainer::userSetSave(Camera* camera, const char* userSetName)
{
    // The command name is both the feature looked up and the end of the logged error text.
    return userSet(camera, userSetName, "UserSetSave", "ZHCameraContainer::userSetSave");
}

int32_t ZHCameraContainer::userSetLoad(Camera* camera, const char* userSetName)
{
    return userSet(camera, userSetName, "UserSetLoad", "ZHCameraContainer::userSetLoad");
}
