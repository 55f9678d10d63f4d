// The process-wide list of open handles of a library whose handles belong to
// a controller board's address and port (the motion controller and focus
// libraries): one entry per address and port, with a reference count and
// the handle's own lock. Header only: each library compiles its own.
//
// Locks, in the order they may be taken: the registry lock (a look-up; an
// open from its search to its append, the making of a handle included; the
// change of the list at a release), then a handle's lock. Nothing here waits
// for a handle's lock while it holds the registry lock.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

template <typename Handle>
struct RegistryEntry {
    // Alive as long as the entry: a call that found the entry keeps both.
    std::unique_ptr<Handle> handle;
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

template <typename Handle>
class HandleRegistry {
public:
    using Entry = RegistryEntry<Handle>;

    static uint64_t makeKey(uint32_t address, int32_t port)
    {
        return (static_cast<uint64_t>(address) << 32) | static_cast<uint32_t>(port);
    }

    // The entry of a registered handle, or null.
    std::shared_ptr<Entry> find(const Handle* handle)
    {
        if (!handle)
            return nullptr;
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& e : m_entries)
            if (e->handle.get() == handle)
                return e;
        return nullptr;
    }

    // The handle of the address and port with one reference more; without
    // one, make() gives a new handle (null: nothing is registered).
    template <typename Make>
    Handle* open(uint32_t address, int32_t port, Make&& make)
    {
        const uint64_t key = makeKey(address, port);
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& e : m_entries) {
            if (e->key == key) {
                ++e->refCount;
                return e->handle.get();
            }
        }
        std::unique_ptr<Handle> handle = make();
        if (!handle)
            return nullptr;
        auto entry = std::make_shared<Entry>();
        entry->key = key;
        entry->handle = std::move(handle);
        m_entries.push_back(entry);
        return entry->handle.get();
    }

    // One reference less: the entry of the last reference, taken off the
    // list for the caller to tear down; null otherwise. *known tells whether
    // the handle was registered at all.
    std::shared_ptr<Entry> release(const Handle* handle, bool* known)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const auto& e) { return handle && e->handle.get() == handle; });
        *known = it != m_entries.end();
        if (!*known)
            return nullptr;
        if ((*it)->refCount > 1) {
            --(*it)->refCount;
            return nullptr;
        }
        std::shared_ptr<Entry> entry = *it;
        m_entries.erase(it);
        return entry;
    }

private:
    std::mutex m_lock;
    std::vector<std::shared_ptr<Entry>> m_entries;
};
