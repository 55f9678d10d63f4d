/*
 * Pins a thread to one processor and frees it again through Linux affinity masks. The thread first
 * records its id and its allowed processors; later a dispatcher picks one of these and steers the
 * thread there before waking it. The woken thread releases itself, which notes that processor for
 * settleWhereWoken. Only the steered number is atomic, so the capture has to be finished before a
 * dispatcher uses the object.
 */
#include "WakeProcessor.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace zh::platform {

namespace {

// The thread may run on the processors from first to last (valid numbers).
template <typename It>
bool allowOnly(long thread, It first, It last)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (It p = first; p != last; ++p)
        CPU_SET(*p, &set);
    return sched_setaffinity(static_cast<pid_t>(thread), sizeof set, &set) == 0;
}

} // namespace

void WakeProcessor::captureCurrentThread()
{
    m_thread = syscall(SYS_gettid);
    m_processors.clear();
    m_steered.store(-1);
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return;
    for (int p = 0; p < CPU_SETSIZE; ++p)
        if (CPU_ISSET(p, &set))
            m_processors.push_back(p);
}

int WakeProcessor::processorAfterCaller(int k) const
{
    const int n = processors();
    if (n < 2 || k < 0)
        return -1;
    // Where the caller runs, or the first processor when it runs elsewhere.
    const int here = sched_getcpu();
    const auto at = std::find(m_processors.begin(), m_processors.end(), here);
    const int base = at == m_processors.end() ? n - 1 : static_cast<int>(at - m_processors.begin());
    // With four processors and the caller at index 1, k = 0, 1, 2 give indexes 2, 3, 0, and k = 3
    // starts again at 2. A caller outside the list counts as index 3, so k = 0 gives index 0.
    return m_processors[static_cast<size_t>((base + 1 + k % (n - 1)) % n)];
}

bool WakeProcessor::steerTo(int processor)
{
    if (m_thread == 0 || std::find(m_processors.begin(), m_processors.end(), processor) == m_processors.end())
        return false;
    if (!allowOnly(m_thread, &processor, &processor + 1))
        return false;
    m_steered.store(processor);
    return true;
}

void WakeProcessor::release()
{
    // Taken and cleared in one step, so a second release finds -1 and leaves the mask alone.
    const int was = m_steered.exchange(-1);
    if (was >= 0) {
        m_woken = was;
        allowOnly(m_thread, m_processors.begin(), m_processors.end());
    }
}

bool WakeProcessor::settleWhereWoken() { return m_woken >= 0 && steerTo(m_woken); }

} // namespace zh::platform
