/*
 * Simulates a camera inside the process: a table of named features that callers read, write and
 * execute, and a stream whose thread draws frames into buffers the caller provides. A trigger is
 * accepted only while the device is open and acquiring, with trigger mode on and the matching
 * source; it copies the current settings into a job, and the producer thread turns that job into a
 * filled buffer. Buffers must be announced before the stream starts and queued before they can be
 * filled, and they are collected by waiting on the output queue. Features and the write log are
 * guarded by a recursive device lock, buffers and jobs by the stream's own mutex.
 */
#include "SimDevice.h"
#include "SimWorld.h"

#include "NumText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zh::sim::camera {

namespace {

// Upper bound of the write log; noteWrite drops the oldest entry once it is reached.
constexpr size_t kMaxWrites = 10000;
// How long a frame waits in the camera's own memory for a free buffer.
constexpr std::chrono::milliseconds kFrameMemory{200};

// The time the link takes for a frame: 1 GB/s, and at least 2 ms.
std::chrono::steady_clock::duration linkTime(size_t bytes)
{
    // One byte counts as one nanosecond, so a frame of 5,000,000 bytes takes 5 ms, and anything
    // below 2,000,000 bytes takes the 2 ms minimum.
    return std::max<std::chrono::steady_clock::duration>(std::chrono::milliseconds(2),
                                                         std::chrono::nanoseconds(bytes));
}

FeatureNode category(const char* name)
{
    FeatureNode f;
    f.name = name;
    f.type = SV_intfICategory;
    f.readOnly = true;
    return f;
}

FeatureNode integer(const char* name, int64_t value, int64_t min, int64_t max, int64_t inc = 1)
{
    FeatureNode f;
    f.name = name;
    f.type = SV_intfIInteger;
    f.intValue = value;
    f.intMin = min;
    f.intMax = max;
    f.intInc = inc;
    return f;
}

FeatureNode floating(const char* name, double value, double min, double max)
{
    FeatureNode f;
    f.name = name;
    f.type = SV_intfIFloat;
    f.floatValue = value;
    f.floatMin = min;
    f.floatMax = max;
    return f;
}

FeatureNode textFeature(const char* name, const std::string& value, bool readOnly = true)
{
    FeatureNode f;
    f.name = name;
    f.type = SV_intfIString;
    f.stringValue = value;
    f.readOnly = readOnly;
    return f;
}

FeatureNode enumeration(const char* name, std::vector<std::pair<std::string, int64_t>> entries, int32_t current)
{
    FeatureNode f;
    f.name = name;
    f.type = SV_intfIEnumeration;
    f.entries = std::move(entries);
    f.currentEntry = current;
    return f;
}

FeatureNode command(const char* name)
{
    FeatureNode f;
    f.name = name;
    f.type = SV_intfICommand;
    return f;
}

FeatureNode readOnly(FeatureNode f)
{
    f.readOnly = true;
    return f;
}

// Marks a feature that checkWritable refuses to change while TLParamsLocked is not 0.
FeatureNode lockedWhileStreaming(FeatureNode f)
{
    f.lockedWhileStreaming = true;
    return f;
}

// The size counts the terminating zero, so "Off" needs 4 bytes. Text that doesn't fit is refused
// whole rather than cut, and the output is then left untouched.
SV_RETURN copyText(const std::string& value, char* out, uint32_t size)
{
    if (!out)
        return SV_ERROR_INVALID_PARAMETER;
    if (value.size() + 1 > size)
        return SV_ERROR_BUFFER_TOO_SMALL;
    std::memcpy(out, value.c_str(), value.size() + 1);
    return SV_ERROR_SUCCESS;
}

// Gives the nearest lower multiple of the increment: 1366 with 4 becomes 1364. An increment of 1
// or less returns the value unchanged, which also avoids a division by zero.
int64_t roundDown(int64_t v, int64_t inc) { return inc > 1 ? v - v % inc : v; }

// The features a user set holds, in the order they are applied.
const char* const kUserSetFeatures[] = {
    "SensorReadoutMode", "BinningHorizontal", "BinningVertical", "BinningHorizontalMode", "BinningVerticalMode",
    "PixelSize",         "Width",             "Height",          "OffsetX",               "OffsetY",
    "ExposureTime",      "Gain",              "AcquisitionFrameRate", "AcquisitionMode",  "TriggerMode",
    "TriggerSource"};

} // namespace

SimDevice::SimDevice(const DeviceConfig& config) : m_config(config), m_stream(m_config)
{
    // The nodes must exist before the snapshot, which reads the factory values from them.
    build();
    // Factory settings are what "Default" loads; the user sets start as copies.
    const auto factory = snapshot();
    m_userSets["Default"] = factory;
    m_userSets["UserSet1"] = factory;
    m_userSets["UserSet2"] = factory;
}

// Joins the producer thread before the members it works on are destroyed.
SimDevice::~SimDevice() { close(); }

// A feature listed in missingFeatures is silently left out, so code that looks one up by name has
// to cope with its absence.
void SimDevice::add(FeatureNode node)
{
    if (std::find(m_config.missingFeatures.begin(), m_config.missingFeatures.end(), node.name) !=
        m_config.missingFeatures.end())
        return;
    // The size before the push is the index the node is about to get.
    m_byName[node.name] = m_nodes.size();
    m_nodes.push_back(std::move(node));
}

// Fills m_nodes once. Handles are addresses of its elements and m_byName holds indices into it, so
// adding or removing nodes later would invalidate the handles already given out.
void SimDevice::build()
{
    const int64_t sw = m_config.sensorWidth, sh = m_config.sensorHeight;
    add(category("Root"));
    add(category("DeviceControl"));
    add(textFeature("DeviceVendorName", m_config.vendor));
    add(textFeature("DeviceModelName", m_config.model));
    add(textFeature("DeviceManufacturerInfo", m_config.manufacturerInfo));
    add(textFeature("DeviceVersion", m_config.version));
    add(textFeature("DeviceFirmwareVersion", m_config.firmwareVersion));
    add(textFeature("DeviceSerialNumber", m_config.serialNumber));
    add(textFeature("DeviceUserID", "", false));
    add(enumeration("DeviceTemperatureSelector", {{"Sensor", 0}, {"Mainboard", 1}}, 0));
    add(readOnly(floating("DeviceTemperature", m_config.temperatureC, -40, 150)));
    {
        FeatureNode debug = integer("DeviceManufacturerDebugMode", 0, 0, 1);
        debug.invisible = true;
        add(debug);
    }
    {
        FeatureNode port;
        port.name = "DevicePort";
        port.type = SV_intfIPort;
        add(port);
    }
    add(category("ImageFormatControl"));
    add(readOnly(integer("SensorWidth", sw, sw, sw)));
    add(readOnly(integer("SensorHeight", sh, sh, sh)));
    add(readOnly(integer("WidthMax", sw, 0, sw)));
    add(readOnly(integer("HeightMax", sh, 0, sh)));
    // The start value has to lie on the increment: a sensor 1366 pixels wide starts at 1364. The
    // maximum kept here is only the widest case; limits() narrows it for the current binning and
    // offset.
    add(lockedWhileStreaming(integer("Width", roundDown(sw, 4), 32, sw, 4)));
    add(lockedWhileStreaming(integer("Height", roundDown(sh, 2), 16, sh, 2)));
    add(integer("OffsetX", 0, 0, sw, 4));
    add(integer("OffsetY", 0, 0, sh, 2));
    add(lockedWhileStreaming(integer("BinningHorizontal", 1, 1, 4)));
    add(lockedWhileStreaming(integer("BinningVertical", 1, 1, 4)));
    add(lockedWhileStreaming(enumeration("BinningHorizontalMode", {{"Sum", 0}, {"Average", 1}}, 1)));
    add(lockedWhileStreaming(enumeration("BinningVerticalMode", {{"Sum", 0}, {"Average", 1}}, 1)));
    add(lockedWhileStreaming(enumeration("SensorReadoutMode", {{"Normal", 0}, {"SubSampling", 1}}, 0)));
    // The last argument is an index into the entries, not a value: 0 selects Bpp8, whose value is
    // 8.
    add(lockedWhileStreaming(enumeration("PixelSize", {{"Bpp8", 8}, {"Bpp12", 12}}, 0)));
    add(category("AcquisitionControl"));
    add(enumeration("AcquisitionMode", {{"SingleFrame", 0}, {"MultiFrame", 1}, {"Continuous", 2}}, 2));
    add(command("AcquisitionStart"));
    add(command("AcquisitionStop"));
    add(floating("AcquisitionFrameRate", 30.0, 0.1, 1000.0));
    add(enumeration("TriggerMode", {{"Off", 0}, {"On", 1}}, 0));
    add(enumeration("TriggerSource", {{"Line1", 0}, {"Line2", 1}, {"Line3", 2}, {"Software", 3}}, 0));
    add(command("TriggerSoftware"));
    add(floating("ExposureTime", kReferenceExposureUs, 1.0, 2000000.0));
    add(category("AnalogControl"));
    add(floating("Gain", 0.0, 0.0, 24.0));
    add(category("DigitalIOControl"));
    add(enumeration("LineSelector",
                    {{"Line1", 0}, {"Line2", 1}, {"Line3", 2}, {"Line4", 3}, {"Line5", 4}, {"Line6", 5}}, 0));
    add(enumeration("LineSource",
                    {{"Off", 0}, {"Input1", 1}, {"Input2", 2}, {"ExposureActive", 3}, {"UserOutput1", 4}}, 0));
    add(category("UserSetControl"));
    add(enumeration("UserSetSelector", {{"Default", 0}, {"UserSet1", 1}, {"UserSet2", 2}}, 0));
    add(command("UserSetLoad"));
    add(command("UserSetSave"));
    add(category("TransportLayerControl"));
    // The zero is never what a reader gets from getInt or valueText, since refreshDynamic computes
    // the payload at each such read.
    add(readOnly(integer("PayloadSize", 0, 0, INT64_MAX)));
    add(integer("TLParamsLocked", 0, 0, 1));
    add(readOnly(enumeration("U3VCurrentSpeed",
                             {{"LowSpeed", 1}, {"FullSpeed", 2}, {"HighSpeed", 3}, {"SuperSpeed", 4}}, 0)));
    // This pointer into m_nodes stays valid because no node is added after it is taken.
    if (FeatureNode* speed = find("U3VCurrentSpeed")) {
        // A speed outside the table still reads as its number.
        auto it = std::find_if(speed->entries.begin(), speed->entries.end(),
                               [&](const auto& e) { return e.second == m_config.usbSpeed; });
        if (it == speed->entries.end()) {
            speed->entries.emplace_back("Speed" + std::to_string(m_config.usbSpeed), m_config.usbSpeed);
            // emplace_back may move the entries, so the iterator is taken anew before the index is
            // computed from it.
            it = speed->entries.end() - 1;
        }
        speed->currentEntry = static_cast<int32_t>(it - speed->entries.begin());
    }

    // Index order: the leading features first, then the tree order.
    for (const auto& name : m_config.leadingFeatures) {
        // A leading name that isn't in the tree, for example because it was configured as missing,
        // is skipped.
        auto it = m_byName.find(name);
        if (it != m_byName.end())
            m_order.push_back(it->second);
    }
    // Appends the nodes not placed yet, so each node can be reached by index.
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (std::find(m_order.begin(), m_order.end(), i) == m_order.end())
            m_order.push_back(i);
}

SV_DEVICE_INFO SimDevice::deviceInfo(SV_INTERFACE_HANDLE parent) const
{
    SV_DEVICE_INFO info{};
    // snprintf cuts text that is too long for the field and still terminates it.
    auto put = [](char* dst, const std::string& v) {
        std::snprintf(dst, SV_STRING_SIZE, "%s", v.c_str());
    };
    info.hParentIF = parent;
    put(info.uid, id());
    put(info.vendor, m_config.vendor);
    put(info.model, m_config.model);
    put(info.displayName, m_config.model + " (" + m_config.serialNumber + ")");
    put(info.tlType, "U3V");
    put(info.serialNumber, m_config.serialNumber);
    put(info.version, m_config.version);
    return info;
}

// Only one opener at a time: a second call fails until close() has run.
SV_RETURN SimDevice::open()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_open)
        return SV_ERROR_RESOURCE_IN_USE;
    m_open = true;
    return SV_ERROR_SUCCESS;
}

void SimDevice::close()
{
    // Done before the device lock is taken, because closing the stream waits for its producer
    // thread to end.
    m_stream.close();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_open = false;
    m_acquiring = false;
    // Without this reset, Width, binning and the other locked features would still refuse writes
    // after the next open. Other feature values survive a close.
    if (FeatureNode* locked = find("TLParamsLocked"))
        locked->intValue = 0;
}

// Takes no lock; callers hold m_lock wherever other threads may be using the device. The pointer
// is null when the feature is absent.
FeatureNode* SimDevice::find(const std::string& name)
{
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : &m_nodes[it->second];
}

// Counts in m_order, which puts the leading features first, not in the storage order of m_nodes.
FeatureNode* SimDevice::at(uint32_t index) { return index < m_order.size() ? &m_nodes[m_order[index]] : nullptr; }

// Turns an opaque handle back into a node. The address is compared with the bounds of m_nodes
// before anything is read through it, so null or a pointer from elsewhere gives null.
FeatureNode* SimDevice::node(const void* handle)
{
    if (m_nodes.empty() || handle < static_cast<const void*>(m_nodes.data()) ||
        handle >= static_cast<const void*>(m_nodes.data() + m_nodes.size()))
        return nullptr;
    const auto* p = static_cast<const FeatureNode*>(handle);
    return &m_nodes[static_cast<size_t>(p - m_nodes.data())];
}

// Lets readers go on when a feature is missing: they get a default node instead of a null pointer.
// That node is one static object shared by all devices, so code that writes through the result
// must first make sure the feature exists, as rescale does.
FeatureNode& SimDevice::req(const char* name)
{
    static FeatureNode absent;
    FeatureNode* f = find(name);
    return f ? *f : absent;
}

// An enumeration yields the value of its current entry, not its index: PixelSize at Bpp12 gives
// 12.
int64_t SimDevice::intOf(const char* name)
{
    FeatureNode& f = req(name);
    return f.type == SV_intfIEnumeration && !f.entries.empty() ? f.entries[f.currentEntry].second : f.intValue;
}

// Returns a reference into the node, or to a static empty string when the feature is missing or
// has no entries, so comparing it with an entry name works in both cases.
const std::string& SimDevice::enumOf(const char* name)
{
    static const std::string none;
    FeatureNode& f = req(name);
    return f.entries.empty() ? none : f.entryName();
}

// Sensor pixels per image pixel across the width. Binning 2 with SubSampling gives 4. The lower
// bound of 1 keeps a missing binning feature from causing a division by zero in the width limits.
int SimDevice::factorX()
{
    return static_cast<int>(std::max<int64_t>(1, intOf("BinningHorizontal"))) *
           (enumOf("SensorReadoutMode") == "SubSampling" ? 2 : 1);
}

int SimDevice::factorY()
{
    return static_cast<int>(std::max<int64_t>(1, intOf("BinningVertical"))) *
           (enumOf("SensorReadoutMode") == "SubSampling" ? 2 : 1);
}

// Bpp12 pixels are stored unpacked, each in two bytes.
uint8_t SimDevice::bytesPerPixel() { return enumOf("PixelSize") == "Bpp12" ? 2 : 1; }

// Width 1920, Height 1080 and Bpp12 give 1920 * 1080 * 2 = 4147200 bytes. A configured
// reportedPayloadSize other than 0 replaces the computed value, whatever the image format is.
int64_t SimDevice::payloadSize()
{
    // getInt already holds this lock when it gets here through refreshDynamic, which is one reason
    // the mutex is recursive.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_config.reportedPayloadSize != 0)
        return m_config.reportedPayloadSize;
    return intOf("Width") * intOf("Height") * bytesPerPixel();
}

// Brings features that depend on others up to date in their node just before a read. With a sensor
// 1366 wide and binning 2, WidthMax is 683 rounded down to 680. The stored value may be stale at
// other times, so limits() computes its own maximum.
void SimDevice::refreshDynamic(FeatureNode& f)
{
    if (f.name == "WidthMax")
        f.intValue = roundDown(m_config.sensorWidth / factorX(), 4);
    else if (f.name == "HeightMax")
        f.intValue = roundDown(m_config.sensorHeight / factorY(), 2);
    else if (f.name == "PayloadSize")
        f.intValue = payloadSize();
    else if (f.name == "DeviceTemperature")
        f.floatValue = m_config.temperatureC + (enumOf("DeviceTemperatureSelector") == "Mainboard" ? 3.0 : 0.0);
}

// Keeps size plus offset within the binned sensor: with a width maximum of 1920 and OffsetX at
// 320, Width may go up to 1600. To grow a frame its offset must therefore be lowered first, and to
// move it outward its size must be reduced first.
void SimDevice::limits(const FeatureNode& f, int64_t& min, int64_t& max, int64_t& inc)
{
    min = f.intMin;
    max = f.intMax;
    inc = f.intInc;
    const int64_t widthMax = roundDown(m_config.sensorWidth / factorX(), 4);
    const int64_t heightMax = roundDown(m_config.sensorHeight / factorY(), 2);
    if (f.name == "Width")
        max = widthMax - intOf("OffsetX");
    else if (f.name == "OffsetX")
        max = widthMax - intOf("Width");
    else if (f.name == "Height")
        max = heightMax - intOf("OffsetY");
    else if (f.name == "OffsetY")
        max = heightMax - intOf("Height");
}

SV_RETURN SimDevice::info(const FeatureNode& f, SV_FEATURE_INFO* out)
{
    if (!out)
        return SV_ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    *out = SV_FEATURE_INFO{};
    out->type = f.type;
    std::snprintf(out->name, sizeof out->name, "%s", f.name.c_str());
    std::snprintf(out->displayName, sizeof out->displayName, "%s", f.name.c_str());
    out->isInvisible = f.invisible;
    out->isAvailable = true;
    // The index has a meaning only for enumerations; other types report -1.
    out->enumSelectedIndex = f.type == SV_intfIEnumeration ? f.currentEntry : -1;
    out->enumCount = static_cast<int32_t>(f.entries.size());
    return SV_ERROR_SUCCESS;
}

SV_RETURN SimDevice::getInt(FeatureNode& f, int64_t* value)
{
    if (!value)
        return SV_ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Enumerations can be read as integers too and give the value of the current entry.
    if (f.type == SV_intfIEnumeration) {
        *value = f.entries[f.currentEntry].second;
        return SV_ERROR_SUCCESS;
    }
    if (f.type != SV_intfIInteger)
        return SV_ERROR_INVALID_PARAMETER;
    // Needed for WidthMax, HeightMax and PayloadSize, whose stored value may be out of date.
    refreshDynamic(f);
    *value = f.intValue;
    return SV_ERROR_SUCCESS;
}

SV_RETURN SimDevice::getFloat(FeatureNode& f, double* value)
{
    if (!value)
        return SV_ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (f.type != SV_intfIFloat)
        return SV_ERROR_INVALID_PARAMETER;
    refreshDynamic(f);
    *value = f.floatValue;
    return SV_ERROR_SUCCESS;
}

SV_RETURN SimDevice::getBool(FeatureNode& f, bool* value)
{
    if (!value)
        return SV_ERROR_INVALID_PARAMETER;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (f.type != SV_intfIBoolean)
        return SV_ERROR_INVALID_PARAMETER;
    *value = f.boolValue;
    return SV_ERROR_SUCCESS;
}

SV_RETURN SimDevice::getString(FeatureNode& f, char* out, uint32_t size)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (f.type != SV_intfIString)
        return SV_ERROR_INVALID_PARAMETER;
    // A null output is rejected inside copyText.
    return copyText(f.stringValue, out, size);
}

SV_RETURN SimDevice::getEnum(FeatureNode& f, char* out, uint32_t size)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (f.type != SV_intfIEnumeration)
        return SV_ERROR_INVALID_PARAMETER;
    return copyText(f.entryName(), out, size);
}

SV_RETURN SimDevice::enumEntry(FeatureNode& f, int32_t index, char* out, uint32_t size, int64_t* value)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (f.type != SV_intfIEnumeration)
        return SV_ERROR_INVALID_PARAMETER;
    if (index < 0 || static_cast<size_t>(index) >= f.entries.size())
        return SV_ERROR_INVALID_INDEX;
    const auto& e = f.entries[static_cast<size_t>(index)];
    // Written before the text is copied, so the caller has the value even when the text buffer
    // turns out too small.
    if (value)
        *value = e.second;
    return copyText(e.first, out, size);
}

// Read-only features are refused at any time, locked ones only while TLParamsLocked is not 0. The
// caller holds m_lock.
SV_RETURN SimDevice::checkWritable(const FeatureNode& f)
{
    if (f.readOnly)
        return SV_ERROR_ACCESS_DENIED;
    if (f.lockedWhileStreaming && intOf("TLParamsLocked") != 0)
        return SV_ERROR_ACCESS_DENIED;
    return SV_ERROR_SUCCESS;
}

SV_RETURN SimDevice::setInt(FeatureNode& f, int64_t value)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (f.type != SV_intfIInteger)
        return SV_ERROR_INVALID_PARAMETER;
    if (SV_RETURN r = checkWritable(f))
        return r;
    int64_t min, max, inc;
    limits(f, min, max, inc);
    // Steps are counted from the minimum. For Width with minimum 32 and increment 4, 1364 passes
    // because 1332 is divisible by 4, while 1366 is refused. Values are never rounded to fit.
    if (value < min || value > max || (inc > 1 && (value - min) % inc != 0))
        return SV_ERROR_INVALID_VALUE;
    // The factors are read before the write, because rescale needs the old ones to convert the
    // frame. They change only when the feature written is one of the binning factors.
    const int oldFx = factorX(), oldFy = factorY();
    f.intValue = value;
    if (oldFx != factorX() || oldFy != factorY())
        rescale(oldFx, oldFy);
    afterWrite(f);
    return SV_ERROR_SUCCESS;
}

SV_RETURN SimDevice::setFloat(FeatureNode& f, double value)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (f.type != SV_intfIFloat)
        return SV_ERROR_INVALID_PARAMETER;
    if (SV_RETURN r = checkWritable(f))
        return r;
    // NaN would pass both range comparisons, so it has to be caught by the finite check.
    if (!std::isfinite(value) || value < f.floatMin || value > f.floatMax)
        return SV_ERROR_INVALID_VALUE;
    f.floatValue = value;
    afterWrite(f);
    return SV_ERROR_SUCCESS;
}

// Finds the value that belongs to the entry name and leaves the write to setIntEnum. The name is
// looked up before access is checked, so an unknown entry gives an invalid value error even on a
// read-only feature.
SV_RETURN SimDevice::setEnum(FeatureNode& f, const std::string& entry)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (f.type != SV_intfIEnumeration)
        return SV_ERROR_INVALID_PARAMETER;
    auto it = std::find_if(f.entries.begin(), f.entries.end(), [&](const auto& e) { return e.first == entry; });
    if (it == f.entries.end())
        return SV_ERROR_INVALID_VALUE;
    return setIntEnum(f, it->second);
}

SV_RETURN SimDevice::setIntEnum(FeatureNode& f, int64_t value)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (f.type != SV_intfIEnumeration)
        return SV_ERROR_INVALID_PARAMETER;
    if (SV_RETURN r = checkWritable(f))
        return r;
    auto it = std::find_if(f.entries.begin(), f.entries.end(), [&](const auto& e) { return e.second == value; });
    if (it == f.entries.end())
        return SV_ERROR_INVALID_VALUE;
    // SensorReadoutMode changes the factors here, just as binning does in setInt.
    const int oldFx = factorX(), oldFy = factorY();
    f.currentEntry = static_cast<int32_t>(it - f.entries.begin());
    if (oldFx != factorX() || oldFy != factorY())
        rescale(oldFx, oldFy);
    afterWrite(f);
    return SV_ERROR_SUCCESS;
}

// A new binning or decimation keeps the frame on the same part of the
// sensor as nearly as the increments allow.
void SimDevice::rescale(int oldFx, int oldFy)
{
    // With one of the four missing, req would hand out the shared default node and the writes
    // below would end up in it.
    if (!find("Width") || !find("Height") || !find("OffsetX") || !find("OffsetY"))
        return;
    const int fx = factorX(), fy = factorY();
    FeatureNode& w = req("Width");
    FeatureNode& ox = req("OffsetX");
    FeatureNode& h = req("Height");
    FeatureNode& oy = req("OffsetY");
    // std::clamp requires its lower bound not to exceed the upper one. The largest factor is 4 * 2
    // = 8, so the sensor has to be at least 256 wide and 128 high for the minimum frame of 32 by
    // 16 to fit.
    const int64_t widthMax = roundDown(m_config.sensorWidth / fx, 4);
    const int64_t heightMax = roundDown(m_config.sensorHeight / fy, 2);
    // Multiplying by the old factor gives sensor pixels, dividing by the new one gives image
    // pixels. Going from factor 1 to 2 on a sensor 1920 wide, Width 1000 at OffsetX 400 becomes
    // 500 at 200. The size is settled before the offset, whose maximum depends on the new size.
    w.intValue = std::clamp<int64_t>(roundDown(w.intValue * oldFx / fx, 4), 32, widthMax);
    ox.intValue = std::clamp<int64_t>(roundDown(ox.intValue * oldFx / fx, 4), 0, widthMax - w.intValue);
    h.intValue = std::clamp<int64_t>(roundDown(h.intValue * oldFy / fy, 2), 16, heightMax);
    oy.intValue = std::clamp<int64_t>(roundDown(oy.intValue * oldFy / fy, 2), 0, heightMax - h.intValue);
}

// Each line has its own source, but there is only one LineSource node. The map holds the source
// per line, and the node shows that of the selected line.
void SimDevice::afterWrite(FeatureNode& f)
{
    if (f.name == "LineSelector") {
        FeatureNode& source = req("LineSource");
        auto it = m_lineSources.find(f.entryName());
        // A line whose source was never written shows as Off.
        const std::string entry = it == m_lineSources.end() ? "Off" : it->second;
        for (size_t i = 0; i < source.entries.size(); ++i)
            if (source.entries[i].first == entry)
                source.currentEntry = static_cast<int32_t>(i);
    } else if (f.name == "LineSource") {
        // Files the new source under the selected line, so that choosing another line and coming
        // back shows it again.
        m_lineSources[enumOf("LineSelector")] = f.entryName();
    }
    noteWrite(f);
}

// Records accepted writes in order, as "Width=1364" for a value and "AcquisitionStart()" for a
// command. Refused writes return before they get here.
void SimDevice::noteWrite(const FeatureNode& f)
{
    if (m_writes.size() >= kMaxWrites)
        m_writes.erase(m_writes.begin());
    m_writes.push_back(f.type == SV_intfICommand ? f.name + "()" : f.name + "=" + text(f));
}

// The same text serves the write log, valueText and the user sets, so applySet must be able to
// parse what is produced here.
std::string SimDevice::text(const FeatureNode& f) const
{
    switch (f.type) {
    case SV_intfIInteger:
        return std::to_string(f.intValue);
    case SV_intfIFloat:
        // Ten significant digits are kept: 30.0 becomes "30" and 12345.678901 becomes
        // "12345.6789". A user set therefore stores floats with that precision.
        return zh::platform::cformat("%.10g", f.floatValue);
    case SV_intfIBoolean:
        return f.boolValue ? "True" : "False";
    case SV_intfIString:
        return f.stringValue;
    case SV_intfIEnumeration:
        return f.entries.empty() ? std::string() : f.entryName();
    default:
        return std::string();
    }
}

// Features missing from this camera are left out of the set, and applySet skips them in turn.
std::map<std::string, std::string> SimDevice::snapshot()
{
    std::map<std::string, std::string> set;
    for (const char* name : kUserSetFeatures)
        if (FeatureNode* f = find(name))
            set[name] = text(*f);
    return set;
}

// Writes straight into the nodes without limits, rescale or log entries. Going through setInt, a
// new binning would rescale Width, and Width could be refused because of the old offset. Text that
// can't be parsed, or names no entry, leaves the present value.
void SimDevice::applySet(const std::map<std::string, std::string>& set)
{
    // The values of a set fit each other; they are taken as they are.
    for (const char* name : kUserSetFeatures) {
        FeatureNode* f = find(name);
        auto it = set.find(name);
        if (!f || it == set.end())
            continue;
        if (f->type == SV_intfIInteger) {
            f->intValue = zh::platform::parseInt(it->second).value_or(f->intValue);
        } else if (f->type == SV_intfIFloat) {
            f->floatValue = zh::platform::parseDouble(it->second).value_or(f->floatValue);
        } else if (f->type == SV_intfIEnumeration) {
            for (size_t i = 0; i < f->entries.size(); ++i)
                if (f->entries[i].first == it->second)
                    f->currentEntry = static_cast<int32_t>(i);
        }
    }
}

// Runs a command under the device lock, except for the software trigger, which is only noted there
// and fired once the lock is released.
SV_RETURN SimDevice::execute(FeatureNode& f)
{
    bool fire = false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (f.type != SV_intfICommand)
            return SV_ERROR_INVALID_PARAMETER;
        const std::string& set = enumOf("UserSetSelector");
        if (f.name == "AcquisitionStart") {
            m_acquiring = true;
        } else if (f.name == "AcquisitionStop") {
            m_acquiring = false;
        } else if (f.name == "TriggerSoftware") {
            fire = true;
        } else if (f.name == "UserSetLoad") {
            // A set contains features that are locked while streaming, so loading it is refused as
            // a whole under the same condition.
            if (intOf("TLParamsLocked") != 0)
                return SV_ERROR_ACCESS_DENIED;
            applySet(m_userSets[set]);
        } else if (f.name == "UserSetSave") {
            if (set == "Default")
                return SV_ERROR_ACCESS_DENIED; // the factory set is read-only
            m_userSets[set] = snapshot();
        }
        noteWrite(f);
    }
    // The result of the trigger is not passed on: the command succeeds even when trigger mode or
    // source make the camera ignore it.
    if (fire)
        trigger("Software", deviceClockNs());
    return SV_ERROR_SUCCESS;
}

// Copies all settings a frame depends on, so later writes don't affect exposures already made. The
// caller holds m_lock, so the values belong together.
CameraState SimDevice::cameraState()
{
    CameraState st;
    st.width = static_cast<int>(intOf("Width"));
    st.height = static_cast<int>(intOf("Height"));
    st.offsetX = static_cast<int>(intOf("OffsetX"));
    st.offsetY = static_cast<int>(intOf("OffsetY"));
    st.binH = static_cast<int>(std::max<int64_t>(1, intOf("BinningHorizontal")));
    st.binV = static_cast<int>(std::max<int64_t>(1, intOf("BinningVertical")));
    st.sumH = enumOf("BinningHorizontalMode") == "Sum";
    st.sumV = enumOf("BinningVerticalMode") == "Sum";
    st.subSampling = enumOf("SensorReadoutMode") == "SubSampling";
    st.bpp12 = bytesPerPixel() == 2;
    st.exposureUs = req("ExposureTime").floatValue;
    st.gainDb = req("Gain").floatValue;
    return st;
}

// Returns false when the device isn't open and acquiring, or when trigger mode or source don't
// match. True means only that the exposure was passed to the stream, which ignores it unless it
// has been started.
bool SimDevice::trigger(const std::string& source, uint64_t timestampNs)
{
    CameraState st;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (!m_open || !m_acquiring || enumOf("TriggerMode") != "On" || enumOf("TriggerSource") != source)
            return false;
        st = cameraState();
    }
    // Called without the device lock, so the two locks are not held together here.
    m_stream.expose(timestampNs, st);
    return true;
}

std::vector<std::string> SimDevice::writes()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_writes;
}

void SimDevice::clearWrites()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_writes.clear();
}

std::optional<std::string> SimDevice::valueText(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    FeatureNode* f = find(name);
    if (!f)
        return std::nullopt;
    // Gives the same current values as getInt and getFloat would.
    refreshDynamic(*f);
    return text(*f);
}

// ---- stream ----

bool SimStream::isOpen() const { return m_open; }

bool SimStream::open()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_open)
        return false;
    m_open = true;
    return true;
}

void SimStream::close()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The thread may be drawing into one of the buffers, so it has to be gone before the queues
    // and buffer records are cleared.
    stopProducer(lock);
    m_acquiring = false;
    m_open = false;
    m_jobs.clear();
    m_input.clear();
    m_output.clear();
    m_buffers.clear();
}

// Expects the lock to be held and returns with it held, but releases it in between, so other calls
// may change the stream's state meanwhile. A frame being drawn is still finished and put out
// before the thread ends.
void SimStream::stopProducer(std::unique_lock<std::mutex>& lock)
{
    if (!m_producer.joinable())
        return;
    m_stopProducer = true;
    m_jobsChanged.notify_all();
    // The producer needs this mutex to wake from its wait and see the flag; joining with it held
    // would deadlock.
    lock.unlock();
    m_producer.join();
    lock.lock();
    // Cleared so that the thread of the next start doesn't end at once.
    m_stopProducer = false;
}

// Compares addresses only and never reads through the handle, so an unknown or revoked one can be
// passed in. The caller holds m_lock.
SimBuffer* SimStream::find(const void* buffer)
{
    for (auto& b : m_buffers)
        if (b.get() == buffer)
            return b.get();
    return nullptr;
}

bool SimStream::ownsBuffer(const void* buffer)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return find(buffer) != nullptr;
}

// Registers the caller's memory without copying it, so it must stay valid until the buffer is
// revoked or the stream closed. The buffer isn't filled before queue() or flush() puts it into the
// input queue.
SV_RETURN SimStream::announce(void* memory, uint32_t size, void* userData, SV_BUFFER_HANDLE* buffer)
{
    if (!memory || size == 0 || !buffer)
        return SV_ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(m_lock);
    auto b = std::make_unique<SimBuffer>();
    b->memory = static_cast<uint8_t*>(memory);
    b->size = size;
    // The handle is the address of the record. It stays the same when m_buffers grows, because the
    // vector holds pointers to the records.
    b->userData = userData;
    *buffer = b.get();
    m_buffers.push_back(std::move(b));
    return SV_ERROR_SUCCESS;
}

SV_RETURN SimStream::queue(SV_BUFFER_HANDLE handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    SimBuffer* b = find(handle);
    if (!b)
        return SV_ERROR_INVALID_HANDLE;
    // A buffer moves from Input through Filling and Output to User, and may be queued only from
    // Announced or User. Otherwise it could stand in the input queue twice.
    if (b->state != SimBuffer::State::Announced && b->state != SimBuffer::State::User)
        return SV_ERROR_RESOURCE_IN_USE;
    b->state = SimBuffer::State::Input;
    m_input.push_back(b);
    m_jobsChanged.notify_all(); // a frame may wait for it
    return SV_ERROR_SUCCESS;
}

SV_RETURN SimStream::flush(int32_t operation)
{
    std::lock_guard<std::mutex> guard(m_lock);
    switch (operation) {
    case SV_ACQ_QUEUE_INPUT_TO_OUTPUT:
        for (SimBuffer* b : m_input) {
            b->state = SimBuffer::State::Output;
            // Clears the data of the previous frame; the image id of 0 is how bufferInfo
            // recognises a buffer that came out unfilled.
            b->info = SV_BUFFER_INFO{};
            m_output.push_back(b);
        }
        m_input.clear();
        break;
    case SV_ACQ_QUEUE_OUTPUT_DISCARD:
        // Discarded buffers don't return to the input by themselves; they have to be queued again.
        for (SimBuffer* b : m_output)
            b->state = SimBuffer::State::Announced;
        m_output.clear();
        break;
    case SV_ACQ_QUEUE_ALL_TO_INPUT:
        // Marked as Announced first, so that the loop below picks these buffers up along with the
        // idle ones. Buffers held by the user or being filled are left alone, and the added ones
        // follow the order of announcing.
        for (SimBuffer* b : m_output)
            b->state = SimBuffer::State::Announced;
        m_output.clear();
        for (auto& b : m_buffers) {
            if (b->state == SimBuffer::State::Announced) {
                b->state = SimBuffer::State::Input;
                m_input.push_back(b.get());
            }
        }
        break;
    default:
        return SV_ERROR_INVALID_PARAMETER;
    }
    return SV_ERROR_SUCCESS;
}

SV_RETURN SimStream::start()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_config.failStreamStart)
        return SV_ERROR_IO;
    if (m_acquiring)
        return SV_ERROR_RESOURCE_IN_USE;
    if (m_buffers.empty())
        return SV_ERROR_RESOURCE_EXHAUSTED; // nothing to acquire into
    m_acquiring = true;
    // Frame numbers begin at 1 again with each start.
    m_lastFrameId = 0;
    // The new thread waits for m_lock until this method has returned.
    m_producer = std::thread([this] { produce(); });
    return SV_ERROR_SUCCESS;
}

SV_RETURN SimStream::stop()
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_acquiring)
        return SV_ERROR_RESOURCE_IN_USE;
    // Cleared before stopProducer releases the lock, so expose can add no more jobs during the
    // join.
    m_acquiring = false;
    stopProducer(lock);
    // Exposures not read out yet are lost. Filled buffers stay in the output queue and can still
    // be collected.
    m_jobs.clear();
    return SV_ERROR_SUCCESS;
}

void SimStream::expose(uint64_t timestampNs, const CameraState& state)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_acquiring)
        return;
    // Fractions of a microsecond are cut off.
    const auto exposure = std::chrono::microseconds(static_cast<int64_t>(state.exposureUs));
    // The frame is due when its exposure ends. The time stamp is the caller's and plays no part in
    // the scheduling.
    m_jobs.push_back(Job{++m_lastFrameId, timestampNs, std::chrono::steady_clock::now() + exposure, state});
    ++m_counts.exposed;
    m_jobsChanged.notify_all();
}

// The camera's read-out: each exposure becomes a frame in the next queued
// buffer once its exposure time has passed. A frame without a free buffer
// waits in the camera's memory (kFrameMemory) and is then lost; frame
// numbers count every exposure.
void SimStream::produce()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Each pass examines the oldest job and either waits, drops it or delivers it. After a wait
    // the loop starts over, because the wake-up may come from a new job, a queued buffer or a stop
    // request. The lock is held except during waits and while drawing.
    while (!m_stopProducer) {
        if (m_jobs.empty()) {
            m_jobsChanged.wait(lock);
            continue;
        }
        const auto due = m_jobs.front().due;
        // Jobs are handled strictly in order, so a short exposure behind a long one waits for it.
        if (std::chrono::steady_clock::now() < due) {
            m_jobsChanged.wait_until(lock, due);
            continue;
        }
        const int drop = m_config.dropEveryNthFrame;
        // With a setting of 3, frames 3, 6 and 9 vanish without using a buffer. They still count
        // as exposed, so the receiver sees a gap in the frame numbers.
        if (drop > 0 && m_jobs.front().frameId % static_cast<uint64_t>(drop) == 0) {
            m_jobs.pop_front();
            continue;
        }
        const int delayEvery = m_config.delayEveryNthFrame;
        // The extra delay runs from the end of the exposure and also holds back the frames behind
        // this one.
        if (delayEvery > 0 && m_jobs.front().frameId % static_cast<uint64_t>(delayEvery) == 0) {
            const auto heldUntil = due + std::chrono::milliseconds(m_config.frameDelayMs);
            if (std::chrono::steady_clock::now() < heldUntil) {
                m_jobsChanged.wait_until(lock, heldUntil);
                continue;
            }
        }
        if (m_input.empty()) {
            // The camera keeps a frame in its own memory for a while, until
            // the host gives a buffer back; after that it is lost.
            const auto keptUntil = due + kFrameMemory;
            // The time runs from the end of the exposure, not from the moment the lack of a buffer
            // was noticed. A frame already more than 200 ms late is lost at once. queue() wakes
            // this wait.
            if (std::chrono::steady_clock::now() < keptUntil) {
                m_jobsChanged.wait_until(lock, keptUntil);
                continue;
            }
            m_jobs.pop_front();
            continue;
        }
        // Frames that fell behind their triggers go out one after the other
        // at the link's pace, not all at once.
        const auto linkFree = m_lastOutput + linkTime(m_jobs.front().state.frameBytes());
        // Two frames of 5,000,000 bytes are thus at least 5 ms apart, counted from the end of the
        // previous output.
        if (std::chrono::steady_clock::now() < linkFree) {
            m_jobsChanged.wait_until(lock, linkFree);
            continue;
        }
        const Job job = m_jobs.front();
        m_jobs.pop_front();
        SimBuffer* b = m_input.front();
        m_input.pop_front();
        // The buffer is now in neither queue, and this state makes queue and revoke refuse it, so
        // the record stays valid while the lock is released.
        b->state = SimBuffer::State::Filling;
        // Drawing is slow; without the lock, new triggers and waiting readers can go on meanwhile.
        lock.unlock();

        const Scene scene = SimWorld::instance().sceneFor(
            FrameRequest{m_config.serialNumber, job.frameId, job.timestampNs, m_config.sensorWidth,
                         m_config.sensorHeight},
            m_config);
        // Timed from here so that renderSeconds covers the rendering only, not the building of the
        // scene or the copy.
        const auto drawStart = std::chrono::steady_clock::now();
        const std::vector<uint8_t>& pixels = m_renderer.frame(scene, job.state);
        const double drawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - drawStart).count();
        // A frame larger than the buffer is cut to fit, and the reported image size is the number
        // of bytes copied.
        const size_t bytes = std::min<size_t>(pixels.size(), b->size);
        std::memcpy(b->memory, pixels.data(), bytes);

        lock.lock();
        b->info = SV_BUFFER_INFO{};
        b->info.pImagePtr = b->memory;
        b->info.iImageSize = bytes;
        b->info.iSizeX = job.state.width;
        b->info.iSizeY = job.state.height;
        b->info.iPixelType = job.state.bpp12 ? 12 : 8;
        b->info.iImageId = job.frameId;
        b->info.iTimeStamp = job.timestampNs;
        // A configured fault changes only what is reported; the memory holds the proper pixels.
        // For a buffer of 1,000,000 bytes the size reads 64,000,000.
        if (m_config.bufferFault == DeviceConfig::BufferFault::ImageSizeBeyondBuffer)
            b->info.iImageSize = size_t{b->size} * 64;
        else if (m_config.bufferFault == DeviceConfig::BufferFault::NullPixels)
            b->info.pImagePtr = nullptr;
        b->state = SimBuffer::State::Output;
        m_output.push_back(b);
        ++m_counts.delivered;
        m_counts.renderSeconds += drawSeconds;
        // Starting point of the link pacing for the next frame.
        m_lastOutput = std::chrono::steady_clock::now();
        m_outputReady.notify_all();
    }
}

// Hands out filled buffers oldest first. A timeout of 0 just checks whether one is ready. The
// buffer then belongs to the caller, and isn't filled again until it is back in the input queue.
SV_RETURN SimStream::waitForNewBuffer(void** userData, SV_BUFFER_HANDLE* buffer, uint32_t timeoutMs)
{
    if (!buffer)
        return SV_ERROR_INVALID_PARAMETER;
    std::unique_lock<std::mutex> lock(m_lock);
    // The condition is tested before waiting and after each wake-up, so a frame that is already
    // there is returned at once and a spurious wake-up does no harm.
    if (!m_outputReady.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !m_output.empty(); }))
        return SV_ERROR_TIMEOUT;
    SimBuffer* b = m_output.front();
    m_output.pop_front();
    b->state = SimBuffer::State::User;
    *buffer = b;
    if (userData)
        *userData = b->userData;
    return SV_ERROR_SUCCESS;
}

SV_RETURN SimStream::bufferInfo(SV_BUFFER_HANDLE handle, SV_BUFFER_INFO* info)
{
    if (!info)
        return SV_ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(m_lock);
    SimBuffer* b = find(handle);
    if (!b)
        return SV_ERROR_INVALID_HANDLE;
    // Only a buffer obtained from waitForNewBuffer can be asked about; in other states its info
    // may be old or about to change.
    if (b->state != SimBuffer::State::User)
        return SV_ERROR_INVALID_BUFFER;
    if (b->info.iImageId == 0)
        return SV_ERROR_NO_DATA; // flushed out unfilled (frame numbers begin at 1)
    *info = b->info;
    return SV_ERROR_SUCCESS;
}

// Indices follow the order of announcing and move down when an earlier buffer is revoked.
SV_RETURN SimStream::bufferAt(uint32_t index, SV_BUFFER_HANDLE* buffer)
{
    if (!buffer)
        return SV_ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(m_lock);
    if (index >= m_buffers.size())
        return SV_ERROR_INVALID_INDEX;
    *buffer = m_buffers[index].get();
    return SV_ERROR_SUCCESS;
}

// Ends the stream's use of the buffer and gives the memory pointer back; the handle is invalid
// afterwards. Both outputs are optional and are read before the erase destroys the record.
SV_RETURN SimStream::revoke(SV_BUFFER_HANDLE handle, void** memory, void** userData)
{
    std::lock_guard<std::mutex> guard(m_lock);
    SimBuffer* b = find(handle);
    if (!b)
        return SV_ERROR_INVALID_HANDLE;
    if (b->state != SimBuffer::State::Announced && b->state != SimBuffer::State::User)
        return SV_ERROR_RESOURCE_IN_USE; // queued or being filled
    if (memory)
        *memory = b->memory;
    if (userData)
        *userData = b->userData;
    m_buffers.erase(std::find_if(m_buffers.begin(), m_buffers.end(), [&](const auto& p) { return p.get() == b; }));
    return SV_ERROR_SUCCESS;
}

// The payload size is passed in because it derives from the device's features, which the stream
// doesn't hold. It is reported as 0 when the stream is configured not to define it.
SV_RETURN SimStream::info(SV_STREAM_INFO* out, int64_t payloadSize)
{
    if (!out)
        return SV_ERROR_INVALID_PARAMETER;
    *out = SV_STREAM_INFO{};
    out->definesPayloadSize = m_config.streamDefinesPayload;
    out->payloadSize = m_config.streamDefinesPayload ? payloadSize : 0;
    return SV_ERROR_SUCCESS;
}

// Exposed minus delivered covers the frames dropped or lost, and also those still waiting or
// discarded by a stop.
FrameCounts SimStream::counts()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_counts;
}

} // namespace zh::sim::camera
