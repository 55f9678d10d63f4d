// The launcher's modal runs in local mode and the way back from it: a choice
// (or Escape) leaves the operator in the main window, shown maximised, with
// the window the choice opens over it; leaving that window makes the main
// window active again in one step.

#include "MainWindow.h"

#include "ConfigWin.h"
#include "DatabaseWin.h"
#include "Globals.h"
#include "ProfileWin.h"
#include "ReportsWin.h"
#include "StartupWin.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace {

void bringToFront(QWidget* window)
{
    window->raise();
    window->activateWindow();
}

// Calls back once a watched window has been hidden (closed by its own back
// button or by the program).
class HiddenWindowWatcher : public QObject
{
public:
    HiddenWindowWatcher(MainWindow* window)
        : QObject(window), m_window(window)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()
            && !static_cast<QWidget*>(watched)->isVisible())
            QTimer::singleShot(0, m_window, &MainWindow::slotBackToMainWindow);
        return QObject::eventFilter(watched, event);
    }

private:
    MainWindow* m_window;
};

} // namespace

void MainWindow::runLauncher()
{
    // As soon as its run begins the launcher is the topmost window and has
    // the focus, also over the maximised main window.
    QTimer::singleShot(0, startupWin, [this] { bringToFront(startupWin); });
    startupWin->exec();
}

void MainWindow::slotLauncherFinished()
{
    if (g_instrumentClientMode)
        return;
    if (!isVisible())
        showMaximized();
    // Once the window is mapped; the window the choice opens is shown after
    // the launcher closed and then goes over the main window with the focus.
    QTimer::singleShot(0, this, [this] {
        bringToFront(this);
        for (QWidget* window : {static_cast<QWidget*>(configWin), static_cast<QWidget*>(profileWin),
                                static_cast<QWidget*>(databaseWin), static_cast<QWidget*>(reportsWin)})
            if (window && window->isVisible()) {
                bringToFront(window);
                return;
            }
    });
}

void MainWindow::slotBackToMainWindow()
{
    if (!isVisible() || (startupWin && startupWin->isVisible()))
        return;
    for (QWidget* window : {static_cast<QWidget*>(configWin), static_cast<QWidget*>(profileWin),
                            static_cast<QWidget*>(databaseWin), static_cast<QWidget*>(reportsWin)})
        if (window && window->isVisible())
            return;
    bringToFront(this);
}

void MainWindow::connectLauncherReturns()
{
    if (g_instrumentClientMode)
        return;
    auto* watcher = new HiddenWindowWatcher(this);
    for (QWidget* window : {static_cast<QWidget*>(configWin), static_cast<QWidget*>(profileWin),
                            static_cast<QWidget*>(databaseWin), static_cast<QWidget*>(reportsWin)})
        if (window)
            window->installEventFilter(watcher);
}
