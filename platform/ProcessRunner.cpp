/*
 * Runs a program without a shell, collects its output and error text, and kills it when its time
 * limit passes. Requests go to the installed runner or, without one, to the direct one, which
 * spawns the program with two pipes and then alternates between asking whether it has ended and
 * emptying the pipes. The installed runner is shared between threads, so it is copied under a
 * mutex and called outside it.
 */
#include "ProcessRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zh::platform {

namespace {

std::mutex g_runnerMutex;
ProcessRunner g_runner;

using Clock = std::chrono::steady_clock;

void closeFd(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        // Marks the descriptor as closed, so a repeated call cannot close a number that has since
        // been given to another file.
        fd = -1;
    }
}

// Reads what is available without blocking; closes the descriptor at its end.
void drain(int& fd, std::string& into)
{
    char buffer[8192];
    while (fd >= 0) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            closeFd(fd);
        } else if (errno == EINTR) {
            continue;
        } else {
            // EAGAIN means the pipe is empty but still has a writer, so the descriptor is kept for
            // the next round.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                closeFd(fd);
            return;
        }
    }
}

void recordStatus(int status, ProcessResult& result)
{
    if (WIFEXITED(status)) {
        result.status = ProcessResult::Status::Exited;
        result.exitCode = WEXITSTATUS(status);
    } else {
        result.status = ProcessResult::Status::Crashed;
        result.exitCode = -1;
    }
}

} // namespace

ProcessResult runProcess(const ProcessRequest& request)
{
    ProcessRunner runner;
    {
        std::lock_guard<std::mutex> lock(g_runnerMutex);
        runner = g_runner;
    }
    return runner ? runner(request) : runProcessDirectly(request);
}

void setProcessRunner(ProcessRunner runner)
{
    std::lock_guard<std::mutex> lock(g_runnerMutex);
    g_runner = std::move(runner);
}

ProcessResult runProcessDirectly(const ProcessRequest& request)
{
    ProcessResult result;
    if (request.program.empty()) {
        result.error = "no program given";
        return result;
    }

    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        // Read before the closes, which may change errno. A pipe that was not made still has -1
        // ends, which closeFd ignores.
        result.error = std::strerror(errno);
        closeFd(outPipe[0]);
        closeFd(outPipe[1]);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies made as 1 and 2 lose the close-on-exec flag and reach the program; the pipes' own
    // descriptors keep it and disappear at exec.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored SIGPIPE and a blocked signal mask would otherwise pass from the caller to the
    // program.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &noSignals);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Group 0 makes a new group under the program's own id, which lets the kill at the time-out
    // reach its children too.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    // Two more than the arguments: the program name in front and the closing null.
    argv.reserve(request.arguments.size() + 2);
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& a : request.arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, request.program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // While a writing end stays open here, the reads below would never see the end of the output.
    closeFd(outPipe[1]);
    closeFd(errPipe[1]);
    // posix_spawnp returns the error number instead of setting errno.
    if (rc != 0) {
        result.error = std::strerror(rc);
        closeFd(outPipe[0]);
        closeFd(errPipe[0]);
        return result;
    }

    ::fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
    int outFd = outPipe[0];
    int errFd = errPipe[0];

    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, request.timeoutMs));
    bool reaped = false;
    for (;;) {
        int status = 0;
        // Asked before the deadline is checked, so a program that has already ended is not
        // reported as timed out. With a limit of 0 it is asked once and then killed.
        pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) {
            // It has ended: what it wrote is in the pipes. A program it left
            // behind may hold them open, so take what is there and stop.
            drain(outFd, result.output);
            drain(errFd, result.errorOutput);
            recordStatus(status, result);
            reaped = true;
            break;
        }
        const auto now = Clock::now();
        if (now >= deadline)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd fds[2];
        nfds_t n = 0;
        if (outFd >= 0)
            fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0)
            fds[n++] = {errFd, POLLIN, 0};
        // Short slices: the end of the program is noticed by waitpid.
        int slice = static_cast<int>(std::min<long long>(left, n == 2 ? 50 : 10));
        // With both pipes open and 30 ms left it waits 30 ms, otherwise at most 50, or 10 once a
        // pipe has closed. Less than 1 ms left rounds down to 0, which is raised to 1 so that the
        // loop does not spin.
        int ready = ::poll(fds, n, std::max(slice, 1));
        if (ready > 0) {
            drain(outFd, result.output);
            drain(errFd, result.errorOutput);
        }
    }

    if (!reaped) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Text written before the kill is kept, so a timed-out result can still hold partial
        // output.
        drain(outFd, result.output);
        drain(errFd, result.errorOutput);
        result.status = ProcessResult::Status::TimedOut;
        result.exitCode = -1;
    }
    closeFd(outFd);
    closeFd(errFd);
    return result;
}

} // namespace zh::platform
