// zh-microscope-sim: the simulated microscope on 127.0.0.1 for the demo and
// the end-to-end tests: the controller board's protocol, and the link over
// which a camera stand-in in another process (ZH_MICROSCOPE_LINK_PORT) sees
// the end face as the board's focus, mirror, lights and trigger make it, and
// with --fibre-centres where the stage's pan and scan put it. --layout
// shows the multi-fibre ferrule of a connector layout file instead of the
// single fibre. --particle and --scratch put marks on the end face (on the
// fibre numbered before a colon, fibre 1 without), --log writes every
// command line the board receives into a file as it arrives.
//   zh-microscope-sim [--port N] [--link-port N] [--time-scale F] [--best-focus MM]
//                     [--fibre-centres PAN10X,SCAN10X,PAN2X,SCAN2X] [--layout FILE]
//                     [--particle [FIBRE:]X,Y,DIAMETER[,GREY]]...
//                     [--scratch [FIBRE:]X1,Y1,X2,Y2[,WIDTH[,GREY]]]... [--log FILE]
// Runs until interrupted (SIGINT or SIGTERM).
#include "ConnectorLayout.h"
#include "MicroscopeLinkServer.h"
#include "SimProgram.h"

#include "NumText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Numbers separated by commas; false when one is no number.
bool numberList(const std::string& text, std::vector<double>* values)
{
    size_t begin = 0;
    for (;;) {
        const size_t comma = text.find(',', begin);
        auto v = zh::platform::parseDouble(text.substr(begin, comma == std::string::npos ? comma : comma - begin));
        if (!v)
            return false;
        values->push_back(*v);
        if (comma == std::string::npos)
            return true;
        begin = comma + 1;
    }
}

// Four numbers separated by commas: the pan and scan positions (mm) at which
// the fibre lies in the middle of the high- and of the low-magnification view.
bool fibreCentresArgument(const std::string& text, zh::sim::MicroscopeOptions* options)
{
    std::vector<double> values;
    if (!numberList(text, &values) || values.size() != 4)
        return false;
    options->followStage = true;
    options->highMagPanMm = values[0];
    options->highMagScanMm = values[1];
    options->lowMagPanMm = values[2];
    options->lowMagScanMm = values[3];
    return true;
}

// The numbers of a mark, after the number of its fibre and a colon when
// one is given (fibre 1 otherwise).
bool markArgument(const std::string& text, int* fibre, std::vector<double>* values)
{
    const size_t colon = text.find(':');
    *fibre = 1;
    if (colon != std::string::npos) {
        auto n = zh::platform::parseInt(text.substr(0, colon));
        if (!n || *n < 1 || *n > 1000)
            return false;
        *fibre = int(*n);
    }
    return numberList(colon == std::string::npos ? text : text.substr(colon + 1), values);
}

// A particle: centre x and y and diameter in micrometres from its fibre's
// centre, optionally its grey value (dark by default).
bool particleArgument(const std::string& text, zh::sim::MicroscopeOptions* options)
{
    std::vector<double> v;
    int fibre = 1;
    if (!markArgument(text, &fibre, &v) || v.size() < 3 || v.size() > 4 || !(v[2] > 0))
        return false;
    zh::sim::FaceParticle p{v[0], v[1], v[2]};
    p.fibre = fibre;
    if (v.size() == 4)
        p.grey = v[3];
    options->particles.push_back(p);
    return true;
}

// A scratch: its two ends in micrometres from its fibre's centre, optionally
// its width in micrometres and its grey value (light by default).
bool scratchArgument(const std::string& text, zh::sim::MicroscopeOptions* options)
{
    std::vector<double> v;
    int fibre = 1;
    if (!markArgument(text, &fibre, &v) || v.size() < 4 || v.size() > 6 || (v.size() >= 5 && !(v[4] > 0)))
        return false;
    zh::sim::FaceScratch s{v[0], v[1], v[2], v[3]};
    s.fibre = fibre;
    if (v.size() >= 5)
        s.widthUm = v[4];
    if (v.size() == 6)
        s.grey = v[5];
    options->scratches.push_back(s);
    return true;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: zh-microscope-sim [--port N] [--link-port N] [--time-scale F] [--best-focus MM]\n"
                 "                         [--fibre-centres PAN10X,SCAN10X,PAN2X,SCAN2X] [--layout FILE]\n"
                 "                         [--particle [FIBRE:]X,Y,DIAMETER[,GREY]]...\n"
                 "                         [--scratch [FIBRE:]X1,Y1,X2,Y2[,WIDTH[,GREY]]]... [--log FILE]\n"
                 "  --port N         board protocol port on 127.0.0.1 (default 8200; 0 takes a free port)\n"
                 "  --link-port N    camera link port on 127.0.0.1 (default 8201; 0 takes a free port)\n"
                 "  --time-scale F   simulated seconds per real second (default 1)\n"
                 "  --best-focus MM  focus axis position of the sharp end face (default 2.137)\n"
                 "  --fibre-centres PAN10X,SCAN10X,PAN2X,SCAN2X\n"
                 "                   pan and scan positions (mm) that put the fibre in the middle of the\n"
                 "                   high- and the low-magnification view (of a ferrule's array: its\n"
                 "                   centre); the end face then moves with the stage (default: it stays in\n"
                 "                   the middle)\n"
                 "  --layout FILE    a multi-fibre ferrule as the connector layout file (config/mpo*.json of\n"
                 "                   the program folder) describes it: its fibres, numbered from 1 row by row\n"
                 "                   from the left, and two guide holes (default: a single fibre)\n"
                 "  --particle [FIBRE:]X,Y,DIAMETER[,GREY]\n"
                 "                   a particle on the end face of fibre FIBRE (1 unless given), micrometres\n"
                 "                   from its centre (x right, y down), grey value 30 unless given; repeatable\n"
                 "  --scratch [FIBRE:]X1,Y1,X2,Y2[,WIDTH[,GREY]]\n"
                 "                   a scratch between two points (micrometres from its fibre's centre), width\n"
                 "                   1.5 um and grey value 200 unless given; repeatable\n"
                 "  --log FILE       writes every command line the board receives into FILE as it arrives\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int port = 8200;
    int linkPort = 8201;
    zh::sim::BoardOptions board;
    zh::sim::MicroscopeOptions scene;
    std::string logPath;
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
        } else if (arg == "--particle") {
            if (!particleArgument(value, &scene))
                return usage();
        } else if (arg == "--scratch") {
            if (!scratchArgument(value, &scene))
                return usage();
        } else if (arg == "--layout") {
            std::string error;
            if (!zh::sim::readConnectorLayout(value, &scene.array, &error)) {
                std::fprintf(stderr, "zh-microscope-sim: %s\n", error.c_str());
                return 2;
            }
        } else if (arg == "--log") {
            logPath = value;
        } else {
            return usage();
        }
    }
    // A mark on a fibre the connector does not have would not show.
    const int fibres = std::max(1, scene.array.count());
    for (const auto& p : scene.particles)
        if (p.fibre > fibres)
            return usage();
    for (const auto& f : scene.scratches)
        if (f.fibre > fibres)
            return usage();
    FILE* log = nullptr;
    if (!logPath.empty()) {
        log = std::fopen(logPath.c_str(), "w");
        if (!log) {
            std::fprintf(stderr, "zh-microscope-sim: cannot write %s: %s\n", logPath.c_str(), std::strerror(errno));
            return 1;
        }
        board.commandSink = [log](const std::string& line) {
            std::fputs(line.c_str(), log);
            if (line.empty() || line.back() != '\n')
                std::fputc('\n', log);
            std::fflush(log);
        };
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
    if (log)
        std::fclose(log);
    return 0;
}
