// zh-board-sim: the controller board simulator on a port of 127.0.0.1.
//   zh-board-sim [--port N] [--time-scale F]
// Runs until interrupted (SIGINT or SIGTERM).
#include "BoardSimulator.h"

#include "NumText.h"

#include <csignal>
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
        if ((arg == "--port" || arg == "--time-scale") && i + 1 < argc) {
            std::string value = argv[++i];
            if (arg == "--port") {
                auto v = zh::platform::parseInt(value);
                if (!v || *v < 0 || *v > 65535)
                    return usage();
                port = static_cast<int>(*v);
            } else {
                auto v = zh::platform::parseDouble(value);
                if (!v || !(*v > 0))
                    return usage();
                options.timeScale = *v;
            }
        } else {
            return usage();
        }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // the serving thread inherits the mask

    zh::sim::BoardSimulator board(options);
    if (!board.start(port)) {
        std::fprintf(stderr, "zh-board-sim: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
        return 1;
    }
    std::printf("zh-board-sim listening on 127.0.0.1:%d\n", board.port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&signals, &sig);
    board.stop();
    return 0;
}
