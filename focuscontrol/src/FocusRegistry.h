// The process-wide registry of open focus handles, keyed by controller
// address and port, with a reference count and one lock per handle; and the
// frame that every export with a handle runs in.
//
// Locks, in the order they may be taken: the registry lock (a look-up or a
// change of the list; never while a module is made or torn down), a
// handle's lock (the whole of an export, a focus run included), then the
// focus-run lock and the sample lock of the frame state. An open of an
// address that is being opened or closed waits for that (HandleRegistry.h).
#pragma once
#include "HandleRegistry.h"
#include "ZHFocusModule.h"

using ModuleEntry = RegistryEntry<ZHFocusModule>;

class FocusRegistry {
public:
    static FocusRegistry& instance();

    // The entry of a registered handle, or null.
    std::shared_ptr<ModuleEntry> find(const ZHFocusModule* handle) { return m_handles.find(handle); }
    // Opens or shares the handle of an address and port: null when the
    // module could not be made.
    ZHFocusModule* open(uint32_t address, int32_t port);
    // One reference less; the last close waits for a call still running on
    // the handle, then releases the devices and destroys the module. Nothing
    // happens for a null or unknown handle.
    void close(ZHFocusModule* handle);

private:
    FocusRegistry() = default;
    HandleRegistry<ZHFocusModule> m_handles;
};

// Runs op on a registered handle under its lock: `unregistered` for a null
// or unknown handle (or one closed meanwhile), `failure` when op fails with
// an exception.
template <typename R, typename Op>
R focusExport(ZHFocusModule* handle, R unregistered, R failure, Op&& op)
{
    std::shared_ptr<ModuleEntry> entry = FocusRegistry::instance().find(handle);
    if (!entry)
        return unregistered;
    std::lock_guard<std::mutex> lock(entry->lock);
    if (entry->closed)
        return unregistered;
    try {
        return op(*entry->handle);
    } catch (...) {
        return failure;
    }
}
