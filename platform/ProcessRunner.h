// Runs another program directly: the program and each argument are handed
// to the system as they are, never through a command interpreter, so no
// text in an argument can change what is run. The caller waits until the
// program ends or its time limit passes (then it is killed).
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zh::platform {

struct ProcessRequest {
    std::string program;                 // looked up on PATH unless it holds a "/"
    std::vector<std::string> arguments;  // each one argument of the program
    int timeoutMs = 30000;               // time limit; the program is killed after it
};

struct ProcessResult {
    enum class Status {
        NotStarted, // the program could not be started (see error)
        Exited,     // it ended by itself with exitCode
        Crashed,    // it ended by a signal
        TimedOut,   // the limit passed and it was killed
    };
    Status status = Status::NotStarted;
    int exitCode = -1;        // exit status when Exited, else -1
    std::string output;       // all it wrote to standard output
    std::string errorOutput;  // all it wrote to standard error
    std::string error;        // why it could not be started

    bool succeeded() const { return status == Status::Exited && exitCode == 0; }
};

using ProcessRunner = std::function<ProcessResult(const ProcessRequest&)>;

// Runs the program through the installed runner (the real one unless a test
// has replaced it).
ProcessResult runProcess(const ProcessRequest& request);

// The real runner: starts the program with standard input from /dev/null in
// a process group of its own.
ProcessResult runProcessDirectly(const ProcessRequest& request);

// Replaces the runner (an empty function restores the real one).
void setProcessRunner(ProcessRunner runner);

} // namespace zh::platform
