// A capture that cannot be made ends with a message and Start Test back at
// idle, and never asks for an analysis: the motion controller unreachable,
// and a camera that never delivers a frame (every frame lost on its link),
// whose fetch is given up after the window's bound.

#include "BoardSimulator.h"
#include "Globals.h"
#include "MainWindowTestSupport.h"
#include "SequenceTestSupport.h"
#include "SimCamera.h"
#include "talMessageBox.h"
#include "zhDriver.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The window's message box was shown with text (and not closed since); a
// message the motor control window relays is its child, shown with it.
bool messageShows(MainWindow* w, const QString& text)
{
    if (!w->messageBox || w->messageBox->isHidden())
        return false;
    for (const QLabel* label : w->messageBox->findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

} // namespace

class MainWindowCaptureFaultsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<zh::sim::BoardSimulator> board;
    sequencetest::WindowOnController window;
    RecordingWindow* w = nullptr;

    // The window on the controller at port, its camera opened (or tried).
    void openWindow(int port, bool expectConnected)
    {
        bool connected = false;
        QVERIFY(window.open(port, &connected));
        w = window.w;
        QCOMPARE(connected, expectConnected);
        QCOMPARE(sequencetest::missingControl(w), QString());
        w->fiberType = 1;
    }

private slots:
    void cleanup()
    {
        window.close();
        w = nullptr;
        if (board)
            board->stop();
        board.reset();
        QVERIFY(zh::sim::camera::setDevices({zh::sim::camera::DeviceConfig()}));
    }

    void startTestWithoutTheControllerIsRefused()
    {
        openWindow(freePort(), false);
        // The camera is still opened, after the message.
        QVERIFY(w->cameraOpen);
        QVERIFY(messageShows(w, "Could not connect to motor"));
        w->startTestBtn->click();
        QVERIFY(messageShows(w, "Cannot start test\nthe motion controller is not connected"));
        QCOMPARE(w->analyzeRequests, 0);
        QVERIFY(w->imageList.isEmpty());
        QVERIFY(!w->startTestBtn->isBusy());
        QCOMPARE(w->startTestBtn->text(), QString("Start Test"));
        QVERIFY(!QApplication::overrideCursor());
    }

    void aCameraThatNeverDeliversEndsTheCaptureWithinTheBound_data()
    {
        QTest::addColumn<int>("analysisState");
        QTest::newRow("camera tab Analyze") << 2;
        QTest::newRow("Start Test") << 5;
    }
    void aCameraThatNeverDeliversEndsTheCaptureWithinTheBound()
    {
        QFETCH(int, analysisState);
        zh::sim::camera::DeviceConfig lossy;
        lossy.dropEveryNthFrame = 1;
        QVERIFY(zh::sim::camera::setDevices({lossy}));
        zh::sim::BoardOptions options;
        options.timeScale = 20;
        board = std::make_unique<zh::sim::BoardSimulator>(options);
        QVERIFY(board->start(0));
        openWindow(board->port(), true);
        QVERIFY(w->cameraOpen);
        w->slotCloseMessageBox();
        w->motorControlWin->flipMagnificationMirror(true);
        w->instrumentControls.cameraValues().frameRetryMs = 1000;
        w->_analysisState = analysisState;

        QElapsedTimer clock;
        clock.start();
        if (analysisState == 5)
            w->startTestBtn->click();
        else
            w->instrumentControls.widgets().captureAnalyzeBtn->click();
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(w->analyzeRequests, 0);
        QVERIFY(w->imageList.isEmpty());
        QVERIFY(!w->startTestBtn->isBusy());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(w->snapshotRole, 2);
        if (analysisState == 2) {
            // The fetch alone: the bound and one fetch that was under way.
            QVERIFY(messageShows(w, "No image from the camera"));
            QVERIFY2(elapsed >= 1000 && elapsed < 1000 + 2000, qPrintable(QString::number(elapsed)));
        } else {
            // The autofocus at low magnification sees no frame and fails, or
            // the frame of the location does not come.
            QVERIFY(messageShows(w, "Autofocus failed (6)") || messageShows(w, "No image from the camera"));
        }
    }
};

QTEST_MAIN(MainWindowCaptureFaultsTest)
#include "MainWindowCaptureFaultsTest.moc"
