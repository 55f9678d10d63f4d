#pragma once
// Programs that a test starts beside the program under test, before or
// outside its application object: a simulator whose first lines announce
// its ports, or a client whose output goes to a file. Each is stopped by its
// pid.

#include <cstdio>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> argv = detail::argvOf(program, args);
    const int spawned = posix_spawnp(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv = detail::argvOf(program, args);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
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
