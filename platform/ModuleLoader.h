// Run-time loading of shared modules (the camera maker's SDK, the Python
// runtime). Tests can replace the loader to simulate missing modules.
#pragma once
#include <string>

namespace zh::platform {

class Module {
public:
    Module() = default;
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    Module(Module&& other) noexcept;
    Module& operator=(Module&& other) noexcept;

    // Loads the module at path; false (and lastError() says why) when it fails.
    // With globalSymbols the module's symbols also serve the modules it loads
    // in turn (a language runtime whose extension modules bind to it).
    bool open(const std::string& path, bool globalSymbols = false);
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    // Address of an exported symbol, null when the module lacks it.
    void* symbol(const char* name) const;
    const std::string& lastError() const { return m_error; }

private:
    void* m_handle = nullptr;
    std::string m_error;
};

// The file name a module has on this platform: "SVGenSDK64" -> "libSVGenSDK64.so".
std::string platformModuleName(const std::string& baseName);

} // namespace zh::platform
