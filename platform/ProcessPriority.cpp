#include "ProcessPriority.h"
#include "Environment.h"

#include <atomic>
#include <sys/resource.h>

namespace zh::platform {

namespace {
std::atomic<int> g_requests{0};
}

bool raiseProcessPriority()
{
    ++g_requests;
    if (getEnv("ZH_NO_PRIORITY"))
        return false;
    // The counterpart of the "high" priority class.
    return setpriority(PRIO_PROCESS, 0, -10) == 0;
}

int processPriorityRequests() { return g_requests.load(); }

} // namespace zh::platform
