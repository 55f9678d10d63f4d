// The motor control window over the recording stand-in of the motion
// controller library: the address rule, the magnification presets, the power
// and ring fields, the jogs, the focus table choice, the speed fields, the
// refresh operations, the form and the adapter file.
#include "Globals.h"
#include "MC_Thread.h"
#include "MotorControlWin.h"
#include "StandinLog.h"
#include "talButton.h"
#include "zhDriver.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSemaphore>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

QStringList takeCalls()
{
    QStringList calls;
    for (const std::string& line : standin::takeCalls())
        calls << QString::fromStdString(line);
    return calls;
}

// A missing name ends the whole run through qFatal, so callers use the result without a null
// check.
template <typename T>
T* child(MotorControlWin& w, const char* name)
{
    T* found = w.findChild<T*>(name);
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// setText() puts in the whole text without asking a validator, which lets a test offer values that
// typing might not allow; Return then runs the field's handler.
void enter(MotorControlWin& w, const char* field, const QString& text)
{
    auto* edit = child<QLineEdit>(w, field);
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// What a window emitted, as text.
struct Emitted {
    // The connections use context as receiver, so they end when this object does and no lambda can
    // write to lines that are gone. Create it after the preparing steps, or their signals are
    // recorded as well.
    explicit Emitted(MotorControlWin& w)
    {
        QObject::connect(&w, &MotorControlWin::sigChangeMagnification, &context,
                         [this](ZH_MotorMagnification m) { lines << QString("magnification %1").arg(int(m)); });
        QObject::connect(&w, &MotorControlWin::sigSetRingLight, &context,
                         [this](int c, int v) { lines << QString("ring %1 %2").arg(c).arg(v); });
        QObject::connect(&w, &MotorControlWin::sigSetAxialPower10x, &context,
                         [this](int p) { lines << QString("power10x %1").arg(p); });
        QObject::connect(&w, &MotorControlWin::sigSetAxialPower2x, &context,
                         [this](int p) { lines << QString("power2x %1").arg(p); });
        QObject::connect(&w, &MotorControlWin::sigSpeedChanged, &context, [this] { lines << "speed"; });
        QObject::connect(&w, &MotorControlWin::sigMotorConnected, &context,
                         [this](bool on) { lines << QString("connected %1").arg(on); });
        QObject::connect(&w, &MotorControlWin::sigPanHomeComplete, &context, [this] { lines << "pan home"; });
        QObject::connect(&w, &MotorControlWin::sigPanMoveComplete, &context, [this] { lines << "pan move"; });
    }
    // Swaps with an empty list, so the next take starts from nothing.
    QStringList take()
    {
        QStringList taken;
        taken.swap(lines);
        return taken;
    }
    QObject context;
    QStringList lines;
};

} // namespace

// Each test builds its own window over the driver that init() provides. The window does some
// library calls at once on the test's thread and queues others for its worker, and many tests
// check on which side a call happens as well as what it passes.
class MotorControlWinTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<zhDriver> driver;
    // Starts without a permit, so a worker that reaches acquire() waits there until release().
    QSemaphore gate;

    // Waits until the worker's thread has run what is queued so far, then
    // delivers what it posted back to this thread.
    static void drain(MotorControlWin& w)
    {
        // After hold(), release() has to come first: this call waits for the worker, and the
        // worker would still be waiting at the gate.
        QMetaObject::invokeMethod(w.motorWorker, [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
    }
    // Holds the worker's thread until release(): a queued request cannot
    // have reached the library before.
    void hold(MotorControlWin& w)
    {
        QMetaObject::invokeMethod(w.motorWorker, [this] { gate.acquire(); }, Qt::QueuedConnection);
    }
    // One permit lets one hold() go; holding twice needs two releases.
    void release() { gate.release(); }

    // Connects over the stand-in; its answers: int 0 (magnification 10x,
    // coarse table), positions 10 mm.
    static void connectWindow(MotorControlWin& w)
    {
        // The answers must be in place before connecting, since the window reads them while it
        // sets itself up.
        standin::setAnswers(0, 10.0f, "SIM-IDN");
        w.controllerAddress = "127.0.0.1";
        w.connectController();
        // On a timeout the macro leaves just this helper, and the calling test goes on with an
        // unconnected window, so its later failures may only be consequences.
        QTRY_VERIFY(w.connected);
        takeCalls();
    }

private slots:
    void init()
    {
        driver = std::make_unique<zhDriver>();
        g_driver = driver.get();
        g_microscope = driver.get();
        standin::setOpenFails(false);
        standin::setAnswers(0, 0.0f, "***");
        qunsetenv("ZH_CONTROLLER_ADDRESS");
        qunsetenv("ZH_CONTROLLER_PORT");
        takeCalls();
    }
    void cleanup()
    {
        // The globals are cleared before the driver is destroyed, so they do not point at a dead
        // object in between.
        g_driver = nullptr;
        g_microscope = nullptr;
        driver.reset();
        takeCalls();
    }

    void addressRule_data();
    void addressRule();
    void malformedAddressStartsNoConnection_data();
    void malformedAddressStartsNoConnection();
    void connectingReadsTheIdentification();
    void environmentOverridesTheController();
    void lowMagWhileNotConnectedOnlyStores();
    void highMagPresetWhileConnected();
    void lowMagPresetWhileConnected();
    void tenTimesPowerRule();
    void powerAndRingFields();
    void jogsAndHoming();
    void focusTableChoice();
    void speedFields();
    void refreshOperations();
    void form();
    void adapterFile();
};

void MotorControlWinTest::addressRule_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<uint>("packed");
    // The first number lands in the lowest byte: 127 is 0x7F at the bottom and 2 is 0x02 at the
    // top, giving 0x0200007F.
    QTest::newRow("address") << QByteArray("127.0.0.2") << true << 0x0200007Fu;
    QTest::newRow("loopback") << QByteArray("127.0.0.1") << true << 0x0100007Fu;
    QTest::newRow("all 255") << QByteArray("255.255.255.255") << true << 0xFFFFFFFFu;
    // A blank after the fourth number is tolerated, whereas the letter in the next row makes the
    // text invalid.
    QTest::newRow("trailing space") << QByteArray("127.0.0.2 ") << true << 0x0200007Fu;
    QTest::newRow("letter after the fourth") << QByteArray("127.0.0.2x") << false << 0u;
    QTest::newRow("three numbers") << QByteArray("127.0.0") << false << 0u;
    QTest::newRow("256") << QByteArray("127.0.256.1") << false << 0u;
    // The last number does not even fit in 32 bits, so it must be refused and not wrap round to
    // something between 0 and 255.
    QTest::newRow("huge") << QByteArray("1.2.3.99999999999") << false << 0u;
    QTest::newRow("five numbers") << QByteArray("1.2.3.4.5") << false << 0u;
    QTest::newRow("negative") << QByteArray("1.-2.3.4") << false << 0u;
    QTest::newRow("empty field") << QByteArray("1..3.4") << false << 0u;
    QTest::newRow("empty") << QByteArray("") << false << 0u;
}

void MotorControlWinTest::addressRule()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(uint, packed);
    // A recognisable start value: after a refusal it must still be there, which shows that the
    // function writes its output on success alone.
    uint32_t out = 0x12345678u;
    QCOMPARE(MotorControlWin::parseIPv4Address(text.constData(), &out), ok);
    QCOMPARE(out, ok ? uint32_t(packed) : 0x12345678u);
}

void MotorControlWinTest::malformedAddressStartsNoConnection_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("letter") << "127.0.0.2x";
    QTest::newRow("three numbers") << "127.0.0";
    QTest::newRow("256") << "256.168.200.200";
}

// A malformed address has to stop the attempt before the library is reached: no call is logged,
// the packed address stays 0 and no connection signal goes out, not even one reporting false.
void MotorControlWinTest::malformedAddressStartsNoConnection()
{
    QFETCH(QString, address);
    MotorControlWin w;
    Emitted emitted(w);
    w.controllerAddress = address;
    w.connectController();
    // Without this wait a request queued for the worker could still be pending, and the empty call
    // list would prove nothing.
    drain(w);
    QCOMPARE(takeCalls(), QStringList());
    QCOMPARE(w.controllerIPv4, 0u);
    QVERIFY(!w.connected);
    QCOMPARE(emitted.take(), QStringList());
}

void MotorControlWinTest::connectingReadsTheIdentification()
{
    // The variable is removed as soon as the window exists, and the address stays: it is read in
    // the constructor and not again on connecting.
    qputenv("ZH_CONTROLLER_ADDRESS", "127.0.0.2");
    MotorControlWin w;
    qunsetenv("ZH_CONTROLLER_ADDRESS");
    QCOMPARE(w.controllerAddress, QString("127.0.0.2"));
    QCOMPARE(w.controllerPort, 8200);
    Emitted emitted(w);
    standin::setAnswers(1, 5.0f, "Zanderhook,SIM");
    w.controllerAddress = "127.0.0.1";
    w.connectController();
    QTRY_VERIFY(w.connected);
    QCOMPARE(w.controllerIPv4, 0x0100007Fu);
    QCOMPARE(takeCalls().first(), QString("initializeMotorControl(16777343, 8200)"));
    QCOMPARE(w.controllerIdn, QString("Zanderhook,SIM"));
    QCOMPARE(emitted.take(), QStringList{"connected 1"});
    QVERIFY(w.getMotorHandle() != nullptr);
    QCOMPARE(QString(w.getFPGAVersion()), QString("Zanderhook,SIM"));

    // A later report of false clears the state; nothing reconnects.
    w.slotMotorConnected(false);
    QVERIFY(!w.connected);
    QCOMPARE(emitted.take(), QStringList{"connected 0"});
}

void MotorControlWinTest::environmentOverridesTheController()
{
    qputenv("ZH_CONTROLLER_ADDRESS", "127.0.0.1");
    qputenv("ZH_CONTROLLER_PORT", "4711");
    {
        MotorControlWin w;
        QCOMPARE(w.controllerAddress, QString("127.0.0.1"));
        QCOMPARE(w.controllerPort, 4711);
        w.connectController();
        QTRY_VERIFY(w.connected);
        QCOMPARE(takeCalls().first(), QString("initializeMotorControl(16777343, 4711)"));
    }
    qputenv("ZH_CONTROLLER_PORT", "70000");
    MotorControlWin w;
    // 70000 is above 65535, the highest port number, so the window falls back to its default.
    QCOMPARE(w.controllerPort, 8200);
}

void MotorControlWinTest::lowMagWhileNotConnectedOnlyStores()
{
    MotorControlWin w;
    Emitted emitted(w);
    // Starts at the other magnification, so that the stored 1 below is the result of the switch.
    w.motorWorker->magnification = ZH_MAGNIFICATION_HIGH;
    w.slotMagTabChanged(1);
    drain(w);
    QCOMPARE(w.getMagnification(), 1);
    QCOMPARE(emitted.take(), QStringList{"magnification 1"});
    // The tab change is stored and announced, but without a connection no mirror, light or axis
    // command reaches the library.
    QCOMPARE(takeCalls(), QStringList());
    QCOMPARE(w.findChild<QLineEdit*>("powtxtbox")->text(), QString("0"));
}

// Checks the switch to high magnification in two halves: what runs at once on the calling thread,
// and what the worker does afterwards. The worker is held in between, because otherwise its calls
// could mix with the first list.
void MotorControlWinTest::highMagPresetWhileConnected()
{
    MotorControlWin w;
    connectWindow(w);
    Emitted emitted(w);
    w.panCenterHighMag = 30.0f;
    w.scanCenterHighMag = 20.0f;
    w.focusPositionHighMag = 1.5f;
    // The low magnification centre differs from the high one, so a preset that took the wrong
    // value would send 5 instead of 30.
    w.panCenterLowMag = 5.0f;
    w.motorWorker->magnification = ZH_MAGNIFICATION_LOW;

    hold(w);
    w.slotMagTabChanged(0);
    // The queries and the pan speed run on this thread at once.
    QCOMPARE(takeCalls(), (QStringList{"getPanPosition(motor)", "getScanPosition(motor)", "getFocusPosition(motor)",
                                       "setPanMoveSpeed(motor, 1000)"}));
    release();
    drain(w);
    // The order counts as well: first the mirror, then the axial light, then the ring groups from
    // 1 to 8, and the three moves last.
    QStringList expected{"setMagnificationMirror(motor, 0)", "setAxialPWM(motor, 1, 80)"};
    for (int channel = 1; channel <= 8; ++channel)
        expected << QString("setRingLight(motor, %1, 0)").arg(channel);
    expected << "setPanPosition(motor, 30)" << "setScanPosition(motor, 20)" << "setFocusPosition(motor, 1.5)";
    QCOMPARE(takeCalls(), expected);

    QCOMPARE(w.getMagnification(), 0);
    QCOMPARE(child<QLineEdit>(w, "powtxtbox")->text(), QString("80"));
    QCOMPARE(child<QLabel>(w, "lblOff")->text(), QString("ON"));
    QCOMPARE(w.axialPower10x, 80);
    QStringList signalsExpected{"power10x 80"};
    for (int channel = 1; channel <= 8; ++channel)
        signalsExpected << QString("ring %1 0").arg(channel);
    signalsExpected << "speed" << "magnification 0";
    const QStringList got = emitted.take();
    // Just the start of the list is compared; signals that arrive later, such as the end of the
    // pan move, may follow it.
    QCOMPARE(got.mid(0, signalsExpected.size()), signalsExpected);
}

// The counterpart for low magnification: the axial light goes to 0, the stored ring levels of the
// odd channels are sent, and the axes go to the low magnification centres.
void MotorControlWinTest::lowMagPresetWhileConnected()
{
    MotorControlWin w;
    connectWindow(w);
    Emitted emitted(w);
    // The index counts from 0 and the library's channels from 1, so channel 1 gets 10, channel 3
    // gets 30 and channel 7 gets 70. The even channels are filled too, which shows that the preset
    // leaves them out.
    for (int i = 0; i < 8; ++i)
        w.setRingLightLevel(i, 10 * (i + 1));
    w.axialPower10x = 55;
    w.panCenterLowMag = 28.0f;
    w.scanCenterLowMag = 19.5f;
    w.focusPositionLowMag = 2.25f;

    hold(w);
    w.slotMagTabChanged(1);
    QCOMPARE(takeCalls(), (QStringList{"getPanPosition(motor)", "getScanPosition(motor)", "getFocusPosition(motor)",
                                       "setPanMoveSpeed(motor, 1000)"}));
    release();
    drain(w);
    QCOMPARE(takeCalls(), (QStringList{"setMagnificationMirror(motor, 1)", "setAxialPWM(motor, 1, 0)",
                                       "setRingLight(motor, 1, 10)", "setRingLight(motor, 3, 30)",
                                       "setRingLight(motor, 5, 50)", "setRingLight(motor, 7, 70)",
                                       "setPanPosition(motor, 28)", "setScanPosition(motor, 19.5)",
                                       "setFocusPosition(motor, 2.25)"}));
    // The 0 that was sent does not replace the remembered 10x power; field and memory differ from
    // here on.
    QCOMPARE(w.axialPower10x, 55);
    QCOMPARE(child<QLineEdit>(w, "powtxtbox")->text(), QString("0"));
    QCOMPARE(child<QLabel>(w, "lblOff")->text(), QString("ON")); // by the remembered 10x power
    const QStringList got = emitted.take();
    QCOMPARE(got.mid(0, 7), (QStringList{"power10x 0", "ring 1 10", "ring 3 30", "ring 5 50", "ring 7 70", "speed",
                                         "magnification 1"}));
}

// Separates three effects of setting the power: sending it to the controller, remembering it, and
// emitting the signal. Which of them happen depends on the range, the magnification and the
// connection.
void MotorControlWinTest::tenTimesPowerRule()
{
    MotorControlWin w;
    connectWindow(w);
    Emitted emitted(w);
    w.motorWorker->magnification = ZH_MAGNIFICATION_HIGH;
    w.setAxialPower(80);
    drain(w);
    QCOMPARE(takeCalls(), QStringList{"setAxialPWM(motor, 1, 80)"});
    QCOMPARE(w.axialPower10x, 80);
    QCOMPARE(emitted.take(), QStringList{"power10x 80"});

    // Out of range: the field shows the remembered power, nothing is sent.
    auto* field = child<QLineEdit>(w, "powtxtbox");
    // A value that is neither the old power nor a tested one, so the 80 read below must have been
    // written back by the refusal.
    field->setText("7");
    // One step beyond each end of the range 0 to 100.
    for (int power : {101, -1}) {
        w.setTenTimesPower(power);
        QCOMPARE(field->text(), QString("80"));
    }
    // At low magnification an accepted power is sent but not remembered.
    w.motorWorker->magnification = ZH_MAGNIFICATION_LOW;
    w.setTenTimesPower(60);
    drain(w);
    // A single call also confirms that neither 101 nor -1 was sent.
    QCOMPARE(takeCalls(), QStringList{"setAxialPWM(motor, 1, 60)"});
    QCOMPARE(w.axialPower10x, 80);
    QCOMPARE(emitted.take(), QStringList{"power10x 60"});

    // Not connected: nothing is sent, the signal still goes out.
    w.slotMotorConnected(false);
    // Discards the signal about the lost connection, so that the last check sees the power signal
    // alone.
    emitted.take();
    w.motorWorker->magnification = ZH_MAGNIFICATION_HIGH;
    w.setAxialPower(0);
    drain(w);
    QCOMPARE(takeCalls(), QStringList());
    // The power is remembered even without a connection, and the label follows the remembered
    // value: 0 reads OFF.
    QCOMPARE(w.axialPower10x, 0);
    QCOMPARE(child<QLabel>(w, "lblOff")->text(), QString("OFF"));
    QCOMPARE(emitted.take(), QStringList{"power10x 0"});
}

// Types accepted and refused values into each light field. A refused value must put the last
// accepted one back and send nothing, except in the single ring fields, where text that is no
// valid level counts as 0.
void MotorControlWinTest::powerAndRingFields()
{
    MotorControlWin w;
    connectWindow(w);
    w.motorWorker->magnification = ZH_MAGNIFICATION_HIGH;
    // Gives the 10x field an accepted power to fall back to when 150 is refused.
    w.setAxialPower(80);
    drain(w);
    takeCalls();
    Emitted emitted(w);

    enter(w, "powtxtbox", "150");
    drain(w);
    QCOMPARE(child<QLineEdit>(w, "powtxtbox")->text(), QString("80"));
    QCOMPARE(child<QLabel>(w, "lblOff")->text(), QString("ON"));
    QCOMPARE(takeCalls(), QStringList());

    enter(w, "powtxtbox_2", "40");
    enter(w, "powtxtbox_2", "101");
    drain(w);
    // 40 is taken and 101 refused, so the field shows 40 again. Both power fields drive axial
    // channel 1, but they keep separate values, and the 10x field stays at 80.
    QCOMPARE(child<QLineEdit>(w, "powtxtbox_2")->text(), QString("40"));
    QCOMPARE(child<QLineEdit>(w, "powtxtbox")->text(), QString("80"));
    QCOMPARE(w.axialPower2x, 40);
    QCOMPARE(takeCalls(), QStringList{"setAxialPWM(motor, 1, 40)"});
    QCOMPARE(emitted.take(), QStringList{"power2x 40"});

    enter(w, "intensitytxtbox", "70");
    // This field refuses 81 although the power fields go up to 100.
    enter(w, "intensitytxtbox", "81");
    QCOMPARE(child<QLineEdit>(w, "intensitytxtbox")->text(), QString("70"));
    enter(w, "intensitytxtbox", "-1");
    QCOMPARE(child<QLineEdit>(w, "intensitytxtbox")->text(), QString("70"));
    QCOMPARE(w.intensity, 70);

    // The outer field sets channels 5 and 7 at once; west is channel 2, north 4, east 6, south 8
    // and inner 3. Here "-5", "x" and "abc" each end up as a sent 0.
    enter(w, "outertxtbox", "35");
    enter(w, "westtxtbox", "-5");
    enter(w, "northtxtbox", "12");
    enter(w, "easttxtbox", "x");
    enter(w, "southtxtbox", "8");
    enter(w, "innertxtbox", "abc");
    drain(w);
    QCOMPARE(takeCalls(), (QStringList{"setRingLight(motor, 5, 35)", "setRingLight(motor, 7, 35)",
                                       "setRingLight(motor, 2, 0)", "setRingLight(motor, 4, 12)",
                                       "setRingLight(motor, 6, 0)", "setRingLight(motor, 8, 8)",
                                       "setRingLight(motor, 3, 0)"}));

    // The signed fields take 0 to 100 only and show the last taken value.
    auto* center = child<QLineEdit>(w, "centertxtbox");
    enter(w, "centertxtbox", "-5");
    QCOMPARE(center->text(), QString("0"));
    enter(w, "centertxtbox", "20");
    enter(w, "centertxtbox", "101");
    QCOMPARE(center->text(), QString("20"));
    // Unlike the west field, this one refuses a negative number: it goes back to 35 and sends
    // nothing to channels 5 and 7.
    enter(w, "outertxtbox", "-5");
    QCOMPARE(child<QLineEdit>(w, "outertxtbox")->text(), QString("35"));
    drain(w);
    QCOMPARE(takeCalls(), QStringList{"setRingLight(motor, 1, 20)"});
    QCOMPARE(emitted.take(), QStringList()); // the ring fields emit nothing
    // The fields send their levels without storing them, so the array that setRingLightLevel()
    // fills is still all zero.
    QCOMPARE(w.ringLightLevels, (std::array<int, 8>{}));
}

void MotorControlWinTest::jogsAndHoming()
{
    MotorControlWin w;
    // Not connected: no move; the display shows the worker's last value.
    w.motorWorker->panPosition = 4.5f;
    child<QDoubleSpinBox>(w, "xStepsBox")->setValue(1.5);
    child<talButton>(w, "g_XY_LEFT")->click();
    drain(w);
    QCOMPARE(takeCalls(), QStringList());
    QCOMPARE(child<QLabel>(w, "lblXPos")->text(), QString("X = 4.5"));

    connectWindow(w);
    Emitted emitted(w);
    w.motorWorker->magnification = ZH_MAGNIFICATION_LOW;
    // A distance of 0 ends a pan or scan jog before the position is even queried.
    w.panLeft(0);
    w.scanUp(0);
    drain(w);
    QCOMPARE(takeCalls(), QStringList());

    // The position queries run here at once, the moves on the worker's thread.
    hold(w);
    child<talButton>(w, "g_XY_LEFT")->click();
    // The pan position is asked for twice, and no move appears yet because the worker is held.
    QCOMPARE(takeCalls(), (QStringList{"getPanPosition(motor)", "getPanPosition(motor)"}));
    release();
    drain(w);
    // The answer 10 minus the step of 1.5 gives 8.5. The low magnification centre follows the
    // target, while the display shows the queried 10.
    QCOMPARE(takeCalls(), QStringList{"setPanPosition(motor, 8.5)"});
    QCOMPARE(w.panCenterLowMag, 8.5f);
    QCOMPARE(child<QLabel>(w, "lblXPos")->text(), QString("X = 10"));
    QCOMPARE(emitted.take(), QStringList{"pan move"});

    w.motorWorker->magnification = ZH_MAGNIFICATION_HIGH;
    child<QDoubleSpinBox>(w, "yStepsBox")->setValue(0.25);
    hold(w);
    child<talButton>(w, "g_XY_DOWN")->click();
    // Focus differs from pan and scan: a distance of 0 still queries the position and sends a move
    // to it, 10 + 0 = 10.
    w.focusUp(0);
    QCOMPARE(takeCalls(), (QStringList{"getScanPosition(motor)", "getScanPosition(motor)", "getFocusPosition(motor)"}));
    release();
    drain(w);
    QCOMPARE(takeCalls(), (QStringList{"setScanPosition(motor, 9.75)", "setFocusPosition(motor, 10)"}));
    // 10 - 0.25 = 9.75, stored for high magnification because that is what the worker is set to
    // now.
    QCOMPARE(w.scanCenterHighMag, 9.75f);
    QCOMPARE(w.getScanCenter(), 9.75f);

    w.setPanPosition(31.0f, 1);
    QCOMPARE(takeCalls(), QStringList{"setPanPosition(motor, 31)"}); // a direct move has ended on return
    QCOMPARE(w.panCenterHighMag, 31.0f);
    QCOMPARE(w.getPanCenter(), 31.0f);

    // One at a time: the worker keeps one home axis.
    for (const char* home : {"g_X_HOME", "g_Y_HOME", "g_Z_HOME"}) {
        // Waiting after each click matters: a second click before the worker has run would
        // overwrite the axis of the first.
        child<talButton>(w, home)->click();
        drain(w);
    }
    QCOMPARE(takeCalls(), (QStringList{"goHome(motor, 2)", "goHome(motor, 1)", "goHome(motor, 0)"}));
    QVERIFY(emitted.take().contains("pan home"));

    // The connection is still up, so the button has nothing to do and the library sees no new
    // attempt.
    child<talButton>(w, "reconnectBtn")->click();
    drain(w);
    QCOMPARE(takeCalls(), QStringList());

    w.saveFocusPosition(1.75f);
    QCOMPARE(w.focusPositionHighMag, 1.75f);
    w.slotMotorConnected(false);
    // Without a connection the getter answers 0, although 31 was stored as the high magnification
    // centre above.
    QCOMPARE(w.getPanCenter(), 0.0f);
}

// The focus step selects one of three speed tables: 0.5 goes with the coarse table 0, 0.05 with
// the medium table 1 and 0.005 with the fine table 2. After a choice the table is read back, and
// the marks follow that answer.
void MotorControlWinTest::focusTableChoice()
{
    MotorControlWin w;
    QVERIFY(child<QLabel>(w, "lblMedium")->property("selected").toBool()); // the worker starts with table 1
    connectWindow(w);
    w.showFocusSpeedIndex();
    QVERIFY(child<QLabel>(w, "lblCoarse")->property("selected").toBool());
    auto* box = child<QDoubleSpinBox>(w, "zStepsBox");
    // Settles the box on a coarse step first; the calls this causes are discarded.
    box->setValue(0.5);
    takeCalls();

    box->setValue(0.6);
    QCOMPARE(takeCalls(), QStringList{"getFocusSpeedIndex(motor)"}); // a marked table is not sent again
    QVERIFY(child<QLabel>(w, "lblCoarse")->property("selected").toBool());

    // The answer is changed before the step, because the window reads the table back right after
    // sending it. An old answer of 0 would put the mark back on coarse.
    standin::setAnswers(1, 10.0f, "");
    box->setValue(0.05);
    QCOMPARE(takeCalls(), (QStringList{"setFocusSpeedIndex(motor, 1)", "getFocusSpeedIndex(motor)"}));
    QVERIFY(child<QLabel>(w, "lblMedium")->property("selected").toBool());

    standin::setAnswers(2, 10.0f, "");
    box->setValue(0.005);
    QCOMPARE(takeCalls(), (QStringList{"setFocusSpeedIndex(motor, 2)", "getFocusSpeedIndex(motor)"}));
    QVERIFY(child<QLabel>(w, "lblFine")->property("selected").toBool());
    QCOMPARE(child<QLabel>(w, "lblFine")->styleSheet(), QString("QLabel { color: #ffff00 }"));

    // The table marks follow the worker's table.
    standin::setAnswers(1, 10.0f, "");
    w.showFocusSpeedIndex();
    for (const char* name : {"lblCoarse", "lblMedium", "lblFine"}) {
        const bool marked = QByteArray(name) == "lblMedium";
        QCOMPARE(child<QLabel>(w, name)->property("selected").toBool(), marked);
        QCOMPARE(child<QLabel>(w, name)->styleSheet(),
                 QString("QLabel { color: %1 }").arg(marked ? "#ffff00" : "#ffffff"));
    }
    // Not connected: no table is sent; the worker still reads its table.
    w.slotMotorConnected(false);
    takeCalls();
    box->setValue(0.3);
    // The absence of setFocusSpeedIndex is the point here: 0.3 calls for another table than the
    // marked one.
    QCOMPARE(takeCalls(), QStringList{"getFocusSpeedIndex(motor)"});
}

// The three focus speeds travel in one call, so changing one field sends the other two again with
// their current values.
void MotorControlWinTest::speedFields()
{
    MotorControlWin w;
    QCOMPARE(w.focusSpeedCoarse, 1000);
    QCOMPARE(w.focusSpeedMedium, 100);
    QCOMPARE(w.focusSpeedFine, 10);
    enter(w, "coarse_init", "1500.7");
    QCOMPARE(takeCalls(), QStringList()); // nothing without a connection
    QCOMPARE(w.focusSpeedCoarse, 1000);

    connectWindow(w);
    enter(w, "coarse_init", "1500.7");
    // The fraction is cut off and not rounded: 1500.7 is sent as 1500.
    QCOMPARE(takeCalls(), QStringList{"setFocusMoveSpeeds(motor, 1500, 100, 10)"});
    w.setFineSpeedText("12");
    // Calls the handler directly, as the text was set through the window's own setter and no key
    // was pressed.
    w.on_fine_init_returnPressed();
    QCOMPARE(takeCalls(), QStringList{"setFocusMoveSpeeds(motor, 1500, 100, 12)"});
    QCOMPARE(w.focusSpeedFine, 12);

    Emitted emitted(w);
    // This request goes through the worker, hence the drain(), unlike the focus speeds above,
    // whose call is logged on return.
    w.setScanMoveSpeed(250.0f);
    drain(w);
    QCOMPARE(takeCalls(), QStringList{"setScanMoveSpeed(motor, 250)"});
    QCOMPARE(emitted.take(), QStringList{"speed"});
    w.setFocusSpeed(2);
    drain(w);
    QCOMPARE(takeCalls(), QStringList{"setFocusSpeedIndex(motor, 2)"});
}

// Covers the operations that query a value and show it. Numbers appear with six significant
// digits, so 12.3456789 reads 12.3457.
void MotorControlWinTest::refreshOperations()
{
    MotorControlWin w;
    standin::setAnswers(0, 12.3456789f, "");
    w.showPanMoveSpeed();
    QCOMPARE(child<QLineEdit>(w, "x_init")->text(), QString("1000")); // not refreshed without a connection
    w.controllerAddress = "127.0.0.1";
    w.connectController();
    QTRY_VERIFY(w.connected);
    takeCalls();

    w.showPanPosition();
    w.showScanMoveSpeed();
    w.showPanMinDistance();
    w.showFocusSpeed(1);
    w.showFocusMinDistance(2);
    // There is no focus table 3: nothing is queried, and the fine field keeps its 10.
    w.showFocusSpeed(3);
    QCOMPARE(takeCalls(), (QStringList{"getPanPosition(motor)", "getScanMoveSpeed(motor)", "getPanMinDistance(motor)",
                                       "getFocusSpeed(motor, 1)", "getFocusMinDistance(motor, 2)"}));
    QCOMPARE(child<QLabel>(w, "lblXPos")->text(), QString("X = 12.3457"));
    QCOMPARE(child<QLineEdit>(w, "y_init")->text(), QString("12.3457"));
    QCOMPARE(child<QLabel>(w, "x_min")->text(), QString("12.3457"));
    QCOMPARE(child<QLineEdit>(w, "medium_init")->text(), QString("12.3457"));
    QCOMPARE(child<QLabel>(w, "finemin")->text(), QString("12.3457"));
    QCOMPARE(child<QLineEdit>(w, "fine_init")->text(), QString("10"));

    // The page follows the worker's magnification and runs the switch.
    Emitted emitted(w);
    auto* tabs = child<QTabWidget>(w, "magTabWid");
    w.motorWorker->magnification = ZH_MAGNIFICATION_LOW;
    // Turning the page runs the same switch as a click on the tab, hence the magnification signal.
    w.showMagnification();
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(emitted.take().contains("magnification 1"));
    w.setMagnificationTab(1);
    QCOMPARE(emitted.take(), QStringList()); // the page shown already
    w.setMagnificationTab(0);
    QCOMPARE(w.getMagnification(), 0);

    // The page change above has queued a whole preset; it has to run and be discarded before the
    // mirror call can be checked alone.
    drain(w);
    takeCalls();
    w.flipMagnificationMirror(false);
    drain(w);
    // The argument false means low magnification here, which the library receives as 1.
    QCOMPARE(takeCalls(), QStringList{"setMagnificationMirror(motor, 1)"});
    w.closeConnection();
    drain(w);
    QCOMPARE(takeCalls(), QStringList{"closeConnection(motor)"});
}

void MotorControlWinTest::form()
{
    MotorControlWin w;
    QCOMPARE(w.objectName(), QString("MotorControlWin"));
    QCOMPARE(w.windowTitle(), QString("Motor Control"));
    QCOMPARE(w.size(), QSize(1150, 788));
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(w.windowFlags() & Qt::SubWindow);
    // isHidden() works on a window that is not shown yet and tells that these widgets were hidden
    // on purpose.
    for (const char* name : {"lblIntensity", "intensitytxtbox", "lblIntPercent"})
        QVERIFY2(child<QWidget>(w, name)->isHidden(), name);
    for (const char* name : {"closeBtn", "g_XY_LEFT", "g_XY_RIGHT", "g_X_HOME", "g_XY_UP", "g_XY_DOWN", "g_Y_HOME",
                             "g_Z_UP", "g_Z_DOWN", "g_Z_HOME"})
        QVERIFY2(!child<talButton>(w, name)->offImage().isNull(), name);
    QCOMPARE(child<talButton>(w, "g_Z_HOME")->focusPolicy(), Qt::NoFocus);
    for (const char* name : {"lblCenter", "lblInner", "lblOuter", "lblNorth", "lblEast", "lblSouth", "lblWest"})
        QVERIFY2(!child<QLabel>(w, name)->pixmap(Qt::ReturnByValue).isNull(), name);
    QVERIFY(child<QLineEdit>(w, "powtxtbox")->validator());
    QCOMPARE(child<QLineEdit>(w, "powtxtbox_2")->maxLength(), 3);
    QVERIFY(!child<QLineEdit>(w, "x_init")->isEnabled());
    auto* z = child<QDoubleSpinBox>(w, "zStepsBox");
    // The least step stays above 0, so a step from this box is not caught by the zero rule of the
    // pan and scan jogs.
    QCOMPARE(z->minimum(), 0.002);
    QCOMPARE(z->maximum(), 40.0);
    QCOMPARE(z->value(), 0.01);
    auto* tabs = child<QTabWidget>(w, "magTabWid");
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabText(0), QString("10x"));
    QCOMPARE(tabs->tabText(1), QString("2x"));
    QCOMPARE(child<QLabel>(w, "lblXPos")->font().pointSize(), 20);
    QCOMPARE(child<QLabel>(w, "label")->font().pointSize(), 18);
    QCOMPARE(child<QLabel>(w, "lblMedium")->styleSheet(), QString("QLabel { color: #ffff00 }"));

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy closed(&w, &MotorControlWin::sigCloseWin);
    child<talButton>(w, "closeBtn")->click();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w.isVisible());
}

// Reads settings three times: from a name this test does not write, from a file it writes itself,
// and from a path that cannot be opened.
void MotorControlWinTest::adapterFile()
{
    MotorControlWin w;
    // 9 is none of the expected results, so the checks on these two fields show that the call
    // really wrote them.
    w.focusRef = 9.0f;
    w.panCenterHighMag = 9.0f;
    w.readAdapterSetting("MPOAdapter.json");
    QCOMPARE(w.focusRef, 0.5f);
    QCOMPARE(w.focusStart, 0.5f);
    QCOMPARE(w.focusEnd, 3.5f);
    QCOMPARE(w.panCenterHighMag, 0.0f);

    QVERIFY(QDir().mkpath(g_adaptersDir));
    QFile file(g_adaptersDir + "SimplexAdapter.json");
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The numbers are stored as strings and have to be converted. The high magnification part is
    // left out on purpose, for the check on the missing key below.
    file.write(R"({"AdapterSettings":{"adapters":[{"AF":{"focusRef":"0.8","focusStart":"0.6","focusEnd":"3.1"},
        "lowMag":{"panningCenter":"28.5","scanningCenter":"19"}}]}})");
    // Closing writes the buffered text to disk, so that the window reads the complete file.
    file.close();
    w.panCenterHighMag = 31.0f;
    w.readAdapterSetting("SimplexAdapter.json");
    QCOMPARE(w.focusRef, 0.8f);
    QCOMPARE(w.focusStart, 0.6f);
    QCOMPARE(w.focusEnd, 3.1f);
    QCOMPARE(w.panCenterLowMag, 28.5f);
    QCOMPARE(w.scanCenterLowMag, 19.0f);
    QCOMPARE(w.panCenterHighMag, 31.0f); // a key the file lacks keeps its value

    // A file that cannot be opened changes nothing.
    QVERIFY(QDir().mkpath(g_adaptersDir + "Broken.json"));
    // A directory bears the file's name, which makes opening it fail whatever rights the user has.
    w.readAdapterSetting("Broken.json");
    QCOMPARE(w.focusRef, 0.8f);
    QCOMPARE(w.panCenterHighMag, 31.0f);
}

QTEST_MAIN(MotorControlWinTest)
#include "MotorControlWinTest.moc"
