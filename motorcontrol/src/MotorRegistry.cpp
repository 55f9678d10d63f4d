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

std::string MotorRegistry::dottedAddress(uint32_t address)
{
    unsigned char b[4];
    std::memcpy(b, &address, sizeof b);
    return zh::platform::cformat("%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

CPangolixMotor* MotorRegistry::open(uint32_t address, int32_t port)
{
    return m_handles.open(address, port, [&]() -> std::unique_ptr<CPangolixMotor> {
        auto motor = std::make_unique<CPangolixMotor>();
        try {
            int rc = motor->socket->Connect(dottedAddress(address).c_str(), port);
            if (rc < 0)
                motor->raise_error(rc, "Could not connect");
            motor->init_board();
        } catch (...) {
            return nullptr; // the half-made handle goes
        }
        return motor;
    });
}

int MotorRegistry::close(CPangolixMotor* handle)
{
    // Last reference: wait for a call still running on the handle, then
    // leave the board dark and in low magnification and end the connection.
    // An open of the same board waits until this is over.
    const bool known = m_handles.close(handle, [](MotorEntry& entry) {
        try {
            entry.handle->init_board();
        } catch (...) {
        }
        entry.handle->socket->Disconnect();
    });
    if (!known)
        return 4;
    PerfLog::instance().writeFile();
    return 0;
}

std::shared_ptr<MotorEntry> findUnlocked(CPangolixMotor* handle)
{
    auto entry = MotorRegistry::instance().find(handle);
    return entry && !entry->closed ? entry : nullptr;
}
