#include "SingleInstanceGuard.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zh::platform {

namespace {
std::string errorText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}
} // namespace

SingleInstanceGuard::SingleInstanceGuard(std::string key) : name_("/" + std::move(key)) {}

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

bool SingleInstanceGuard::create()
{
    if (held())
        return true;
    error_.clear();
    // A holder that ends between our open and our lock unlinks the name; the
    // lock we then get is on a dead object, so open the name again and retry.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = shm_open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            error_ = errorText("shm_open");
            return false;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            error_ = errno == EWOULDBLOCK ? std::string("held by another instance")
                                          : errorText("flock");
            close(fd);
            return false;
        }
        struct stat mine {};
        struct stat named {};
        const int again = shm_open(name_.c_str(), O_RDONLY | O_CLOEXEC, 0);
        const bool same = again >= 0 && fstat(fd, &mine) == 0 && fstat(again, &named) == 0
                          && mine.st_ino == named.st_ino && mine.st_dev == named.st_dev;
        if (again >= 0)
            close(again);
        if (!same) {
            close(fd);
            continue;
        }
        // Ours now; whatever a crashed holder left in it is of no account.
        if (ftruncate(fd, static_cast<off_t>(kBlockSize)) != 0) {
            error_ = errorText("ftruncate");
            close(fd);
            return false;
        }
        fd_ = fd;
        return true;
    }
    error_ = "the block keeps changing hands";
    return false;
}

void SingleInstanceGuard::release()
{
    if (!held())
        return;
    // Unlink while still holding the lock, so no newcomer locks the old object.
    shm_unlink(name_.c_str());
    close(fd_);
    fd_ = -1;
}

} // namespace zh::platform
