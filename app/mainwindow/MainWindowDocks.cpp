// The window's frame: showing and hiding the seven docks through their View
// actions, the full-screen image view, the instrument and DUT work modes,
// and the settings window.

#include "MainWindow.h"

#include "ConfigWin.h"
#include "DockWidget.h"
#include "Globals.h"
#include "MotorControlWin.h"
#include "StartupWin.h"
#include "talFlatButton.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QSettings>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {
// Where the window keeps the layout that leaving full screen brings back.
const char* const kSettingsOrganisation = "Quenvo";
const char* const kSettingsApplication = "ZanderhookInspector";
constexpr int kAnalysisTab = 2;
constexpr int kLowMagnificationTab = 1;
constexpr int kSplitScreenDelayMs = 10;

bool isChecked(const QAction* action)
{
    return action && action->isChecked();
}

void setChecked(QAction* action, bool checked)
{
    if (action)
        action->setChecked(checked);
}
} // namespace

QList<QAction*> MainWindow::dockActions() const
{
    return {viewInstrumentAct, viewDutAct,    viewMiniMapAct, viewLowMagAct,
            viewStreamAct,     viewImagesAct, viewResultsAct};
}

QList<DockWidget*> MainWindow::dockPanels() const
{
    return {instrumentDock, dutDock, miniMapDock, lowMagDock, streamDock, imagesDock, resultsDock};
}

void MainWindow::showDock(DockWidget* dock, bool show)
{
    if (dock)
        dock->setVisible(show);
}

bool MainWindow::docksExclusive() const
{
    return !enteringFullScreen && !syncingPartnerDock && !isChecked(fullScreenAct);
}

void MainWindow::setPartnerDock(QAction* partner, bool checked)
{
    // The partner's own toggle shows or hides its dock but does not reach
    // back to this one (that would undo the change half-way).
    syncingPartnerDock = true;
    setChecked(partner, checked);
    syncingPartnerDock = false;
}

void MainWindow::toggleInstrumentWin(bool show)
{
    if (docksExclusive())
        setPartnerDock(viewDutAct, !show);
    showDock(instrumentDock, show);
    checkFullScreenMode();
    syncModeButtons();
}

void MainWindow::toggleDUTWin(bool show)
{
    if (docksExclusive())
        setPartnerDock(viewInstrumentAct, g_instrumentClientMode ? false : !show);
    showDock(dutDock, show);
    checkFullScreenMode();
    syncModeButtons();

    if (!g_instrumentClientMode) {
        // The panel's switch shows "2x" without moving anything itself; the
        // motor control window does the move.
        if (instrumentControls.widgets().magnificationSwitch) {
            const QSignalBlocker quiet(instrumentControls.widgets().magnificationSwitch);
            instrumentControls.widgets().magnificationSwitch->setChecked(true);
        }
        if (motorControlWin && motorControlWin->getMotorHandle()) {
            qDebug() << "slotMagnificationTabChanged" << true;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            motorControlWin->setMagnificationTab(kLowMagnificationTab);
        }
    }
    QApplication::restoreOverrideCursor();
}

void MainWindow::toggleMiniMapWin(bool show)
{
    showDock(miniMapDock, show);
    checkFullScreenMode();
}

void MainWindow::toggleImagesWin(bool show)
{
    showDock(imagesDock, show);
    checkFullScreenMode();
}

void MainWindow::toggleFullWin(bool show)
{
    showDock(lowMagDock, show);
    checkFullScreenMode();
}

void MainWindow::toggleResultWin(bool show)
{
    showDock(resultsDock, show);
    checkFullScreenMode();
}

void MainWindow::toggleStreamWin(bool show)
{
    showDock(streamDock, show);
    checkFullScreenMode();
}

void MainWindow::checkFullScreenMode()
{
    if (!fullScreenAct)
        return;
    // MiniMap does not count: it may float over the full-screen view.
    bool anyDock = false;
    for (const QAction* action :
         {viewInstrumentAct, viewDutAct, viewLowMagAct, viewStreamAct, viewImagesAct, viewResultsAct})
        anyDock = anyDock || isChecked(action);

    disconnect(fullScreenAct, &QAction::triggered, this, &MainWindow::toggleFullScreen);
    fullScreenAct->setChecked(!anyDock);
    connect(fullScreenAct, &QAction::triggered, this, &MainWindow::toggleFullScreen);
}

void MainWindow::toggleFullScreen(bool on)
{
    qDebug() << "toggleFullScreen" << on;
    const QList<QAction*> actions = dockActions();
    if (on) {
        QSettings settings(kSettingsOrganisation, kSettingsApplication);
        settings.setValue("geometry", saveGeometry());
        settings.setValue("windowState", saveState(0));
        // While the docks go, unchecking the instrument or the DUT dock
        // must not check the other one again ("Full Screen" is not checked
        // yet when F11 or the tool row's button asks, and the first dock
        // that goes unchecks it again).
        enteringFullScreen = true;
        for (QAction* action : actions)
            setChecked(action, false);
        enteringFullScreen = false;
        checkFullScreenMode();
    } else {
        restoreWindowSettings();
        // The docks as the restore left them, before the toggles below
        // change anything.
        const QList<DockWidget*> docks = dockPanels();
        QList<bool> shown;
        for (const DockWidget* dock : docks)
            shown << (dock && !dock->isHidden());
        for (int i = 0; i < actions.size(); ++i)
            if (docks[i])
                setChecked(actions[i], shown[i]);
    }
    QTimer::singleShot(kSplitScreenDelayMs, this, &MainWindow::slotIsSplitScreen);
}

void MainWindow::restoreWindowSettings()
{
    QSettings settings(kSettingsOrganisation, kSettingsApplication);
    restoreGeometry(settings.value("geometry").toByteArray());
    restoreState(settings.value("windowState").toByteArray(), 0);
}

void MainWindow::slotSetInstrumentMode()
{
    setChecked(viewDutAct, false);
    setChecked(viewInstrumentAct, true);
    localSequence->enterInstrumentMode();
    syncModeButtons();
}

void MainWindow::syncModeButtons()
{
    // The side buttons of the two modes show which panel is shown; a click
    // on the pressed one would otherwise release it.
    for (auto [button, action] : {std::pair<QToolButton*, QAction*>{instrumentToolBtn, viewInstrumentAct},
                                  std::pair<QToolButton*, QAction*>{dutToolBtn, viewDutAct}})
        if (button && action && button->isCheckable()) {
            const QSignalBlocker quiet(button);
            button->setChecked(action->isChecked());
        }
}

void MainWindow::slotSetDUTMode()
{
    setChecked(viewInstrumentAct, false);
    setChecked(viewDutAct, true);
    if (instrumentControls.widgets().cameraTabs)
        instrumentControls.widgets().cameraTabs->setCurrentIndex(kAnalysisTab);
    localSequence->enterDutMode(g_instrumentClientMode);
    syncModeButtons();
}

void MainWindow::slotShowSettings(bool on)
{
    if (!g_instrumentClientMode) {
        // The button stands for the launcher's run: pressed while it runs.
        if (!on)
            return;
        runLauncher();
        if (settingsToolBtn) {
            const QSignalBlocker quiet(settingsToolBtn);
            settingsToolBtn->setChecked(false);
        }
        return;
    }
    if (on) {
        if (microscopeToolBtn)
            microscopeToolBtn->setChecked(false);
        if (configWin)
            configWin->show();
    } else if (configWin) {
        configWin->close();
    }
}

void MainWindow::slotDatabaseChanged()
{
    qDebug() << "Database changed ...";
}
