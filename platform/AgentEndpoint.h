#pragma once
// Where the local agent program is: its REST port and command port on the
// local host and the program that is started when it does not run. Each
// has the installation's default and a ZH_* variable that overrides it.
#include <string>

namespace zh::platform {

constexpr int kDefaultAgentPort = 8081;
constexpr int kDefaultAgentUdpPort = 45454;
constexpr const char* kDefaultAgentProgram = "Ferrydock.exe";

// ZH_AGENT_PORT, else 8081 (also when the variable is no port 1..65535).
int agentPort();
// ZH_AGENT_UDP_PORT, else 45454.
int agentUdpPort();
// ZH_AGENT_PROGRAM (a path, or a name in the program folder), else
// "Ferrydock.exe".
std::string agentProgram();

} // namespace zh::platform
