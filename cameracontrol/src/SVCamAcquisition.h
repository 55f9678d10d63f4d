// The stream object of one camera: opens the device's first stream,
// announces four buffers at each start, runs the acquisition thread that
// takes every filled buffer from the SDK and keeps at most one frame pending
// for delivery, and starts and stops the acquisition on the stream and on
// the camera. It also carries the camera's delivery and auto-exposure
// settings and the cached handles of the crop-window features.
#pragma once
#include "CameraSdk.h"
#include "Threading.h"
#include "ZHCameraControl.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// One filled buffer waiting for delivery; its buffer stays out of the
// stream until the frame has been delivered or discarded.
struct PendingFrame {
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    size_t imageBytes = 0;
    uint64_t frameNumber = 0;
    uint64_t timestamp = 0;
    SV_BUFFER_HANDLE buffer = nullptr;
};

class SVCamAcquisition {
public:
    static constexpr uint32_t kBuffers = 4;

    SVCamAcquisition(SV_DEVICE_HANDLE device, SV_REMOTE_DEVICE_HANDLE remoteDevice);
    ~SVCamAcquisition();
    SVCamAcquisition(const SVCamAcquisition&) = delete;
    SVCamAcquisition& operator=(const SVCamAcquisition&) = delete;

    // Starts the stream when it is stopped: 0, or the SDK result that kept
    // it from starting (everything begun is undone and the object stays
    // stopped).
    int32_t AcquisitionStart();
    // Stops the stream when it is started.
    void AcquisitionStop();
    bool isStopped() const { return stopped.load(); }
    int64_t getPayloadsize();
    int64_t getUsbSpeed();
    void closeStream();

    // Delivery (the consumer side): a copy of the pending frame, if any.
    std::optional<PendingFrame> pendingFrame();
    // Removes the pending frame and gives its buffer back to the stream.
    void releasePendingFrame();
    // Drops the pending frame; requeue gives its buffer back to the stream.
    void discardPendingFrame(bool requeue);

    SV_REMOTE_DEVICE_HANDLE remoteDevice() const { return hRemoteDev; }
    SV_STREAM_HANDLE stream() const { return hStream; }
    uint32_t announcedBuffers() const { return bufferCount; }

    zh::platform::AutoResetEvent hNewFrame;
    // Delivery settings (Part of frame delivery); read by the delivery thread.
    std::atomic<ZH_FrameCallback> frameCallback{nullptr};
    std::atomic<void*> destination{nullptr};
    std::atomic<bool> singleShot{false};
    // Software triggers whose getImage gave up before their frame came: the
    // frames may still be on their way (used under the camera's lock only).
    int32_t lateShots = 0;
    int32_t lastWidth = 0;
    int32_t lastHeight = 0;

    // Cached feature handles of the crop window.
    SV_FEATURE_HANDLE hOffsetX = nullptr, hOffsetY = nullptr, hWidth = nullptr, hHeight = nullptr;

    // Auto-exposure settings.
    bool autoExposure = false;
    float targetBrightness = 235.0f;
    float centerX = 0.0f, centerY = 0.0f;
    float claddingRadius = 0.0f, ringInner = 0.0f, ringOuter = 0.0f;
    ZH_ExposureCallback exposureCallback = nullptr;

private:
    // The largest sensor the library is made for (the frames the image
    // engine's working image holds) at the widest pixels it reads (12 bits
    // in two bytes), and the margin of the payload size over what a frame of
    // the camera's size and pixels needs (chunk data).
    static constexpr int64_t kLargestWidth = 4104;
    static constexpr int64_t kLargestHeight = 2208;
    static constexpr int64_t kLargestPixelBits = 16;
    static constexpr int64_t kPayloadMargin = 65536;

    void AcquisitionThread();
    // An integer (or enumeration) feature's value, the fallback when it
    // cannot be read.
    int64_t featureInt(const char* name, int64_t fallback);
    // The largest payload size believed: the camera's width x height at its
    // pixel size, each at most the largest sensor's, an eighth and
    // kPayloadMargin bytes more.
    int64_t payloadBound();
    // Why a filled buffer cannot be delivered (its log text), or null: no
    // pixels, a size its image does not hold, pixels that do not lie within
    // one of the announced buffers.
    const char* frameFault(const SV_BUFFER_INFO& info) const;
    // A feature handle looked up on first use and kept; a failed lookup is
    // logged and gives null (the call that follows then fails and logs).
    SV_FEATURE_HANDLE cachedFeature(SV_FEATURE_HANDLE& cache, const char* name, const char* failure,
                                    const char* operation);
    int32_t executeCommand(SV_FEATURE_HANDLE& cache, const char* name, const char* lookupFailure,
                           const char* operation);
    void setParamsLocked(int64_t value, const char* operation);
    void undoStart(bool streamStarted);
    void releaseBuffers(const char* operation);
    void joinThread();
    void revokeBuffers(uint32_t count);
    void freeMemory(void* memory);

    std::unique_ptr<zh::platform::Thread> hThread;
    std::atomic<bool> stopped{true};
    int64_t payloadSize = 0;
    uint32_t bufferCount = 0;
    std::vector<std::unique_ptr<uint8_t[]>> m_memory; // the announced buffers' memory
    std::mutex pendingLock;
    std::optional<PendingFrame> pending;
    SV_FEATURE_HANDLE hTLParamsLocked = nullptr, hAcquisitionStart = nullptr, hAcquisitionStop = nullptr,
                      hPayloadSize = nullptr;
    SV_DEVICE_HANDLE hDevice;
    SV_REMOTE_DEVICE_HANDLE hRemoteDev;
    SV_STREAM_HANDLE hStream = nullptr;
};
