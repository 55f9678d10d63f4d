// The process-wide registry of open motor handles, keyed by board address
// and port, with a reference count and one lock per handle; and the frame
// that every export with a handle runs in.
//
// Locks, in the order they may be taken: the registry lock (held only for a
// look-up and for the changes of the list; never while a board is connected
// and set up, nor while a close waits for a handle), a handle's lock (for
// the whole of an export), the socket lock (one command and its reply). An
// open of a board that is being opened or closed waits for that
// (HandleRegistry.h); calls on other boards never wait for it.
#pragma once
#include "CPangolixMotor.h"
#include "HandleRegistry.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

using MotorEntry = RegistryEntry<CPangolixMotor>;

class MotorRegistry {
public:
    static MotorRegistry& instance();

    static uint64_t makeKey(uint32_t address, int32_t port) { return HandleRegistry<CPangolixMotor>::makeKey(address, port); }
    // Dotted text of the address's four bytes in memory order.
    static std::string dottedAddress(uint32_t address);

    // The entry of a registered handle, or null.
    std::shared_ptr<MotorEntry> find(const CPangolixMotor* handle) { return m_handles.find(handle); }
    // Opens or shares the handle of an address and port: null when the
    // connection or the board set-up failed.
    CPangolixMotor* open(uint32_t address, int32_t port);
    // One reference less; the last close waits for the call running on the
    // handle, runs the board set-up, closes the connection and then
    // unregisters the handle. 0, or 4 for an unknown handle.
    int close(CPangolixMotor* handle);

private:
    MotorRegistry() = default;
    HandleRegistry<CPangolixMotor> m_handles;
};

// An argument or reply that an export refuses: lastError becomes code; an
// export with an int result returns code, any other its failure value.
struct ExportRefusal {
    int code;
};

enum class OnSuccess { ClearError, KeepError };
enum class OnFailure { SetFailed, KeepError };

// Runs op on a registered handle under its lock. An unregistered handle
// gives `unregistered`; a refusal gives its code (ExportRefusal); any other
// failure inside op (MotorFailure or any other error) gives `failure` and,
// by default, lastError 6; success clears lastError unless the export keeps
// it.
template <typename R, typename Op>
R motorExport(CPangolixMotor* handle, R unregistered, R failure, Op&& op, OnSuccess onSuccess = OnSuccess::ClearError,
              OnFailure onFailure = OnFailure::SetFailed)
{
    std::shared_ptr<MotorEntry> entry = MotorRegistry::instance().find(handle);
    if (!entry)
        return unregistered;
    std::lock_guard<std::mutex> lock(entry->lock);
    if (entry->closed)
        return unregistered;
    CPangolixMotor& motor = *entry->handle;
    try {
        R result = op(motor);
        if (onSuccess == OnSuccess::ClearError)
            motor.lastError = 0;
        return result;
    } catch (const ExportRefusal& refusal) {
        motor.lastError = refusal.code;
        if constexpr (std::is_same_v<R, int>)
            return refusal.code;
        else
            return failure;
    } catch (...) {
        if (onFailure == OnFailure::SetFailed)
            motor.lastError = 6;
        return failure;
    }
}

// The handle of a registered entry without taking its lock (the range
// getters and getCameraID): null for an unregistered handle.
std::shared_ptr<MotorEntry> findUnlocked(CPangolixMotor* handle);
