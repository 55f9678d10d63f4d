// The main window's companion-instrument side in instrument-client mode,
// against the simulated instrument on a loopback port: the REST state
// word, profiles and connector layouts, tip and test information, the pan
// and focus sliders, the link going down and coming back through the serial
// switch-over watcher (with the port and adapter doubles), and the settings
// window's upgrade and diagnostics cycles.

#include "EventWait.h"
#include "Globals.h"
#include "InstrumentApi.h"
#include "InstrumentLinkPanel.h"
#include "MainWindow.h"
#include "ClientThread.h"
#include "CurlCall.h"
#include "MainWindowTestSupport.h"
#include "MicroscopeWin.h"
#include "RavlinAPI.h"
#include "RavlinThread.h"
#include "SerialSwitch.h"
#include "SerialSwitchDoubles.h"
#include "StartupWin.h"
#include "StreamJpeg.h"
#include "restThread.h"
#include "talAnimateButton.h"
#include "talButton.h"
#include "UpgradesFolder.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <memory>

using zh::sim::instrument::InstrumentApi;

namespace {

// The log lines of every thread, for counting what the client was asked.
QMutex g_logLock;
QStringList g_log;
// Qt calls the handler on whichever thread logs, so the append takes the lock. The text goes into
// the list alone; this handler prints nothing.
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker guard(&g_logLock);
    g_log << text;
}
// Matches whole lines, so "invokeSetProfile 0" is not found in a longer line such as
// "invokeSetProfile 07". Callers use it where the full text of the line is known.
int logged(const QString& line)
{
    QMutexLocker guard(&g_logLock);
    return g_log.count(line);
}
// For lines whose tail the test does not know, or to count a request whatever its argument: the
// bare "invokeSetProfile" counts every profile sent since init() emptied the log.
int loggedStartingWith(const QString& prefix)
{
    QMutexLocker guard(&g_logLock);
    int n = 0;
    for (const QString& l : g_log)
        n += l.startsWith(prefix) ? 1 : 0;
    return n;
}

// A slider that tells how many connections its valueChanged(int) has.
class CountingSlider : public QSlider
{
public:
    CountingSlider() : QSlider(Qt::Horizontal) {}
    // QObject::receivers() is protected, which is why the count needs a subclass. It takes the
    // signal in its string form.
    int valueChangedReceivers() const { return receivers(SIGNAL(valueChanged(int))); }
};

// Polls through qWait(), which runs the event loop, so signals queued from the client and watcher
// threads reach the window during the wait. Sleeping here instead would hold up the very change
// being waited for.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (done())
            return true;
        QTest::qWait(5);
    }
    // One last look, for a condition that came true during the final qWait() as the time ran out.
    return done();
}

} // namespace

// QtTest runs init() and cleanup() around each test function and around each data row, so
// stateWord alone builds and tears down the window, client and simulator seven times. Nothing
// carries over except the process-wide globals, which init() sets again.
class MainWindowInstrumentPanelTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<InstrumentApi> sim;
    std::unique_ptr<RavlinAPI> api;
    // A plain pointer: init() creates the client and hands it to startClientThread(), and
    // cleanup() gives both pointers to endClientThread(). Neither is to be used after that.
    RavlinThread* client = nullptr;
    QThread* clientThread = nullptr;
    std::unique_ptr<MainWindow> w;
    // Both sliders belong to the panel widget and so to the window. The pointers dangle once w is
    // reset.
    CountingSlider* pan = nullptr;
    CountingSlider* focus = nullptr;
    std::shared_ptr<PortsDouble> ports;
    std::shared_ptr<AdaptersDouble> adapters;

    // The panel controls the panel builder makes: made here while the window
    // has none. The sliders are always the test's own, which count their
    // connections.
    template <typename W>
    void ensure(W*& member, QWidget* parent)
    {
        if (!member)
            member = new W(parent);
    }
    void makePanel()
    {
        auto* panel = new QWidget(w.get());
        ensure(w->profileCombo, panel);
        ensure(w->connectorCombo, panel);
        w->panSlider = pan = new CountingSlider;
        pan->setParent(panel);
        // The ranges are set before any signal is connected. Raising the focus minimum to 10 moves
        // that slider from 0 to 10, and once connected such a change could go out as a move.
        pan->setRange(0, 300000);
        w->focusSlider = focus = new CountingSlider;
        focus->setParent(panel);
        focus->setRange(10, 270000);
        ensure(w->startTestBtn, panel);
        ensure(w->resultBanner, panel);
        ensure(w->tipNameLabel, panel);
        ensure(w->linkIconLabel, panel);
        ensure(w->assetLabel, panel);
        ensure(w->afBtn, panel);
        ensure(w->newTestBtn, panel);
        ensure(w->printReportBtn, panel);
        for (QLineEdit** e : {&w->customerEdit, &w->testerIdEdit, &w->partNumberEdit, &w->serialNumberEdit,
                              &w->connectorFiberPortEdit, &w->stationEdit})
            ensure(*e, panel);
        ensure(w->notesEdit, panel);
        ensure(w->microscopeToolBtn, panel);
        // setChecked() does nothing on a button that is not checkable, and the settings window
        // test opens and closes the window that way.
        w->microscopeToolBtn->setCheckable(true);
        ensure(w->settingsToolBtn, panel);
        w->settingsToolBtn->setCheckable(true);
        // Comes last, when every control above exists and the sliders in the window's members are
        // the counting ones.
        w->connectInstrumentPanelSignals();
    }

    // Brings the link up through a real exchange with the simulator instead of an emitted signal.
    // Returning only once the state has been requested means the client has begun its follow-up
    // requests, not just had its first answer.
    void startLink()
    {
        client->invokeDateTime();
        QVERIFY(waitUntil([this] { return w->instrumentLink->linkUp(); }));
        QVERIFY(waitUntil([this] { return sim->requestLines().contains("GET /olm/mscope/v1/state"); }));
    }

private slots:
    void initTestCase()
    {
        useFreeWindowPorts();
        // Installed once for the whole run; init() empties the list so that each test counts only
        // its own lines.
        qInstallMessageHandler(captureMessages);
    }

    void init()
    {
        {
            QMutexLocker guard(&g_logLock);
            g_log.clear();
        }
        // These flags are globals that the previous test's client may have changed, so they are
        // set before a new client exists.
        g_ravlinAnnounceLink = true;
        g_ravlinTipsKnown = false;
        g_ravlinReadBack = false;
        QDir().mkpath(g_logsDir);
        ports = std::make_shared<PortsDouble>();
        adapters = std::make_shared<AdaptersDouble>();
        // The doubles go in before the window is built, so that neither the window nor its watcher
        // meets the machine's real ports and adapters.
        zh::platform::setSerialPortLayer(ports);
        zh::platform::setNetworkAdapterLayer(adapters);

        api = std::make_unique<RavlinAPI>(nullptr);
        g_ravlinAPI = api.get();
        sim = std::make_unique<InstrumentApi>();
        // Port 0 lets the system choose a free port; sim->port() then gives the number for the
        // address variable below.
        QVERIFY(sim->listen(0));
        client = new RavlinThread(true);
        // The window hands the client the settings window's address.
        qputenv("ZH_INSTRUMENT_ADDRESS", QString("127.0.0.1:%1").arg(sim->port()).toLatin1());
        // The address variable is already set at this point, and the window is built later, so the
        // client has its thread and global pointer before the window hands it the address.
        clientThread = startClientThread(client);
        g_ravlinThread = client;

        // Set before the window is constructed, so that the constructor already sees
        // instrument-client mode.
        g_instrumentClientMode = true;
        w = std::make_unique<MainWindow>();
        // Shows that the address travelled from the environment through the window to the client.
        // Otherwise later tests would fail with unexplained link timeouts.
        QCOMPARE(client->getBaseUrl(), QString("http://127.0.0.1:%1").arg(sim->port()));
        makePanel();
    }

    void cleanup()
    {
        // The window goes first, while the client, the API object and the doubles it works with
        // still exist. The client's thread ends next, before the simulator it talks to.
        w.reset();
        endClientThread(client, clientThread);
        g_ravlinThread = nullptr;
        sim.reset();
        g_ravlinAPI = nullptr;
        api.reset();
        zh::platform::setSerialPortLayer(nullptr);
        zh::platform::setNetworkAdapterLayer(nullptr);
        // The link-loss test installs a pause function that refers to its own local variables, so
        // it must not outlive that test.
        setSerialSwitchPause(nullptr);
        QDir(g_upgradesDir).removeRecursively();
        // Override cursors form a stack for the whole application. The loop removes each level a
        // test left behind, so that the next one starts with none.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // The rows pin the order of precedence: a lost link beats busy, busy beats an error banner,
    // and a missing tip beats an error. Each of those rows also carries the text or flag of the
    // state that must lose.
    void stateWord_data()
    {
        QTest::addColumn<bool>("linkUp");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("state");
        QTest::newRow("disconnected wins over busy") << false << true << "TEST PASS" << "disconnected";
        QTest::newRow("busy") << true << true << "Inspection Error" << "testing";
        QTest::newRow("error") << true << false << "Inspection Error\nCheck Configuration" << "error";
        QTest::newRow("tested") << true << false << "TEST PASS" << "tested";
        QTest::newRow("idle") << true << false << "" << "idle";
        QTest::newRow("tip before error") << true << false << "No Tip Attached\nError" << "tip";
        QTest::newRow("case-sensitive") << true << false << "test pass, error" << "idle";
    }
    void stateWord()
    {
        QFETCH(bool, linkUp);
        QFETCH(bool, busy);
        QFETCH(QString, banner);
        QFETCH(QString, state);
        // linkUp() gives a reference, so the link state is set directly and none of the work that
        // follows a link report takes place.
        w->instrumentLink->linkUp() = linkUp;
        w->set_startBtn("Testing", Qt::green, busy);
        w->resultBanner->setText(banner);
        QCOMPARE(w->getTestState(), state);
    }

    void stateWordFollowsTheLinkNotTheToolTip()
    {
        // Before the first link report, whatever the icon's (translated) tip says.
        w->linkIconLabel->setToolTip("Getrennt");
        QCOMPARE(w->getTestState(), QString("disconnected"));
        // The client lives in another thread, but the signal is emitted here on the GUI thread, so
        // the window's slot has run by the time emit returns. The checks below can therefore
        // compare at once.
        emit client->sigRavlinConnected(true);
        QCOMPARE(w->getTestState(), QString("idle"));
        QCOMPARE(w->linkIconLabel->toolTip(), QString("Connected"));

        // As the REST thread asks for it: a blocking queued call run on the
        // GUI thread.
        w->resultBanner->setText("TEST FAIL");
        QString word;
        bool restDone = false;
        // A blocking queued call made from the receiver's own thread would deadlock, so it has to
        // come from another one.
        std::unique_ptr<QThread> rest(QThread::create([&] {
            QMetaObject::invokeMethod(w.get(), "getTestState", Qt::BlockingQueuedConnection,
                                      Q_RETURN_ARG(QString, word));
        }));
        // With this object as context, the lambda runs on the GUI thread, so a plain bool is
        // enough.
        connect(rest.get(), &QThread::finished, this, [&] { restDone = true; });
        rest->start();
        // The GUI thread must keep handling events here, because the other thread is blocked until
        // getTestState() has run. Calling wait() at this point would hang both.
        QVERIFY(waitUntil([&] { return restDone; }));
        rest->wait();
        QCOMPARE(word, QString("tested"));
    }

    void stateWordOverTheRestApi()
    {
        const quint16 restPort = freePort();
        // The port has to be in the environment before the server is started.
        qputenv("ZH_REST_PORT", QByteArray::number(restPort));
        w->startRestServer();
        // The server is not necessarily listening when startRestServer() returns; a port other
        // than 0 marks it as ready for requests.
        QTRY_VERIFY(w->restServer->listeningPort != 0);
        auto stateOverCurl = [&] {
            QProcess* curl = zh::test::startCurl(
                this, {QString("http://127.0.0.1:%1/apex/mscope/v1/state").arg(restPort)});
            const QJsonObject reply = QJsonDocument::fromJson(zh::test::finishCurl(curl)).object();
            return reply["result"].toObject()["state"].toString();
        };
        // Busy, but the link has never come up.
        w->set_startBtn("Testing", Qt::green, true);
        QCOMPARE(stateOverCurl(), QString("disconnected"));
        emit client->sigRavlinConnected(true);
        w->resultBanner->setText("TEST PASS");
        // The API answers from the state the window publishes as it changes.
        QTRY_COMPARE(stateOverCurl(), QString("tested"));
    }

    void profilesAndConnectorsSendTheInstrumentsIndex()
    {
        // The second list holds the instrument's own index for each row, as text. "x" is not a
        // number and becomes 0, so the rows map to 3, 0 and 7.
        emit api->sigProfiles({"P3", "Px", "P7"}, {"3", "x", "7"});
        QCOMPARE(w->profileIndexList, (QList<int>{3, 0, 7}));
        QCOMPARE(w->profileCombo->count(), 3);
        QCOMPARE(w->profileCombo->itemText(2), QString("P7"));
        w->setRavlinConnectors({"C1", "C2"}, {"11", "12"});
        QCOMPARE(w->connectorIndexList, (QList<int>{11, 12}));

        // Row 1 is the entry whose index became 0, so 0 is sent: the request carries the stored
        // index and not the row number.
        w->slotProfileChanged(1);
        QCOMPARE(logged("invokeSetProfile 0"), 1);
        // Rows outside the list (the REST API passes any number): nothing sent.
        for (int row : {3, 9, -1})
            w->slotProfileChanged(row);
        // Two connectors give rows 0 and 1, so row 2 is just past the end.
        w->slotConnectorChanged(2);
        QCOMPARE(loggedStartingWith("invokeSetProfile"), 1);
        QCOMPARE(loggedStartingWith("invokeSetConnector"), 0);
        w->slotConnectorChanged(1);
        QCOMPARE(logged("invokeSetConnector 12"), 1);

        // Showing the instrument's choice sends nothing back; the operator's
        // choice afterwards still sends once.
        emit api->sigSelectedProfile("P7");
        QCOMPARE(w->profileCombo->currentText(), QString("P7"));
        emit api->sigSelectedConnector("C2");
        QCOMPARE(w->connectorCombo->currentText(), QString("C2"));
        // Still the single request from row 1 above; selecting "P7" in the combo box added none.
        QCOMPARE(loggedStartingWith("invokeSetProfile"), 1);
        // A combo box emits activated() only for a user's choice, not when code changes the
        // selection, so emitting it stands in for the operator. Row 2 sends 7 and connector row 0
        // sends 11.
        emit w->profileCombo->activated(2);
        emit w->connectorCombo->activated(0);
        QCOMPARE(logged("invokeSetProfile 7"), 1);
        QCOMPARE(logged("invokeSetConnector 11"), 1);
    }

    void slidersShowReadBacksAndMoveForRestPositions()
    {
        // Describes one slider: how a position arrives from the instrument, how one arrives
        // through the REST side, and the start of the log line that a move produces.
        struct Case {
            CountingSlider* slider;
            std::function<void(int)> readBack;
            std::function<void(int)> rest;
            QString move;
        };
        const Case cases[] = {
            {pan, [this](int v) { emit client->sigPanSliderPosition(v); },
             [this](int v) { w->slotPanSliderPosition(v); }, "invokeSetPanPosition %1"},
            {focus, [this](int v) { emit client->sigFocusSliderPosition(v); },
             [this](int v) { w->slotFocusSliderPosition(v); }, "invokeSetFocusPosition %1"},
        };
        for (const Case& c : cases) {
            // The trailing space ends the number, so that a count for 1500 does not also take in
            // 15000.
            auto moves = [&](int v) { return loggedStartingWith(c.move.arg(v) + " "); };
            c.readBack(1500);
            QCOMPARE(c.slider->value(), 1500);
            QCOMPARE(moves(1500), 0);
            c.rest(1600);
            QCOMPARE(c.slider->value(), 1600);
            QCOMPARE(moves(1600), 1);
            // Any mix leaves one connection and one move per value change.
            c.readBack(1700);
            c.rest(1800);
            c.readBack(1900);
            c.readBack(1900);
            c.rest(2000);
            // Setting the value directly acts like the operator dragging the slider. It proves the
            // connection still works after the mix: a lost one would give no move for 2100, a
            // doubled one two.
            c.slider->setValue(2100);
            QCOMPARE(c.slider->valueChangedReceivers(), 1);
            QCOMPARE(moves(1700) + moves(1900), 0);
            QCOMPARE(moves(1800), 1);
            QCOMPARE(moves(2000), 1);
            QCOMPARE(moves(2100), 1);
        }

        // The instrument's pan range clamps the slider without a move.
        emit api->sigSetPanRange(1, 1000);
        QCOMPARE(pan->minimum(), 1);
        QCOMPARE(pan->maximum(), 1000);
        QCOMPARE(pan->value(), 1000);
        QCOMPARE(loggedStartingWith("invokeSetPanPosition 1000 "), 0);
        QCOMPARE(pan->valueChangedReceivers(), 1);
    }

    void readBackDeferredByAWaitIsStillNotSentBack()
    {
        // While the window waits (a capture step), a position read back from
        // the instrument is shown afterwards, and still not sent back as a
        // move; one given through the REST API meanwhile moves once.
        zh::EventWait::waitFor([this](std::function<void()> finish) {
            emit client->sigPanSliderPosition(2500);
            emit client->sigFocusSliderPosition(3500);
            // Still at the starting value: the read-back has been emitted but is held until the
            // wait is over.
            QCOMPARE(pan->value(), 0);
            finish();
        });
        QTRY_COMPARE(pan->value(), 2500);
        QTRY_COMPARE(focus->value(), 3500);
        // Checked only after both sliders show their new positions, since before that a count of
        // zero would prove nothing.
        QCOMPARE(loggedStartingWith("invokeSetPanPosition 2500 "), 0);
        QCOMPARE(loggedStartingWith("invokeSetFocusPosition 3500 "), 0);

        zh::EventWait::waitFor([this](std::function<void()> finish) {
            w->slotPanSliderPosition(2600);
            finish();
        });
        QTRY_COMPARE(pan->value(), 2600);
        QTRY_COMPARE(loggedStartingWith("invokeSetPanPosition 2600 "), 1);
        QCOMPARE(pan->valueChangedReceivers(), 1);
    }

    void tipAndTestInformation()
    {
        w->resultBanner->setText("TEST FAIL");
        // Disabled by hand, so the check below shows that the tip change itself enables the button
        // again.
        w->startTestBtn->setEnabled(false);
        emit api->sigTipChanged("TIP-LC-1");
        QCOMPARE(w->tipNameLabel->text(), QString("TIP-LC-1"));
        QCOMPARE(w->resultBanner->text(), QString());
        QVERIFY(w->resultBanner->styleSheet().contains(g_colorBackground));
        QVERIFY(w->startTestBtn->isEnabled());

        // The order is customer, tester, part number, serial number, connector/fiber/port, station
        // and notes. The line break in the last entry must survive into the notes.
        const QStringList fields{"Cust", "T7", "PN", "SN", "C/F/P", "St", "line 1\nline 2"};
        emit api->sigDUTInfo(fields);
        QCOMPARE(w->getCustomer(), QString("Cust"));
        QCOMPARE(w->getConnectorFiberPort(), QString("C/F/P"));
        QCOMPARE(w->getStation(), QString("St"));
        QCOMPARE(w->getNotes(), QString("line 1\nline 2"));
        // Fewer fields than seven: the rest are emptied, nothing breaks.
        w->slotTestInfo({"Only"});
        QCOMPARE(w->getCustomer(), QString("Only"));
        QCOMPARE(w->getTesterID(), QString());
        // Filled again first, so that clearing has text to remove in all seven fields.
        w->slotTestInfo(fields);
        w->slotTestClear();
        for (const QString& text : {w->getCustomer(), w->getTesterID(), w->getPartNumber(), w->getSerialNumber(),
                                    w->getConnectorFiberPort(), w->getStation(), w->getNotes()})
            QCOMPARE(text, QString());
    }

    void readinessAndAssetInformation()
    {
        // Not ready shows as a faint indicator, alpha 30, with the controls disabled. Going to not
        // ready first makes the later checks for enabled controls meaningful.
        w->enableRavlinState(false);
        QCOMPARE(w->startTestBtn->text(), QString("Start Test"));
        QCOMPARE(w->startTestBtn->indicatorColor.alpha(), 30);
        for (QWidget* c : std::initializer_list<QWidget*>{w->startTestBtn, pan, focus, w->profileCombo,
                                                          w->connectorCombo, w->afBtn, w->newTestBtn,
                                                          w->printReportBtn})
            QVERIFY(!c->isEnabled());
        w->enableRavlinState(true);
        QCOMPARE(w->startTestBtn->indicatorColor, QColor("#42FF42"));
        QVERIFY(!w->startTestBtn->isBusy());
        QVERIFY(pan->isEnabled() && w->printReportBtn->isEnabled());

        emit api->sigAssetInfo("RV-2", "SN9", "3.1");
        QCOMPARE(w->assetLabel->text(), QString("RV-2 - SN9"));
        QCOMPARE(w->microscopeWin->serialNo, QString("SN9"));
        QCOMPARE(w->microscopeWin->swVersion, QString("3.1"));
        // Local mode ignores it.
        g_instrumentClientMode = false;
        w->slotAssetInfo("Other", "X", "1");
        // Put back before the comparison, as a failed QCOMPARE leaves the function at once.
        g_instrumentClientMode = true;
        QCOMPARE(w->assetLabel->text(), QString("RV-2 - SN9"));
    }

    void linkLossStartsTheWatcherOnceAndTheSwitchOverReconnects()
    {
        // A switch device; the adapter appears in the watcher's third round.
        ports->list = {{"Switch (ttyACM0)", "USB\\VID_158E&PID_2005", "/dev/ttyACM0"}};
        const zh::platform::NetworkAdapter wired = wiredAdapter();
        // Only the last of the five answers contains the new adapter, so the watcher has to keep
        // looking instead of succeeding at its first try.
        adapters->fetches = {{wired}, {wired}, {wired}, {wired}, {wired, usbAdapter("127.0.0.3")}};
        std::atomic<bool> gateOpen{false};
        // Replaces the watcher's timed pause with a gate. The watcher stays in its pause until the
        // test opens it, so the checks made during the outage do not depend on timing. The flag is
        // atomic because another thread reads it.
        setSerialSwitchPause([&](int) {
            while (!gateOpen)
                QThread::msleep(5);
        });

        // Shown by hand so that hiding it can be seen as an effect of the connection.
        w->startupWin->show();
        startLink();
        QCOMPARE(logged("startStreamJpeg"), 1);
        QVERIFY(!w->startupWin->isVisible());
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        QCOMPARE(w->microscopeWin->ui.lblStatus->text(), QString("Connected"));
        QCOMPARE(w->getTestState(), QString("idle"));

        // The instrument stops answering during an upgrade.
        w->microscopeWin->upgradeInProgress = true;
        // The simulator counts requests, so closing at the count plus one drops the very next
        // request the client makes.
        const int before = sim->requestLines().size();
        sim->setCloseAtRequest(before + 1);
        QVERIFY(waitUntil([this] { return !w->instrumentLink->linkUp(); }));
        QCOMPARE(w->linkIconLabel->toolTip(), QString("Disconnected"));
        QCOMPARE(w->getTestState(), QString("disconnected"));
        QVERIFY(!pan->isEnabled());
        QCOMPARE(w->microscopeWin->ui.lblNewVersion->text(), QString("Upgrade Failed"));
        // The watcher logs its start from its own thread, a moment after it runs.
        QVERIFY(waitUntil([this] { return w->comPortThread.isRunning() && logged("ComPort_Thread started") == 1; }));

        // A second loss while the watcher still waits does not start another.
        emit client->sigRavlinConnected(false);
        // The watcher's thread is still held at the gate, so a count of one means the second
        // report found it running and left it alone.
        QCOMPARE(logged("ComPort_Thread started"), 1);

        sim->setCloseAtRequest(0);
        // Marks where the reconnection's requests begin. The asset request looked for below must
        // come after this point, not from the first connection.
        const int lostAt = sim->requestLines().size();
        gateOpen = true;
        QVERIFY(waitUntil([this] { return w->instrumentLink->linkUp(); }));
        // The pause function uses gateOpen by reference, so the watcher has to finish before this
        // function returns.
        QVERIFY(w->comPortThread.wait(5000));
        QCOMPARE(logged("ComPort_Thread started"), 1);
        QCOMPARE(logged("slotComPortSwitchOver"), 1);
        // Three writes, in step with the adapter turning up in the third round.
        QCOMPARE(ports->writes(), 3);
        QVERIFY(sim->requestLines().mid(lostAt).contains("GET /olm/assetInfo"));
        QCOMPARE(w->linkIconLabel->toolTip(), QString("Connected"));
        // The stream was started at the first connection only.
        QCOMPARE(logged("startStreamJpeg"), 1);
    }

    void closingWhileTheWatcherWaitsEndsPromptly()
    {
        // Real 1 s pauses; the adapter never appears.
        adapters->fetches = {{wiredAdapter()}};
        w->slotRavlinConnected(false);
        QVERIFY(w->comPortThread.isRunning());
        // Gives the watcher time to get into a pause, so that the window is destroyed in the
        // middle of one.
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        w.reset();
        // The limit leaves room for one pause of a second to run out, but not for several rounds.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }

    void upgradeSendsTheOfferedPackage()
    {
        // The simulator reports software 2.4.1; the first file in name order
        // is no package and the 2.4.1 package is the installed one.
        QVERIFY(makeUpgradesFolder({"aaa_notes.txt", "fw_2.4.1.zip", "fw_2.5.0.zip"}));
        // The folder is filled before the link comes up, because the offer is already on the label
        // when startLink() returns.
        startLink();
        MicroscopeWin* m = w->microscopeWin;
        QCOMPARE(m->ui.lblSWVersion->text(), QString("2.4.1"));
        QCOMPARE(m->ui.lblNewVersion->text(), QString("Version 2.5.0 available"));
        // Every progress report, however fast they follow one another.
        QStringList progress;
        // Each report is recorded as it arrives, since polling the label could miss a short-lived
        // text such as the 50 % step. Queuing to the window's object has the label read on the GUI
        // thread.
        QObject::connect(g_ravlinAPI, &RavlinAPI::sigFirmWareProgress, m,
                         [&](int) { progress << m->ui.lblNewVersion->text(); }, Qt::QueuedConnection);
        QTest::mouseClick(m->ui.upgradeBtn, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m->ui.lblNewVersion->text() == "Installation complete"; }));
        QCOMPARE(sim->lastUploadName(), QString("fw_2.5.0.zip"));
        QVERIFY(sim->requestLines().contains("POST /api/firmware/v1/upgrade/fw_2.5.0.zip"));
        QVERIFY(progress.contains("Installing 50 % complete"));
        QVERIFY(!m->upgradeInProgress);
        QVERIFY(!m->ui.upgradeBtn->isEnabled() && m->ui.downloadBtn->isEnabled());
    }

    void upgradeWithoutAnOfferSendsNothing()
    {
        QVERIFY(makeUpgradesFolder({"readme.txt"}));
        startLink();
        MicroscopeWin* m = w->microscopeWin;
        QVERIFY(!m->ui.upgradeBtn->isEnabled());
        // Pressed all the same (the folder emptied after the offer, say).
        m->slotStartUpgrade();
        // The slot was called directly because a click on a disabled button has no effect. The
        // slot itself must therefore notice that there is no package, send nothing and leave the
        // window usable.
        QCOMPARE(loggedStartingWith("invokeUpgradeRavlin"), 0);
        QVERIFY(!m->upgradeInProgress);
        QVERIFY(m->ui.pbClose->isEnabled() && m->ui.downloadBtn->isEnabled());
        QCOMPARE(m->ui.lblErrorMsg->text(), QString("No firmware package to install"));
        QVERIFY(!QApplication::overrideCursor());
    }

    void diagnosticsDownloadEndsInTheSettingsWindow()
    {
        startLink();
        MicroscopeWin* m = w->microscopeWin;
        QTest::mouseClick(m->ui.downloadBtn, Qt::LeftButton);
        // The click sets the wait cursor before it returns; the download itself goes on in the
        // background.
        QVERIFY(QApplication::overrideCursor());
        // Allows 20 seconds, twice the usual limit, for the whole diagnostics cycle.
        QVERIFY(waitUntil([&] { return m->ui.lblErrorMsg->text().startsWith("Downloaded files"); }, 20000));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(m->ui.pbClose->isEnabled() && m->ui.downloadBtn->isEnabled());
        QVERIFY(QFile::exists(g_logsDir + "olm.diag"));
    }

    void settingsWindowOpensForTheLinkState()
    {
        // Checked first, to show that choosing the microscope button releases the settings button.
        w->settingsToolBtn->setChecked(true);
        w->microscopeToolBtn->setChecked(true);
        QVERIFY(!w->settingsToolBtn->isChecked());
        QVERIFY(w->microscopeWin->isVisible());
        QCOMPARE(w->microscopeWin->ui.lblStatus->text(), QString("Disconnected"));
        w->microscopeToolBtn->setChecked(false);
        QVERIFY(!w->microscopeWin->isVisible());
        // Opens the window without its button, so that the button is next checked while the window
        // is already visible. Closing from inside the window must then release the button too.
        w->microscopeWin->show();
        w->microscopeToolBtn->setChecked(true);
        QTest::mouseClick(w->microscopeWin->ui.pbClose, Qt::LeftButton);
        QVERIFY(!w->microscopeWin->isVisible());
        QVERIFY(!w->microscopeToolBtn->isChecked());
    }

    void setPcAddressReachesTheSettingsWindow()
    {
        w->setPcAddress("127.0.0.3");
        // The address is compared after a status update with the link down, so it has to show even
        // without a connection.
        w->microscopeWin->updateStatus(false);
        QCOMPARE(w->microscopeWin->ui.lblAddr->text(), QString("127.0.0.3"));
    }
};

// Creates the QApplication that the widgets need and runs the private slots as tests. The
// generated moc file is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(MainWindowInstrumentPanelTest)
#include "MainWindowInstrumentPanelTest.moc"
