// One simulated camera of the SDK stand-in: its GenICam feature tree, its
// trigger logic and its stream with announced buffers and a frame producer.
#pragma once
#include "CameraSdk.h"
#include "FrameRenderer.h"
#include "SimCamera.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zh::sim::camera {

struct FeatureNode {
    std::string name;
    int32_t type = SV_intfICategory;
    bool invisible = false;
    bool readOnly = false;
    bool lockedWhileStreaming = false; // refused while TLParamsLocked is 1 (the payload depends on it)
    int64_t intValue = 0, intMin = 0, intMax = INT64_MAX, intInc = 1;
    double floatValue = 0, floatMin = 0, floatMax = 0;
    bool boolValue = false;
    std::string stringValue;
    std::vector<std::pair<std::string, int64_t>> entries;
    int32_t currentEntry = 0;

    const std::string& entryName() const { return entries[static_cast<size_t>(currentEntry)].first; }
};

class SimDevice;

// The handle of a device's feature tree (the "remote device").
struct RemoteDevice {
    SimDevice* device;
};

struct SimBuffer {
    enum class State { Announced, Input, Filling, Output, User };
    uint8_t* memory = nullptr;
    uint32_t size = 0;
    void* userData = nullptr;
    State state = State::Announced;
    SV_BUFFER_INFO info{};
};

class SimStream {
public:
    explicit SimStream(const DeviceConfig& config) : m_config(config) {}
    ~SimStream() { close(); }

    bool isOpen() const;
    bool open();
    void close();
    bool ownsBuffer(const void* buffer);

    SV_RETURN announce(void* memory, uint32_t size, void* userData, SV_BUFFER_HANDLE* buffer);
    SV_RETURN queue(SV_BUFFER_HANDLE buffer);
    SV_RETURN flush(int32_t operation);
    SV_RETURN start();
    SV_RETURN stop();
    SV_RETURN waitForNewBuffer(void** userData, SV_BUFFER_HANDLE* buffer, uint32_t timeoutMs);
    SV_RETURN bufferInfo(SV_BUFFER_HANDLE buffer, SV_BUFFER_INFO* info);
    SV_RETURN bufferAt(uint32_t index, SV_BUFFER_HANDLE* buffer);
    SV_RETURN revoke(SV_BUFFER_HANDLE buffer, void** memory, void** userData);
    SV_RETURN info(SV_STREAM_INFO* info, int64_t payloadSize);

    // An exposure started by a trigger; its frame is made after the exposure time.
    void expose(uint64_t timestampNs, const CameraState& state);
    FrameCounts counts();

private:
    struct Job {
        uint64_t frameId;
        uint64_t timestampNs;
        std::chrono::steady_clock::time_point due;
        CameraState state;
    };
    void produce();
    void stopProducer(std::unique_lock<std::mutex>& lock);
    SimBuffer* find(const void* buffer);

    const DeviceConfig& m_config;
    std::mutex m_lock;
    std::condition_variable m_outputReady;
    std::condition_variable m_jobsChanged;
    std::atomic<bool> m_open{false}; // read by the handle checks without this lock
    bool m_acquiring = false;
    bool m_stopProducer = false;
    std::vector<std::unique_ptr<SimBuffer>> m_buffers; // announce order
    std::deque<SimBuffer*> m_input;
    std::deque<SimBuffer*> m_output;
    std::deque<Job> m_jobs;
    std::thread m_producer;
    uint64_t m_lastFrameId = 0;
    std::chrono::steady_clock::time_point m_lastOutput; // the latest frame's hand-over
    FrameCounts m_counts;
    FrameRenderer m_renderer;
};

class SimDevice {
public:
    explicit SimDevice(const DeviceConfig& config);
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    const DeviceConfig& config() const { return m_config; }
    std::string id() const { return "SIM:" + m_config.serialNumber; }
    SV_DEVICE_INFO deviceInfo(SV_INTERFACE_HANDLE parent) const;

    bool isOpen() const { return m_open; }
    SV_RETURN open();
    void close();
    RemoteDevice* remote() { return &m_remote; }
    SimStream& stream() { return m_stream; }

    // Feature tree.
    FeatureNode* find(const std::string& name);
    FeatureNode* at(uint32_t index);
    FeatureNode* node(const void* handle); // null when the handle is not one of this tree's
    SV_RETURN info(const FeatureNode& f, SV_FEATURE_INFO* out);
    SV_RETURN getInt(FeatureNode& f, int64_t* value);
    SV_RETURN getFloat(FeatureNode& f, double* value);
    SV_RETURN getBool(FeatureNode& f, bool* value);
    SV_RETURN getString(FeatureNode& f, char* text, uint32_t size);
    SV_RETURN getEnum(FeatureNode& f, char* text, uint32_t size);
    SV_RETURN setInt(FeatureNode& f, int64_t value);
    SV_RETURN setFloat(FeatureNode& f, double value);
    SV_RETURN setEnum(FeatureNode& f, const std::string& entry);
    SV_RETURN setIntEnum(FeatureNode& f, int64_t value);
    SV_RETURN execute(FeatureNode& f);
    SV_RETURN enumEntry(FeatureNode& f, int32_t index, char* text, uint32_t size, int64_t* value);

    int64_t payloadSize();
    // A pulse on a trigger line ("Line1") or the software trigger.
    bool trigger(const std::string& source, uint64_t timestampNs);

    std::vector<std::string> writes();
    void clearWrites();
    std::optional<std::string> valueText(const std::string& name);

private:
    void build();
    void add(FeatureNode node);
    FeatureNode& req(const char* name);
    int64_t intOf(const char* name);
    const std::string& enumOf(const char* name);
    void refreshDynamic(FeatureNode& f);
    void limits(const FeatureNode& f, int64_t& min, int64_t& max, int64_t& inc);
    SV_RETURN checkWritable(const FeatureNode& f);
    void afterWrite(FeatureNode& f);
    void rescale(int oldFx, int oldFy);
    int factorX();
    int factorY();
    std::string text(const FeatureNode& f) const;
    void noteWrite(const FeatureNode& f);
    std::map<std::string, std::string> snapshot();
    void applySet(const std::map<std::string, std::string>& set);
    CameraState cameraState();
    uint8_t bytesPerPixel();

    const DeviceConfig m_config;
    std::recursive_mutex m_lock; // the feature tree and the camera's state
    std::vector<FeatureNode> m_nodes;
    std::vector<size_t> m_order; // index order of SVFeatureGetByIndex
    std::map<std::string, size_t> m_byName;
    std::map<std::string, std::string> m_lineSources;
    std::map<std::string, std::map<std::string, std::string>> m_userSets;
    std::vector<std::string> m_writes;
    std::atomic<bool> m_open{false}; // read by the handle checks without the lock
    bool m_acquiring = false; // AcquisitionStart executed, AcquisitionStop not yet
    RemoteDevice m_remote{this};
    SimStream m_stream;
};

} // namespace zh::sim::camera
