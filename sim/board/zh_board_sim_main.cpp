// zh-board-sim: the controller board simulator on a port of 127.0.0.1.
//   zh-board-sim [--port N] [--time-scale F]
// Runs until interrupted (SIGINT or SIGTERM).
#include "BoardSimulator.h"
#include "SimProgram.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: zh-board-sim [--port N] [--time-scale F]\n"
                         "  --port N        TCP port on 127.0.0.1 (default 8200; 0 takes a free port)\n"
                         "  --time-scale F  simulated seconds per real second (default 1)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int port = 8200;
    zh::sim::BoardOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last without its value fails this test and ends in the usage text, like
        // an unknown argument.
        if ((arg == "--port" || arg == "--time-scale") && i + 1 < argc) {
            std::string value = argv[++i];
            const bool ok = arg == "--port" ? zh::sim::portArgument(value, &port)
                                            : zh::sim::timeScaleArgument(value, &options.timeScale);
            if (!ok)
                return usage();
        } else {
            return usage();
        }
    }
    // Must precede the simulator, whose threads inherit the signal mask; a thread left unblocked
    // could take SIGTERM and end the process before stop() runs.
    const zh::sim::TerminationSignals termination;
    zh::sim::BoardSimulator board(options);
    if (!board.start(port)) {
        std::fprintf(stderr, "zh-board-sim: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
        return 1;
    }
    // Asks the board for the port, since with --port 0 the number is known only after start().
    std::printf("zh-board-sim listening on 127.0.0.1:%d\n", board.port());
    // A piped stdout is block buffered, so without the flush a reader would not see the port
    // during the wait.
    std::fflush(stdout);
    termination.wait();
    board.stop();
    return 0;
}
