// The main window's menus (never shown, their actions are the switches of
// the docks), the tool bar on the left edge (both built by
// MenusAndToolBar) and the status bar (StatusBarItems) with the frame rate,
// the saved folder, the version and either the instrument link or the
// clock.

#include "MainWindow.h"

#include "ConfigWin.h"
#include "Globals.h"
#include "RavlinAPI.h"

#include <QTimer>

namespace {

constexpr int kClockIntervalMs = 1000;

} // namespace

void MainWindow::createMenus(QIcon openIcon, QIcon saveIcon)
{
    menus.buildMenus(*this, g_instrumentClientMode, openIcon, saveIcon);
}

void MainWindow::createToolBar(QIcon openIcon, QIcon saveIcon, QIcon settingsIcon, QIcon icon3D, QIcon infoIcon,
                               QIcon exitIcon)
{
    menus.buildToolBar(*this, g_instrumentClientMode, openIcon, saveIcon, settingsIcon, icon3D, infoIcon, exitIcon);
}

void MainWindow::createStatusBar()
{
    statusItems.build(g_instrumentClientMode, this);
    if (g_instrumentClientMode)
        return;
    QTimer* clock = statusItems.widgets().clockTimer;
    connect(clock, &QTimer::timeout, this, &MainWindow::slotShowDateTime);
    clock->start(kClockIntervalMs);
    slotShowDateTime();
}

void MainWindow::slotShowDateTime()
{
    if (g_instrumentClientMode || !configWin)
        return;
    // The settings window's format, read on every tick so that a change
    // shows at the next one.
    statusItems.showTime(configWin->getDateTimeFormat());
}

void MainWindow::slotSetDateTimeFormat(QString format)
{
    // The instrument model stamps decoded results with it; the status bar
    // clock reads the settings window itself.
    if (g_ravlinAPI)
        g_ravlinAPI->write(&RavlinAPI::dateTimeFormat, format);
}
