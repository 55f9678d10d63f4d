#pragma once
// The computer's running processes, in place of the system's task list:
// one entry per process with its program name (the file name of the path
// it was started as) and its id.
#include <string>
#include <vector>

namespace zh::platform {

struct ProcessEntry {
    int pid = 0;
    std::string name;
};

// Every process that can be seen now; processes that end while the list
// is read, and those whose files cannot be read, are left out. procRoot is
// where the process folders are.
std::vector<ProcessEntry> listProcesses(const std::string& procRoot = "/proc");

// The list as text, one "name pid" line per process.
std::string processListText();

// Ids of the processes whose program name is name.
std::vector<int> findProcesses(const std::string& name);

} // namespace zh::platform
