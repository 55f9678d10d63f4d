/*
 * Holds the script and the call log under one mutex, and the cancel mark and counters as atomics,
 * so test and worker threads can use them together. A new script empties the log but leaves the
 * counters running.
 */
#include "ScriptedEngine.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex g_lock;
scripted::Script g_script;
std::vector<scripted::Call> g_calls;
std::atomic<bool> g_cancelled{false};
std::atomic<int> g_cancelCount{0};
std::atomic<int> g_closeCount{0};

} // namespace

namespace scripted {

void setScript(const Script& script)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_script = script;
    g_calls.clear();
}

Script script()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_script;
}

bool recordCall(const Call& call)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_calls.push_back(call);
    if (g_script.throwIn != call.name)
        return false;
    // An empty name matches no export, so later calls pass.
    if (g_script.throwOnce)
        g_script.throwIn.clear();
    return true;
}

std::vector<Call> calls()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_calls;
}

std::vector<std::string> callNames()
{
    std::vector<std::string> names;
    // calls() takes the lock itself; holding it here too would deadlock.
    for (const Call& c : calls())
        names.push_back(c.name);
    return names;
}

void setCancelled(bool on)
{
    g_cancelled = on;
    if (on)
        ++g_cancelCount;
}

bool cancelled() { return g_cancelled; }
int cancelCount() { return g_cancelCount; }
void countClose() { ++g_closeCount; }
int closeCount() { return g_closeCount; }

} // namespace scripted
