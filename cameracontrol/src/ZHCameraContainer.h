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
#include <vector>

class Camera;
class SVCamAcquisition;

class ZHCameraContainer {
public:
    // How long closeCamera waits for a call that is running on the camera.
    static constexpr std::chrono::milliseconds kCloseWait{5000};

    static ZHCameraContainer& instance();

    Camera* findCamera(const char* text);
    int32_t closeCamera(Camera* camera);
    int32_t lastError() const { return lastSdkResult.load() != 0 ? ZH_CAMERA_LAST_CALL_FAILED : ZH_CAMERA_OK; }
    int32_t lastSdkCode() const { return lastSdkResult.load(); }
    size_t openCameras();

    // The frame of every export on a camera: runs op(camera) with the
    // camera's lock held (taken under containerLock, which is then
    // released); failure for a null or not open handle.
    template <class R, class Op>
    R withCamera(Camera* camera, R failure, Op&& op)
    {
        if (!camera)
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

    // Stores an SDK result of a container operation and returns it.
    int32_t note(int32_t sdkResult)
    {
        lastSdkResult.store(sdkResult);
        return sdkResult;
    }

    std::vector<std::shared_ptr<CameraEntry>> cameras;
    std::atomic<int32_t> lastSdkResult{0};
    std::mutex containerLock;
};
