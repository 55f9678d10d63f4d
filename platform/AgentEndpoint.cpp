/*
 * Looks up the agent's ports and program name in the environment at each call, so a changed
 * variable counts from the next call; an empty program name is treated as unset.
 */
#include "AgentEndpoint.h"

#include "Environment.h"

namespace zh::platform {

int agentPort()
{
    return portFromEnv("ZH_AGENT_PORT", kDefaultAgentPort);
}

int agentUdpPort()
{
    return portFromEnv("ZH_AGENT_UDP_PORT", kDefaultAgentUdpPort);
}

std::string agentProgram()
{
    const auto program = getEnv("ZH_AGENT_PROGRAM");
    return program && !program->empty() ? *program : std::string(kDefaultAgentProgram);
}

} // namespace zh::platform
