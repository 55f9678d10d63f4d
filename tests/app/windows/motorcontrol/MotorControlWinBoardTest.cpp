// The motor control window over the real motion controller library and the
// board simulator on 127.0.0.1, reached through ZH_CONTROLLER_ADDRESS and
// ZH_CONTROLLER_PORT: connecting, the high-magnification preset, a jog, the
// focus table choice and the light fields as the board receives them.
#include "BoardSimulator.h"
#include "Globals.h"
#include "MC_Thread.h"
#include "MotorControlWin.h"
#include "talButton.h"
#include "zhDriver.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <cmath>
#include <memory>

class MotorControlWinBoardTest : public QObject
{
    Q_OBJECT

private:
    // The window works through the driver, and the driver talks to the board, so init() builds
    // them in this order and cleanup() takes them down in reverse.
    std::unique_ptr<zh::sim::BoardSimulator> board;
    std::unique_ptr<zhDriver> driver;
    std::unique_ptr<MotorControlWin> w;

    // Queues an empty call behind the worker's pending requests and blocks until it has run, so
    // those requests are done on return. processEvents() then delivers what the worker posted back
    // to this thread.
    void drain()
    {
        QMetaObject::invokeMethod(w->motorWorker, [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
    }
    // Both conditions are needed, because an axis that has not started yet is not moving either.
    // For a target of 30 mm, 30.004 at rest passes and 30.02 does not.
    bool axisSettled(int axis, double mm)
    {
        const zh::sim::BoardState state = board->state();
        return !state.axes[size_t(axis)].moving && std::abs(state.axes[size_t(axis)].positionMm - mm) < 0.01;
    }

private slots:
    void init()
    {
        zh::sim::BoardOptions options;
        options.timeScale = 20;
        board = std::make_unique<zh::sim::BoardSimulator>(options);
        QVERIFY(board->start(0));
        // Both variables have to be set before the window exists, because its constructor reads
        // them. The port is asked from the running board, as start(0) names none.
        qputenv("ZH_CONTROLLER_ADDRESS", "127.0.0.1");
        qputenv("ZH_CONTROLLER_PORT", QByteArray::number(board->port()));
        driver = std::make_unique<zhDriver>();
        g_driver = driver.get();
        g_microscope = driver.get();
        w = std::make_unique<MotorControlWin>();
        QSignalSpy connectedSpy(w.get(), &MotorControlWin::sigMotorConnected);
        w->connectController();
        // The connection is made on another thread, so the test waits for the report instead of
        // checking right after the call.
        QTRY_COMPARE_WITH_TIMEOUT(connectedSpy.count(), 1, 30000);
        QCOMPARE(connectedSpy.first().first().toBool(), true);
        QVERIFY(w->connected);
    }
    void cleanup()
    {
        // The window is null if init() stopped early. The connection is closed while the board
        // still runs, and the window goes before the driver it uses.
        if (w)
            w->closeConnection();
        w.reset();
        g_driver = nullptr;
        g_microscope = nullptr;
        driver.reset();
        board->stop();
        board.reset();
    }

    void connectingReadsTheController()
    {
        QCOMPARE(w->controllerIdn, QString("Zanderhook,Motion Controller Simulator,SIM0001,1.0"));
        QCOMPARE(QString(w->getFPGAVersion()), QString("1.04"));
        QVERIFY(w->getMotorHandle() != nullptr);
        QCOMPARE(w->getMagnification(), 1); // the mirror is in at power-up
    }

    void highMagPresetDrivesTheBoard()
    {
        w->panCenterHighMag = 30.0f;
        w->scanCenterHighMag = 2.5f;
        w->focusPositionHighMag = 1.5f;
        // Lights one ring group beforehand, so that the zeros checked below show the preset
        // switching it off.
        w->setRingLight(3, 40);
        w->slotMagTabChanged(0);
        drain();
        // drain() ends when the commands are sent, but the axes are still travelling then, hence
        // the wait. Axis 2 is pan, 1 is scan and 0 is focus.
        QTRY_VERIFY_WITH_TIMEOUT(axisSettled(2, 30.0) && axisSettled(1, 2.5) && axisSettled(0, 1.5), 30000);
        const zh::sim::BoardState state = board->state();
        QVERIFY(!state.mirrorIn);
        QCOMPARE(state.axialLevels[1], 80);
        for (int group = 1; group <= 8; ++group)
            QCOMPARE(state.ringLevels[size_t(group)], 0);
        QCOMPARE(w->axialPower10x, 80);

        // A jog right from the centre.
        w->findChild<QDoubleSpinBox*>("xStepsBox")->setValue(1.0);
        w->findChild<talButton*>("g_XY_RIGHT")->click();
        QTRY_VERIFY_WITH_TIMEOUT(axisSettled(2, 31.0), 30000);
        // The jog also moves the stored centre for this magnification: 30 + 1 = 31.
        QCOMPARE(w->panCenterHighMag, 31.0f);
        w->showPanPosition();
        QCOMPARE(w->findChild<QLabel*>("lblXPos")->text(), QString("X = 31"));
    }

    void focusTableAndLightFields()
    {
        auto* box = w->findChild<QDoubleSpinBox*>("zStepsBox");
        box->setValue(0.005);
        // No drain() is needed: the table choice runs on this thread and has reached the board
        // when setValue() returns. A step of 0.005 selects table 2, a step of 0.5 table 0.
        QCOMPARE(board->state().focusTable, 2);
        QVERIFY(w->findChild<QLabel*>("lblFine")->property("selected").toBool());
        box->setValue(0.5);
        QCOMPARE(board->state().focusTable, 0);
        QVERIFY(w->findChild<QLabel*>("lblCoarse")->property("selected").toBool());

        auto enter = [this](const char* name, const char* text) {
            auto* edit = w->findChild<QLineEdit*>(name);
            edit->setText(text);
            QTest::keyClick(edit, Qt::Key_Return);
        };
        enter("outertxtbox", "35");
        enter("westtxtbox", "-5");
        enter("centertxtbox", "20");
        enter("centertxtbox", "-5");
        enter("powtxtbox_2", "40");
        drain();
        const zh::sim::BoardState state = board->state();
        // The outer field feeds groups 5 and 7 together.
        QCOMPARE(state.ringLevels[5], 35);
        QCOMPARE(state.ringLevels[7], 35);
        QCOMPARE(state.ringLevels[2], 0);
        QCOMPARE(state.ringLevels[1], 20); // the refused -5 never reached the board
        QCOMPARE(state.axialLevels[1], 40);
    }
};

QTEST_MAIN(MotorControlWinBoardTest)
#include "MotorControlWinBoardTest.moc"
