/*
 * Moves frames from the SDK's stream to one consumer without copying pixels. The acquisition
 * thread checks each filled buffer, stores it as the pending frame under pendingLock and signals
 * hNewFrame; the consumer reads the record and releases it, which puts the buffer back in the
 * stream. The stopped flag governs the thread's life: it is cleared before the thread is made and
 * set before it is joined. Buffer memory and payload size change only while no thread runs, which
 * is why the thread reads them without a lock.
 */
#include "SVCamAcquisition.h"

#include "CameraSdkModule.h"
#include "TxtLog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

namespace {
constexpr const char* kConstruct = "SVCamAcquisition::SVCamAcquisition";
constexpr const char* kStart = "SVCamAcquisition::AcquisitionStart";
constexpr const char* kStop = "SVCamAcquisition::AcquisitionStop";
constexpr const char* kThread = "SVCamAcquisition::AcquisitionThread";
constexpr const char* kPayload = "SVCamAcquisition::getPayloadsize";
constexpr const char* kUsbSpeed = "SVCamAcquisition::getUsbSpeed";
constexpr uint32_t kCommandTimeoutMs = 1000;
// Also bounds how long a stop waits for an idle thread, which looks at the stopped flag between
// two waits.
constexpr uint32_t kBufferWaitMs = 50;
} // namespace

// Does not throw on an SDK error: a failed lookup or open is logged and leaves hStream null, which
// is how a caller can tell.
SVCamAcquisition::SVCamAcquisition(SV_DEVICE_HANDLE device, SV_REMOTE_DEVICE_HANDLE remoteDevice)
    : hDevice(device), hRemoteDev(remoteDevice)
{
    char id[SV_STRING_SIZE] = {};
    size_t size = sizeof id;
    if (SV_RETURN r = sdk().SVDeviceGetStreamId(hDevice, 0, id, &size)) {
        std::printf(":%s SVDeviceGetStreamId Failed!:%d\n", kConstruct, r);
        txtLog(kConstruct, "SVDeviceGetStreamId Failed!: ", r);
        return;
    }
    if (SV_RETURN r = sdk().SVDeviceStreamOpen(hDevice, id, &hStream)) {
        std::printf(":%s SVDeviceStreamOpen Failed!:%d\n", kConstruct, r);
        txtLog(kConstruct, "SVDeviceStreamOpen Failed!: ", r);
        hStream = nullptr;
    }
}

SVCamAcquisition::~SVCamAcquisition()
{
    // The thread uses the stream handle and the buffers, so it must have ended before closeStream
    // drops them.
    AcquisitionStop();
    closeStream();
}

void SVCamAcquisition::closeStream()
{
    if (hStream) {
        sdk().SVStreamClose(hStream);
        hStream = nullptr;
    }
    // The stream is closed, so the pending buffer cannot be queued again. The memory goes last,
    // after the SDK has let go of the stream it was announced to.
    discardPendingFrame(false);
    m_memory.clear();
}

SV_FEATURE_HANDLE SVCamAcquisition::cachedFeature(SV_FEATURE_HANDLE& cache, const char* name, const char* failure,
                                                  const char* operation)
{
    if (!cache) {
        // Looked up into a local, so a failure leaves the cache null and the next call tries
        // again.
        SV_FEATURE_HANDLE f = nullptr;
        if (SV_RETURN r = sdk().SVFeatureGetByName(hRemoteDev, name, &f))
            txtLog(operation, failure, r);
        else
            cache = f;
    }
    return cache;
}

// 1 locks the transport parameters for the time of a stream, 0 unlocks them. A failure is only
// logged and does not stop the caller.
void SVCamAcquisition::setParamsLocked(int64_t value, const char* operation)
{
    SV_FEATURE_HANDLE f =
        cachedFeature(hTLParamsLocked, "TLParamsLocked", "SVFeatureGetByName-TLParamsLocked Failed!: ", operation);
    if (SV_RETURN r = sdk().SVFeatureSetValueInt64(hRemoteDev, f, value, false))
        txtLog(operation, "SVFeatureSetValueInt64 Failed!: ", r);
}

// Returns the result of the command itself: AcquisitionStart gives up on an error, AcquisitionStop
// goes on with its cleanup.
int32_t SVCamAcquisition::executeCommand(SV_FEATURE_HANDLE& cache, const char* name, const char* lookupFailure,
                                         const char* operation)
{
    SV_FEATURE_HANDLE f = cachedFeature(cache, name, lookupFailure, operation);
    SV_RETURN r = sdk().SVFeatureCommandExecute(hRemoteDev, f, kCommandTimeoutMs, true);
    if (r)
        txtLog(operation, "SVFeatureCommandExecute Failed!: ", r);
    return r;
}

void SVCamAcquisition::freeMemory(void* memory)
{
    auto it = std::find_if(m_memory.begin(), m_memory.end(), [&](const auto& m) { return m.get() == memory; });
    if (it != m_memory.end())
        m_memory.erase(it);
}

// Asks for index 0 on each pass, relying on the list moving up when a buffer is revoked. Passes
// that find no buffer are skipped, so count may exceed the number really announced.
void SVCamAcquisition::revokeBuffers(uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        SV_BUFFER_HANDLE buffer = nullptr;
        if (sdk().SVStreamGetBufferId(hStream, 0, &buffer) || !buffer)
            continue;
        void* memory = nullptr;
        // Memory is freed only after a successful revoke, as the SDK may otherwise still hold its
        // address. What remains is kept until closeStream.
        if (sdk().SVStreamRevokeBuffer(hStream, buffer, &memory, nullptr) == 0)
            freeMemory(memory);
    }
}

// The caller must have set stopped first, or the join would not return. Does nothing when no
// thread was made.
void SVCamAcquisition::joinThread()
{
    if (hThread) {
        hThread->join();
        hThread.reset();
    }
}

// Builds up in a fixed order: lock the parameters, announce the buffers, start the thread, start
// the stream, and only then the camera. So the receiving side is ready before the first frame is
// sent. A call on a running stream returns 0 and changes nothing.
int32_t SVCamAcquisition::AcquisitionStart()
{
    if (!stopped.load())
        return 0;
    // Set before the buffers are announced, so that an undo half-way through the loop still
    // revokes those already made.
    bufferCount = kBuffers;
    setParamsLocked(1, kStart);
    discardPendingFrame(false);
    lateShots = 0;
    payloadSize = std::max<int64_t>(getPayloadsize(), 0);
    // A payload size beyond what a frame of the camera's size can take is
    // not believed: no buffers of it are made. The bound is far below what
    // a buffer's 32-bit size can announce.
    const int64_t bound = payloadBound();
    // With the constants' values: 4104 x 2208 pixels of 16 bits are 18,123,264 bytes, an eighth
    // more is 20,388,672, and the margin brings it to 20,454,208, against a 32-bit limit of
    // 4,294,967,295.
    static_assert((kLargestWidth * kLargestHeight * kLargestPixelBits / 8) * 9 / 8 + kPayloadMargin < UINT32_MAX,
                  "every payload believed is announced whole");
    if (payloadSize > bound) {
        txtLog(kStart, "payload size beyond the frame size: ", static_cast<long long>(payloadSize), 1);
        payloadSize = 0;
        bufferCount = 0;
        // Only the lock has to be undone here, as neither a buffer nor the thread exists yet.
        setParamsLocked(0, kStart);
        return SV_ERROR_INVALID_VALUE;
    }

    try {
        for (uint32_t i = 0; i < kBuffers; ++i) {
            const size_t bytes = static_cast<size_t>(payloadSize);
            auto memory = std::make_unique<uint8_t[]>(bytes); // zeroed
            SV_BUFFER_HANDLE buffer = nullptr;
            if (SV_RETURN r = sdk().SVStreamAnnounceBuffer(hStream, memory.get(), static_cast<uint32_t>(bytes),
                                                           nullptr, &buffer)) {
                // The start goes on with fewer buffers; this one's memory is freed at the end of
                // the pass because it was not moved into m_memory.
                txtLog(kStart, "SVStreamAnnounceBuffer Failed!: ", r, 2);
                continue;
            }
            sdk().SVStreamQueueBuffer(hStream, buffer);
            // Moving the pointer does not move the block, so the address announced to the SDK
            // stays valid.
            m_memory.push_back(std::move(memory));
        }
    } catch (const std::bad_alloc&) {
        txtLog(kStart, "buffer allocation failed: ", static_cast<long long>(payloadSize), 1);
        undoStart(false);
        return SV_ERROR_RESOURCE_EXHAUSTED;
    }

    // Must come before the thread is made, which would otherwise see the flag still set and return
    // at once.
    stopped.store(false);
    try {
        hThread = std::make_unique<zh::platform::Thread>([this] { AcquisitionThread(); });
    } catch (const std::system_error& e) {
        txtLog(kStart, "CreateThread_SVCamThreadfunction Failed!: ", static_cast<long long>(e.code().value()));
        undoStart(false);
        return SV_ERROR_UNKNOWN;
    }

    sdk().SVStreamFlushQueue(hStream, SV_ACQ_QUEUE_ALL_TO_INPUT);
    if (SV_RETURN r = sdk().SVStreamAcquisitionStart(hStream, 0, static_cast<uint64_t>(-1))) {
        txtLog(kStart, "SVStreamAcquisitionStart Failed!: ", r, 2);
        undoStart(false);
        return r;
    }
    // The camera comes last. When its command fails the stream is already running, hence the true
    // passed to undoStart.
    if (SV_RETURN r = executeCommand(hAcquisitionStart, "AcquisitionStart",
                                     "SVFeatureGetByName-AcquisitionStart Failed!: ", kStart)) {
        undoStart(true);
        return r;
    }
    return 0;
}

// A start that failed half-way leaves nothing behind: no thread, no
// announced buffer, the transport parameters unlocked, the object stopped.
void SVCamAcquisition::undoStart(bool streamStarted)
{
    stopped.store(true);
    joinThread();
    if (streamStarted)
        sdk().SVStreamAcquisitionStop(hStream, 0);
    releaseBuffers(kStart);
}

// Empties the stream's queues and revokes the buffers (the pending frame's
// with the others), then unlocks the transport parameters.
void SVCamAcquisition::releaseBuffers(const char* operation)
{
    sdk().SVStreamFlushQueue(hStream, SV_ACQ_QUEUE_INPUT_TO_OUTPUT);
    sdk().SVStreamFlushQueue(hStream, SV_ACQ_QUEUE_OUTPUT_DISCARD);
    // Not queued again: the pending frame's buffer is about to be revoked, and a record left
    // behind would point to freed memory.
    discardPendingFrame(false);
    revokeBuffers(bufferCount);
    setParamsLocked(0, operation);
}

// Takes the thread down first, then the camera, then the stream, and frees the buffers when
// nothing fills or reads them any more. Errors on the way are logged and the cleanup continues.
void SVCamAcquisition::AcquisitionStop()
{
    if (stopped.load())
        return;
    stopped.store(true);
    joinThread();
    executeCommand(hAcquisitionStop, "AcquisitionStop", "SVFeatureGetByName-AcquisitionStop Failed!: ", kStop);
    if (SV_RETURN r = sdk().SVStreamAcquisitionStop(hStream, 0))
        txtLog(kStop, "SVStreamAcquisitionStop Failed!: ", r);
    releaseBuffers(kStop);
}

void SVCamAcquisition::AcquisitionThread()
{
    for (;;) {
        if (stopped.load()) {
            // Clears a signal left from the ending run, so it does not wake a consumer of the next
            // one.
            hNewFrame.reset();
            return;
        }
        try {
            SV_BUFFER_HANDLE buffer = nullptr;
            // A timeout lands here too and leads back to the stopped test.
            if (sdk().SVStreamWaitForNewBuffer(hStream, nullptr, &buffer, kBufferWaitMs) != 0)
                continue;
            SV_BUFFER_INFO info{};
            if (sdk().SVStreamBufferGetInfo(hStream, buffer, &info) != 0) {
                // Each path that does not keep the frame must queue its buffer again; otherwise
                // the stream would run out of its four buffers.
                sdk().SVStreamQueueBuffer(hStream, buffer);
                continue;
            }
            // A frame that does not lie within one of the library's own
            // buffers is dropped: its size and pointer cannot be trusted.
            if (const char* fault = frameFault(info)) {
                txtLog(kThread, fault, static_cast<long long>(info.iImageId), 1);
                sdk().SVStreamQueueBuffer(hStream, buffer);
                continue;
            }
            PendingFrame frame;
            frame.pixels = info.pImagePtr;
            frame.width = info.iSizeX;
            frame.height = info.iSizeY;
            frame.imageBytes = info.iImageSize;
            frame.frameNumber = info.iImageId;
            frame.timestamp = info.iTimeStamp;
            frame.buffer = buffer;
            // Held from the test to the store, so a release by the consumer cannot fall in
            // between.
            std::lock_guard<std::mutex> guard(pendingLock);
            if (pending) {
                // The older frame stays; the camera gets its buffer back at once.
                sdk().SVStreamQueueBuffer(hStream, buffer);
            } else {
                pending = frame;
                // Signalled after the frame is stored, so a consumer that wakes finds it.
                hNewFrame.set();
            }
        } catch (...) {
            txtLog(kThread, "AcquisitionThread Exception!: ", static_cast<long long>(lastOsError()), 2);
        }
    }
}

// The copy holds a pointer, not the pixels. They stay valid because the buffer is out of the
// stream until the frame is released.
std::optional<PendingFrame> SVCamAcquisition::pendingFrame()
{
    std::lock_guard<std::mutex> guard(pendingLock);
    return pending;
}

void SVCamAcquisition::releasePendingFrame() { discardPendingFrame(true); }

// Pass true while the stream goes on, false when its buffers are about to be revoked or the stream
// is closed. Without a pending frame nothing is queued.
void SVCamAcquisition::discardPendingFrame(bool requeue)
{
    std::lock_guard<std::mutex> guard(pendingLock);
    if (pending && requeue)
        sdk().SVStreamQueueBuffer(hStream, pending->buffer);
    pending.reset();
}

int64_t SVCamAcquisition::featureInt(const char* name, int64_t fallback)
{
    SV_FEATURE_HANDLE f = nullptr;
    int64_t value = 0;
    if (sdk().SVFeatureGetByName(hRemoteDev, name, &f) != 0 ||
        sdk().SVFeatureGetValueInt64(hRemoteDev, f, &value, false, false) != 0)
        return fallback;
    return value;
}

int64_t SVCamAcquisition::payloadBound()
{
    // Without a readable size the largest sensor's frame of the widest
    // pixels is assumed; a camera that claims more is held to that.
    const int64_t width = std::clamp<int64_t>(featureInt("Width", kLargestWidth), 0, kLargestWidth);
    const int64_t height = std::clamp<int64_t>(featureInt("Height", kLargestHeight), 0, kLargestHeight);
    const int64_t bits = std::clamp<int64_t>(featureInt("PixelSize", kLargestPixelBits), 8, kLargestPixelBits);
    // Bits are rounded up to whole bytes, so 12 bits count as 2. A 1920 x 1080 frame at 12 bits
    // needs 4,147,200 bytes; with an eighth and the margin the bound is 4,731,136.
    const int64_t need = width * height * ((bits + 7) / 8);
    return need + need / 8 + kPayloadMargin;
}

const char* SVCamAcquisition::frameFault(const SV_BUFFER_INFO& info) const
{
    if (!info.pImagePtr)
        return "frame dropped, no pixels: ";
    // Asks for at least one byte per pixel: 100 x 50 with 4,999 bytes is refused. The signs are
    // tested first because a negative size would turn into a huge one in the cast.
    if (info.iSizeX <= 0 || info.iSizeY <= 0 ||
        static_cast<uint64_t>(info.iSizeX) * static_cast<uint64_t>(info.iSizeY) > info.iImageSize)
        return "frame dropped, image size does not hold its pixels: ";
    const auto* p = info.pImagePtr;
    const size_t bytes = static_cast<size_t>(payloadSize);
    for (const auto& memory : m_memory) {
        const uint8_t* begin = memory.get();
        // Finds the buffer the pixels start in, then compares the image size with what is left of
        // it. In a buffer of 1,000 bytes an image starting at byte 100 may take 900.
        if (p >= begin && p < begin + bytes)
            return info.iImageSize <= static_cast<size_t>(begin + bytes - p)
                       ? nullptr
                       : "frame dropped, image size beyond its buffer: ";
    }
    return "frame dropped, pixels outside the buffers: ";
}

// The stream's own figure wins when it defines one that is not zero; otherwise the camera's
// PayloadSize feature is read. 0 stands for a failed read.
int64_t SVCamAcquisition::getPayloadsize()
{
    SV_STREAM_INFO info{};
    if (sdk().SVStreamGetInfo(hStream, &info) == 0 && info.definesPayloadSize && info.payloadSize != 0)
        return info.payloadSize;
    SV_FEATURE_HANDLE f =
        cachedFeature(hPayloadSize, "PayloadSize", "SVFeatureGetByName-PayloadSize-hRemoteDev Failed!: ", kPayload);
    int64_t value = 0;
    if (SV_RETURN r = sdk().SVFeatureGetValueInt64(hRemoteDev, f, &value, false, false)) {
        txtLog(kPayload, "SVFeatureGetValueInt64 Failed!: ", r);
        return 0;
    }
    return value;
}

// Looks the feature up on each call without caching it; 0 means that it could not be read.
int64_t SVCamAcquisition::getUsbSpeed()
{
    SV_FEATURE_HANDLE f = nullptr;
    if (SV_RETURN r = sdk().SVFeatureGetByName(hRemoteDev, "U3VCurrentSpeed", &f))
        txtLog(kUsbSpeed, "SVFeatureGetByName-U3VCurrentSpeed-hRemoteDev Failed!: ", r);
    int64_t value = 0;
    if (SV_RETURN r = sdk().SVFeatureGetValueInt64(hRemoteDev, f, &value, false, false)) {
        txtLog(kUsbSpeed, "SVFeatureGetValueInt64 Failed!: ", r);
        return 0;
    }
    return value;
}
