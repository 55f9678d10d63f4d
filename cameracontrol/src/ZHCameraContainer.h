// The process-wide container of open cameras: opening by serial text with
// reference counts, the lookup and locking that every export follows, and
// the operations the exports run.
//
// Locks, in the order they may be taken: containerLock (the list, the names,
// the reference counts and the shared information text), one CameraLock per
// camera, then briefly the stream's pending-frame lock, historyLock or the
// text log's lock.
#pragma once
#include "CameraEntry.h"
#include "ZHCameraControl.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Camera;
class SVCamAcquisition;

class ZHCameraContainer {
public:
    // The result of a command on a null or not open handle.
    static constexpr int32_t kNotOpen = ZH_CAMERA_INVALID_HANDLE;
    // How long closeCamera waits for a call that is running on the camera.
    static constexpr std::chrono::milliseconds kCloseWait{5000};

    static ZHCameraContainer& instance();

    Camera* findCamera(const char* text);
    int32_t closeCamera(Camera* camera);
    int32_t lastError() const { return lastSdkResult.load() != 0 ? ZH_CAMERA_LAST_CALL_FAILED : ZH_CAMERA_OK; }
    int32_t lastSdkCode() const { return lastSdkResult.load(); }
    size_t openCameras();

    // Frame delivery.
    int32_t startAquisition(Camera* camera, bool hardwareTrigger, ZH_FrameCallback callback);
    int32_t stopStream(Camera* camera);
    int32_t getSoftwareTriggerredImage(Camera* camera, void* destination);
    // The delivery routine (also the delivery thread's): 0, or 1 after a
    // single-shot time-out.
    static int32_t performImageAcquisition(SVCamAcquisition* acquisition);
    static int32_t missedTriggers() { return missedTriggerCount.load(); }

    // Feature access by name. The read* forms tell a failed read apart from
    // a value of -1.
    std::optional<int32_t> readFeatureInt(Camera* camera, const char* name);
    std::optional<float> readFeatureFloat(Camera* camera, const char* name);
    int32_t getFeatureInt(Camera* camera, const char* name);
    int32_t setFeatureInt(Camera* camera, const char* name, int32_t value);
    float getFeatureFloat(Camera* camera, const char* name);
    int32_t setFeatureFloat(Camera* camera, const char* name, float value);
    // Copies the current entry's name (at most 256 characters with the
    // terminator) into entry: 0, or -1.
    int32_t getFeatureEnum(Camera* camera, const char* name, char* entry);
    int32_t setFeatureEnum(Camera* camera, const char* name, const char* entry);
    int32_t SVCamSetCropWindow(Camera* camera, int32_t x, int32_t y, int32_t width, int32_t height);
    int32_t userSetSave(Camera* camera, const char* userSet);
    int32_t userSetLoad(Camera* camera, const char* userSet);

    // Auto-exposure.
    int32_t setAutoExposure(Camera* camera, bool enable, float targetBrightness, float centerX, float centerY,
                            float claddingRadiusUm, float ringInnerUm, float ringOuterUm, float nmPerPixel,
                            ZH_ExposureCallback callback);
    bool checkBrightnessWindow(Camera& camera, const uint8_t* image);
    float autoExposureStep(Camera& camera, float factor);
    std::vector<float> exposureHistoryCopy();

    // Camera information and temperature from the feature list.
    const char* cameraInfo(Camera* camera);
    float cameraTemperature(Camera* camera);

    static constexpr float autoExposureTolerance = 0.01f;
    static constexpr int32_t autoExposureMaxSteps = 20;
    static constexpr float exposureUpperLimit = 1000000.0f;
    static constexpr float exposureLowerLimit = 1.0f;

    // The frame of every export on a camera: runs op(camera) with the
    // camera's lock held (taken under containerLock, which is then
    // released); failure for a null or not open handle, and for a call made
    // while this thread holds a camera's lock (from inside a callback),
    // which would otherwise deadlock.
    template <class R, class Op>
    R withCamera(Camera* camera, R failure, Op&& op)
    {
        if (!camera || CameraLock::anyHeldByThisThread())
            return failure;
        std::unique_lock<std::mutex> containerGuard(containerLock);
        std::shared_ptr<CameraEntry> entry = entryOf(camera);
        if (!entry)
            return failure;
        std::lock_guard<CameraLock> cameraGuard(entry->lock);
        containerGuard.unlock();
        return op(*camera);
    }
private:
    ZHCameraContainer() = default;
    std::shared_ptr<CameraEntry> entryOf(Camera* camera); // containerLock held
    void autoExposureDecision(Camera& camera, const uint8_t* image);
    int32_t userSet(Camera* camera, const char* userSet, const char* command, const char* operation);

    // Stores an SDK result of a container operation and returns it.
    int32_t note(int32_t sdkResult)
    {
        lastSdkResult.store(sdkResult);
        return sdkResult;
    }

    std::vector<std::shared_ptr<CameraEntry>> cameras;
    std::atomic<int32_t> lastSdkResult{0};
    std::vector<float> exposureHistory; // steps since the last setAutoExposure, all cameras
    std::mutex containerLock;
    std::mutex historyLock;
    static std::atomic<int32_t> missedTriggerCount;
};
