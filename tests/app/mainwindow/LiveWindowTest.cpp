// The window stays alive while a local test waits for the stage and the
// focus: the whole program in local mode in this process on zh-microscope-sim
// and zh-agent-sim (programs of their own on loopback, at the real pace), as
// the operator sees it. ZH_LIVE_WINDOW_CASE chooses the run, each in a process
// of its own:
//   "paint": paint events reach the main window while a blocking move and
//     while a focus run are under way; the step the test is at shows beside
//     Start Test; Start Test pressed again and the window's start slot
//     called as the REST listener reaches it (a queued call) during a move
//     start nothing; events are processed while the analysed image, its
//     metadata, its result files and the report's picture are written, and
//     those files are there once the verdict shows.
//   "exit": Exit pressed and confirmed during the first move ends the test
//     after that move (no focus run, no analysis) and the program leaves
//     through its exit sequence with status 0.
//   "controller": the simulated microscope killed by its pid during the
//     first move (then during the first focus run) ends the test with a
//     message that names the motion controller and its address within 10 s,
//     Start Test idle again; started again on the same
//     ports, the next test runs through to its verdict without restarting
//     the program.

#include "EventWait.h"
#include "Globals.h"
#include "LocalRunSupport.h"
#include "MainWindow.h"
#include "SequenceTestSupport.h"
#include "talMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <QElapsedTimer>

#include <atomic>
#include <csignal>
#include <functional>
#include <sys/wait.h>

namespace {

const QString g_case = QString::fromLatin1(qgetenv("ZH_LIVE_WINDOW_CASE"));
localrun::LocalRun* g_run = nullptr;

const QString kLocating = "Locating the fiber";
const QString kFocusing = "Focusing";

using localrun::boardLog;

// The program's messages while the checks run (the test framework's own
// handler takes them from the trace file meanwhile).
QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;
// The intake of an analysis result (judging, the files) is under way; set
// from the program's messages, on any thread.
std::atomic<bool> g_inIntake{false};
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains("slotAnalysisComplete (1)"))
        g_inIntake = true;
    else if (text.contains("slotAnalysisComplete (2)"))
        g_inIntake = false;
    g_messages << text;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// The messages from the first that holds from on.
QStringList messagesFrom(const char* from)
{
    QStringList out;
    bool started = false;
    for (const QString& line : g_messages) {
        started = started || line.contains(from);
        if (started)
            out << line;
    }
    return out;
}

int count(const QStringList& lines, const QString& text)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(text); }));
}

// While the sequence waits, what the window shows: paint events that reach
// the main window or one of its children, by the step shown beside Start
// Test, and every step shown; tick runs every 20 ms meanwhile.
class WaitProbe : public QObject
{
public:
    WaitProbe(MainWindow* window, std::function<void(const QString& phase)> tick)
        : m_window(window), m_tick(std::move(tick))
    {
        qApp->installEventFilter(this);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const QString phase = m_window->instrumentControls.widgets().testPhaseLabel->text();
            if (m_window->instrumentControls.widgets().testPhaseLabel->isVisible())
                phasesShown.insert(phase);
            if (zh::EventWait::waiting() && g_inIntake)
                ++ticksWhileIntakeWaits;
            if (zh::EventWait::waiting() && m_tick)
                m_tick(phase);
        });
        m_timer.start(20);
    }
    ~WaitProbe() override { qApp->removeEventFilter(this); }

    QHash<QString, int> paintsWhileWaiting;
    QSet<QString> phasesShown;
    // Ticks of this probe's timer while the intake waited for its files.
    int ticksWhileIntakeWaits = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && zh::EventWait::waiting()) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == m_window)
                ++paintsWhileWaiting[m_window->instrumentControls.widgets().testPhaseLabel->text()];
        }
        return false;
    }

private:
    MainWindow* m_window;
    std::function<void(const QString&)> m_tick;
    QTimer m_timer;
};

// The simulator started again on the ports it had, with its scene.
bool restartSimulator()
{
    programrun::Simulator& sim = g_run->sim;
    std::vector<std::string> args = {"--port", std::to_string(sim.boardPort), "--link-port",
                                      std::to_string(sim.linkPort)};
    for (const char* file : {"stage.args", "marks.args"})
        for (const std::string& a : localrun::argumentsOf(PROGRAM_FOLDER, file))
            args.push_back(a);
    args.insert(args.end(), {"--log", "board-2.log"});
    return zh::test::startAnnouncing(sim.child, MICROSCOPE_SIM, args, 1);
}

} // namespace

// Waits for the running test's verdict, or for its end without one (a capture
// that ended early, a failed autofocus, shows no banner): the second fails at
// once with the reason the window gave.
#define WAIT_FOR_VERDICT()                                                                                            \
    do {                                                                                                               \
        QTRY_VERIFY_WITH_TIMEOUT(!w->resultBanner->text().isEmpty() || !w->testOrAnalysisRunning(), 180000);          \
        QVERIFY2(!w->resultBanner->text().isEmpty(),                                                                   \
                 qPrintable("the test ended without a verdict: \"" + w->localSequence->abortText() + "\""));           \
    } while (false)

class LiveWindowTest : public QObject
{
    Q_OBJECT
public:
    MainWindow* w = nullptr;
    localrun::OperatorServices* services = nullptr;

private slots:
    void initTestCase()
    {
        g_previousHandler = qInstallMessageHandler(recordMessage);
        QCOMPARE(sequencetest::missingControl(w), QString());
        QVERIFY(w->instrumentControls.widgets().testPhaseLabel);
        // The window painted while the start-up's steps after the launcher
        // (the adapter's search, the engine worker's analyser) were under way.
        QVERIFY2(services->paintsWhileStarting > 0, "no paint while the devices started");
        QTRY_VERIFY_WITH_TIMEOUT(w->cameraOpen && w->focusOpen, 60000);
        w->dutFiberCombo->setCurrentIndex(w->dutFiberCombo->findText("Simplex"));
        QCOMPARE(w->fiberType, 1);
        // The start-up's moves to the low-magnification centre come first.
        QTRY_VERIFY_WITH_TIMEOUT(boardLog().filter(QRegularExpression("^MOVE\\? \\S+ 0$")).size() > 0, 60000);
        QTest::qWait(3000);
        QVERIFY(w->instrumentControls.widgets().testPhaseLabel->isHidden());
    }

    void theWindowPaintsWhileTheStageMovesAndTheFocusRuns()
    {
        bool pressedAgain = false;
        WaitProbe probe(w, [&](const QString& phase) {
            if (pressedAgain || phase != kLocating)
                return;
            // During the first move: Start Test again (the button shows
            // "Testing") and the start slot as the REST listener reaches it.
            pressedAgain = true;
            QTest::mouseClick(w->startTestBtn, Qt::LeftButton);
            QMetaObject::invokeMethod(w, "slotStartTest", Qt::QueuedConnection);
        });
        QTest::mouseClick(w->startTestBtn, Qt::LeftButton);
        WAIT_FOR_VERDICT();
        QCOMPARE(w->resultBanner->text(), QString("TEST FAIL"));

        QVERIFY2(probe.paintsWhileWaiting.value(kLocating) > 0, "no paint during a blocking move");
        QVERIFY2(probe.paintsWhileWaiting.value(kFocusing) > 0, "no paint during a focus run");
        QVERIFY2(probe.ticksWhileIntakeWaits > 0, "no event processed while the result's files were written");
        // Those files are there: the analysed image, its result files and
        // the report's picture beside them.
        const QStringList files = QDir(g_cacheDir).entryList(QDir::Files);
        for (const char* pattern : {"_10x\\.png$", "^\\d{14}_Station\\.xml$", "^\\d{14}_Station\\.json$",
                                    "^\\d{14}_Station\\.png$"})
            QVERIFY2(files.filter(QRegularExpression(pattern)).size() == 1, qPrintable(files.join(" ")));
        for (const char* phase : {"Locating the fiber", "Focusing", "Capturing", "Analyzing"})
            QVERIFY2(probe.phasesShown.contains(phase), phase);
        QTRY_VERIFY(w->instrumentControls.widgets().testPhaseLabel->isHidden());

        QVERIFY(pressedAgain);
        // One capture, the verdict once; the button was off, the queued
        // start was refused.
        const QStringList trace = messagesFrom("slotCaptureAnalyzeImage(1)");
        QCOMPARE(count(trace, "slotCaptureAnalyzeImage(1)"), 1);
        QCOMPARE(count(trace, "slotAnalysisComplete (3)"), 1);
        QCOMPARE(count(trace, "slotStartTest refused"), 1);
        QCOMPARE(w->startTestBtn->text(), QString("Start Test"));
        QVERIFY(w->instrumentControls.widgets().cameraTab->isEnabled() && w->instrumentControls.widgets().magnificationTab->isEnabled() && w->loadAct->isEnabled());
    }

    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }

    void aControllerThatGoesAwayEndsTheTestAndIsUsedAgainOnceBack_data()
    {
        QTest::addColumn<QString>("killedWhile");
        QTest::newRow("a move") << kLocating;
        QTest::newRow("a focus run") << kFocusing;
    }
    void aControllerThatGoesAwayEndsTheTestAndIsUsedAgainOnceBack()
    {
        QFETCH(QString, killedWhile);
        QElapsedTimer sinceKill;
        WaitProbe probe(w, [&](const QString& phase) {
            if (sinceKill.isValid() || phase != killedWhile)
                return;
            programrun::Simulator& sim = g_run->sim;
            kill(sim.child.pid, SIGKILL);
            waitpid(sim.child.pid, nullptr, 0);
            sim.child.pid = -1;
            sinceKill.start();
        });
        g_messages.clear();
        QTest::mouseClick(w->startTestBtn, Qt::LeftButton);
        QVERIFY(sinceKill.isValid());
        QTRY_VERIFY_WITH_TIMEOUT(w->startTestBtn->text() == "Start Test", 60000);
        const qint64 ended = sinceKill.elapsed();
        qInfo("the test ended %lld ms after the controller went", static_cast<long long>(ended));
        QVERIFY2(ended < 10000, qPrintable(QString("the test ended %1 ms after the controller went").arg(ended)));
        const QString expected = QString("The motion controller at 127.0.0.1:%1 does not answer").arg(g_run->sim.boardPort);
        QCOMPARE(w->localSequence->abortText(), expected);
        QVERIFY(w->messageBox && w->messageBox->isVisible());
        QStringList texts;
        for (const QLabel* label : w->messageBox->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY2(texts.contains(expected) && texts.contains("Motion Controller"), qPrintable(texts.join(" | ")));
        QVERIFY(w->startTestBtn->isEnabled() && !w->startTestBtn->isBusy());
        QCOMPARE(count(messagesFrom("slotCaptureAnalyzeImage(1)"), "slotAnalyzeImage(1)"), 0);

        // Back on the same ports: the next test opens the controller again
        // and runs through.
        QVERIFY(restartSimulator());
        w->slotCloseMessageBox();
        g_messages.clear();
        QTest::mouseClick(w->startTestBtn, Qt::LeftButton);
        WAIT_FOR_VERDICT();
        QCOMPARE(w->resultBanner->text(), QString("TEST FAIL"));
        QCOMPARE(count(g_messages, "the motion controller was opened again"), 1);
        // The stage's way back to low magnification runs before the next
        // row starts its test.
        QTest::qWait(4000);
    }

    void exitDuringAMoveEndsTheTestAndThenTheProgram()
    {
        bool confirmed = false;
        bool controlsOff = false;
        WaitProbe probe(w, [&](const QString& phase) {
            if (confirmed || phase != kLocating)
                return;
            controlsOff = !w->instrumentControls.widgets().cameraTab->isEnabled() && !w->loadAct->isEnabled() && !w->startTestBtn->isEnabled();
            QTest::mouseClick(w->exitToolBtn, Qt::LeftButton);
            QVERIFY(w->messageBox && w->messageBox->isVisible());
            for (QPushButton* b : w->messageBox->findChildren<QPushButton*>())
                if (b->text() == "Yes" && b->isVisible()) {
                    confirmed = true;
                    services->exitAnswered = true;
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
        });
        QTest::mouseClick(w->startTestBtn, Qt::LeftButton);
        // The click returns once the capture has returned.
        QVERIFY(confirmed);
        QVERIFY(controlsOff);
        QVERIFY(w->localSequence->captureAborted());
        const QStringList trace = messagesFrom("slotCaptureAnalyzeImage(1)");
        QCOMPARE(count(trace, "slotCloseApp: ending the capture first"), 1);
        QCOMPARE(count(trace, "doFocusLowMag(1)"), 0);
        QCOMPARE(count(trace, "slotAnalyzeImage(1)"), 0);
        // The exit sequence follows on its own.
        QTRY_VERIFY_WITH_TIMEOUT(w->closeConfirmed, 10000);
    }
};

int main()
{
    localrun::LocalRun run;
    g_run = &run;
    if (!run.start(PROGRAM_FOLDER, MICROSCOPE_SIM, CAMERA_SDK_DIR, true))
        return run.fail("the simulated microscope, the agent or the program folder did not come up");

    int checks = -1;
    localrun::OperatorServices* servicesPointer = nullptr;
    localrun::OperatorServices services([&](MainWindow* window) {
        LiveWindowTest test;
        test.w = window;
        test.services = servicesPointer;
        // Each run calls its own case (the set-up and clean-up around it).
        const QMap<QString, QString> cases = {
            {"paint", "theWindowPaintsWhileTheStageMovesAndTheFocusRuns"},
            {"controller", "aControllerThatGoesAwayEndsTheTestAndIsUsedAgainOnceBack"},
            {"exit", "exitDuringAMoveEndsTheTestAndThenTheProgram"}};
        if (!cases.contains(g_case)) {
            std::fprintf(stderr, "FAIL: no run named \"%s\"\n", qPrintable(g_case));
            return;
        }
        checks = QTest::qExec(&test, QStringList{"LiveWindowTest", cases.value(g_case)});
    });
    servicesPointer = &services;
    const int status = run.runProgram(services);

    if (services.timedOut)
        return run.fail("the program did not end within the time limit");
    if (checks != 0)
        return run.fail("the checks failed (see above)");
    if (status != 0)
        return run.fail("the program ended with a status other than 0");
    const QList<QByteArray> lines = localrun::traceLines();
    if (lines.isEmpty() || !lines.last().contains("exiting ret = 0"))
        return run.fail(qPrintable("the trace's last line is not the exit: " +
                                   QString::fromUtf8(lines.value(lines.size() - 1))));
    run.stop();
    std::printf("PASS: the %s run\n", qPrintable(g_case));
    return 0;
}

#include "LiveWindowTest.moc"
