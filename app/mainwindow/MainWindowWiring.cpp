// The one wiring step of the main window: every panel, window, view, worker
// and remote link tied to the window's slots, grouped by sender, in the order
// the connections are made. Every connection has the automatic type, so the
// signals of the workers on other threads arrive queued on the GUI thread.
// The connections of each concern's own controls come from that concern's
// connect function, called from here.

#include "MainWindow.h"

#include "ConfigWin.h"
#include "DatabaseWin.h"
#include "DutSetupWin.h"
#include "Globals.h"
#include "MetaDataWin.h"
#include "ProfileWin.h"
#include "ReportsWin.h"
#include "StartupWin.h"
#include "StreamJpeg.h"
#include "cDatabase.h"
#include "cReports.h"
#include "talCheckBox.h"
#include "snapshotView.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

namespace {
// Automatic type; a pair that is already connected is not connected twice.
constexpr auto kOnce = Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection);

void wire(const QObject* sender, const char* signal, const QObject* receiver, const char* slot)
{
    if (sender && receiver)
        QObject::connect(sender, signal, receiver, slot, kOnce);
}

} // namespace

void MainWindow::connectDockToggles()
{
    wire(viewInstrumentAct, SIGNAL(toggled(bool)), this, SLOT(toggleInstrumentWin(bool)));
    wire(viewMiniMapAct, SIGNAL(toggled(bool)), this, SLOT(toggleMiniMapWin(bool)));
    wire(viewLowMagAct, SIGNAL(toggled(bool)), this, SLOT(toggleFullWin(bool)));
    wire(viewImagesAct, SIGNAL(toggled(bool)), this, SLOT(toggleImagesWin(bool)));
    wire(viewResultsAct, SIGNAL(toggled(bool)), this, SLOT(toggleResultWin(bool)));
    wire(viewDutAct, SIGNAL(toggled(bool)), this, SLOT(toggleDUTWin(bool)));
    wire(viewStreamAct, SIGNAL(toggled(bool)), this, SLOT(toggleStreamWin(bool)));
}

void MainWindow::connectSignals()
{
    const bool client = g_instrumentClientMode;

    // What each concern connects for its own controls comes first; the rows
    // below then add what is still missing without doubling anything.
    connectDeviceSelectors();
    connectOwnedObjects();
    connectViewToolSignals();
    connectPanelSignals();
    connectInstrumentPanelSignals();
    connectReportSignals();
    connectAnalysisSignals();
    connectSequenceSignals();
    connectRemoteFlowSignals();

    // The View menu (the docks' closed states are the panels'), and the
    // builders' rows whose slots are here.
    connectDockToggles();
    wire(fullScreenAct, SIGNAL(triggered(bool)), this, SLOT(toggleFullScreen(bool)));
    wire(instrumentToolBtn, SIGNAL(clicked(bool)), this, SLOT(slotSetInstrumentMode()));
    if (!client)
        wire(dutToolBtn, SIGNAL(clicked(bool)), this, SLOT(slotSetDUTMode()));
    wire(settingsToolBtn, SIGNAL(toggled(bool)), this, SLOT(slotShowSettings(bool)));

    // The view tool row is the view tools' own (connectViewToolSignals).

    // The mode-dependent controls of the view tool row.
    if (client) {
        wire(viewSaveAsBtn, SIGNAL(clicked(bool)), this, SLOT(saveAsImage()));
        wire(fullScreenBtn, SIGNAL(clicked(bool)), this, SLOT(toggleFullScreen(bool)));
    }

    // Image views: what the view tools do not connect themselves.
    wire(mainView, SIGNAL(sigDrawOverlay(bool)), overlayCheckBox, SLOT(setChecked(bool)));
    wire(mainView, SIGNAL(sigSetImage(QImage,QString)), this, SLOT(openThisImage(QImage,QString)));
    wire(mainView, SIGNAL(sigNewImage(QImage)), this, SLOT(slotAddNewImage(QImage)));
    wire(secondView, SIGNAL(sigSetImage(QImage,QString)), this, SLOT(setBackgroundImage(QImage,QString)));
    wire(secondView, SIGNAL(sigNewImage(QImage)), this, SLOT(slotAddNewImage(QImage)));

    // Start-up launcher; its motor control tile reaches nothing here.
    wire(startupWin, SIGNAL(sigInstrumentWin()), this, SLOT(slotSetInstrumentMode()));
    wire(startupWin, SIGNAL(sigDutSetupWin()), this, SLOT(slotSetDUTMode()));
    wire(startupWin, SIGNAL(sigConfigWin()), configWin, SLOT(show()));
    wire(startupWin, SIGNAL(sigDatabaseWin()), databaseWin, SLOT(show()));
    wire(startupWin, SIGNAL(sigProfileWin()), profileWin, SLOT(show()));
    wire(startupWin, SIGNAL(sigCloseWin()), this, SLOT(slotCloseSplashScreen()));
    wire(startupWin, SIGNAL(finished(int)), this, SLOT(slotLauncherFinished()));
    connectLauncherReturns();

    // Settings window.
    wire(configWin, SIGNAL(sigTemplateChanged(QString)), reportWorker, SLOT(slotTemplateChanged(QString)));
    wire(configWin, SIGNAL(sigLanguageChanged(QString)), this, SLOT(slotLanguageChanged(QString)));

    // Stream view.
    wire(streamJpeg, SIGNAL(sigRefreshRate(QString)), this, SLOT(showRefreshRate(QString)));

    // Database object.
    wire(g_database, SIGNAL(sigConnectionChanged()), this, SLOT(slotDatabaseChanged()));

    // Closing the test-script window brings the launcher back; so do the
    // database and reports windows in instrument-client mode. In local mode
    // those are opened from the launcher and lead back to the main window
    // (connectLauncherReturns; the settings window's close is the owned
    // objects').
    wire(dutSetupWin, SIGNAL(sigCloseWin()), startupWin, SLOT(show()));
    if (client) {
        wire(databaseWin, SIGNAL(sigCloseWin()), startupWin, SLOT(show()));
        wire(reportsWin, SIGNAL(sigCloseWin()), startupWin, SLOT(show()));
    }
}
