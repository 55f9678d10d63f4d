/*
 * Keeps the one shared SimWorld, which owns the simulated system, interfaces and cameras and turns
 * the handles callers pass in back into those objects. A handle is the address of such an object,
 * so a check compares addresses and open flags and answers null when nothing matches. Interfaces
 * hold plain pointers to the devices, which is why both lists are replaced together. The control
 * functions at the end mostly find a camera by serial number under the world's lock and forward to
 * it. The scene provider has a mutex of its own.
 */
#include "SimWorld.h"

#include "MicroscopeFollower.h"

#include <chrono>
#include <cstdio>

namespace zh::sim::camera {

SimWorld& SimWorld::instance()
{
    // Built on the first call; the language guarantees a single construction even when several
    // threads arrive together.
    static SimWorld world;
    return world;
}

SimWorld::SimWorld()
{
    std::snprintf(m_system.info.displayName, SV_STRING_SIZE, "%s", "SimVision U3V transport layer");
    std::snprintf(m_system.info.vendor, SV_STRING_SIZE, "%s", "SimVision");
    std::snprintf(m_system.info.version, SV_STRING_SIZE, "%s", "1.0");
    std::snprintf(m_system.info.tlType, SV_STRING_SIZE, "%s", "U3V");
    // Going through setDevices also builds the interface of this default camera, so there is one
    // to find before anything has been configured.
    setDevices({DeviceConfig()});
}

// A null in any of the four strings is refused before the counter moves. A repeated call without a
// close in between is no error: it is counted again, and a single close() ends it.
SV_RETURN SimWorld::init(const char* genTLPath, const char* genicamRoot, const char* genicamCache,
                         const char* clProtocol)
{
    if (!genTLPath || !genicamRoot || !genicamCache || !clProtocol)
        return SV_ERROR_INVALID_PARAMETER;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        ++m_initCalls;
        m_initialised = true;
        log("SVLibInit");
    }
    // Started after the block has released the lock, because triggers fired from the link's thread
    // need it.
    startMicroscopeLinkFromEnvironment();
    return SV_ERROR_SUCCESS;
}

// A call while not initialised returns SV_ERROR_NOT_INITIALIZED and is not counted, though the
// link is stopped even then. Devices and interfaces are closed but not destroyed, so the
// configured cameras are still there for the next init().
SV_RETURN SimWorld::close()
{
    // Before the lock: the link's thread fires triggers, which take it.
    stopMicroscopeLink();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_initialised)
        return SV_ERROR_NOT_INITIALIZED;
    for (auto& d : m_devices)
        d->close();
    for (auto& i : m_interfaces)
        i->open = false;
    m_system.open = false;
    m_initialised = false;
    ++m_closeCalls;
    // Has to come before the file name is cleared, or log() would drop the line.
    log("SVLibClose");
    m_logFile.clear();
    m_logLevel = -1;
    return SV_ERROR_SUCCESS;
}

SimSystem* SimWorld::system(SV_SYSTEM_HANDLE h)
{
    return m_initialised && h == &m_system && m_system.open ? &m_system : nullptr;
}

// Ignores the open flag, unlike system(), so a caller can get hold of the system in order to open
// it.
SimSystem* SimWorld::systemAt(uint32_t index) { return index == 0 ? &m_system : nullptr; }

SimInterface* SimWorld::interfaceOf(SV_INTERFACE_HANDLE h)
{
    for (auto& i : m_interfaces)
        if (i.get() == h && i->open && m_initialised)
            return i.get();
    return nullptr;
}

SimInterface* SimWorld::interfaceById(const char* id)
{
    if (!id)
        return nullptr;
    for (auto& i : m_interfaces)
        if (i->id == id)
            return i.get();
    return nullptr;
}

SimDevice* SimWorld::device(SV_DEVICE_HANDLE h)
{
    for (auto& d : m_devices)
        if (d.get() == h && d->isOpen())
            return d.get();
    return nullptr;
}

SimDevice* SimWorld::deviceOfRemote(SV_REMOTE_DEVICE_HANDLE h)
{
    for (auto& d : m_devices)
        if (d->remote() == h && d->isOpen())
            return d.get();
    return nullptr;
}

// A stream handle counts only while both the device and the stream itself are open.
SimDevice* SimWorld::deviceOfStream(SV_STREAM_HANDLE h)
{
    for (auto& d : m_devices)
        if (&d->stream() == h && d->isOpen() && d->stream().isOpen())
            return d.get();
    return nullptr;
}

SimDevice* SimWorld::deviceBySerial(const std::string& serial)
{
    for (auto& d : m_devices)
        if (d->config().serialNumber == serial)
            return d.get();
    return nullptr;
}

// Refuses the whole change while any camera is open, since replacing the list destroys the objects
// that open handles point to.
bool SimWorld::setDevices(const std::vector<DeviceConfig>& configs)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto& d : m_devices)
        if (d->isOpen())
            return false;
    m_devices.clear();
    for (const auto& c : configs)
        m_devices.push_back(std::make_unique<SimDevice>(c));
    rebuildInterfaces();
    return true;
}

// Groups the cameras by interfaceId in list order: the ids A, B, A give two interfaces, A with two
// cameras and B with one. The new interfaces start closed.
void SimWorld::rebuildInterfaces()
{
    m_interfaces.clear();
    for (auto& d : m_devices) {
        SimInterface* owner = interfaceById(d->config().interfaceId.c_str());
        if (!owner) {
            auto i = std::make_unique<SimInterface>();
            i->id = d->config().interfaceId;
            std::snprintf(i->info.uid, SV_STRING_SIZE, "%s", i->id.c_str());
            std::snprintf(i->info.displayName, SV_STRING_SIZE, "Simulated USB3 Vision port %s", i->id.c_str());
            std::snprintf(i->info.tlType, SV_STRING_SIZE, "%s", "U3V");
            // Taken before the move and still valid after it, because moving the unique_ptr leaves
            // the interface itself where it is.
            owner = i.get();
            m_interfaces.push_back(std::move(i));
        }
        owner->devices.push_back(d.get());
    }
}

std::vector<DeviceConfig> SimWorld::deviceConfigs()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::vector<DeviceConfig> out;
    for (auto& d : m_devices)
        out.push_back(d->config());
    return out;
}

void SimWorld::setSceneProvider(SceneProvider provider)
{
    std::lock_guard<std::mutex> guard(m_providerLock);
    m_provider = std::move(provider);
}

Scene SimWorld::sceneFor(const FrameRequest& request, const DeviceConfig& config)
{
    // The provider is copied under its mutex and called without it, so a slow provider does not
    // hold up setSceneProvider, and a provider may even call that itself.
    SceneProvider provider;
    {
        std::lock_guard<std::mutex> guard(m_providerLock);
        provider = m_provider;
    }
    return provider ? provider(request) : defaultScene(config.sensorWidth, config.sensorHeight);
}

SV_RETURN SimWorld::setLogLevel(uint32_t level)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_logLevel = static_cast<int>(level);
    return SV_ERROR_SUCCESS;
}

SV_RETURN SimWorld::enableFileLog(int32_t enable, const char* fileName)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (enable && (!fileName || !*fileName))
        return SV_ERROR_INVALID_PARAMETER;
    m_logFile = enable ? fileName : "";
    // When logging is being disabled the name is already empty, so log() returns at once and this
    // line is written only on enabling.
    log("file log started");
    return SV_ERROR_SUCCESS;
}

// May be called with the lock held, as init() and close() do, because the mutex is recursive. The
// file is opened and closed for each line, and a line is dropped silently when opening fails. The
// time in front is in microseconds.
void SimWorld::log(const std::string& line)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_logFile.empty())
        return;
    if (std::FILE* f = std::fopen(m_logFile.c_str(), "a")) {
        std::fprintf(f, "%llu %s\n", static_cast<unsigned long long>(deviceClockNs() / 1000), line.c_str());
        std::fclose(f);
    }
}

Stats SimWorld::stats()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Stats s;
    s.initialised = m_initialised;
    s.libInitCalls = m_initCalls;
    s.libCloseCalls = m_closeCalls;
    for (auto& d : m_devices)
        s.openDevices += d->isOpen() ? 1 : 0;
    s.logLevel = m_logLevel;
    s.logFile = m_logFile;
    return s;
}

// ---- control interface ----

bool setDevices(const std::vector<DeviceConfig>& devices) { return SimWorld::instance().setDevices(devices); }

std::vector<DeviceConfig> devices() { return SimWorld::instance().deviceConfigs(); }

void setSceneProvider(SceneProvider provider) { SimWorld::instance().setSceneProvider(std::move(provider)); }

Scene defaultScene(int sensorWidth, int sensorHeight)
{
    Scene s;
    s.width = sensorWidth;
    s.height = sensorHeight;
    s.nmPerPixel = 450;
    SceneFibre f;
    // The single fibre sits in the middle: a sensor of 1000 by 600 pixels puts it at 500, 300.
    f.x = sensorWidth * 0.5;
    f.y = sensorHeight * 0.5;
    s.fibres.push_back(f);
    return s;
}

// Runs on the steady clock, so it does not jump when the system time is set; its zero point is
// arbitrary and only differences mean something.
uint64_t deviceClockNs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

// Returns how many cameras accepted the pulse, not how many exist. They all get the same
// timestamp.
int fireLineTrigger(uint64_t timestampNs)
{
    std::vector<SimDevice*> targets;
    {
        std::lock_guard<std::recursive_mutex> guard(SimWorld::instance().lock());
        for (auto& d : SimWorld::instance().deviceObjects())
            targets.push_back(d.get());
    }
    int n = 0;
    for (SimDevice* d : targets)
        n += d->trigger("Line1", timestampNs) ? 1 : 0;
    return n;
}

int fireLineTrigger(const std::string& serialNumber, uint64_t timestampNs)
{
    SimDevice* d;
    {
        std::lock_guard<std::recursive_mutex> guard(SimWorld::instance().lock());
        d = SimWorld::instance().deviceBySerial(serialNumber);
    }
    return d && d->trigger("Line1", timestampNs) ? 1 : 0;
}

Stats stats() { return SimWorld::instance().stats(); }

std::vector<std::string> featureWrites(const std::string& serialNumber)
{
    std::lock_guard<std::recursive_mutex> guard(SimWorld::instance().lock());
    SimDevice* d = SimWorld::instance().deviceBySerial(serialNumber);
    return d ? d->writes() : std::vector<std::string>();
}

void clearFeatureWrites()
{
    std::lock_guard<std::recursive_mutex> guard(SimWorld::instance().lock());
    for (auto& d : SimWorld::instance().deviceObjects())
        d->clearWrites();
}

// An unknown serial number gives nullopt, where featureWrites gives an empty list and frameCounts
// a default FrameCounts.
std::optional<std::string> featureValue(const std::string& serialNumber, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> guard(SimWorld::instance().lock());
    SimDevice* d = SimWorld::instance().deviceBySerial(serialNumber);
    return d ? d->valueText(name) : std::nullopt;
}

FrameCounts frameCounts(const std::string& serialNumber)
{
    std::lock_guard<std::recursive_mutex> guard(SimWorld::instance().lock());
    SimDevice* d = SimWorld::instance().deviceBySerial(serialNumber);
    return d ? d->stream().counts() : FrameCounts{};
}

} // namespace zh::sim::camera
