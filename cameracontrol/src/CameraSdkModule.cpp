/*
 * Finds the camera SDK through an environment variable, loads it and fills one function pointer
 * per listed entry, which the call wrappers in the header then go through. Loading either ends
 * with the required entries bound or leaves the module closed with the reason in m_loadError.
 * Optional entries may stay null, and their wrappers then return kMissingEntry.
 */
#include "CameraSdkModule.h"

#include "Environment.h"

CameraSdkModule& CameraSdkModule::instance()
{
    static CameraSdkModule module;
    return module;
}

int32_t CameraSdkModule::load()
{
    // Loading again while loaded is a success and rebinds nothing.
    if (isLoaded())
        return 0;
    m_loadError.clear();
    const auto folder = zh::platform::getEnv("SVS_SDK_BIN_64");
    if (!folder) {
        m_loadError = "SVS_SDK_BIN_64 is not set";
        return kLoadFailed;
    }
    const std::string path = *folder + "/" + zh::platform::platformModuleName("SVGenSDK64");
    if (path.size() >= kMaxPathLength) {
        m_loadError = "SDK path too long: " + path;
        return kLoadFailed;
    }
    if (!m_module.open(path)) {
        m_loadError = m_module.lastError();
        return kLoadFailed;
    }
    bool complete = true;
#define ZH_SDK_BIND(name)                                                                                      \
    m_##name = reinterpret_cast<decltype(&::name)>(m_module.symbol(#name));
#define ZH_SDK_REQUIRE(name)                                                                                   \
    if (!m_##name) {                                                                                           \
        complete = false;                                                                                      \
        m_loadError = "SDK lacks " #name;                                                                      \
    }
    ZH_CAMERA_SDK_ENTRIES(ZH_SDK_BIND)
    ZH_CAMERA_SDK_REQUIRED_ENTRIES(ZH_SDK_REQUIRE)
#undef ZH_SDK_REQUIRE
#undef ZH_SDK_BIND
    if (!complete) {
        // Unloading leaves m_loadError alone, so it still names the last required entry found
        // missing.
        unload();
        return kLoadFailed;
    }
    return 0;
}

void CameraSdkModule::clearEntries()
{
#define ZH_SDK_CLEAR(name) m_##name = nullptr;
    ZH_CAMERA_SDK_ENTRIES(ZH_SDK_CLEAR)
#undef ZH_SDK_CLEAR
}

void CameraSdkModule::unload()
{
    // Pointers are cleared before the module closes, so none is left pointing into unloaded code.
    clearEntries();
    m_module.close();
}
