#pragma once
// What the tests that run the whole program in their own process share: the
// simulated microscope (zh-microscope-sim) on free loopback ports, started
// and stopped by its pid, and the environment that points the program and
// the camera stand-in at it.

#include "ChildProgram.h"
#include "MainWindowTestSupport.h"

#include <QByteArray>
#include <QUdpSocket>

#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

namespace programrun {

struct Simulator {
    zh::test::ChildProgram child;
    int boardPort = 0;
    int linkPort = 0;
};

// Starts the simulator program on free ports with the extra arguments and
// reads the ports it announces.
inline bool startSimulator(Simulator& sim, const char* program, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args = {"--port", "0", "--link-port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    return zh::test::startAnnouncing(sim.child, program, args, 1) &&
           std::sscanf(sim.child.announced.c_str(), "zh-microscope-sim board on 127.0.0.1:%d, camera link on 127.0.0.1:%d",
                       &sim.boardPort, &sim.linkPort) == 2;
}

inline void stopSimulator(Simulator& sim) { zh::test::stopChild(sim.child); }

// A UDP port of 127.0.0.1 that is free now.
inline quint16 freeUdpPort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return socket.localPort();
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
