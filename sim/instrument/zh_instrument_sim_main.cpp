// zh-instrument-sim [--stream-port N]: the simulated companion instrument on
// 127.0.0.1 until it is interrupted (SIGINT or SIGTERM); port 8086 by
// default, 0 takes a free port. The ports are printed on standard output.

#include "InstrumentStream.h"
#include "SimEventLoop.h"

#include <QGuiApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    zh::sim::TerminationSignals termination;
    int streamPort = 8086;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--stream-port" && i + 1 < argc && zh::sim::portArgument(argv[i + 1], &streamPort)) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: zh-instrument-sim [--stream-port N]\n");
            return 2;
        }
    }
    // The pictures are drawn with the toolkit's painter, which needs a
    // platform; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    zh::sim::instrument::InstrumentStream stream;
    if (!stream.listen(quint16(streamPort))) {
        std::fprintf(stderr, "zh-instrument-sim: cannot listen on 127.0.0.1:%d\n", streamPort);
        return 1;
    }
    std::printf("stream port %u\n", stream.port());
    std::fflush(stdout);
    return zh::sim::execUntilTerminated(app, termination);
}
