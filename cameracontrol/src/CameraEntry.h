// One open camera in the container: the camera, the text it was opened
// with, its reference count and the lock that serialises its operations.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

class Camera;

// A plain (non-recursive) lock that knows its owner, so that a call made
// from inside a callback that runs under it can be refused instead of
// deadlocking, and that can be waited for with a time limit.
class CameraLock {
public:
    void lock()
    {
        m_mutex.lock();
        m_owner.store(std::this_thread::get_id());
    }
    bool try_lock()
    {
        if (!m_mutex.try_lock())
            return false;
        m_owner.store(std::this_thread::get_id());
        return true;
    }
    bool try_lock_until(std::chrono::steady_clock::time_point deadline)
    {
        if (!m_mutex.try_lock_until(deadline))
            return false;
        m_owner.store(std::this_thread::get_id());
        return true;
    }
    void unlock()
    {
        m_owner.store(std::thread::id());
        m_mutex.unlock();
    }
    bool heldByThisThread() const { return m_owner.load() == std::this_thread::get_id(); }

private:
    std::timed_mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
};

struct CameraEntry {
    static constexpr size_t kNameLength = 16;

    Camera* camera = nullptr;
    char name[kNameLength] = {}; // not terminated when 16 characters long
    int32_t refCount = 1;
    CameraLock lock;

    // A text matches when its first 16 characters agree with the name and,
    // when shorter, it ends where the name ends.
    bool matches(const char* text) const
    {
        for (size_t i = 0; i < kNameLength; ++i) {
            if (name[i] != text[i])
                return false;
            if (text[i] == '\0')
                return true;
        }
        return true;
    }
};
