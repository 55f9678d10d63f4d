// Instrument-client mode: the panel and status-bar controls that follow the
// companion instrument (profiles, connector layouts, tip, test information,
// pan and focus), the link state and its recovery through the serial
// switch-over watcher, the state word of the REST API, and the instrument
// settings window with its diagnostics download and firmware upgrade.

#include "MainWindow.h"

#include "EventWait.h"
#include "Globals.h"
#include "MicroscopeWin.h"
#include "RavlinAPI.h"
#include "RavlinThread.h"
#include "StartupWin.h"
#include "StreamJpeg.h"
#include "talAnimateButton.h"
#include "Theme.h"

#include <QApplication>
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
    QColor colour(66, 255, 66);
    colour.setAlpha(30);
    return colour;
}

// The REST API passes any whole number as the row: one outside the list is
// ignored (logged).
bool rowInList(const QList<int>& indices, int row, const char* slot)
{
    if (row >= 0 && row < indices.size())
        return true;
    qWarning().noquote() << slot << "row" << row << "is outside the" << indices.size() << "entries; nothing sent";
    return false;
}

void refill(QComboBox* combo, const QStringList& names)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItems(names);
}

} // namespace

QString MainWindow::getTestState()
{
    // The link flag, not the (translated) tool tip of the connection icon.
    if (!ravlinLinkUp)
        return "disconnected";
    if (startTestBtn && startTestBtn->isBusy())
        return "testing";
    const QString banner = resultBanner ? resultBanner->text() : QString();
    if (banner.contains("No Tip Attached"))
        return "tip";
    if (banner.contains("Error"))
        return "error";
    if (banner.contains("TEST"))
        return "tested";
    return "idle";
}

void MainWindow::connectInstrumentPanelSignals()
{
    const auto unique = Qt::UniqueConnection;
    if (g_ravlinAPI) {
        connect(g_ravlinAPI, SIGNAL(sigTipChanged(QString)), this, SLOT(slotTipChanged(QString)), unique);
        connect(g_ravlinAPI, SIGNAL(sigProfiles(QStringList, QStringList)), this,
                SLOT(setRavlinProfiles(QStringList, QStringList)), unique);
        connect(g_ravlinAPI, SIGNAL(sigSelectedProfile(QString)), this, SLOT(slotSelectedProfile(QString)), unique);
        connect(g_ravlinAPI, SIGNAL(sigConnectors(QStringList, QStringList)), this,
                SLOT(setRavlinConnectors(QStringList, QStringList)), unique);
        connect(g_ravlinAPI, SIGNAL(sigSelectedConnector(QString)), this, SLOT(slotSelectedConnector(QString)),
                unique);
        connect(g_ravlinAPI, SIGNAL(sigSetPanRange(int, int)), this, SLOT(slotSetPanRange(int, int)), unique);
        connect(g_ravlinAPI, SIGNAL(sigAssetInfo(QString, QString, QString)), this,
                SLOT(slotAssetInfo(QString, QString, QString)), unique);
        if (microscopeWin)
            connect(g_ravlinAPI, SIGNAL(sigFirmWareProgress(int)), microscopeWin, SLOT(slotFirmWareProgress(int)),
                    unique);
        connect(g_ravlinAPI, SIGNAL(sigDUTInfo(QStringList)), this, SLOT(slotTestInfo(QStringList)), unique);
    }
    if (g_ravlinThread) {
        connect(g_ravlinThread, SIGNAL(sigPanSliderPosition(int)), this, SLOT(slotPanSliderPosition(int)), unique);
        connect(g_ravlinThread, SIGNAL(sigFocusSliderPosition(int)), this, SLOT(slotFocusSliderPosition(int)),
                unique);
        connect(g_ravlinThread, SIGNAL(sigRavlinConnected(bool)), this, SLOT(slotRavlinConnected(bool)), unique);
        connect(g_ravlinThread, SIGNAL(sigFileDownloadComplete()), this, SLOT(slotFileDownloadComplete()), unique);
        connect(g_ravlinThread, SIGNAL(sigRavlinReady(bool)), this, SLOT(enableRavlinState(bool)), unique);
    }
    connect(&comPortThread, SIGNAL(sigComPortSwitchOver()), this, SLOT(slotComPortSwitchOver()), unique);
    if (microscopeWin) {
        connect(microscopeWin, SIGNAL(sigUpgradeRavlin()), this, SLOT(slotUpgradeRavlin()), unique);
        connect(microscopeWin, SIGNAL(sigDiagnosticRavlin()), this, SLOT(slotDiagnosticRavlin()), unique);
        connect(microscopeWin, SIGNAL(sigCloseWin()), this, SLOT(slotCloseMicroscopeWin()), unique);
    }
    if (microscopeToolBtn && g_instrumentClientMode)
        connect(microscopeToolBtn, SIGNAL(toggled(bool)), this, SLOT(slotShowMicroscope(bool)), unique);
    if (profileCombo)
        connect(profileCombo, SIGNAL(activated(int)), this, SLOT(slotProfileChanged(int)), unique);
    if (connectorCombo)
        connect(connectorCombo, SIGNAL(activated(int)), this, SLOT(slotConnectorChanged(int)), unique);
    if (panSlider)
        connect(panSlider, SIGNAL(valueChanged(int)), this, SLOT(slotPanSliderReleased(int)), unique);
    if (focusSlider)
        connect(focusSlider, SIGNAL(valueChanged(int)), this, SLOT(slotFocusSliderReleased(int)), unique);
}

bool MainWindow::calledByInstrument() const
{
    const QObject* from = sender();
    return from && (from == static_cast<const QObject*>(g_ravlinThread) || from == static_cast<const QObject*>(g_ravlinAPI));
}

void MainWindow::changeQuietly(QObject* control, const char* signal, const char* slot,
                               const std::function<void()>& change)
{
    disconnect(control, nullptr, this, nullptr);
    change();
    connect(control, signal, this, slot, Qt::UniqueConnection);
}

void MainWindow::clearVerdictBanner()
{
    if (!resultBanner)
        return;
    resultBanner->setText(QString());
    resultBanner->setStyleSheet(Theme::idleBanner());
}

// ---- profiles and connector layouts

void MainWindow::setRavlinProfiles(QStringList names, QStringList indices)
{
    qDebug() << "setRavlinProfiles" << names.size();
    refill(profileCombo, names);
    profileIndexList = toIndexList(indices);
}

void MainWindow::setRavlinConnectors(QStringList names, QStringList indices)
{
    qDebug() << "setRavlinConnectors" << names.size();
    refill(connectorCombo, names);
    connectorIndexList = toIndexList(indices);
}

void MainWindow::slotSelectedProfile(QString name)
{
    qDebug() << "slotSelectedProfile" << name;
    if (!profileCombo)
        return;
    changeQuietly(profileCombo, SIGNAL(activated(int)), SLOT(slotProfileChanged(int)),
                  [&] { profileCombo->setCurrentText(name); });
}

void MainWindow::slotSelectedConnector(QString name)
{
    qDebug() << "slotSelectedConnector" << name;
    if (!connectorCombo)
        return;
    changeQuietly(connectorCombo, SIGNAL(activated(int)), SLOT(slotConnectorChanged(int)),
                  [&] { connectorCombo->setCurrentText(name); });
}

void MainWindow::slotProfileChanged(int row)
{
    if (zh::EventWait::deferredWhileWaiting(this, [this, row] { slotProfileChanged(row); }))
        return;
    qDebug() << "slotProfileChanged" << row;
    if (rowInList(profileIndexList, row, "slotProfileChanged") && g_ravlinThread)
        g_ravlinThread->invokeSetProfile(profileIndexList.at(row));
}

void MainWindow::slotConnectorChanged(int row)
{
    if (zh::EventWait::deferredWhileWaiting(this, [this, row] { slotConnectorChanged(row); }))
        return;
    qDebug() << "slotConnectorChanged" << row;
    if (rowInList(connectorIndexList, row, "slotConnectorChanged") && g_ravlinThread)
        g_ravlinThread->invokeSetConnector(connectorIndexList.at(row));
}

// ---- tip and test information

void MainWindow::slotTipChanged(QString partNumber)
{
    qDebug() << "slotTipChanged" << partNumber;
    if (tipNameLabel)
        tipNameLabel->setText(partNumber);
    clearVerdictBanner();
    if (startTestBtn)
        startTestBtn->setEnabled(true);
}

void MainWindow::slotTestInfo(QStringList fields)
{
    // The fields name the capture's files: not changed while it waits.
    if (zh::EventWait::deferredWhileWaiting(this, [this, fields] { slotTestInfo(fields); }))
        return;
    qDebug() << "slotTestInfo" << fields.size();
    QLineEdit* edits[] = {customerEdit, testerIdEdit, partNumberEdit, serialNumberEdit, connectorFiberPortEdit,
                          stationEdit};
    for (int i = 0; i < 6; ++i)
        if (edits[i])
            edits[i]->setText(fields.value(i));
    if (notesEdit)
        notesEdit->setPlainText(fields.value(6));
}

void MainWindow::slotTestClear()
{
    qDebug() << "slotTestClear";
    slotTestInfo(QStringList());
}

// ---- link state

void MainWindow::enableRavlinState(bool ready)
{
    set_startBtn(tr("Start Test"), ready ? QColor("#42FF42") : dimmedStartColour(), false);
    setTestControlsEnabled(ready);
}

void MainWindow::slotAssetInfo(QString model, QString serialNo, QString swVersion)
{
    if (!g_instrumentClientMode)
        return;
    qDebug() << "slotAssetInfo" << model << serialNo << swVersion;
    if (assetLabel)
        assetLabel->setText(QString("%1 - %2").arg(model, serialNo));
    if (microscopeWin) {
        microscopeWin->model = model;
        microscopeWin->serialNo = serialNo;
        microscopeWin->swVersion = swVersion;
    }
}

void MainWindow::slotRavlinConnected(bool connected)
{
    qDebug() << "slotRavlinConnected" << connected;
    enableRavlinState(connected);

    ravlinLinkUp = connected;
    if (linkIconLabel) {
        linkIconLabel->setPixmap(QPixmap(connected ? ":/Connected" : ":/Disconnected"));
        linkIconLabel->setToolTip(connected ? tr("Connected") : tr("Disconnected"));
    }

    // The live stream is started once in the program's life.
    if (connected && streamStartPending) {
        if (streamJpeg)
            streamJpeg->startStreamJpeg();
        streamStartPending = false;
    }

    clearVerdictBanner();

    if (connected) {
        if (startupWin)
            startupWin->close();
        showMaximized();
        if (microscopeWin)
            microscopeWin->updateStatus(true);
        return;
    }

    if (microscopeWin) {
        const bool upgradeLost = microscopeWin->upgradeInProgress && g_ravlinThread
            && g_ravlinThread->getPendingCommand() == RavlinThread::NetworkError;
        microscopeWin->showDisconnected(upgradeLost ? tr("Upgrade Failed") : QString());
    }
    showInstrumentLinkLost();
    // A lost link ends the remote test: a waiting REST test run is answered.
    releaseRemoteTestWait(tr("Instrument disconnected"));
    // A start while the watcher runs does nothing. The watcher brings back a
    // USB adapter that went away; an instrument that restarted behind the
    // same adapter (or on loopback) is found by asking it again.
    comPortThread.start(QThread::InheritPriority);
    scheduleInstrumentRetry();
}

void MainWindow::showInstrumentLinkLost()
{
    // What the instrument last told is no longer true.
    if (tipNameLabel)
        tipNameLabel->clear();
    if (assetLabel)
        assetLabel->clear();
    showRefreshRate("0");
    const QString address = g_ravlinThread ? g_ravlinThread->getBaseUrl() : QString();
    if (resultBanner)
        resultBanner->setText(tr("Instrument link lost: %1\nTrying again ...").arg(address));
}

void MainWindow::scheduleInstrumentRetry()
{
    // Every failed request reports the loss again, so one pending retry at
    // a time keeps a single request in flight, at most one per pause.
    if (ravlinRetryPending || !g_ravlinThread)
        return;
    ravlinRetryPending = true;
    QTimer::singleShot(kInstrumentRetryMs, this, [this] {
        ravlinRetryPending = false;
        if (ravlinLinkUp || !g_ravlinThread)
            return;
        qDebug() << "asking the instrument again" << g_ravlinThread->getBaseUrl();
        // The same request as after a switch-over: it resumes the start-up
        // reads (settings, tip, layouts, profiles, positions) when it is
        // answered.
        g_ravlinThread->invokeAssetInfo();
    });
}

void MainWindow::slotComPortSwitchOver()
{
    qDebug() << "slotComPortSwitchOver";
    // The watcher returns right after its signal; once it has ended, a quick
    // new loss can start it again (a start while it still runs does nothing).
    comPortThread.wait();
    if (g_ravlinThread)
        g_ravlinThread->invokeAssetInfo();
}

// ---- pan and focus

void MainWindow::setSliderPosition(QSlider* slider, const char* slot, int steps)
{
    if (!slider)
        return;
    if (calledByInstrument()) {
        // A position read back from the instrument: shown, not sent back.
        changeQuietly(slider, SIGNAL(valueChanged(int)), slot, [&] { slider->setValue(steps); });
    } else {
        // A position given through the REST API: the slider's own change
        // moves the instrument.
        connect(slider, SIGNAL(valueChanged(int)), this, slot, Qt::UniqueConnection);
        slider->setValue(steps);
    }
}

void MainWindow::slotPanSliderPosition(int steps)
{
    if (zh::EventWait::deferredWhileWaiting(this, [this, steps] { slotPanSliderPosition(steps); }))
        return;
    qDebug() << "slotPanSliderPosition" << steps;
    setSliderPosition(panSlider, SLOT(slotPanSliderReleased(int)), steps);
}

void MainWindow::slotFocusSliderPosition(int steps)
{
    if (zh::EventWait::deferredWhileWaiting(this, [this, steps] { slotFocusSliderPosition(steps); }))
        return;
    qDebug() << "slotFocusSliderPosition" << steps;
    setSliderPosition(focusSlider, SLOT(slotFocusSliderReleased(int)), steps);
}

void MainWindow::slotSetPanRange(int minimum, int maximum)
{
    qDebug() << "slotSetPanRange" << minimum << maximum;
    if (!panSlider)
        return;
    auto setRange = [&] { panSlider->setRange(minimum, maximum); };
    if (calledByInstrument())
        changeQuietly(panSlider, SIGNAL(valueChanged(int)), SLOT(slotPanSliderReleased(int)), setRange);
    else
        setRange();
}

void MainWindow::slotPanSliderReleased(int steps)
{
    if (g_ravlinThread)
        g_ravlinThread->invokeSetPanPosition(steps);
}

void MainWindow::slotFocusSliderReleased(int steps)
{
    if (g_ravlinThread)
        g_ravlinThread->invokeSetFocusPosition(steps);
}

// ---- settings window, diagnostics and firmware

void MainWindow::slotShowMicroscope(bool show)
{
    if (!g_instrumentClientMode || !microscopeWin)
        return;
    if (!show) {
        microscopeWin->close();
        return;
    }
    if (settingsToolBtn)
        settingsToolBtn->setChecked(false);
    microscopeWin->showStatus(ravlinLinkUp);
}

void MainWindow::slotCloseMicroscopeWin()
{
    if (microscopeToolBtn)
        microscopeToolBtn->setChecked(false);
}

void MainWindow::slotDiagnosticRavlin()
{
    qDebug() << "slotDiagnosticRavlin";
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (g_ravlinThread)
        g_ravlinThread->invokeGetDiagnostics();
}

void MainWindow::slotFileDownloadComplete()
{
    qDebug() << "slotFileDownloadComplete";
    if (microscopeWin)
        microscopeWin->slotFileDownloadComplete();
    QApplication::restoreOverrideCursor();
}

void MainWindow::slotUpgradeRavlin()
{
    qDebug() << "slotUpgradeRavlin() ...";
    QApplication::setOverrideCursor(Qt::BusyCursor);
    set_startBtn(tr("Start Test"), dimmedStartColour(), false);

    // Exactly the package the settings window offered, if it is still there.
    const QString package = microscopeWin ? microscopeWin->offeredPackage() : QString();
    const QString path = g_upgradesDir + package;
    if (package.isEmpty() || !QFileInfo(path).isFile()) {
        qWarning().noquote() << "slotUpgradeRavlin: no firmware package offered" << package << "- nothing sent";
        QApplication::restoreOverrideCursor();
        if (microscopeWin)
            microscopeWin->cancelUpgrade(tr("No firmware package to install"));
        return;
    }
    qDebug().noquote() << "slotUpgradeRavlin: uploading" << path;
    if (g_ravlinThread) {
        g_ravlinThread->setFirmwarePath(path);
        g_ravlinThread->invokeUpgradeRavlin();
    }
}
