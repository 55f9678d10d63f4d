// One open camera in the container: the camera, the text it was opened
// with, its reference count and the lock that serialises its operations.
#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

class Camera;

// A plain (non-recursive) lock. It counts the camera locks each thread
// holds, so that a call made under one (from a frame or exposure callback)
// can be refused instead of deadlocking: taking containerLock or a camera
// lock there would break the lock order.
class CameraLock {
public:
    void lock()
    {
        m_mutex.lock();
        ++heldCount();
    }
    bool try_lock()
    {
        if (!m_mutex.try_lock())
            return false;
        ++heldCount();
        return true;
    }
    void unlock()
    {
        --heldCount();
        m_mutex.unlock();
    }
    // Waits (polling) until the lock is free or the deadline has passed;
    // true when it was free, in which case it is not taken.
    bool waitUntilFree(std::chrono::steady_clock::time_point deadline)
    {
        for (;;) {
            if (m_mutex.try_lock()) {
                m_mutex.unlock();
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Whether the calling thread holds any camera's lock.
    static bool anyHeldByThisThread() { return heldCount() > 0; }

private:
    static int& heldCount()
    {
        thread_local int count = 0;
        return count;
    }
    std::mutex m_mutex;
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
