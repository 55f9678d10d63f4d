#include "AgentEndpoint.h"

#include "Environment.h"
#include "NumText.h"

namespace zh::platform {

namespace {
int portFrom(const char* variable, int fallback)
{
    const auto text = getEnv(variable);
    if (!text)
        return fallback;
    const auto value = parseInt(*text);
    return value && *value > 0 && *value <= 65535 ? int(*value) : fallback;
}
} // namespace

int agentPort()
{
    return portFrom("ZH_AGENT_PORT", kDefaultAgentPort);
}

int agentUdpPort()
{
    return portFrom("ZH_AGENT_UDP_PORT", kDefaultAgentUdpPort);
}

std::string agentProgram()
{
    const auto program = getEnv("ZH_AGENT_PROGRAM");
    return program && !program->empty() ? *program : std::string(kDefaultAgentProgram);
}

} // namespace zh::platform
