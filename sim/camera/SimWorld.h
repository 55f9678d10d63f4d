// Everything the SDK stand-in knows: whether the library is initialised, its
// one transport-layer system, the interfaces and the simulated cameras, the
// scene provider and the SDK's own file log. Handles given out by the entries
// are pointers to these objects and are checked against them on every call.
#pragma once
#include "CameraSdk.h"
#include "SimCamera.h"
#include "SimDevice.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zh::sim::camera {

struct SimSystem {
    SV_TL_INFO info{};
    bool open = false;
};

struct SimInterface {
    std::string id;
    SV_INTERFACE_INFO info{};
    bool open = false;
    std::vector<SimDevice*> devices;
};

class SimWorld {
public:
    static SimWorld& instance();

    std::recursive_mutex& lock() { return m_lock; }

    SV_RETURN init(const char* genTLPath, const char* genicamRoot, const char* genicamCache,
                   const char* clProtocol);
    SV_RETURN close();
    bool initialised() const { return m_initialised; }

    // Handle checks (lock held); null when the handle is not open.
    SimSystem* system(SV_SYSTEM_HANDLE h);
    SimSystem* systemAt(uint32_t index);
    SimInterface* interfaceOf(SV_INTERFACE_HANDLE h);
    SimInterface* interfaceById(const char* id);
    std::vector<std::unique_ptr<SimInterface>>& interfaces() { return m_interfaces; }
    SimDevice* device(SV_DEVICE_HANDLE h);
    SimDevice* deviceOfRemote(SV_REMOTE_DEVICE_HANDLE h);
    SimDevice* deviceOfStream(SV_STREAM_HANDLE h);
    SimDevice* deviceBySerial(const std::string& serial);
    std::vector<std::unique_ptr<SimDevice>>& deviceObjects() { return m_devices; }

    bool setDevices(const std::vector<DeviceConfig>& configs);
    std::vector<DeviceConfig> deviceConfigs();
    void setSceneProvider(SceneProvider provider);
    Scene sceneFor(const FrameRequest& request, const DeviceConfig& config);

    SV_RETURN setLogLevel(uint32_t level);
    SV_RETURN enableFileLog(int32_t enable, const char* fileName);
    void log(const std::string& line);
    Stats stats();

private:
    SimWorld();
    void rebuildInterfaces();

    std::recursive_mutex m_lock;
    bool m_initialised = false;
    int m_initCalls = 0;
    int m_closeCalls = 0;
    int m_logLevel = -1;
    std::string m_logFile;
    SimSystem m_system;
    std::vector<std::unique_ptr<SimInterface>> m_interfaces;
    std::vector<std::unique_ptr<SimDevice>> m_devices;
    std::mutex m_providerLock;
    SceneProvider m_provider;
};

} // namespace zh::sim::camera
