#pragma once
#include <string>

namespace zh::platform {

// The name of the program's single-instance block.
inline constexpr const char* kSingleInstanceKey = "62d60669-bb94-4a94-88bb-b964890a7e04";

// Holds a named shared-memory block of 512 bytes for as long as the object
// lives; a second holder of the same name, in this process or another, is
// refused. Its contents are never used, only who holds it.
//
// On Linux the block is a POSIX shared-memory object ("/<key>") and holding
// it means holding an exclusive flock on it. The kernel drops that lock when
// the holding process ends in any way, so a block left behind by a crashed
// run is taken over by the next start instead of blocking it. The key is the
// seam for tests: each test uses a name of its own.
class SingleInstanceGuard {
public:
    static constexpr std::size_t kBlockSize = 512;

    explicit SingleInstanceGuard(std::string key = kSingleInstanceKey);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // Creates and holds the block. False when another holder has it (or it
    // cannot be made); lastError() then says why. True again when already held.
    bool create();
    // Gives the block up (also done by the destructor).
    void release();

    bool held() const { return fd_ >= 0; }
    const std::string& name() const { return name_; }
    const std::string& lastError() const { return error_; }

private:
    std::string name_;
    std::string error_;
    int fd_ = -1;
};

} // namespace zh::platform
