// zh-microscope-sim: the simulated microscope on 127.0.0.1 for the demo and
// the end-to-end tests: the controller board's protocol, and the link over
// which a camera stand-in in another process (ZH_MICROSCOPE_LINK_PORT) sees
// the end face as the board's focus, mirror, lights and trigger make it, and
// with --fibre-centres where the stage's pan and scan put it.
//   zh-microscope-sim [--port N] [--link-port N] [--time-scale F] [--best-focus MM]
//                     [--fibre-centres PAN10X,SCAN10X,PAN2X,SCAN2X]
// Runs until interrupted (SIGINT or SIGTERM).
#include "MicroscopeLinkServer.h"
#include "SimProgram.h"

#include "NumText.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Four numbers separated by commas: the pan and scan positions (mm) at which
// the fibre lies in the middle of the high- and of the low-magnification view.
bool fibreCentresArgument(const std::string& text, zh::sim::MicroscopeOptions* options)
{
    std::vector<double> values;
    size_t begin = 0;
    for (;;) {
        const size_t comma = text.find(',', begin);
        auto v = zh::platform::parseDouble(text.substr(begin, comma == std::string::npos ? comma : comma - begin));
        if (!v)
            return false;
        values.push_back(*v);
        if (comma == std::string::npos)
            break;
        begin = comma + 1;
    }
    if (values.size() != 4)
        return false;
    options->followStage = true;
    options->highMagPanMm = values[0];
    options->highMagScanMm = values[1];
    options->lowMagPanMm = values[2];
    options->lowMagScanMm = values[3];
    return true;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: zh-microscope-sim [--port N] [--link-port N] [--time-scale F] [--best-focus MM]\n"
                 "                         [--fibre-centres PAN10X,SCAN10X,PAN2X,SCAN2X]\n"
                 "  --port N         board protocol port on 127.0.0.1 (default 8200; 0 takes a free port)\n"
                 "  --link-port N    camera link port on 127.0.0.1 (default 8201; 0 takes a free port)\n"
                 "  --time-scale F   simulated seconds per real second (default 1)\n"
                 "  --best-focus MM  focus axis position of the sharp end face (default 2.137)\n"
                 "  --fibre-centres PAN10X,SCAN10X,PAN2X,SCAN2X\n"
                 "                   pan and scan positions (mm) that put the fibre in the middle of the\n"
                 "                   high- and the low-magnification view; the end face then moves with\n"
                 "                   the stage (default: it stays in the middle)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int port = 8200;
    int linkPort = 8201;
    zh::sim::BoardOptions board;
    zh::sim::MicroscopeOptions scene;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (arg == "--port") {
            if (!zh::sim::portArgument(value, &port))
                return usage();
        } else if (arg == "--link-port") {
            if (!zh::sim::portArgument(value, &linkPort))
                return usage();
        } else if (arg == "--time-scale") {
            if (!zh::sim::timeScaleArgument(value, &board.timeScale))
                return usage();
        } else if (arg == "--best-focus") {
            auto v = zh::platform::parseDouble(value);
            if (!v)
                return usage();
            scene.bestFocusMm = *v;
        } else if (arg == "--fibre-centres") {
            if (!fibreCentresArgument(value, &scene))
                return usage();
        } else {
            return usage();
        }
    }
    const zh::sim::TerminationSignals termination;
    zh::sim::BoardSimulator sim(board);
    if (!sim.start(port)) {
        std::fprintf(stderr, "zh-microscope-sim: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
        return 1;
    }
    zh::sim::MicroscopeLinkServer link(sim, scene);
    if (!link.start(linkPort)) {
        std::fprintf(stderr, "zh-microscope-sim: cannot listen on 127.0.0.1:%d: %s\n", linkPort,
                     std::strerror(errno));
        return 1;
    }
    std::printf("zh-microscope-sim board on 127.0.0.1:%d, camera link on 127.0.0.1:%d\n", sim.port(), link.port());
    std::fflush(stdout);
    termination.wait();
    link.stop();
    sim.stop();
    return 0;
}
