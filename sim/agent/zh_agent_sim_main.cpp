// zh-agent-sim [--port N] [--udp-port N]: the simulated local agent on
// 127.0.0.1 until it is interrupted (SIGINT or SIGTERM); its REST port is
// $ZH_AGENT_PORT or 8081 unless --port gives one (0 takes a free port). It
// prints its port, then one line per request received.
// zh-agent-sim --send TEXT [--udp-port N]: sends TEXT as one command
// datagram to the program's command port ($ZH_AGENT_UDP_PORT or 45454).

#include "AgentEndpoint.h"
#include "AgentSimulator.h"
#include "SimEventLoop.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    zh::sim::TerminationSignals termination;
    int port = zh::platform::agentPort();
    int udpPort = zh::platform::agentUdpPort();
    bool send = false;
    std::string text;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc && zh::sim::portArgument(argv[i + 1], &port)) {
            ++i;
        } else if (a == "--udp-port" && i + 1 < argc && zh::sim::portArgument(argv[i + 1], &udpPort) && udpPort > 0) {
            ++i;
        } else if (a == "--send" && i + 1 < argc) {
            send = true;
            text = argv[++i];
        } else {
            std::fprintf(stderr, "usage: zh-agent-sim [--port N] [--udp-port N] | --send TEXT [--udp-port N]\n");
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    if (send) {
        if (!zh::sim::agent::AgentSimulator::sendCommand(QByteArray::fromStdString(text), quint16(udpPort))) {
            std::fprintf(stderr, "zh-agent-sim: cannot send to 127.0.0.1:%d\n", udpPort);
            return 1;
        }
        return 0;
    }
    zh::sim::agent::AgentSimulator agent;
    if (!agent.listen(quint16(port))) {
        std::fprintf(stderr, "zh-agent-sim: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("http port %u\n", agent.port());
    std::fflush(stdout);
    QObject::connect(&agent, &zh::sim::agent::AgentSimulator::requestReceived, [](const zh::sim::agent::RecordedRequest& r) {
        std::printf("%s %s %s\n", r.method.constData(), r.target.constData(), r.body.simplified().constData());
        std::fflush(stdout);
    });
    return zh::sim::execUntilTerminated(app, termination);
}
