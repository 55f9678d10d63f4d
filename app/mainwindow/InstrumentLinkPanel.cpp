// The companion-instrument panel (see InstrumentLinkPanel.h), and the main
// window's slots of the panel, which forward here.

#include "InstrumentLinkPanel.h"

#include "MainWindow.h"

#include "EventWait.h"
#include "Globals.h"
#include "MicroscopeWin.h"
#include "RavlinAPI.h"
#include "RavlinThread.h"
#include "StartupWin.h"
#include "StreamJpeg.h"
#include "talAnimateButton.h"

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Gives one number per text in the same order, so a position in the result is also a row of the
// combo box filled beside it: "3", "x", "7" become 3, 0, 7. Dropping a bad text instead would
// shift the rows after it.
QList<int> toIndexList(const QStringList& indices)
{
    QList<int> list;
    for (const QString& text : indices)
        list << text.toInt(nullptr, 10); // a text that is no number gives 0
    return list;
}

// The pause between a failed request and the next try while the link is
// down.
constexpr int kInstrumentRetryMs = 2000;

// Start Test while the instrument is not ready.
QColor dimmedStartColour()
{
    // The same green as the ready colour #42FF42 (66, 255, 66), at an alpha of 30 out of 255.
    QColor colour(66, 255, 66);
    colour.setAlpha(30);
    return colour;
}

// The REST API passes any whole number as the row: one outside the list is
// ignored (logged).
bool rowInList(const QList<int>& indices, int row, const char* slot)
{
    // With three entries the rows 0 to 2 pass, while -1 and 3 are logged and refused. Callers test
    // this before they use at(), which must not be given a row outside the list.
    if (row >= 0 && row < indices.size())
        return true;
    qWarning().noquote() << slot << "row" << row << "is outside the" << indices.size() << "entries; nothing sent";
    return false;
}

// Replaces the entries. The window listens to activated, which a combo box emits for a user's
// choice and not for clear or addItems, so refilling sends no request to the instrument.
void refill(QComboBox* combo, const QStringList& names)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItems(names);
}

} // namespace

// Keeps a reference to the window and looks its controls up at each use, so the window must
// outlive the panel, and controls built later are still found.
InstrumentLinkPanel::InstrumentLinkPanel(MainWindow& window) : w(window) {}

QString InstrumentLinkPanel::useAddress()
{
    const QString asRead = m_address;
    if (!m_address.startsWith("http://"))
        m_address.prepend("http://");
    if (g_ravlinThread)
        g_ravlinThread->setBaseUrl(m_address);
    return asRead.section(':', 0, 0);
}

// The tests run in order of precedence and the first match wins: a lost link hides a running test,
// and a running test hides whatever the banner still says.
QString InstrumentLinkPanel::testState() const
{
    // The link flag, not the (translated) tool tip of the connection icon.
    if (!m_linkUp)
        return "disconnected";
    if (w.startTestBtn && w.startTestBtn->isBusy())
        return "testing";
    // The matches are case-sensitive pieces of the banner's source text, so rewording a banner can
    // change the word returned here. A text holding both "Error" and "TEST" gives "error", since
    // that test comes first.
    const QString banner = w.verdictBanner.sourceText();
    if (banner.contains("No Tip Attached"))
        return "tip";
    if (banner.contains("Error"))
        return "error";
    if (banner.contains("TEST"))
        return "tested";
    return "idle";
}

// Objects that are null at this moment are skipped, and a later call picks them up once they
// exist. The unique connection type turns the repeats for the others into no-ops. It needs a
// member function as the slot, since Qt cannot recognise a repeated lambda.
void InstrumentLinkPanel::connectSignals()
{
    const auto unique = Qt::UniqueConnection;
    MainWindow* const window = &w;
    if (RavlinAPI* api = g_ravlinAPI) {
        QObject::connect(api, &RavlinAPI::sigTipChanged, window, &MainWindow::slotTipChanged, unique);
        QObject::connect(api, &RavlinAPI::sigProfiles, window, &MainWindow::setRavlinProfiles, unique);
        QObject::connect(api, &RavlinAPI::sigSelectedProfile, window, &MainWindow::slotSelectedProfile, unique);
        QObject::connect(api, &RavlinAPI::sigConnectors, window, &MainWindow::setRavlinConnectors, unique);
        QObject::connect(api, &RavlinAPI::sigSelectedConnector, window, &MainWindow::slotSelectedConnector, unique);
        QObject::connect(api, &RavlinAPI::sigSetPanRange, window, &MainWindow::slotSetPanRange, unique);
        QObject::connect(api, &RavlinAPI::sigAssetInfo, window, &MainWindow::slotAssetInfo, unique);
        // This signal goes straight to the settings window and not through a slot of the main
        // window, so both the instrument model and the settings window must exist.
        if (w.microscopeWin)
            QObject::connect(api, &RavlinAPI::sigFirmWareProgress, w.microscopeWin,
                             &MicroscopeWin::slotFirmWareProgress, unique);
        QObject::connect(api, &RavlinAPI::sigDUTInfo, window, &MainWindow::slotTestInfo, unique);
    }
    if (RavlinThread* client = g_ravlinThread) {
        QObject::connect(client, &RavlinThread::sigPanSliderPosition, window, &MainWindow::slotPanSliderPosition,
                         unique);
        QObject::connect(client, &RavlinThread::sigFocusSliderPosition, window,
                         &MainWindow::slotFocusSliderPosition, unique);
        QObject::connect(client, &RavlinThread::sigRavlinConnected, window, &MainWindow::slotRavlinConnected, unique);
        QObject::connect(client, &RavlinThread::sigFileDownloadComplete, window,
                         &MainWindow::slotFileDownloadComplete, unique);
        QObject::connect(client, &RavlinThread::sigRavlinReady, window, &MainWindow::enableRavlinState, unique);
    }
    QObject::connect(&m_comPortThread, &ComPort_Thread::sigComPortSwitchOver, window,
                     &MainWindow::slotComPortSwitchOver, unique);
    if (MicroscopeWin* settings = w.microscopeWin) {
        QObject::connect(settings, &MicroscopeWin::sigUpgradeRavlin, window, &MainWindow::slotUpgradeRavlin, unique);
        QObject::connect(settings, &MicroscopeWin::sigDiagnosticRavlin, window, &MainWindow::slotDiagnosticRavlin,
                         unique);
        QObject::connect(settings, &MicroscopeWin::sigCloseWin, window, &MainWindow::slotCloseMicroscopeWin, unique);
    }
    // The button is wired in instrument-client mode alone, the same condition that showMicroscope
    // tests again.
    if (w.microscopeToolBtn && g_instrumentClientMode)
        QObject::connect(w.microscopeToolBtn, &QToolButton::toggled, window, &MainWindow::slotShowMicroscope, unique);
    if (w.profileCombo)
        QObject::connect(w.profileCombo, qOverload<int>(&QComboBox::activated), window,
                         &MainWindow::slotProfileChanged, unique);
    if (w.connectorCombo)
        QObject::connect(w.connectorCombo, qOverload<int>(&QComboBox::activated), window,
                         &MainWindow::slotConnectorChanged, unique);
    // valueChanged is also emitted when code moves the slider, unlike activated of the combo
    // boxes. That is why positions read back from the instrument have to go through changeQuietly.
    if (w.panSlider)
        QObject::connect(w.panSlider, &QSlider::valueChanged, window, &MainWindow::slotPanSliderReleased, unique);
    if (w.focusSlider)
        QObject::connect(w.focusSlider, &QSlider::valueChanged, window, &MainWindow::slotFocusSliderReleased,
                         unique);
}

namespace {

// Runs change on the control with its connections to the window removed,
// then connects signal to slot again (exactly once).
template <typename Control, typename Signal, typename Slot, typename Change>
void changeQuietly(Control* control, Signal signal, MainWindow* window, Slot slot, Change change)
{
    // Removes every connection from the control to the window, not just the one for this signal; a
    // second signal of the same control connected to the window would stay cut off. Other
    // receivers still hear the change. Afterwards the given slot is connected even if it was not
    // before.
    QObject::disconnect(control, nullptr, window, nullptr);
    change();
    QObject::connect(control, signal, window, slot, Qt::UniqueConnection);
}

} // namespace

void InstrumentLinkPanel::clearVerdictBanner()
{
    w.verdictBanner.clearVerdict();
}

// ---- profiles and connector layouts

void InstrumentLinkPanel::setProfiles(const QStringList& names, const QStringList& indices)
{
    // Names and indices are parallel lists: row n of the combo box stands for entry n of the index
    // list. The index list is replaced even when there is no combo box, so a row given to
    // selectProfile can still be resolved.
    qDebug() << "setRavlinProfiles" << names.size();
    refill(w.profileCombo, names);
    m_profileIndexList = toIndexList(indices);
}

// The connector counterpart of setProfiles, with the same pairing of rows and indices.
void InstrumentLinkPanel::setConnectors(const QStringList& names, const QStringList& indices)
{
    qDebug() << "setRavlinConnectors" << names.size();
    refill(w.connectorCombo, names);
    m_connectorIndexList = toIndexList(indices);
}

// The names must have been filled in first: in a combo box that is not editable, setCurrentText
// selects a matching entry and leaves the selection alone when there is none.
void InstrumentLinkPanel::showSelectedProfile(const QString& name)
{
    qDebug() << "slotSelectedProfile" << name;
    if (QComboBox* combo = w.profileCombo)
        changeQuietly(combo, qOverload<int>(&QComboBox::activated), &w, &MainWindow::slotProfileChanged,
                      [&] { combo->setCurrentText(name); });
}

void InstrumentLinkPanel::showSelectedConnector(const QString& name)
{
    qDebug() << "slotSelectedConnector" << name;
    if (QComboBox* combo = w.connectorCombo)
        changeQuietly(combo, qOverload<int>(&QComboBox::activated), &w, &MainWindow::slotConnectorChanged,
                      [&] { combo->setCurrentText(name); });
}

void InstrumentLinkPanel::selectProfile(int row)
{
    // When the call is deferred, the lambda carries the row number and not the instrument's index.
    // The row is therefore checked and translated against the list that is current when the lambda
    // runs.
    if (zh::EventWait::deferredWhileWaiting(&w, [this, row] { selectProfile(row); }))
        return;
    qDebug() << "slotProfileChanged" << row;
    // The instrument is sent its own index and not the row: with the indices 4 and 9, row 1 sends
    // 9. The row is tested first, so a bad one is logged even without a client.
    if (rowInList(m_profileIndexList, row, "slotProfileChanged") && g_ravlinThread)
        g_ravlinThread->invokeSetProfile(m_profileIndexList.at(row));
}

// Works like selectProfile, on the connector list.
void InstrumentLinkPanel::selectConnector(int row)
{
    if (zh::EventWait::deferredWhileWaiting(&w, [this, row] { selectConnector(row); }))
        return;
    qDebug() << "slotConnectorChanged" << row;
    if (rowInList(m_connectorIndexList, row, "slotConnectorChanged") && g_ravlinThread)
        g_ravlinThread->invokeSetConnector(m_connectorIndexList.at(row));
}

// ---- tip and test information

void InstrumentLinkPanel::tipChanged(const QString& partNumber)
{
    qDebug() << "slotTipChanged" << partNumber;
    if (w.tipNameLabel)
        w.tipNameLabel->setText(partNumber);
    // A verdict shown so far belongs to the tip before this one, so it goes together with the old
    // part number.
    clearVerdictBanner();
    if (w.startTestBtn)
        w.startTestBtn->setEnabled(true);
}

// The deferred lambda holds its own copy of the fields, so it does not depend on the caller's list
// staying alive.
void InstrumentLinkPanel::setTestInfo(const QStringList& fields)
{
    // The fields name the capture's files: not changed while it waits.
    if (zh::EventWait::deferredWhileWaiting(&w, [this, fields] { setTestInfo(fields); }))
        return;
    qDebug() << "slotTestInfo" << fields.size();
    w.dut.setFields(CustomerDutFields::fromList(fields));
}

// Clearing is setting an empty list, so it is put off during a wait in the same way as new fields
// are.
void InstrumentLinkPanel::clearTestInfo()
{
    qDebug() << "slotTestClear";
    setTestInfo(QStringList());
}

// ---- link state

void InstrumentLinkPanel::enableState(bool ready)
{
    // Used both by the client's ready signal and by linkChanged. The button returns to its "Start
    // Test" text in either state; the colour and the enabled controls tell the two apart.
    w.set_startBtn(MainWindow::tr("Start Test"), ready ? QColor("#42FF42") : dimmedStartColour(), false);
    w.setTestControlsEnabled(ready);
}

void InstrumentLinkPanel::assetInfo(const QString& model, const QString& serialNo, const QString& swVersion)
{
    if (!g_instrumentClientMode)
        return;
    qDebug() << "slotAssetInfo" << model << serialNo << swVersion;
    if (w.assetLabel)
        w.assetLabel->setText(QString("%1 - %2").arg(model, serialNo));
    // The settings window keeps its own copies in plain members; writing them does not by itself
    // ask it to redraw.
    if (w.microscopeWin) {
        w.microscopeWin->model = model;
        w.microscopeWin->serialNo = serialNo;
        w.microscopeWin->swVersion = swVersion;
    }
}

// Handles both directions of the link. The common steps come first, then a connected report
// returns early and a loss goes on to the recovery. A loss is reported again by every failed
// request, so the steps on that path must bear repetition.
void InstrumentLinkPanel::linkChanged(bool connected)
{
    qDebug() << "slotRavlinConnected" << connected;
    enableState(connected);

    // Set before the rest, since testState, showMicroscope and the pending retry all decide by
    // this flag.
    m_linkUp = connected;
    if (w.linkIconLabel) {
        w.linkIconLabel->setPixmap(QPixmap(connected ? ":/Connected" : ":/Disconnected"));
        w.linkIconLabel->setToolTip(connected ? MainWindow::tr("Connected") : MainWindow::tr("Disconnected"));
    }

    // The live stream is started once in the program's life.
    if (connected && w.streamStartPending) {
        if (w.streamJpeg)
            w.streamJpeg->startStreamJpeg();
        // Cleared after the first connection, with or without a stream object, so a reconnect
        // skips this block.
        w.streamStartPending = false;
    }

    // On a new connection this takes away the link-lost state. On a loss, showLinkLost sets that
    // state further down, so it has to come after this call.
    clearVerdictBanner();

    if (connected) {
        if (w.startupWin)
            w.startupWin->close();
        w.showMaximized();
        if (w.microscopeWin)
            w.microscopeWin->updateStatus(true);
        return;
    }

    if (w.microscopeWin) {
        // A loss during an upgrade is shown as a failure if the client's pending command is
        // NetworkError. In other cases, and without a client, the settings window gets an empty
        // text.
        const bool upgradeLost = w.microscopeWin->upgradeInProgress && g_ravlinThread
            && g_ravlinThread->getPendingCommand() == RavlinThread::NetworkError;
        w.microscopeWin->showDisconnected(upgradeLost ? MainWindow::tr("Upgrade Failed") : QString());
    }
    showLinkLost();
    // A lost link ends the remote test: a waiting REST test run is answered.
    w.releaseRemoteTestWait(MainWindow::tr("Instrument disconnected"));
    // A start while the watcher runs does nothing. The watcher brings back a
    // USB adapter that went away; an instrument that restarted behind the
    // same adapter (or on loopback) is found by asking it again.
    m_comPortThread.start(QThread::InheritPriority);
    scheduleRetry();
}

void InstrumentLinkPanel::showLinkLost()
{
    // What the instrument last told is no longer true.
    if (w.tipNameLabel)
        w.tipNameLabel->clear();
    if (w.assetLabel)
        w.assetLabel->clear();
    w.showRefreshRate("0");
    // The address comes from the client, so it is the one in use, with its prefix; without a
    // client the state is given an empty text.
    const QString address = g_ravlinThread ? g_ravlinThread->getBaseUrl() : QString();
    w.verdictBanner.setVerdict(VerdictBanner::RemoteState::linkLost(address));
}

void InstrumentLinkPanel::scheduleRetry()
{
    // Every failed request reports the loss again, so one pending retry at
    // a time keeps a single request in flight, at most one per pause.
    if (m_retryPending || !g_ravlinThread)
        return;
    // Raised before the timer starts and dropped first thing when it fires. Three losses reported
    // within the 2000 ms thus lead to one request, and the failure of that request can schedule
    // the next.
    m_retryPending = true;
    // The window is the timer's context object, so the lambda is not run once the window has been
    // destroyed.
    QTimer::singleShot(kInstrumentRetryMs, &w, [this] {
        m_retryPending = false;
        // The link may have come back during the pause, for instance through the switch-over
        // watcher; then nothing is asked.
        if (m_linkUp || !g_ravlinThread)
            return;
        qDebug() << "asking the instrument again" << g_ravlinThread->getBaseUrl();
        // The same request as after a switch-over: it resumes the start-up
        // reads (settings, tip, layouts, profiles, positions) when it is
        // answered.
        g_ravlinThread->invokeAssetInfo();
    });
}

// Blocks the calling thread until the watcher has ended, which is short because its signal is the
// last thing it does.
void InstrumentLinkPanel::comPortSwitchOver()
{
    qDebug() << "slotComPortSwitchOver";
    // The watcher returns right after its signal; once it has ended, a quick
    // new loss can start it again (a start while it still runs does nothing).
    m_comPortThread.wait();
    // Asked at once and not through scheduleRetry. A retry that is still pending drops out if the
    // link is up when its pause ends.
    if (g_ravlinThread)
        g_ravlinThread->invokeAssetInfo();
}

// ---- pan and focus

void InstrumentLinkPanel::showSliderPosition(QSlider* slider, void (MainWindow::*move)(int), int steps,
                                         bool fromInstrument)
{
    if (!slider)
        return;
    if (fromInstrument) {
        // A position read back from the instrument: shown, not sent back.
        changeQuietly(slider, &QSlider::valueChanged, &w, move, [&] { slider->setValue(steps); });
    } else {
        // A position given through the REST API: the slider's own change
        // moves the instrument.
        QObject::connect(slider, &QSlider::valueChanged, &w, move, Qt::UniqueConnection);
        // Must follow the connect, or the change would reach nobody. A slider clamps to its range
        // and emits valueChanged for a real change only: with a range of 0 to 1000 and the slider
        // at 300, a request for 1200 sends 1000, and repeating it sends nothing.
        slider->setValue(steps);
    }
}

// Who asked is decided by the calling slot and carried along in the lambda, because the sender is
// no longer known when a deferred call runs.
void InstrumentLinkPanel::showPanPosition(int steps, bool fromInstrument)
{
    if (zh::EventWait::deferredWhileWaiting(
            &w, [this, steps, fromInstrument] { showPanPosition(steps, fromInstrument); }))
        return;
    qDebug() << "slotPanSliderPosition" << steps;
    showSliderPosition(w.panSlider, &MainWindow::slotPanSliderReleased, steps, fromInstrument);
}

// Same path as showPanPosition, with the focus slider and its slot.
void InstrumentLinkPanel::showFocusPosition(int steps, bool fromInstrument)
{
    if (zh::EventWait::deferredWhileWaiting(
            &w, [this, steps, fromInstrument] { showFocusPosition(steps, fromInstrument); }))
        return;
    qDebug() << "slotFocusSliderPosition" << steps;
    showSliderPosition(w.focusSlider, &MainWindow::slotFocusSliderReleased, steps, fromInstrument);
}

void InstrumentLinkPanel::setPanRange(int minimum, int maximum, bool fromInstrument)
{
    qDebug() << "slotSetPanRange" << minimum << maximum;
    QSlider* slider = w.panSlider;
    if (!slider)
        return;
    // Narrowing the range can move the slider, which emits valueChanged. With the slider at 800, a
    // new range of 0 to 500 puts it at 500: quietly if the instrument reported the range,
    // otherwise 500 is also sent to the instrument as a position.
    auto setRange = [&] { slider->setRange(minimum, maximum); };
    if (fromInstrument)
        changeQuietly(slider, &QSlider::valueChanged, &w, &MainWindow::slotPanSliderReleased, setRange);
    else
        setRange();
}

// Reached through the slider's valueChanged, so a drag sends a position at every change while the
// slider has tracking on.
void InstrumentLinkPanel::movePan(int steps)
{
    if (g_ravlinThread)
        g_ravlinThread->invokeSetPanPosition(steps);
}

void InstrumentLinkPanel::moveFocus(int steps)
{
    if (g_ravlinThread)
        g_ravlinThread->invokeSetFocusPosition(steps);
}

// ---- settings window, diagnostics and firmware

void InstrumentLinkPanel::showMicroscope(bool show)
{
    if (!g_instrumentClientMode || !w.microscopeWin)
        return;
    if (!show) {
        w.microscopeWin->close();
        return;
    }
    // Unchecks the other settings button, so that the two are not left checked together.
    if (w.settingsToolBtn)
        w.settingsToolBtn->setChecked(false);
    w.microscopeWin->showStatus(m_linkUp);
}

// Unchecking a checked button emits toggled(false), which comes back as showMicroscope(false) and
// closes the window again. The loop ends there, because setChecked(false) on an unchecked button
// emits nothing.
void InstrumentLinkPanel::microscopeWinClosed()
{
    if (w.microscopeToolBtn)
        w.microscopeToolBtn->setChecked(false);
}

void InstrumentLinkPanel::startDiagnostics()
{
    qDebug() << "slotDiagnosticRavlin";
    // Override cursors form a stack. This push is taken off by diagnosticsDownloaded, so the two
    // calls belong in pairs.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (g_ravlinThread)
        g_ravlinThread->invokeGetDiagnostics();
}

void InstrumentLinkPanel::diagnosticsDownloaded()
{
    qDebug() << "slotFileDownloadComplete";
    if (w.microscopeWin)
        w.microscopeWin->slotFileDownloadComplete();
    QApplication::restoreOverrideCursor();
}

void InstrumentLinkPanel::startUpgrade()
{
    qDebug() << "slotUpgradeRavlin() ...";
    QApplication::setOverrideCursor(Qt::BusyCursor);
    w.set_startBtn(MainWindow::tr("Start Test"), dimmedStartColour(), false);

    // Exactly the package the settings window offered, if it is still there.
    const QString package = w.microscopeWin ? w.microscopeWin->offeredPackage() : QString();
    // Joined without a separator, so the directory text must end with one: "up/" and "a.bin" give
    // "up/a.bin".
    const QString path = g_upgradesDir + package;
    // Without a settings window the name is empty and the upgrade stops here. isFile also turns
    // down a missing path and a directory.
    if (package.isEmpty() || !QFileInfo(path).isFile()) {
        qWarning().noquote() << "slotUpgradeRavlin: no firmware package offered" << package << "- nothing sent";
        // Takes back the busy cursor pushed above, as this exit starts nothing that could do so
        // later.
        QApplication::restoreOverrideCursor();
        if (w.microscopeWin)
            w.microscopeWin->cancelUpgrade(MainWindow::tr("No firmware package to install"));
        return;
    }
    qDebug().noquote() << "slotUpgradeRavlin: uploading" << path;
    if (g_ravlinThread) {
        // The path has to be in place before the upgrade is invoked, which takes no argument of
        // its own.
        g_ravlinThread->setFirmwarePath(path);
        g_ravlinThread->invokeUpgradeRavlin();
    }
}

// ---- the main window's slots and calls of the panel

QString MainWindow::getTestState()
{
    return instrumentLink->testState();
}

void MainWindow::connectInstrumentPanelSignals()
{
    instrumentLink->connectSignals();
}

// True when the running slot was triggered by a signal of the instrument client or model. Outside
// a signal's call sender() is null; testing that first keeps it from matching a global that is
// null too. The answer holds only while the slot runs, so it must be asked there and not in
// deferred code.
bool MainWindow::calledByInstrument() const
{
    const QObject* from = sender();
    return from && (from == static_cast<const QObject*>(g_ravlinThread) || from == static_cast<const QObject*>(g_ravlinAPI));
}

void MainWindow::setRavlinProfiles(QStringList names, QStringList indices)
{
    instrumentLink->setProfiles(names, indices);
}

void MainWindow::setRavlinConnectors(QStringList names, QStringList indices)
{
    instrumentLink->setConnectors(names, indices);
}

void MainWindow::slotSelectedProfile(QString name)
{
    instrumentLink->showSelectedProfile(name);
}

void MainWindow::slotSelectedConnector(QString name)
{
    instrumentLink->showSelectedConnector(name);
}

// Takes a row and not an instrument index; the panel does the translation.
void MainWindow::slotProfileChanged(int row)
{
    instrumentLink->selectProfile(row);
}

void MainWindow::slotConnectorChanged(int row)
{
    instrumentLink->selectConnector(row);
}

void MainWindow::slotTipChanged(QString partNumber)
{
    instrumentLink->tipChanged(partNumber);
}

void MainWindow::slotTestInfo(QStringList fields)
{
    instrumentLink->setTestInfo(fields);
}

void MainWindow::slotTestClear()
{
    instrumentLink->clearTestInfo();
}

void MainWindow::enableRavlinState(bool ready)
{
    instrumentLink->enableState(ready);
}

void MainWindow::slotAssetInfo(QString model, QString serialNo, QString swVersion)
{
    instrumentLink->assetInfo(model, serialNo, swVersion);
}

void MainWindow::slotRavlinConnected(bool connected)
{
    instrumentLink->linkChanged(connected);
}

void MainWindow::slotComPortSwitchOver()
{
    instrumentLink->comPortSwitchOver();
}

void MainWindow::slotPanSliderPosition(int steps)
{
    // The sender is read here, inside the slot, and passed on as a plain bool that survives a
    // deferral.
    instrumentLink->showPanPosition(steps, calledByInstrument());
}

void MainWindow::slotFocusSliderPosition(int steps)
{
    instrumentLink->showFocusPosition(steps, calledByInstrument());
}

void MainWindow::slotSetPanRange(int minimum, int maximum)
{
    instrumentLink->setPanRange(minimum, maximum, calledByInstrument());
}

// Connected to valueChanged, so it runs for changes made by code as well as for those made by
// hand.
void MainWindow::slotPanSliderReleased(int steps)
{
    instrumentLink->movePan(steps);
}

void MainWindow::slotFocusSliderReleased(int steps)
{
    instrumentLink->moveFocus(steps);
}

void MainWindow::slotShowMicroscope(bool show)
{
    instrumentLink->showMicroscope(show);
}

// Keeps the tool button in step when the settings window is closed by itself and not through the
// button.
void MainWindow::slotCloseMicroscopeWin()
{
    instrumentLink->microscopeWinClosed();
}

void MainWindow::slotDiagnosticRavlin()
{
    instrumentLink->startDiagnostics();
}

void MainWindow::slotFileDownloadComplete()
{
    instrumentLink->diagnosticsDownloaded();
}

void MainWindow::slotUpgradeRavlin()
{
    instrumentLink->startUpgrade();
}
