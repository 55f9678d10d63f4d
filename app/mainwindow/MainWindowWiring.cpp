// The one wiring step of the main window: every panel, window, view, worker
// and remote link tied to the window's slots, grouped by sender, in the order
// the connections are made. Every connection has the automatic type, so the
// signals of the workers on other threads arrive queued on the GUI thread.
// The connections of each concern's own controls come from that concern's
// connect function, called from here; each connection is made once.

#include "MainWindow.h"

#include "ConfigWin.h"
#include "DatabaseWin.h"
#include "DutSetupWin.h"
#include "Globals.h"
#include "MetaDataWin.h"
#include "ProfileWin.h"
#include "RemoteTestFlow.h"
#include "ReportsWin.h"
#include "StartupWin.h"
#include "StreamJpeg.h"
#include "cDatabase.h"
#include "cReports.h"
#include "talCheckBox.h"
#include "snapshotView.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>

namespace {
// Connects with the automatic type when both ends exist (a control of the
// other mode, or a window not built, has nothing to connect).
template <typename Sender, typename Signal, typename Receiver, typename Slot>
void wire(Sender* sender, Signal signal, const Receiver* receiver, Slot slot)
{
    if (sender && receiver)
        QObject::connect(sender, signal, receiver, slot);
}

} // namespace

void MainWindow::connectDockToggles()
{
    wire(viewInstrumentAct, &QAction::toggled, this, &MainWindow::toggleInstrumentWin);
    wire(viewMiniMapAct, &QAction::toggled, this, &MainWindow::toggleMiniMapWin);
    wire(viewLowMagAct, &QAction::toggled, this, &MainWindow::toggleFullWin);
    wire(viewImagesAct, &QAction::toggled, this, &MainWindow::toggleImagesWin);
    wire(viewResultsAct, &QAction::toggled, this, &MainWindow::toggleResultWin);
    wire(viewDutAct, &QAction::toggled, this, &MainWindow::toggleDUTWin);
    wire(viewStreamAct, &QAction::toggled, this, &MainWindow::toggleStreamWin);
}

void MainWindow::connectSignals()
{
    const bool client = g_instrumentClientMode;

    // Each concern connects its own controls and senders, once.
    connectDeviceSelectors();
    connectOwnedObjects();
    connectViewToolSignals();
    connectPanelSignals();
    instrumentControls.connectSignals(*this);
    connectInstrumentPanelSignals();
    connectReportSignals();
    connectAnalysisSignals();
    connectSequenceSignals();
    remoteFlow->connectSignals();

    // The View menu (the docks' closed states are the panels') and the tool
    // bar's mode and settings buttons. The view tool row's buttons are the
    // view tools' (connectViewToolSignals).
    connectDockToggles();
    wire(fullScreenAct, &QAction::triggered, this, &MainWindow::toggleFullScreen);
    wire(instrumentToolBtn, &QToolButton::clicked, this, &MainWindow::slotSetInstrumentMode);
    if (!client)
        wire(dutToolBtn, &QToolButton::clicked, this, &MainWindow::slotSetDUTMode);
    wire(settingsToolBtn, &QToolButton::toggled, this, &MainWindow::slotShowSettings);

    // The mode-dependent controls of the view tool row.
    if (client) {
        wire(viewSaveAsBtn, &QPushButton::clicked, this, &MainWindow::saveAsImage);
        wire(fullScreenBtn, &QPushButton::clicked, this, &MainWindow::toggleFullScreen);
    }

    // Image views: what the view tools do not connect themselves.
    wire(mainView, &snapshotView::sigDrawOverlay, overlayCheckBox, &talCheckBox::setChecked);
    wire(mainView, &snapshotView::sigSetImage, this, &MainWindow::openThisImage);
    wire(mainView, &snapshotView::sigNewImage, this, &MainWindow::slotAddNewImage);
    wire(secondView, &snapshotView::sigSetImage, this, &MainWindow::setBackgroundImage);
    wire(secondView, &snapshotView::sigNewImage, this, &MainWindow::slotAddNewImage);

    // Start-up launcher; its motor control tile reaches nothing here.
    wire(startupWin, &StartupWin::sigInstrumentWin, this, &MainWindow::slotSetInstrumentMode);
    wire(startupWin, &StartupWin::sigDutSetupWin, this, &MainWindow::slotSetDUTMode);
    wire(startupWin, &StartupWin::sigConfigWin, configWin, &QWidget::show);
    wire(startupWin, &StartupWin::sigDatabaseWin, databaseWin, &QWidget::show);
    wire(startupWin, &StartupWin::sigProfileWin, profileWin, &QWidget::show);
    wire(startupWin, &StartupWin::sigCloseWin, this, &MainWindow::slotCloseSplashScreen);
    wire(startupWin, &QDialog::finished, this, &MainWindow::slotLauncherFinished);
    connectLauncherReturns();

    // Settings window.
    wire(configWin, &ConfigWin::sigTemplateChanged, reportWorker, &cReports::slotTemplateChanged);
    wire(configWin, &ConfigWin::sigLanguageChanged, this, &MainWindow::slotLanguageChanged);

    // Stream view.
    wire(streamJpeg, &StreamJpeg::sigRefreshRate, this, &MainWindow::showRefreshRate);

    // Database object.
    wire(g_database, &cDatabase::sigConnectionChanged, this, &MainWindow::slotDatabaseChanged);

    // Closing the test-script window brings the launcher back; so do the
    // database and reports windows in instrument-client mode. In local mode
    // those are opened from the launcher and lead back to the main window
    // (connectLauncherReturns; the settings window's close is the owned
    // objects').
    wire(dutSetupWin, &DutSetupWin::sigCloseWin, startupWin, &QWidget::show);
    if (client) {
        wire(databaseWin, &DatabaseWin::sigCloseWin, startupWin, &QWidget::show);
        wire(reportsWin, &ReportsWin::sigCloseWin, startupWin, &QWidget::show);
    }
}
