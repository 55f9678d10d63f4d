// The connections of the main window to the windows it owns.

#include "MainWindow.h"

#include "StartupWin.h"

void MainWindow::connectSignals()
{
    // The launcher: leaving it shows the main window. Its tiles, the other
    // windows, the views, the panels and the workers are connected here as
    // they are built.
    connect(startupWin, SIGNAL(sigCloseWin()), this, SLOT(slotCloseSplashScreen()));
    connectDeviceSelectors();
    connectOwnedObjects();
    connectViewToolSignals();
    connectPanelSignals();
    connectInstrumentPanelSignals();
    connectReportSignals();
    connectAnalysisSignals();
    connectSequenceSignals();
    connectRemoteFlowSignals();
}
