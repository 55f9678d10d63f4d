// The exports of the connection life cycle.
#include "ZHMotorControl.h"

#include "MotorRegistry.h"

// Opens, closes and reconnects board connections, and answers a few questions without sending
// anything. The registry owns the handles and counts their users, so each successful open needs
// its own close; a null result means that the connection or the set-up failed.
ZH_EXPORT CPangolixMotor* initializeMotorControl(uint32_t address, int32_t port)
{
    return MotorRegistry::instance().open(address, port);
}

ZH_EXPORT int closeConnection(CPangolixMotor* handle) { return MotorRegistry::instance().close(handle); }

ZH_EXPORT int reconnectMotorControl(CPangolixMotor* handle)
{
    auto entry = MotorRegistry::instance().find(handle);
    // The operation below receives only the motor, so the key is fetched first. motorExport looks
    // the handle up again and returns 4 for an unregistered one.
    uint64_t key = entry ? entry->key : 0;
    return motorExport(handle, 4, 6, [key](CPangolixMotor& m) {
        // The key has the address in its upper 32 bits and the port in its lower: a low half of
        // 0x1389 is port 5001.
        uint32_t address = static_cast<uint32_t>(key >> 32);
        int32_t port = static_cast<int32_t>(static_cast<uint32_t>(key));
        // The old connection goes first. If the new one fails, the handle stays registered and can
        // be tried again.
        m.socket->Disconnect();
        int rc = m.socket->Connect(MotorRegistry::dottedAddress(address).c_str(), port);
        if (rc < 0)
            m.raise_error(rc, "Could not connect");
        return 0;
    });
}

ZH_EXPORT const char* getCameraID(CPangolixMotor* handle) { return findUnlocked(handle) ? "***" : nullptr; }

ZH_EXPORT int getLastError(CPangolixMotor* handle)
{
    // KeepError matters here: without it, reading the error would also clear it.
    return motorExport(handle, 4, 6, [](CPangolixMotor& m) { return static_cast<int>(m.lastError); },
                       OnSuccess::KeepError);
}

ZH_EXPORT const char* getMotorControlVersion(void) { return "1.7.1.17"; }
