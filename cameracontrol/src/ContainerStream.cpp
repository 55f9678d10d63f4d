// Frame delivery: starting and stopping streams in the two trigger modes,
// getImage and the delivery routine with its frame-gap rule.
#include "Camera.h"
#include "CameraSdkModule.h"
#include "TxtLog.h"
#include "ZHCameraContainer.h"

#include "ProcessPriority.h"

#include <cstring>
#include <system_error>

namespace {
constexpr const char* kStart = "ZHCameraContainer::startAquisition";
constexpr const char* kGetImage = "ZHCameraContainer::getSoftwareTriggerredImage";
constexpr const char* kDeliver = "ZHCameraContainer::performImageAcquisition";
constexpr uint32_t kCommandTimeoutMs = 1000;
// Bounds both the wait for late frames and the wait for a new one, so a getImage that follows a
// timed-out one can wait about 500 ms for the old frame and 500 ms more for its own.
constexpr int64_t kSingleShotWaitMs = 500;
constexpr int64_t kTriggerWaitMs = 50;
constexpr uint64_t kGapWindowNs = 500000000ull; // frames further apart count as a new run
} // namespace

// One count for the whole process: a wake-up in the delivery loop of one camera also resets the
// misses counted for another.
std::atomic<int32_t> ZHCameraContainer::missedTriggerCount{0};

// Selects the trigger source, resets the delivery settings and starts the stream. Software mode
// ends there, since getSoftwareTriggerredImage delivers each frame on its caller's thread.
// Hardware mode also needs a thread that runs performImageAcquisition until the stream stops.
int32_t ZHCameraContainer::startAquisition(Camera* camera, bool hardwareTrigger, ZH_FrameCallback callback)
{
    return withCamera(camera, kNotOpen, [&](Camera& cam) -> int32_t {
        SVCamAcquisition& acq = *cam.acquisition;
        SV_FEATURE_HANDLE source = nullptr;
        if (int32_t r = note(sdk().SVFeatureGetByName(cam.hRemoteDev, "TriggerSource", &source))) {
            txtLog(kStart,
                   hardwareTrigger ? "ERROR SVFeatureGetByName-TriggerSource-hw"
                                   : "ERROR SVFeatureGetByName-TriggerSource -sw",
                   r);
            return ZH_CAMERA_SDK_FAILED;
        }
        if (int32_t r = note(sdk().SVFeatureSetValueEnum(cam.hRemoteDev, source,
                                                         hardwareTrigger ? "Line1" : "Software", false))) {
            txtLog(kStart,
                   hardwareTrigger ? "ERROR SVFeatureSetValueEnum-Line1" : "ERROR SVFeatureSetValueEnum-Software", r);
            return ZH_CAMERA_SDK_FAILED;
        }
        // Set before the stream and the thread start: a singleShot left true by an earlier
        // getImage would end the delivery loop after one frame, and an old destination would still
        // be written to.
        acq.destination.store(nullptr);
        acq.singleShot.store(false);
        acq.frameCallback.store(callback);
        // A stream that did not start is not counted as started.
        if (int32_t r = acq.AcquisitionStart()) {
            note(r);
            return ZH_CAMERA_SDK_FAILED;
        }
        if (!hardwareTrigger)
            return ZH_CAMERA_OK;
        // A thread that is already held is kept, so a repeated start does not put two consumers on
        // the one pending frame.
        if (!cam.h_AqThread) {
            try {
                // The thread outlives this call, so it captures a copy of the pointer and no local
                // by reference. The acquisition object must live until the thread has ended.
                SVCamAcquisition* stream = &acq;
                cam.h_AqThread =
                    std::make_unique<zh::platform::Thread>([stream] { performImageAcquisition(stream); });
            } catch (const std::system_error&) {
                txtLog(std::string(kStart) + "ERROR: CreateThread-camera->h_AqThread", 1);
                return ZH_CAMERA_THREAD_FAILED;
            }
        }
        zh::platform::raiseProcessPriority();
        return ZH_CAMERA_OK;
    });
}

int32_t ZHCameraContainer::stopStream(Camera* camera)
{
    return withCamera(camera, kNotOpen, [](Camera& cam) -> int32_t {
        cam.stopStreaming();
        return ZH_CAMERA_OK;
    });
}

// Needs a started stream. Clears out old frames, fires the software trigger, then runs the
// delivery loop in single-shot mode on the calling thread. The destination must have room for the
// frame's whole imageBytes.
int32_t ZHCameraContainer::getSoftwareTriggerredImage(Camera* camera, void* destination)
{
    return withCamera(camera, kNotOpen, [&](Camera& cam) -> int32_t {
        SVCamAcquisition& acq = *cam.acquisition;
        acq.destination.store(destination);
        acq.singleShot.store(true);
        // A stopped stream delivers nothing: an error, and no auto-exposure
        // step on a buffer that holds no new frame.
        if (acq.isStopped())
            return ZH_CAMERA_NO_FRAME;
        // A frame left from an earlier trigger (one that came after its
        // getImage gave up) is not this trigger's frame. Such frames may
        // also still be on their way: wait for them a while and drop them.
        while (acq.lateShots > 0) {
            // With lateShots at 1 and a frame pending, the frame is released, the count falls to 0
            // and the loop ends. With none pending it waits; a wake-up leads back to this test, a
            // timeout ends the draining.
            if (acq.pendingFrame()) {
                acq.releasePendingFrame();
                --acq.lateShots;
            } else if (!acq.hNewFrame.wait(kSingleShotWaitMs)) {
                break;
            }
        }
        // Late frames that did not come in time are written off, so the next call does not wait
        // for them again.
        acq.lateShots = 0;
        acq.discardPendingFrame(true);
        // The event may still be set by a frame just dropped, which would wake the delivery loop
        // with nothing pending.
        acq.hNewFrame.reset();

        SV_FEATURE_HANDLE trigger = nullptr;
        if (int32_t r = note(sdk().SVFeatureGetByName(cam.hRemoteDev, "TriggerSoftware", &trigger))) {
            txtLog(kGetImage, "ERROR SVFeatureGetByName-TriggerSoftware", r);
            return ZH_CAMERA_SDK_FAILED;
        }
        if (int32_t r = note(sdk().SVFeatureCommandExecute(cam.hRemoteDev, trigger, kCommandTimeoutMs, true))) {
            txtLog(kGetImage, "ERROR SVFeatureCommandExecute-TriggerSoftware", r);
            return ZH_CAMERA_SDK_FAILED;
        }
        if (int32_t r = performImageAcquisition(&acq))
            return r;
        // Works on the caller's copy, because the frame's own buffer has already gone back to the
        // stream.
        autoExposureDecision(cam, static_cast<const uint8_t*>(destination));
        return ZH_CAMERA_OK;
    });
}

// The delivery loop of both modes. Returns 0 when the stream is stopped or a single shot has been
// delivered, and ZH_CAMERA_NO_FRAME when a single shot times out; otherwise it keeps going.
int32_t ZHCameraContainer::performImageAcquisition(SVCamAcquisition* acq)
{
    uint64_t previousNumber = 0;
    uint64_t previousTimestamp = 0;
    for (;;) {
        if (acq->isStopped())
            return 0;
        if (const std::optional<PendingFrame> frame = acq->pendingFrame()) {
            // A gap of 1 means consecutive frames. After frame 41 at 2,000,000,000 ns, frame 43 at
            // 2,040,000,000 ns gives 2, while the same frame at 2,500,000,000 ns or later gives 0.
            // Both previous values start at 0 on each call, so a first frame stamped at
            // 500,000,000 ns or later also gives 0.
            const int32_t gap = frame->timestamp < previousTimestamp + kGapWindowNs
                                    ? static_cast<int32_t>(frame->frameNumber - previousNumber)
                                    : 0;
            acq->lastWidth = frame->width;
            acq->lastHeight = frame->height;
            // The callback runs on this thread and gets a pointer into the stream's buffer, valid
            // only until the frame is released below; it must copy what it wants to keep.
            if (ZH_FrameCallback callback = acq->frameCallback.load())
                callback(frame->pixels, frame->width, frame->height, static_cast<int32_t>(frame->imageBytes), gap);
            if (void* destination = acq->destination.load())
                std::memcpy(destination, frame->pixels, frame->imageBytes);
            previousNumber = frame->frameNumber;
            previousTimestamp = frame->timestamp;
            // The frame stays pending until here, so frames arriving during
            // the callback are dropped rather than queued up.
            acq->releasePendingFrame();
            if (acq->singleShot.load())
                return 0;
            continue;
        }
        if (acq->singleShot.load()) {
            if (!acq->hNewFrame.wait(kSingleShotWaitMs)) {
                // Tells the next getImage that a frame of this trigger may still arrive and has to
                // be dropped.
                ++acq->lateShots;
                txtLog(kDeliver, " single shot timeout: ", kSingleShotWaitMs);
                return ZH_CAMERA_NO_FRAME;
            }
        } else if (acq->hNewFrame.wait(kTriggerWaitMs)) {
            missedTriggerCount.store(0);
        } else {
            // Counts waits that timed out, not triggers known to be lost. With one loop waiting 50
            // ms at a time, a line is logged about every 2.5 seconds of silence.
            const int32_t missed = ++missedTriggerCount;
            if (missed % 50 == 0)
                txtLog(kDeliver, " trigger shot missed: ", missed, 3);
        }
    }
}
