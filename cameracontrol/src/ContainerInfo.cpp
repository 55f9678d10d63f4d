// Camera information text and temperature, both from a fresh feature list.
#include "Camera.h"
#include "ZHCameraContainer.h"

#include "NumText.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr size_t kInfoSize = 1024;
char infoText[kInfoSize]; // the last getCameraInfo text, shared by all cameras (containerLock)

// Appends as much of the text as fits in 1023 characters.
void append(size_t& used, const std::string& text)
{
    // One byte is kept for the terminator and used never exceeds 1023, so the subtraction cannot
    // wrap. With 1000 used, 23 more characters fit; once full, nothing is added.
    const size_t room = kInfoSize - 1 - used;
    const size_t n = std::min(room, text.size());
    std::memcpy(infoText + used, text.data(), n);
    used += n;
    infoText[used] = '\0';
}

} // namespace

const char* ZHCameraContainer::cameraInfo(Camera* camera)
{
    if (!camera || CameraLock::anyHeldByThisThread())
        return "";
    // The container's lock comes before the camera's, and both are held until the text is
    // complete, since infoText is shared.
    std::lock_guard<std::mutex> containerGuard(containerLock);
    // The shared pointer keeps the entry, and with it the lock taken below, alive for the whole
    // call.
    std::shared_ptr<CameraEntry> entry = entryOf(camera);
    if (!entry)
        return "";
    std::lock_guard<CameraLock> cameraGuard(entry->lock);

    size_t used = 0;
    infoText[0] = '\0';
    const SV_DEVICE_INFO& d = camera->deviceInfo;
    append(used, zh::platform::cformat("uid:%s\n", d.uid));
    append(used, zh::platform::cformat("Vendor:%s\n", d.vendor));
    append(used, zh::platform::cformat("Model:%s\n", d.model));
    append(used, zh::platform::cformat("DisplayName:%s\n", d.displayName));
    append(used, zh::platform::cformat("TLType:%s\n", d.tlType));
    append(used, zh::platform::cformat("Serial Number:%s\n", d.serialNumber));
    append(used, zh::platform::cformat("Version:%s\n", d.version));
    // Without the refresh the loop would report values from an earlier reading.
    camera->features->refresh();
    // Every record counts, the first included.
    for (const FeatureRecord& r : camera->features->list()) {
        if (std::strstr(r.info.name, "Manufacturer") || std::strstr(r.info.name, "FirmwareVersion")) {
            append(used, r.info.name);
            append(used, ": ");
            append(used, r.valueText);
            append(used, "\n");
        }
    }
    return infoText;
}

float ZHCameraContainer::cameraTemperature(Camera* camera)
{
    return withCamera(camera, -1.0f, [](Camera& cam) -> float {
        cam.features->refresh();
        for (const FeatureRecord& r : cam.features->list()) {
            // A selector's value is the name of an entry, not a reading, so it is passed over.
            if (!std::strstr(r.info.name, "Temperature") || std::strstr(r.info.name, "Selector"))
                continue;
            size_t used = 0;
            // Only the leading number counts: "45.5 C" gives 45.5. The first matching record
            // decides, even if its text is no number.
            const double v = zh::platform::parseDoublePrefix(r.valueText, &used);
            // A double beyond the float range must be refused before the cast, whose result would
            // be undefined.
            if (used == 0 || !std::isfinite(v) || std::fabs(v) > FLT_MAX)
                return -1.0f;
            return static_cast<float>(v);
        }
        return -1.0f;
    });
}
