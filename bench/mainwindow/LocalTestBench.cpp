// The wall time of one whole local test on the simulated microscope (at its
// real pace) and of its phases, printed: the program started in local mode
// in this process as the end-to-end test starts it, "Simplex" chosen, Start
// Test pressed once on the marked fibre; the phases are read from the
// trace's time stamps (location: from Start Test to the mirror's switch to
// high magnification, first sweep included; the two focus sweeps; capture:
// the snapshots; analysis: from the request to the verdict), and the longest
// time the GUI thread went without processing events from Start Test to the
// verdict (the longest gap between the ticks of a 5 ms timer on that thread).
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
#include <cstdio>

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

} // namespace

int main(int, char** argv)
{
    // The program's folders are fixed before main from ZH_DATA_ROOT: without
    // it the benchmark starts itself again with "data/" here.
    if (qEnvironmentVariableIsEmpty("ZH_DATA_ROOT")) {
        setenv("ZH_DATA_ROOT", "data/", 1);
        setenv("ZH_NO_PRIORITY", "1", 1);
        if (qEnvironmentVariableIsEmpty("ZH_BIN_DIR"))
            setenv("ZH_BIN_DIR", BIN_DIR, 1);
        execv("/proc/self/exe", argv);
        return 1;
    }
    localrun::LocalRun run;
    if (!run.start(PROGRAM_FOLDER, MICROSCOPE_SIM, CAMERA_SDK_DIR, true))
        return run.fail("the simulated microscope, the agent or the program folder did not come up");

    qint64 wholeMs = -1;
    qint64 longestGapMs = -1;
    qint64 longestGapStart = -1; // ms of the day
    QString verdict;
    localrun::OperatorServices services([&](MainWindow* w) {
        if (!QTest::qWaitFor([w] { return w->cameraOpen && w->focusOpen; }, 60000))
            return;
        w->dutFiberCombo->setCurrentIndex(w->dutFiberCombo->findText("Simplex"));
        QElapsedTimer clock;
        QElapsedTimer sinceTick;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 gap = sinceTick.restart();
            if (gap > longestGapMs) {
                longestGapMs = gap;
                longestGapStart = QTime::currentTime().msecsSinceStartOfDay() - gap;
            }
        });
        clock.start();
        sinceTick.start();
        ticks.start(5);
        QTest::mouseClick(w->startTestBtn, Qt::LeftButton);
        if (QTest::qWaitFor([w] { return !w->resultBanner->text().isEmpty(); }, 300000))
            wholeMs = clock.elapsed();
        ticks.stop();
        longestGapMs = std::max(longestGapMs, sinceTick.elapsed());
        verdict = w->resultBanner->text();
    });
    const int status = run.runProgram(services);
    run.stop();
    if (status != 0 || wholeMs < 0)
        return run.fail("the local test did not end with a verdict");

    const QList<QByteArray> t = localrun::traceLines();
    int at = 0;
    const qint64 start = timeOf(t, "slotCaptureAnalyzeImage(1)", &at);
    int sweep = at;
    const qint64 sweep1Start = timeOf(t, "doFocusLowMag(1)", &sweep);
    const qint64 sweep1End = timeOf(t, "doFocusLowMag(2)", &sweep);
    const qint64 located = timeOf(t, "moveLeft", &sweep);
    const qint64 sweep2Start = timeOf(t, "doFocusHighMag(1)", &sweep);
    const qint64 sweep2End = timeOf(t, "doFocusHighMag(2)", &sweep);
    const qint64 captureStart = timeOf(t, "slotSnapShot(1)", &sweep);
    int last = sweep;
    qint64 captureEnd = -1;
    for (qint64 v; (v = timeOf(t, "slotSnapShot(2)", &last)) >= 0;)
        captureEnd = v;
    const qint64 analysisStart = timeOf(t, "slotAnalyzeImage(1)", &sweep);
    const qint64 analysisEnd = timeOf(t, "slotAnalysisComplete (3)", &sweep);

    std::printf("one local test (%s): %lld ms wall time from Start Test to the verdict\n", qPrintable(verdict),
                static_cast<long long>(wholeMs));
    const auto phase = [](const char* name, qint64 a, qint64 b) {
        if (a < 0 || b < 0)
            std::printf("  %-40s not in the trace\n", name);
        else
            std::printf("  %-40s %6lld ms\n", name, static_cast<long long>(b - a));
    };
    phase("location (with the first sweep)", start, located);
    phase("focus sweep at low magnification", sweep1Start, sweep1End);
    phase("focus sweep at high magnification", sweep2Start, sweep2End);
    phase("capture (the two snapshots)", captureStart, captureEnd);
    phase("analysis (request to verdict)", analysisStart, analysisEnd);
    std::printf("  %-40s %6lld ms\n", "longest time without processing events", static_cast<long long>(longestGapMs));
    // The trace line written last before that gap began: where it was.
    QByteArray before;
    for (int i = 0, from = 0; i < t.size(); ++i) {
        from = i;
        const qint64 at = timeOf(t, "", &from);
        if (at >= 0 && at <= longestGapStart)
            before = t.at(i);
    }
    std::printf("    after: %s\n", before.constData());
    return 0;
}
