#include "MotorRegistry.h"

#include "PerfLog.h"

#include <algorithm>
#include <cstring>

#include "NumText.h"

MotorRegistry& MotorRegistry::instance()
{
    static MotorRegistry* registry = new MotorRegistry(); // lives to the end of the process
    return *registry;
}

uint64_t MotorRegistry::makeKey(uint32_t address, int32_t port)
{
    return (static_cast<uint64_t>(address) << 32) | static_cast<uint32_t>(port);
}

std::string MotorRegistry::dottedAddress(uint32_t address)
{
    unsigned char b[4];
    std::memcpy(b, &address, sizeof b);
    return zh::platform::cformat("%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

std::shared_ptr<RegistryEntry> MotorRegistry::find(const CPangolixMotor* handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& e : m_entries)
        if (e->handle.get() == handle)
            return e;
    return nullptr;
}

CPangolixMotor* MotorRegistry::open(uint32_t address, int32_t port)
{
    uint64_t key = makeKey(address, port);
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& e : m_entries) {
        if (e->key == key) {
            ++e->refCount;
            return e->handle.get();
        }
    }
    auto entry = std::make_shared<RegistryEntry>();
    entry->handle = std::make_unique<CPangolixMotor>();
    entry->key = key;
    CPangolixMotor& motor = *entry->handle;
    try {
        int rc = motor.socket->Connect(dottedAddress(address).c_str(), port);
        if (rc < 0)
            motor.raise_error(rc, "Could not connect");
        motor.init_board();
    } catch (...) {
        return nullptr; // the half-made handle goes with the entry
    }
    m_entries.push_back(entry);
    return entry->handle.get();
}

int MotorRegistry::close(CPangolixMotor* handle)
{
    std::shared_ptr<RegistryEntry> entry;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const auto& e) { return handle && e->handle.get() == handle; });
        if (it == m_entries.end())
            return 4;
        if ((*it)->refCount > 1) {
            --(*it)->refCount;
            return 0;
        }
        entry = *it;
        m_entries.erase(it);
    }
    // Last reference: wait for a call still running on the handle, then
    // leave the board dark and in low magnification and end the connection.
    {
        std::lock_guard<std::mutex> lock(entry->lock);
        try {
            entry->handle->init_board();
        } catch (...) {
        }
        entry->handle->socket->Disconnect();
        entry->closed = true;
    }
    PerfLog::instance().writeFile();
    return 0;
}

std::shared_ptr<RegistryEntry> findUnlocked(CPangolixMotor* handle)
{
    auto entry = MotorRegistry::instance().find(handle);
    return entry && !entry->closed ? entry : nullptr;
}
