#pragma once
// A process runner for tests: installed while it lives, it records every
// request and answers each with `answer` (by default: exited with status 0,
// no output), so nothing is ever started.

#include "ProcessRunner.h"

#include <vector>

namespace zh::platform::test {

struct RecordingProcessRunner {
    std::vector<ProcessRequest> calls;
    ProcessResult answer;

    RecordingProcessRunner()
    {
        answer.status = ProcessResult::Status::Exited;
        answer.exitCode = 0;
        setProcessRunner([this](const ProcessRequest& r) {
            calls.push_back(r);
            return answer;
        });
    }
    ~RecordingProcessRunner() { setProcessRunner({}); }
    RecordingProcessRunner(const RecordingProcessRunner&) = delete;
    RecordingProcessRunner& operator=(const RecordingProcessRunner&) = delete;
};

} // namespace zh::platform::test
