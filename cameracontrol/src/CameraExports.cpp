// The exported functions: each forwards to the container.
#include "ZHCameraControl.h"
#include "ZHCameraContainer.h"

namespace {
ZHCameraContainer& container() { return ZHCameraContainer::instance(); }
} // namespace

ZH_EXPORT Camera* initializeCamera(const char* serialText) { return container().findCamera(serialText); }

ZH_EXPORT int32_t closeCamera(Camera* camera) { return container().closeCamera(camera); }

ZH_EXPORT int32_t getCameraLastError(void) { return container().lastError(); }

ZH_EXPORT const char* getCameraVersion(void)
{
    static const char* const version = "1.7.1.18";
    return version;
}
