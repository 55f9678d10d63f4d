#pragma once
// What the tests that run the whole program in instrument-client mode share:
// the simulated companion instrument (zh-instrument-sim) on free loopback
// ports, the environment that points the program at it, and program services
// that run a QtTest object's cases once the main window exists.

#include "ChildProgram.h"
#include "MainWindowTestSupport.h"
#include "ProgramServices.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace clientrun {

struct Instrument {
    zh::test::ChildProgram sim;
    int apiPort = 0;
    int instrumentStreamPort = 0;
};

// Starts zh-instrument-sim on free ports with the extra arguments, reads the
// ports it announces and points the program at it; the program's own REST
// and stream servers go on free ports (returned in restPort, streamPort).
inline bool startInstrument(Instrument& instrument, const std::vector<std::string>& extra, int& restPort,
                            int& streamPort)
{
    const char* binDir = std::getenv("ZH_BIN_DIR");
    const std::string program = std::string(binDir ? binDir : ".") + "/zh-instrument-sim";
    std::vector<std::string> args = {"--api-port", "0", "--stream-port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!zh::test::startAnnouncing(instrument.sim, program, args, 2) ||
        std::sscanf(instrument.sim.announced.c_str(), "stream port %d\napi port %d", &instrument.instrumentStreamPort,
                    &instrument.apiPort) != 2)
        return false;
    restPort = freePort();
    streamPort = freePort();
    qputenv("ZH_INSTRUMENT_ADDRESS", QByteArray("127.0.0.1:") + QByteArray::number(instrument.apiPort));
    qputenv("ZH_INSTRUMENT_STREAM_PORT", QByteArray::number(instrument.instrumentStreamPort));
    qputenv("ZH_REST_PORT", QByteArray::number(restPort));
    qputenv("ZH_STREAM_PORT", QByteArray::number(streamPort));
    return true;
}

// Runs the test object's cases as soon as the program's event loop runs
// (status: qExec's result; a failed case ends the program with 1) and ends
// the program with 3 at the time limit (timedOut set).
class TestRunningServices : public ProgramServices
{
public:
    TestRunningServices(QObject* test, const char* name, int timeLimitMs, int& status, bool& timedOut)
        : test_(test), name_(name), timeLimitMs_(timeLimitMs), status_(status), timedOut_(timedOut)
    {
    }

    MainWindowServices* createMainWindow() override
    {
        MainWindowServices* window = ProgramServices::createMainWindow();
        auto* object = dynamic_cast<QObject*>(window);
        QTimer::singleShot(0, object, [this] {
            status_ = QTest::qExec(test_, QStringList{name_});
            // A failed case leaves the program open: it is closed here.
            if (status_ != 0)
                QCoreApplication::exit(1);
        });
        QTimer::singleShot(timeLimitMs_, object, [this] {
            timedOut_ = true;
            QCoreApplication::exit(3);
        });
        return window;
    }

private:
    QObject* test_;
    QString name_;
    int timeLimitMs_;
    int& status_;
    bool& timedOut_;
};

} // namespace clientrun
