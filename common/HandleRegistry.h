// The process-wide list of open handles of a library whose handles belong to
// a controller board's address and port (the motion controller and focus
// libraries): one entry per address and port, with a reference count and
// the handle's own lock. Header only: each library compiles its own.
//
// An entry goes through three stages: opening (the handle is being made:
// connect and set-up, which may take seconds), open (calls find it), closing
// (the last close waits for the running call and tears the handle down).
// The entry stays in the list until its open has failed or its close has
// finished, so there is never more than one handle of an address and port:
// an open of an address that is opening waits for that open and shares its
// outcome; an open of an address that is closing waits for the close and
// then makes a fresh handle. Both waits are bounded (kOpenWaitMs).
//
// Locks, in the order they may be taken: the registry lock (held only for a
// look-up or a change of the list and the stages, never while a handle is
// made or torn down), then a handle's lock. Nothing here waits for a
// handle's lock while it holds the registry lock, so calls on other handles
// never wait for an open or a close.
#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

template <typename Handle>
struct RegistryEntry {
    enum class Stage { Opening, Open, Closing, Gone };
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
    // Changed under the registry lock.
    Stage stage = Stage::Opening;
};

template <typename Handle>
class HandleRegistry {
public:
    using Entry = RegistryEntry<Handle>;
    using Stage = typename Entry::Stage;

    // The longest an open waits for another open or a close of its address.
    static constexpr int64_t kOpenWaitMs = 60000;

    static uint64_t makeKey(uint32_t address, int32_t port)
    {
        return (static_cast<uint64_t>(address) << 32) | static_cast<uint32_t>(port);
    }

    // The entry of an open handle, or null (also while it is closing).
    std::shared_ptr<Entry> find(const Handle* handle)
    {
        if (!handle)
            return nullptr;
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& e : m_entries)
            if (e->stage == Stage::Open && e->handle.get() == handle)
                return e;
        return nullptr;
    }

    // The handle of the address and port with one reference more; without
    // one, make() gives a new handle (null: nothing is registered). make()
    // runs without the registry lock. Null as well when another open or a
    // close of the address did not end within waitMs.
    template <typename Make>
    Handle* open(uint32_t address, int32_t port, Make&& make, int64_t waitMs = kOpenWaitMs)
    {
        const uint64_t key = makeKey(address, port);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            std::shared_ptr<Entry> e = entryOf(key);
            if (!e)
                break;
            if (e->stage == Stage::Open) {
                ++e->refCount;
                return e->handle.get();
            }
            const Stage seen = e->stage;
            if (!m_changed.wait_until(lock, deadline, [&] { return e->stage != seen; }))
                return nullptr;
            // The open this call waited for failed: so does this one.
            if (seen == Stage::Opening && e->stage == Stage::Gone)
                return nullptr;
        }
        auto entry = std::make_shared<Entry>();
        entry->key = key;
        m_entries.push_back(entry);
        lock.unlock();
        std::unique_ptr<Handle> handle;
        try {
            handle = make();
        } catch (...) {
            handle.reset();
        }
        lock.lock();
        Handle* result = handle.get();
        if (handle) {
            entry->handle = std::move(handle);
            entry->stage = Stage::Open;
        } else {
            remove(entry);
        }
        m_changed.notify_all();
        return result;
    }

    // One reference less. The last one marks the entry closing, waits for
    // the call running on the handle (its lock), runs teardown on the entry
    // under that lock (its failures are ignored), and then takes the entry
    // off the list. False for a null handle or one that is not open.
    template <typename Teardown>
    bool close(const Handle* handle, Teardown&& teardown)
    {
        std::shared_ptr<Entry> entry;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) {
                return handle && e->stage == Stage::Open && e->handle.get() == handle;
            });
            if (it == m_entries.end())
                return false;
            if ((*it)->refCount > 1) {
                --(*it)->refCount;
                return true;
            }
            entry = *it;
            entry->stage = Stage::Closing;
        }
        {
            std::lock_guard<std::mutex> lock(entry->lock);
            try {
                teardown(*entry);
            } catch (...) {
            }
            entry->closed = true;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        remove(entry);
        m_changed.notify_all();
        return true;
    }

private:
    // The entry of a key in any stage but gone (lock held).
    std::shared_ptr<Entry> entryOf(uint64_t key)
    {
        for (auto& e : m_entries)
            if (e->key == key)
                return e;
        return nullptr;
    }

    void remove(const std::shared_ptr<Entry>& entry)
    {
        entry->stage = Stage::Gone;
        m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), entry), m_entries.end());
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<Entry>> m_entries;
};
