// The SDK entries of the stand-in. Each checks its handles against the
// simulated objects (an unknown or closed handle gives SV_ERROR_INVALID_HANDLE,
// never a crash) and forwards to them. Stream waits run without the world's
// lock, so that one camera's acquisition thread never stalls another caller.
#include "CameraSdk.h"
#include "SimWorld.h"

#include <cstdio>
#include <cstring>

using namespace zh::sim::camera;

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

SimWorld& world() { return SimWorld::instance(); }

// On entry size holds the capacity of out, on success the bytes written with the terminating zero.
// "Stream0" needs 8: a capacity of 7 gives SV_ERROR_BUFFER_TOO_SMALL and leaves both untouched. A
// caller that reuses the variable for another id must set it back to the capacity.
SV_RETURN copyId(const std::string& id, char* out, size_t* size)
{
    if (!out || !size)
        return SV_ERROR_INVALID_PARAMETER;
    if (id.size() + 1 > *size)
        return SV_ERROR_BUFFER_TOO_SMALL;
    std::memcpy(out, id.c_str(), id.size() + 1);
    *size = id.size() + 1;
    return SV_ERROR_SUCCESS;
}

// The device of a remote-device handle and the feature node of a feature handle.
SV_RETURN feature(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE handle, SimDevice*& device, FeatureNode*& node)
{
    // The lock covers the lookup alone; the caller then works on the device without it. When the
    // device is unknown, node is left unset, so callers must return on an error before using it.
    Guard guard(world().lock());
    device = world().deviceOfRemote(module);
    if (!device)
        return SV_ERROR_INVALID_HANDLE;
    node = device->node(handle);
    return node ? SV_ERROR_SUCCESS : SV_ERROR_INVALID_HANDLE;
}

// Gives null for a stream handle the world does not know, which each stream entry turns into
// SV_ERROR_INVALID_HANDLE. The lock ends with the return, before the entry calls the stream.
SimDevice* streamDevice(SV_STREAM_HANDLE stream)
{
    Guard guard(world().lock());
    return world().deviceOfStream(stream);
}

} // namespace

// ---- library ----

SV_RETURN SVLibInit(const char* genTLPath, const char* genicamRoot, const char* genicamCache, const char* clProtocol)
{
    // The four paths go on unchecked; the world decides what to accept.
    return world().init(genTLPath, genicamRoot, genicamCache, clProtocol);
}

SV_RETURN SVLibSystemGetCount(uint32_t* count)
{
    Guard guard(world().lock());
    // Tested before the pointer, so a call ahead of initialisation gives SV_ERROR_NOT_INITIALIZED
    // even with a null count.
    if (!world().initialised())
        return SV_ERROR_NOT_INITIALIZED;
    if (!count)
        return SV_ERROR_INVALID_PARAMETER;
    *count = 1;
    return SV_ERROR_SUCCESS;
}

namespace {
// The system of an index while the library is initialised (lock held).
SV_RETURN systemAt(uint32_t index, SimSystem*& system)
{
    if (!world().initialised())
        return SV_ERROR_NOT_INITIALIZED;
    system = world().systemAt(index);
    return system ? SV_ERROR_SUCCESS : SV_ERROR_INVALID_INDEX;
}
} // namespace

SV_RETURN SVLibSystemGetInfo(uint32_t index, SV_TL_INFO* info)
{
    Guard guard(world().lock());
    SimSystem* s = nullptr;
    // Relies on SV_ERROR_SUCCESS being zero: any other value ends the entry with that error.
    if (SV_RETURN r = systemAt(index, s))
        return r;
    if (!info)
        return SV_ERROR_INVALID_PARAMETER;
    *info = s->info;
    return SV_ERROR_SUCCESS;
}

// The handle is the address of the simulated system itself, so opening the same index twice gives
// the same handle.
SV_RETURN SVLibSystemOpen(uint32_t index, SV_SYSTEM_HANDLE* system)
{
    Guard guard(world().lock());
    SimSystem* s = nullptr;
    if (SV_RETURN r = systemAt(index, s))
        return r;
    if (!system)
        return SV_ERROR_INVALID_PARAMETER;
    s->open = true; // an open system is handed out again
    *system = s;
    return SV_ERROR_SUCCESS;
}

SV_RETURN SVLibClose(void) { return world().close(); }

// ---- system ----

SV_RETURN SVSystemUpdateInterfaceList(SV_SYSTEM_HANDLE system, bool* changed, uint32_t)
{
    Guard guard(world().lock());
    if (!world().system(system))
        return SV_ERROR_INVALID_HANDLE;
    // The caller may pass null here. The list is reported as unchanged and the unnamed number is
    // not used, so the call returns without waiting for a search.
    if (changed)
        *changed = false;
    return SV_ERROR_SUCCESS;
}

SV_RETURN SVSystemGetNumInterfaces(SV_SYSTEM_HANDLE system, uint32_t* count)
{
    Guard guard(world().lock());
    if (!world().system(system))
        return SV_ERROR_INVALID_HANDLE;
    if (!count)
        return SV_ERROR_INVALID_PARAMETER;
    *count = static_cast<uint32_t>(world().interfaces().size());
    return SV_ERROR_SUCCESS;
}

SV_RETURN SVSystemGetInterfaceId(SV_SYSTEM_HANDLE system, uint32_t index, char* id, size_t* size)
{
    Guard guard(world().lock());
    if (!world().system(system))
        return SV_ERROR_INVALID_HANDLE;
    // Tested before the list is read, as the indexing below has no check of its own. With two
    // interfaces, 0 and 1 pass and 2 gives SV_ERROR_INVALID_INDEX.
    if (index >= world().interfaces().size())
        return SV_ERROR_INVALID_INDEX;
    return copyId(world().interfaces()[index]->id, id, size);
}

SV_RETURN SVSystemInterfaceGetInfo(SV_SYSTEM_HANDLE system, const char* id, SV_INTERFACE_INFO* info)
{
    Guard guard(world().lock());
    if (!world().system(system))
        return SV_ERROR_INVALID_HANDLE;
    // Looked up by id, so the information can be read before the interface is opened. An unknown
    // id is reported ahead of a null info.
    SimInterface* i = world().interfaceById(id);
    if (!i)
        return SV_ERROR_INVALID_ID;
    if (!info)
        return SV_ERROR_INVALID_PARAMETER;
    *info = i->info;
    return SV_ERROR_SUCCESS;
}

SV_RETURN SVSystemInterfaceOpen(SV_SYSTEM_HANDLE system, const char* id, SV_INTERFACE_HANDLE* iface)
{
    Guard guard(world().lock());
    if (!world().system(system))
        return SV_ERROR_INVALID_HANDLE;
    SimInterface* i = world().interfaceById(id);
    if (!i)
        return SV_ERROR_INVALID_ID;
    if (!iface)
        return SV_ERROR_INVALID_PARAMETER;
    // Set only after the checks, so a refused call leaves the interface as it was. Opening an open
    // interface succeeds and returns the same handle.
    i->open = true;
    *iface = i;
    return SV_ERROR_SUCCESS;
}

// ---- interface ----

SV_RETURN SVInterfaceUpdateDeviceList(SV_INTERFACE_HANDLE iface, bool* changed, uint32_t)
{
    Guard guard(world().lock());
    if (!world().interfaceOf(iface))
        return SV_ERROR_INVALID_HANDLE;
    // As for the interface list: the answer is always "unchanged", and null is accepted.
    if (changed)
        *changed = false;
    return SV_ERROR_SUCCESS;
}

SV_RETURN SVInterfaceGetNumDevices(SV_INTERFACE_HANDLE iface, uint32_t* count)
{
    Guard guard(world().lock());
    SimInterface* i = world().interfaceOf(iface);
    if (!i)
        return SV_ERROR_INVALID_HANDLE;
    if (!count)
        return SV_ERROR_INVALID_PARAMETER;
    *count = static_cast<uint32_t>(i->devices.size());
    return SV_ERROR_SUCCESS;
}

SV_RETURN SVInterfaceGetDeviceId(SV_INTERFACE_HANDLE iface, uint32_t index, char* id, size_t* size)
{
    Guard guard(world().lock());
    SimInterface* i = world().interfaceOf(iface);
    if (!i)
        return SV_ERROR_INVALID_HANDLE;
    if (index >= i->devices.size())
        return SV_ERROR_INVALID_INDEX;
    return copyId(i->devices[index]->id(), id, size);
}

namespace {
// Searches this interface alone, so the id of a device on another interface is not found. The
// match is exact, the first one wins, and a null id gives null, which the callers report as
// SV_ERROR_INVALID_ID.
SimDevice* deviceById(SimInterface* i, const char* id)
{
    if (!id)
        return nullptr;
    for (SimDevice* d : i->devices)
        if (d->id() == id)
            return d;
    return nullptr;
}
} // namespace

// Works on a device that is not open, so a caller can look at it before choosing it. The interface
// is passed along because the device fills in its information with it.
SV_RETURN SVInterfaceDeviceGetInfo(SV_INTERFACE_HANDLE iface, const char* id, SV_DEVICE_INFO* info)
{
    Guard guard(world().lock());
    SimInterface* i = world().interfaceOf(iface);
    if (!i)
        return SV_ERROR_INVALID_HANDLE;
    SimDevice* d = deviceById(i, id);
    if (!d)
        return SV_ERROR_INVALID_ID;
    if (!info)
        return SV_ERROR_INVALID_PARAMETER;
    *info = d->deviceInfo(i);
    return SV_ERROR_SUCCESS;
}

SV_RETURN SVInterfaceDeviceOpen(SV_INTERFACE_HANDLE iface, const char* id, int32_t accessMode,
                                SV_DEVICE_HANDLE* device, SV_REMOTE_DEVICE_HANDLE* remoteDevice)
{
    Guard guard(world().lock());
    SimInterface* i = world().interfaceOf(iface);
    if (!i)
        return SV_ERROR_INVALID_HANDLE;
    SimDevice* d = deviceById(i, id);
    if (!d)
        return SV_ERROR_INVALID_ID;
    // Access modes 1 to 4 pass, 0 and 5 do not; the mode is checked but not handed to the device.
    // Both output pointers are tested before the open, since a failure after it would leave a
    // device open without a handle.
    if (!device || !remoteDevice || accessMode < 1 || accessMode > 4)
        return SV_ERROR_INVALID_PARAMETER;
    // If the device refuses, its error is returned and neither handle is written. On success the
    // first handle serves the device and stream entries, the second the feature entries.
    if (SV_RETURN r = d->open())
        return r;
    *device = d;
    *remoteDevice = d->remote();
    world().log("device opened: " + d->config().serialNumber);
    return SV_ERROR_SUCCESS;
}

SV_RETURN SVInterfaceClose(SV_INTERFACE_HANDLE iface)
{
    Guard guard(world().lock());
    SimInterface* i = world().interfaceOf(iface);
    if (!i)
        return SV_ERROR_INVALID_HANDLE;
    // One open device is enough to refuse, so devices have to be closed before their interface.
    // The interface then stays open.
    for (SimDevice* d : i->devices)
        if (d->isOpen())
            return SV_ERROR_RESOURCE_IN_USE;
    i->open = false;
    return SV_ERROR_SUCCESS;
}

// ---- device ----

SV_RETURN SVDeviceGetStreamId(SV_DEVICE_HANDLE device, uint32_t index, char* id, size_t* size)
{
    Guard guard(world().lock());
    if (!world().device(device))
        return SV_ERROR_INVALID_HANDLE;
    // A device has a single stream, so 0 is the only valid index. The id returned here must stay
    // equal to the one SVDeviceStreamOpen compares with.
    if (index != 0)
        return SV_ERROR_INVALID_INDEX;
    return copyId("Stream0", id, size);
}

SV_RETURN SVDeviceStreamOpen(SV_DEVICE_HANDLE device, const char* id, SV_STREAM_HANDLE* stream)
{
    Guard guard(world().lock());
    SimDevice* d = world().device(device);
    if (!d)
        return SV_ERROR_INVALID_HANDLE;
    if (!id || std::strcmp(id, "Stream0") != 0)
        return SV_ERROR_INVALID_ID;
    if (!stream)
        return SV_ERROR_INVALID_PARAMETER;
    // Comes after the other checks because it changes the stream: a bad id or null pointer must
    // not leave it open. A refusal is reported as SV_ERROR_RESOURCE_IN_USE.
    if (!d->stream().open())
        return SV_ERROR_RESOURCE_IN_USE;
    *stream = &d->stream();
    return SV_ERROR_SUCCESS;
}

SV_RETURN SVDeviceClose(SV_DEVICE_HANDLE device)
{
    // Declared outside the block so that the close runs after the lock is released and other
    // callers can go on meanwhile. The serial number is logged first, while the lock is held.
    SimDevice* d;
    {
        Guard guard(world().lock());
        d = world().device(device);
        if (!d)
            return SV_ERROR_INVALID_HANDLE;
        world().log("device closed: " + d->config().serialNumber);
    }
    d->close();
    return SV_ERROR_SUCCESS;
}

// ---- stream ----

SV_RETURN SVStreamAnnounceBuffer(SV_STREAM_HANDLE stream, void* memory, uint32_t size, void* userData,
                                 SV_BUFFER_HANDLE* buffer)
{
    // The stream entries follow one pattern: find the device under the lock, then let its stream
    // do the work and return its result. Checks of the buffer and the pointers are left to the
    // stream.
    SimDevice* d = streamDevice(stream);
    return d ? d->stream().announce(memory, size, userData, buffer) : SV_ERROR_INVALID_HANDLE;
}

SV_RETURN SVStreamQueueBuffer(SV_STREAM_HANDLE stream, SV_BUFFER_HANDLE buffer)
{
    SimDevice* d = streamDevice(stream);
    return d ? d->stream().queue(buffer) : SV_ERROR_INVALID_HANDLE;
}

SV_RETURN SVStreamFlushQueue(SV_STREAM_HANDLE stream, int32_t operation)
{
    SimDevice* d = streamDevice(stream);
    return d ? d->stream().flush(operation) : SV_ERROR_INVALID_HANDLE;
}

// The two unnamed numbers are ignored, so a caller cannot limit the run through them; it lasts as
// the stream itself decides.
SV_RETURN SVStreamAcquisitionStart(SV_STREAM_HANDLE stream, uint32_t, uint64_t)
{
    SimDevice* d = streamDevice(stream);
    if (!d)
        return SV_ERROR_INVALID_HANDLE;
    const SV_RETURN r = d->stream().start();
    // Logged whatever the result, so a failed start shows in the log with its error number.
    world().log("stream start: " + std::to_string(r));
    return r;
}

SV_RETURN SVStreamAcquisitionStop(SV_STREAM_HANDLE stream, uint32_t)
{
    SimDevice* d = streamDevice(stream);
    if (!d)
        return SV_ERROR_INVALID_HANDLE;
    // The world's lock is not held here, so a stop can reach the stream while another thread waits
    // in SVStreamWaitForNewBuffer.
    const SV_RETURN r = d->stream().stop();
    world().log("stream stop: " + std::to_string(r));
    return r;
}

SV_RETURN SVStreamWaitForNewBuffer(SV_STREAM_HANDLE stream, void** userData, SV_BUFFER_HANDLE* buffer,
                                   uint32_t timeoutMs)
{
    // The wait may last up to the caller's timeout. Were the lock held that long, entries for
    // other cameras, and the queue and stop calls for this one, would be held up too.
    SimDevice* d = streamDevice(stream);
    return d ? d->stream().waitForNewBuffer(userData, buffer, timeoutMs) : SV_ERROR_INVALID_HANDLE;
}

SV_RETURN SVStreamBufferGetInfo(SV_STREAM_HANDLE stream, SV_BUFFER_HANDLE buffer, SV_BUFFER_INFO* info)
{
    SimDevice* d = streamDevice(stream);
    return d ? d->stream().bufferInfo(buffer, info) : SV_ERROR_INVALID_HANDLE;
}

SV_RETURN SVStreamGetBufferId(SV_STREAM_HANDLE stream, uint32_t index, SV_BUFFER_HANDLE* buffer)
{
    SimDevice* d = streamDevice(stream);
    return d ? d->stream().bufferAt(index, buffer) : SV_ERROR_INVALID_HANDLE;
}

SV_RETURN SVStreamRevokeBuffer(SV_STREAM_HANDLE stream, SV_BUFFER_HANDLE buffer, void** memory, void** userData)
{
    SimDevice* d = streamDevice(stream);
    return d ? d->stream().revoke(buffer, memory, userData) : SV_ERROR_INVALID_HANDLE;
}

SV_RETURN SVStreamGetInfo(SV_STREAM_HANDLE stream, SV_STREAM_INFO* info)
{
    SimDevice* d = streamDevice(stream);
    // The payload size belongs to the device, not the stream, so it is fetched there and passed
    // in.
    return d ? d->stream().info(info, d->payloadSize()) : SV_ERROR_INVALID_HANDLE;
}

SV_RETURN SVStreamClose(SV_STREAM_HANDLE stream)
{
    SimDevice* d = streamDevice(stream);
    if (!d)
        return SV_ERROR_INVALID_HANDLE;
    // Closing gives no result to pass on: with a known handle the entry reports success.
    d->stream().close();
    return SV_ERROR_SUCCESS;
}

// ---- features ----

SV_RETURN SVFeatureGetByName(SV_REMOTE_DEVICE_HANDLE module, const char* name, SV_FEATURE_HANDLE* feature)
{
    Guard guard(world().lock());
    SimDevice* d = world().deviceOfRemote(module);
    if (!d)
        return SV_ERROR_INVALID_HANDLE;
    if (!name || !feature)
        return SV_ERROR_INVALID_PARAMETER;
    // A feature the camera lacks gives SV_ERROR_NOT_AVAILABLE, so a caller can tell it from a dead
    // device handle. The handle returned is the node's address, which later calls look up again on
    // the device of the module they are given.
    FeatureNode* f = d->find(name);
    if (!f)
        return SV_ERROR_NOT_AVAILABLE;
    *feature = f;
    return SV_ERROR_SUCCESS;
}

SV_RETURN SVFeatureGetByIndex(SV_REMOTE_DEVICE_HANDLE module, uint32_t index, SV_FEATURE_HANDLE* feature)
{
    Guard guard(world().lock());
    SimDevice* d = world().deviceOfRemote(module);
    if (!d)
        return SV_ERROR_INVALID_HANDLE;
    if (!feature)
        return SV_ERROR_INVALID_PARAMETER;
    // A caller can list the features by counting up from 0 until SV_ERROR_INVALID_INDEX comes.
    FeatureNode* f = d->at(index);
    if (!f)
        return SV_ERROR_INVALID_INDEX;
    *feature = f;
    return SV_ERROR_SUCCESS;
}

// The feature entries share one shape: resolve both handles, then ask the device.
#define ZH_WITH_FEATURE(call)                                                                                  \
    SimDevice* d;                                                                                              \
    FeatureNode* f;                                                                                            \
    if (SV_RETURN r = ::feature(module, handle, d, f))                                                         \
        return r;                                                                                              \
    return d->call

SV_RETURN SVFeatureGetInfo(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE handle, SV_FEATURE_INFO* info)
{
    // The macro declares d and f and ends in a return, so it has to be the last statement of the
    // body and can appear once. It also needs the parameters to be called module and handle.
    ZH_WITH_FEATURE(info(*f, info));
}

SV_RETURN SVFeatureGetValueInt64(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE handle, int64_t* value, bool,
                                 bool)
{
    // The two unnamed flags of the read entries have no effect; the device is asked on each call.
    ZH_WITH_FEATURE(getInt(*f, value));
}

SV_RETURN SVFeatureGetValueFloat(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE handle, double* value, bool,
                                 bool)
{
    ZH_WITH_FEATURE(getFloat(*f, value));
}

SV_RETURN SVFeatureGetValueBool(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE handle, bool* value, bool, bool)
{
    ZH_WITH_FEATURE(getBool(*f, value));
}

SV_RETURN SVFeatureGetValueString(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE handle, char* text,
                                  uint32_t size, bool, bool)
{
    // Here size is the plain capacity of text, passed by value, so unlike the id entries this one
    // cannot report the length back.
    ZH_WITH_FEATURE(getString(*f, text, size));
}

SV_RETURN SVFeatureGetValueEnum(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE handle, char* entry,
                                uint32_t size, bool, bool)
{
    ZH_WITH_FEATURE(getEnum(*f, entry, size));
}

SV_RETURN SVFeatureSetValueInt64(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE handle, int64_t value, bool)
{
    ZH_WITH_FEATURE(setInt(*f, value));
}

SV_RETURN SVFeatureSetValueFloat(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE handle, double value, bool)
{
    ZH_WITH_FEATURE(setFloat(*f, value));
}

SV_RETURN SVFeatureSetValueEnum(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE handle, const char* entry, bool)
{
    // Tested before the handles are resolved, so a null entry gives SV_ERROR_INVALID_PARAMETER
    // even when the device handle is unknown.
    if (!entry)
        return SV_ERROR_INVALID_PARAMETER;
    ZH_WITH_FEATURE(setEnum(*f, entry));
}

SV_RETURN SVFeatureSetValueInt64Enum(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE handle, int64_t value, bool)
{
    // Sets an enumeration by number, where SVFeatureSetValueEnum takes the entry's name; the
    // device has a separate method for each.
    ZH_WITH_FEATURE(setIntEnum(*f, value));
}

SV_RETURN SVFeatureCommandExecute(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE handle, uint32_t, bool)
{
    // The unnamed number and flag are ignored; the device's result is returned as soon as the
    // command call comes back.
    ZH_WITH_FEATURE(execute(*f));
}

SV_RETURN SVFeatureEnumSubFeatures(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE handle, int32_t index,
                                   char* entry, uint32_t size, int64_t* value)
{
    // The signed index goes on as given, so the device has to handle a negative one or one past
    // the last entry.
    ZH_WITH_FEATURE(enumEntry(*f, index, entry, size, value));
}

#undef ZH_WITH_FEATURE

// ---- log ----

SV_RETURN SVLogSetGlobalDebugLevel(uint32_t level) { return world().setLogLevel(level); }

// Nothing is checked here: the switch and the file name, a null one included, reach the world as
// they came.
SV_RETURN SVLogEnableFileLogging(int32_t enable, const char* fileName)
{
    return world().enableFileLog(enable, fileName);
}
