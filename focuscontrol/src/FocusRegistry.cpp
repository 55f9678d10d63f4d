#include "FocusRegistry.h"

#include <algorithm>

FocusRegistry& FocusRegistry::instance()
{
    static FocusRegistry* registry = new FocusRegistry(); // lives to the end of the process
    return *registry;
}

uint64_t FocusRegistry::makeKey(uint32_t address, int32_t port)
{
    return (static_cast<uint64_t>(address) << 32) | static_cast<uint32_t>(port);
}

std::shared_ptr<RegistryEntry> FocusRegistry::find(const ZHFocusModule* handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& e : m_entries)
        if (e->handle.get() == handle)
            return e;
    return nullptr;
}

ZHFocusModule* FocusRegistry::open(uint32_t address, int32_t port)
{
    const uint64_t key = makeKey(address, port);
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& e : m_entries) {
        if (e->key == key) {
            ++e->refCount;
            return e->handle.get();
        }
    }
    auto entry = std::make_shared<RegistryEntry>();
    entry->key = key;
    try {
        entry->handle = std::make_unique<ZHFocusModule>(address, port);
    } catch (...) {
        return nullptr;
    }
    // A module that could not open its devices has released them again.
    if (entry->handle->initError != 0)
        return nullptr;
    m_entries.push_back(entry);
    return entry->handle.get();
}

void FocusRegistry::close(ZHFocusModule* handle)
{
    std::shared_ptr<RegistryEntry> entry;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const auto& e) { return handle && e->handle.get() == handle; });
        if (it == m_entries.end())
            return;
        if ((*it)->refCount > 1) {
            --(*it)->refCount;
            return;
        }
        entry = *it;
        m_entries.erase(it);
    }
    // Last reference: a focus run still in progress on the handle ends first.
    std::lock_guard<std::mutex> lock(entry->lock);
    entry->closed = true;
    entry->handle->releaseDevices();
    entry->handle.reset();
}
