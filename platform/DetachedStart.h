#pragma once
// Starts another program that outlives this one: it runs in a session of
// its own, is not a child of this process (nothing needs to wait for it),
// and has standard input and output on /dev/null. The program and its
// arguments go to the system as they are, never through a command
// interpreter.
#include <string>
#include <vector>

namespace zh::platform {

struct DetachedStart {
    bool started = false;
    int pid = 0;       // the started program's id
    std::string error; // why it did not start
};

// program is looked up on PATH unless it holds a "/"; workingDirectory
// empty keeps the current one.
DetachedStart startDetached(const std::string& program, const std::vector<std::string>& arguments = {},
                            const std::string& workingDirectory = {});

} // namespace zh::platform
