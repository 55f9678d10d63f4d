// The wall time of one whole local test on the simulated microscope (at its
// real pace) and of its phases, for the single fibre and for the 12-fibre
// connector side by side: each runs in a process of its own (in a folder of
// its own below the working directory), the program started in local mode
// as the end-to-end tests start it, "Simplex" (the marked fibre) or "MPO"
// (the array of the program folder's layout, fibre 5 marked) chosen, Start
// Test pressed once. The phases are read from the trace's time stamps
// (location: from Start Test to the move under the high-magnification view,
// first sweep included; the focus sweeps; capture: the snapshots; analysis:
// from each request to its evaluated result), with how often each ran, and
// the longest time the GUI thread went without processing events from Start
// Test to the verdict (the longest gap between the ticks of a 5 ms timer on
// that thread), with the trace line written last before it, and every other
// such stretch above 100 ms the same way; the machine's load average before
// and after.
//   xvfb-run -a build/bench/bin/localtest_bench   (from an empty folder)

#include "LocalRunSupport.h"

#include "talAnimateButton.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <vector>
#include <string>
#include <unistd.h>

namespace {

// The trace time ("hh:mm:ss:zzz") of the first line at or after from that
// holds text, in ms of the day; -1 when none.
qint64 timeOf(const QList<QByteArray>& lines, const char* text, int* from)
{
    static const QRegularExpression stamp("^\\w+: (\\d\\d):(\\d\\d):(\\d\\d):(\\d\\d\\d) ");
    for (int i = *from; i < lines.size(); ++i) {
        if (!lines.at(i).contains(text))
            continue;
        const QRegularExpressionMatch m = stamp.match(QString::fromUtf8(lines.at(i)));
        if (!m.hasMatch())
            continue;
        *from = i + 1;
        return ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 + m.captured(3).toLongLong()) *
                   1000 +
               m.captured(4).toLongLong();
    }
    return -1;
}

// The sum of the spans from each line holding open to the next holding close
// at or after from, and their number.
std::pair<qint64, int> spans(const QList<QByteArray>& lines, const char* open, const char* close, int from)
{
    qint64 sum = 0;
    int count = 0;
    for (;;) {
        const qint64 a = timeOf(lines, open, &from);
        if (a < 0)
            break;
        const qint64 b = timeOf(lines, close, &from);
        if (b < 0)
            break;
        sum += b - a;
        ++count;
    }
    return {sum, count};
}

// The trace line written last at or before the time (ms of the day).
QByteArray lineBefore(const QList<QByteArray>& lines, qint64 at)
{
    QByteArray before;
    for (int i = 0, from = 0; i < lines.size(); ++i) {
        from = i;
        const qint64 stamp = timeOf(lines, "", &from);
        if (stamp >= 0 && stamp <= at)
            before = lines.at(i);
    }
    return before.trimmed();
}

// The machine's load average over the last minute.
double loadAverage()
{
    double load[1] = {-1};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

constexpr qint64 kStallMs = 100;

// One test in this process; prints "phase<TAB>ms<TAB>count" lines.
int runOne(bool array)
{
    localrun::LocalRun run;
    if (!run.start(PROGRAM_FOLDER, MICROSCOPE_SIM, CAMERA_SDK_DIR, true, array))
        return run.fail("the simulated microscope, the agent or the program folder did not come up");

    qint64 wholeMs = -1;
    qint64 longestGapMs = -1;
    qint64 longestGapStart = -1; // ms of the day
    std::vector<std::pair<qint64, qint64>> stalls; // (start in ms of the day, length) above kStallMs
    QString verdict;
    localrun::OperatorServices services([&](MainWindow* w) {
        if (!QTest::qWaitFor([w] { return w->cameraOpen && w->focusOpen; }, 60000))
            return;
        w->dut.fiberSelector()->setCurrentIndex(w->dut.fiberSelector()->findText(array ? "MPO" : "Simplex"));
        QElapsedTimer clock;
        QElapsedTimer sinceTick;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 gap = sinceTick.restart();
            if (gap > kStallMs)
                stalls.emplace_back(QTime::currentTime().msecsSinceStartOfDay() - gap, gap);
            if (gap > longestGapMs) {
                longestGapMs = gap;
                longestGapStart = QTime::currentTime().msecsSinceStartOfDay() - gap;
            }
        });
        clock.start();
        sinceTick.start();
        ticks.start(5);
        QTest::mouseClick(w->dut.widgets().startTestBtn, Qt::LeftButton);
        // A capture that ended without a verdict (its message shown, Start
        // Test idle again) ends the wait too.
        const auto ended = [w] {
            return !w->verdictBanner.label()->text().isEmpty() || !w->dut.widgets().startTestBtn->isBusy();
        };
        if (QTest::qWaitFor(ended, 300000) && !w->verdictBanner.label()->text().isEmpty())
            wholeMs = clock.elapsed();
        ticks.stop();
        longestGapMs = std::max(longestGapMs, sinceTick.elapsed());
        verdict = w->verdictBanner.label()->text();
    });
    const int status = run.runProgram(services);
    run.stop();
    if (status != 0 || wholeMs < 0)
        return run.fail("the local test did not end with a verdict");

    const QList<QByteArray> t = localrun::traceLines();
    int at = 0;
    const qint64 start = timeOf(t, "slotCaptureAnalyzeImage(1)", &at);
    int after = at;
    const qint64 located = timeOf(t, "moveLeft", &after);
    std::printf("verdict\t%s\n", qPrintable(verdict));
    std::printf("whole test (Start Test to the verdict)\t%lld\t1\n", static_cast<long long>(wholeMs));
    if (start >= 0 && located >= 0)
        std::printf("location (with the first sweep)\t%lld\t1\n", static_cast<long long>(located - start));
    const auto phase = [](const char* name, std::pair<qint64, int> s) {
        if (s.second > 0)
            std::printf("%s\t%lld\t%d\n", name, static_cast<long long>(s.first), s.second);
    };
    phase("focus sweep at low magnification", spans(t, "doFocusLowMag(1)", "doFocusLowMag(2)", at));
    phase("focus sweeps at high magnification", spans(t, "doFocusHighMag(1)", "doFocusHighMag(2)", after));
    phase("capture (the snapshots)", spans(t, "slotSnapShot(1)", "slotSnapShot(2)", after));
    phase("analysis (request to result)", spans(t, "slotAnalyzeImage(1)", "slotAnalysisComplete (2)", after));
    std::printf("longest time without processing events\t%lld\t1\n", static_cast<long long>(longestGapMs));
    // The trace line written last before that gap began: where it was.
    std::printf("gap after\t%s\n", lineBefore(t, longestGapStart).constData());
    for (const auto& stall : stalls)
        std::printf("stall\t%lld ms after: %s\n", static_cast<long long>(stall.second),
                    lineBefore(t, stall.first).constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The program's folders are fixed before main from ZH_DATA_ROOT: each
    // test runs in a process of its own started with it, in its own folder.
    if (argc == 3 && std::string(argv[1]) == "--one")
        return runOne(std::string(argv[2]) == "array");
    if (qEnvironmentVariableIsEmpty("ZH_BIN_DIR"))
        setenv("ZH_BIN_DIR", BIN_DIR, 1);
    setenv("ZH_DATA_ROOT", "data/", 1);
    setenv("ZH_NO_PRIORITY", "1", 1);
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    struct Run {
        const char* kind;
        std::map<std::string, std::pair<long long, int>> phases;
        std::vector<std::string> order;
        std::string verdict;
        std::string gapAfter;
        std::vector<std::string> stalls;
    };
    Run runs[] = {{"simplex", {}, {}, {}, {}, {}}, {"array", {}, {}, {}, {}, {}}};
    const double loadBefore = loadAverage();
    for (Run& r : runs) {
        const std::string folder = std::string("localtest-") + r.kind;
        const std::string command = "rm -rf '" + folder + "' && mkdir '" + folder + "' && cd '" + folder + "' && '" +
                                    self + "' --one " + r.kind;
        FILE* out = popen(command.c_str(), "r");
        if (!out)
            return 1;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out)) {
            const QStringList f = QString::fromUtf8(buffer).trimmed().split('\t');
            if (f.size() == 2 && f[0] == "verdict")
                r.verdict = f[1].toStdString();
            else if (f.size() == 2 && f[0] == "gap after")
                r.gapAfter = f[1].toStdString();
            else if (f.size() == 2 && f[0] == "stall")
                r.stalls.push_back(f[1].toStdString());
            else if (f.size() == 3) {
                r.order.push_back(f[0].toStdString());
                r.phases[f[0].toStdString()] = {f[1].toLongLong(), f[2].toInt()};
            } else
                std::fputs(buffer, stdout);
        }
        if (pclose(out) != 0)
            std::fprintf(stderr, "the %s test did not end with a verdict\n", r.kind);
    }
    std::printf("one local test at the real pace, ms (runs of the phase)\n");
    std::printf("  %-40s %18s %18s\n", "", "single fibre", "12-fibre array");
    std::printf("  %-40s %18s %18s\n", "verdict", runs[0].verdict.c_str(), runs[1].verdict.c_str());
    std::vector<std::string> names = runs[1].order.empty() ? runs[0].order : runs[1].order;
    for (const std::string& name : names) {
        std::string cells[2];
        for (int i = 0; i < 2; ++i) {
            const auto it = runs[i].phases.find(name);
            cells[i] = it == runs[i].phases.end()
                           ? std::string("-")
                           : std::to_string(it->second.first) + " (" + std::to_string(it->second.second) + ")";
        }
        std::printf("  %-40s %18s %18s\n", name.c_str(), cells[0].c_str(), cells[1].c_str());
    }
    // Where the GUI thread's longest gap of each began.
    std::printf("  longest gap, single fibre, after: %s\n", runs[0].gapAfter.c_str());
    std::printf("  longest gap, 12-fibre array, after: %s\n", runs[1].gapAfter.c_str());
    for (const Run& r : runs) {
        std::printf("  stretches above %lld ms without events, %s: %zu\n", static_cast<long long>(kStallMs),
                    r.kind, r.stalls.size());
        for (const std::string& stall : r.stalls)
            std::printf("    %s\n", stall.c_str());
    }
    std::printf("  load average (1 min) before %.2f, after %.2f\n", loadBefore, loadAverage());
    return 0;
}
