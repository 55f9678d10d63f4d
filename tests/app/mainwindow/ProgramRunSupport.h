#pragma once
// What the tests that run the whole program in their own process share: the
// simulated microscope (zh-microscope-sim) on free loopback ports, started
// and stopped by its pid, free ports for the program's own servers, and the
// environment that points the program and the camera stand-in at it.

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace programrun {

struct Simulator {
    pid_t pid = -1;
    int boardPort = 0;
    int linkPort = 0;
};

// Starts the simulator program on free ports with the extra arguments and
// reads the ports it announces.
inline bool startSimulator(Simulator& sim, const char* program, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args = {program, "--port", "0", "--link-port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return false;
    sim.pid = fork();
    if (sim.pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(program, argv.data());
        _exit(127);
    }
    close(out[1]);
    FILE* stream = fdopen(out[0], "r");
    char line[256] = {};
    const bool read = stream && std::fgets(line, sizeof line, stream);
    if (stream)
        std::fclose(stream);
    return read && std::sscanf(line, "zh-microscope-sim board on 127.0.0.1:%d, camera link on 127.0.0.1:%d",
                               &sim.boardPort, &sim.linkPort) == 2;
}

// Ends a process this test started, by its pid.
inline void stopProcess(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

inline void stopSimulator(Simulator& sim) { stopProcess(sim.pid); }

// A port of 127.0.0.1 that is free now (type SOCK_STREAM or SOCK_DGRAM).
inline int freePort(int type = SOCK_STREAM)
{
    const int fd = socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

// The program's controller and camera on the simulator; its stream server
// on a free port.
inline void pointProgramAt(const Simulator& sim, const char* cameraSdkDir)
{
    qputenv("ZH_CONTROLLER_ADDRESS", "127.0.0.1");
    qputenv("ZH_CONTROLLER_PORT", QByteArray::number(sim.boardPort));
    qputenv("ZH_MICROSCOPE_LINK_PORT", QByteArray::number(sim.linkPort));
    qputenv("SVS_SDK_BIN_64", cameraSdkDir);
    qputenv("ZH_STREAM_PORT", QByteArray::number(freePort()));
    for (const char* name : {"GENICAM_GENTL64_PATH", "SVS_GENICAM_ROOT", "SVS_GENICAM_CACHE", "SVS_GENICAM_CLPROTOCOL"})
        qputenv(name, cameraSdkDir);
}

// The engine's models and configuration in the program folder's "libs/".
inline bool linkDeliverables()
{
    const QByteArray binDir = qgetenv("ZH_BIN_DIR");
    return !binDir.isEmpty() && symlink((binDir + "/libs").constData(), "libs") == 0;
}

} // namespace programrun
