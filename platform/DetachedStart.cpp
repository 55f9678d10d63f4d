/*
 * Starts a program through two forks, so that it belongs to neither this process nor its session.
 * The middle process exits right after the second fork and is reaped here, while a close-on-exec
 * pipe carries the program's id and any errno back. The caller learns the outcome from that pipe:
 * an errno means failure, and end of file after the id counts as a start.
 */
#include "DetachedStart.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zh::platform {

namespace {

bool readAll(int fd, void* data, size_t size)
{
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is end of file: the writers are gone before size bytes arrived, which startDetached
        // uses as a signal.
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

void writeAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        size -= size_t(n);
    }
}

// Nothing this process has open but standard input and output reaches the
// program (a listening socket or a lock of this process must not outlive it).
void closeOnExecFromThree()
{
#if defined(SYS_close_range)
    // Marks the descriptors instead of closing them, so the pipe can still report a failure up to
    // the exec.
    constexpr unsigned kCloseRangeCloexec = 4;
    if (syscall(SYS_close_range, 3u, ~0u, kCloseRangeCloexec) == 0)
        return;
#endif
    long limit = sysconf(_SC_OPEN_MAX);
    // sysconf gives -1 when there is no fixed limit; the cap also keeps the loop short when the
    // limit is huge.
    if (limit < 0 || limit > 65536)
        limit = 65536;
    for (int fd = 3; fd < limit; ++fd)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
}

} // namespace

DetachedStart startDetached(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& workingDirectory)
{
    DetachedStart result;
    if (program.empty()) {
        result.error = "no program named";
        return result;
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must be complete before this loop and stay
    // unchanged until the exec.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    // The middle process reports the program's id, then the program itself
    // reports an exec failure; the pipe closes on a successful exec.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    const pid_t middle = fork();
    if (middle < 0) {
        result.error = std::strerror(errno);
        close(pipeFds[0]);
        close(pipeFds[1]);
        return result;
    }
    if (middle == 0) {
        close(pipeFds[0]);
        setsid();
        const pid_t child = fork();
        if (child < 0) {
            const int failure = errno;
            // An id of 0 tells the reader that no program exists and that an errno follows.
            const pid_t none = 0;
            writeAll(pipeFds[1], &none, sizeof none);
            writeAll(pipeFds[1], &failure, sizeof failure);
            _exit(1);
        }
        if (child > 0) {
            writeAll(pipeFds[1], &child, sizeof child);
            _exit(0);
        }
        closeOnExecFromThree();
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            // dup2 leaves close-on-exec off on the copies, so descriptors 0 to 2 stay open in the
            // program.
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            if (null > 2)
                close(null);
        }
        // The change of folder comes before the exec, so a relative program path with a "/" is
        // resolved from workingDirectory.
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) {
            const int failure = errno;
            writeAll(pipeFds[1], &failure, sizeof failure);
            _exit(127);
        }
        execvp(argv[0], argv.data());
        const int failure = errno;
        writeAll(pipeFds[1], &failure, sizeof failure);
        _exit(127);
    }
    // This copy of the write end must be closed before reading, or the wait for end of file would
    // never finish.
    close(pipeFds[1]);
    int status = 0;
    // The middle process is reaped so that it leaves no zombie; a signal only restarts the wait.
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t child = 0;
    int failure = 0;
    if (!readAll(pipeFds[0], &child, sizeof child) || child <= 0) {
        readAll(pipeFds[0], &failure, sizeof failure);
        result.error = failure ? std::strerror(failure) : "the program could not be started";
    } else if (readAll(pipeFds[0], &failure, sizeof failure)) {
        result.error = std::strerror(failure);
    } else {
        result.started = true;
        result.pid = child;
    }
    close(pipeFds[0]);
    return result;
}

} // namespace zh::platform
