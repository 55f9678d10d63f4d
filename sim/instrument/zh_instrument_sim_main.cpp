// zh-instrument-sim [--api-port N] [--stream-port N] [switches]: the
// simulated companion instrument on 127.0.0.1 until it is interrupted
// (SIGINT or SIGTERM). The HTTP API takes a free port by default, the
// stream port 8086; 0 takes a free port. The ports are printed on standard
// output. Switches: --no-tip, --app-error TEXT, --scpi-error, --crash-log,
// --refuse-moves, --endless-moves, --firmware-stuck, --abort-tests,
// --invalid-result, --result-file FILE, --fail-at N, --close-at N,
// --delay MS, --test-polls N, --end-faces STATUS,... (a result of one end
// face per status, without a connector image). The faults and the request
// log can also be reached while it runs (see InstrumentApi.h: "/sim/").

#include "InstrumentApi.h"
#include "InstrumentStream.h"
#include "SimEventLoop.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <string>

namespace {

bool countArgument(const std::string& text, int* value)
{
    auto v = zh::platform::parseInt(text);
    if (!v || *v < 0 || *v > 1000000)
        return false;
    *value = static_cast<int>(*v);
    return true;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: zh-instrument-sim [--api-port N] [--stream-port N] [--no-tip] [--app-error TEXT]\n"
                 "       [--scpi-error] [--crash-log] [--refuse-moves] [--endless-moves] [--firmware-stuck]\n"
                 "       [--abort-tests] [--invalid-result] [--result-file FILE] [--fail-at N] [--close-at N]\n"
                 "       [--delay MS] [--test-polls N] [--end-faces STATUS,...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    zh::sim::TerminationSignals termination;
    // The pictures are drawn with the toolkit's painter, which needs a
    // platform; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    zh::sim::instrument::InstrumentApi api;
    int streamPort = 8086;
    int apiPort = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        int n = 0;
        if (a == "--stream-port" && hasValue && zh::sim::portArgument(argv[i + 1], &streamPort)) {
            ++i;
        } else if (a == "--api-port" && hasValue && zh::sim::portArgument(argv[i + 1], &apiPort)) {
            ++i;
        } else if (a == "--no-tip") {
            api.setTipAttached(false);
        } else if (a == "--app-error" && hasValue) {
            api.setAppError(QString::fromLocal8Bit(argv[++i]));
        } else if (a == "--scpi-error") {
            api.setScpiError(true);
        } else if (a == "--crash-log") {
            api.setCrashLog(true);
        } else if (a == "--refuse-moves") {
            api.setRefuseMoves(true);
        } else if (a == "--endless-moves") {
            api.setMovesNeverArrive(true);
        } else if (a == "--firmware-stuck") {
            api.setFirmwareStuck(true);
        } else if (a == "--abort-tests") {
            api.setAbortTests(true);
        } else if (a == "--invalid-result") {
            api.setInvalidResult(true);
        } else if (a == "--result-file" && hasValue) {
            QFile file(QString::fromLocal8Bit(argv[++i]));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "zh-instrument-sim: cannot read %s\n", argv[i]);
                return 1;
            }
            api.setResultDocument(file.readAll());
        } else if (a == "--end-faces" && hasValue) {
            api.setResultDocument(zh::sim::instrument::InstrumentApi::resultWith(
                QString::fromLocal8Bit(argv[++i]).split(','), false));
        } else if (a == "--fail-at" && hasValue && countArgument(argv[i + 1], &n)) {
            api.setFailAtRequest(n);
            ++i;
        } else if (a == "--close-at" && hasValue && countArgument(argv[i + 1], &n)) {
            api.setCloseAtRequest(n);
            ++i;
        } else if (a == "--delay" && hasValue && countArgument(argv[i + 1], &n)) {
            api.setReplyDelayMs(n);
            ++i;
        } else if (a == "--test-polls" && hasValue && countArgument(argv[i + 1], &n)) {
            api.setTestPolls(n);
            ++i;
        } else {
            return usage();
        }
    }
    zh::sim::instrument::InstrumentStream stream;
    if (!stream.listen(quint16(streamPort))) {
        std::fprintf(stderr, "zh-instrument-sim: cannot listen on 127.0.0.1:%d\n", streamPort);
        return 1;
    }
    if (!api.listen(quint16(apiPort))) {
        std::fprintf(stderr, "zh-instrument-sim: cannot listen on 127.0.0.1:%d\n", apiPort);
        return 1;
    }
    std::printf("stream port %u\napi port %u\n", stream.port(), api.port());
    std::fflush(stdout);
    return zh::sim::execUntilTerminated(app, termination);
}
