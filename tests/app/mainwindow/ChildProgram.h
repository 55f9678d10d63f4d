#pragma once
// Programs that a test starts beside the program under test, before or
// outside its application object: a simulator whose first lines announce
// its ports, or a client whose output goes to a file. Each is stopped by its
// pid, and ends with the test process: a test that crashes or is killed by
// its watchdog leaves none behind (they would hold the test runner's output
// pipe open).

#include <cstdio>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zh::test {

struct ChildProgram {
    pid_t pid = -1;
    std::string announced; // the first lines of its standard output
};

namespace detail {
inline std::vector<char*> argvOf(const std::string& program, std::vector<std::string>& args)
{
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Starts program with argv; in the child, standard output becomes stdoutFd
// (unless -1) and closeFd is closed. The child gets SIGKILL when the thread
// that started it ends (the test's main thread, so the test process). Only
// async-signal-safe calls run between fork and exec.
inline pid_t spawnTied(const std::string& program, std::vector<char*>& argv, int stdoutFd, int closeFd)
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid; // the child's pid, or -1
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127); // the test ended before the tie was made
    if (stdoutFd >= 0 && stdoutFd != STDOUT_FILENO) {
        dup2(stdoutFd, STDOUT_FILENO);
        close(stdoutFd);
    }
    if (closeFd >= 0)
        close(closeFd);
    execvp(program.c_str(), argv.data());
    _exit(127);
}
} // namespace detail

// Starts program (a path, or a name looked up in PATH) with args and reads
// the first `lines` lines it writes to standard output; the rest of its
// output goes nowhere. False when it did not start or said less.
inline bool startAnnouncing(ChildProgram& child, const std::string& program, std::vector<std::string> args,
                            int lines)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    std::vector<char*> argv = detail::argvOf(program, args);
    child.pid = detail::spawnTied(program, argv, out[1], out[0]);
    close(out[1]);
    if (child.pid <= 0) {
        child.pid = -1;
        close(out[0]);
        return false;
    }
    FILE* stream = fdopen(out[0], "r");
    char line[256];
    int read = 0;
    while (stream && read < lines && std::fgets(line, sizeof line, stream)) {
        child.announced += line;
        ++read;
    }
    // The simulators announce once; a later write to standard output would
    // end the child with SIGPIPE.
    if (stream)
        std::fclose(stream);
    return read == lines;
}

// Starts program with args, its standard output into outFile.
inline pid_t startWithOutputFile(const std::string& program, std::vector<std::string> args, const std::string& outFile)
{
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return -1;
    std::vector<char*> argv = detail::argvOf(program, args);
    const pid_t pid = detail::spawnTied(program, argv, out, -1);
    close(out);
    return pid > 0 ? pid : -1;
}

// True when the child has ended (its status in *status); waits up to ms.
inline bool childEnded(pid_t pid, int ms, int* status = nullptr)
{
    for (int waited = 0;; waited += 10) {
        int s = 0;
        if (waitpid(pid, &s, WNOHANG) == pid) {
            if (status)
                *status = s;
            return true;
        }
        if (waited >= ms)
            return false;
        usleep(10000);
    }
}

inline void stopChild(ChildProgram& child)
{
    if (child.pid <= 0)
        return;
    kill(child.pid, SIGTERM);
    waitpid(child.pid, nullptr, 0);
    child.pid = -1;
}

} // namespace zh::test
