// The camera maker's SDK, loaded at run time from the folder named by
// "SVS_SDK_BIN_64" and bound entry by entry. Calling an entry the module
// lacks gives SV_ERROR_NOT_IMPLEMENTED (-1003) instead of a crash.
//
// Loading and unloading happen under the container's lock while no camera
// is open, so no other thread calls an entry meanwhile.
#pragma once
#include "CameraSdk.h"
#include "ModuleLoader.h"

#include <string>

class CameraSdkModule {
public:
    static constexpr int32_t kLoadFailed = SV_ERROR_UNKNOWN;      // -1001
    static constexpr int32_t kMissingEntry = SV_ERROR_NOT_IMPLEMENTED; // -1003
    static constexpr size_t kMaxPathLength = 260;

    static CameraSdkModule& instance();

    // 0, or kLoadFailed when the variable is missing, the module does not
    // load or lacks a required entry (the module is then released).
    int32_t load();
    void unload();
    bool isLoaded() const { return m_module.isOpen(); }
    // Why the last load failed ("" after a success).
    const std::string& loadError() const { return m_loadError; }

#define ZH_SDK_CALL(name)                                                                                      \
    template <class... Args>                                                                                   \
    SV_RETURN name(Args... args) const                                                                         \
    {                                                                                                          \
        return m_##name ? m_##name(args...) : kMissingEntry;                                                   \
    }
    ZH_CAMERA_SDK_ENTRIES(ZH_SDK_CALL)
#undef ZH_SDK_CALL

private:
    CameraSdkModule() = default;
    void clearEntries();

    zh::platform::Module m_module;
    std::string m_loadError;
#define ZH_SDK_POINTER(name) decltype(&::name) m_##name = nullptr;
    ZH_CAMERA_SDK_ENTRIES(ZH_SDK_POINTER)
#undef ZH_SDK_POINTER
};

// The process's SDK binding.
inline CameraSdkModule& sdk() { return CameraSdkModule::instance(); }
