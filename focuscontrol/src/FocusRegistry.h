// The process-wide registry of open focus handles, keyed by controller
// address and port, with a reference count and one lock per handle; and the
// frame that every export with a handle runs in.
//
// Locks, in the order they may be taken: the registry lock (a look-up; an
// open from its search to its append, construction included; the change of
// the list at a close), a handle's lock (the whole of an export, a focus run
// included), then the focus-run lock and the sample lock of the frame state.
// A close never holds the registry lock while it waits for a handle's lock.
#pragma once
#include "ZHFocusModule.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct RegistryEntry {
    // Alive as long as the entry: a call that found the entry keeps both.
    std::unique_ptr<ZHFocusModule> handle;
    // IPv4 address (as passed) shifted left by 32, or-ed with the port.
    uint64_t key = 0;
    // Opens not yet closed; changed under the registry lock.
    int32_t refCount = 1;
    // The handle's own lock, held for every export on the handle.
    std::mutex lock;
    // Set under the handle's lock by the last close: the handle is gone for
    // every call that found the entry before.
    std::atomic<bool> closed{false};
};

class FocusRegistry {
public:
    static FocusRegistry& instance();

    static uint64_t makeKey(uint32_t address, int32_t port);

    // The entry of a registered handle, or null.
    std::shared_ptr<RegistryEntry> find(const ZHFocusModule* handle);
    // Opens or shares the handle of an address and port: null when the
    // module could not be made.
    ZHFocusModule* open(uint32_t address, int32_t port);
    // One reference less; the last close waits for a call still running on
    // the handle, then releases the devices and destroys the module. Nothing
    // happens for a null or unknown handle.
    void close(ZHFocusModule* handle);

private:
    FocusRegistry() = default;
    std::mutex m_lock;
    std::vector<std::shared_ptr<RegistryEntry>> m_entries;
};

// Runs op on a registered handle under its lock: `unregistered` for a null
// or unknown handle (or one closed meanwhile), `failure` when op fails with
// an exception.
template <typename R, typename Op>
R focusExport(ZHFocusModule* handle, R unregistered, R failure, Op&& op)
{
    std::shared_ptr<RegistryEntry> entry = FocusRegistry::instance().find(handle);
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
