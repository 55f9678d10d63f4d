/*
 * Owns one dlopen handle per Module and releases it on close, reopening or destruction. Addresses
 * from symbol() must not be used after that.
 */
#include "ModuleLoader.h"

#include <dlfcn.h>
#include <utility>

namespace zh::platform {

Module::~Module() { close(); }

Module::Module(Module&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_error(std::move(other.m_error))
{
}

Module& Module::operator=(Module&& other) noexcept
{
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool Module::open(const std::string& path, bool globalSymbols)
{
    // The earlier module goes first, even if the new one then fails to load.
    close();
    m_error.clear();
    // RTLD_NOW makes unresolved functions fail here instead of at their first call.
    m_handle = dlopen(path.c_str(), RTLD_NOW | (globalSymbols ? RTLD_GLOBAL : RTLD_LOCAL));
    if (!m_handle) {
        const char* e = dlerror();
        m_error = e ? e : "cannot load module";
        return false;
    }
    return true;
}

void Module::close()
{
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}

void* Module::symbol(const char* name) const
{
    if (!m_handle || !name)
        return nullptr;
    return dlsym(m_handle, name);
}

std::string platformModuleName(const std::string& baseName)
{
    return "lib" + baseName + ".so";
}

} // namespace zh::platform
