#include "FocusRegistry.h"

FocusRegistry& FocusRegistry::instance()
{
    static FocusRegistry* registry = new FocusRegistry(); // lives to the end of the process
    return *registry;
}

ZHFocusModule* FocusRegistry::open(uint32_t address, int32_t port)
{
    return m_handles.open(address, port, [&]() -> std::unique_ptr<ZHFocusModule> {
        std::unique_ptr<ZHFocusModule> module;
        try {
            module = std::make_unique<ZHFocusModule>(address, port);
        } catch (...) {
            return nullptr;
        }
        // A module that could not open its devices has released them again.
        return module->initError == 0 ? std::move(module) : nullptr;
    });
}

void FocusRegistry::close(ZHFocusModule* handle)
{
    // Last reference: a focus run still in progress on the handle ends first;
    // an open of the same address waits until the module is gone.
    m_handles.close(handle, [](ModuleEntry& entry) {
        entry.closed = true;
        entry.handle->releaseDevices();
        entry.handle.reset();
    });
}
