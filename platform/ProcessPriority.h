#pragma once

namespace zh::platform {

// Raises the priority of the whole process to "high". Best effort: a negative
// nice value needs privileges, and the environment variable ZH_NO_PRIORITY
// (set by the tests) switches it off. True when the priority was raised.
bool raiseProcessPriority();
// Times raiseProcessPriority was called, whatever its outcome (for tests).
int processPriorityRequests();

} // namespace zh::platform
