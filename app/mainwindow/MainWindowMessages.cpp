// The shared message box: one at a time; a message while a box is visible
// is dropped.

#include "MainWindow.h"

#include "EventWait.h"
#include "Globals.h"
#include "MotorControlWin.h"
#include "talMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QThread>
#include <QToolButton>
#include <QWindow>

bool MainWindow::slotShowMessageBox(QString title, QString text, int buttons, bool busy)
{
    if (messageBox && messageBox->isVisible())
        return false;

    // A box that was dismissed (hidden, not deleted) makes room for the new one.
    if (messageBox)
        messageBox->deleteLater();

    // A message asked for by the motor control window becomes its child,
    // centred on it; every other box has no parent. Either closes through
    // slotCloseMessageBox when accepted (a box left open would drop every
    // later message).
    // Only its own message signal counts: a slot run by another of its
    // signals (the controller's answer) may show a message too, which must
    // not land inside the hidden motor window.
    const bool askedByMotorWindow = motorControlWin && sender() == motorControlWin
        && senderSignalIndex() == QMetaMethod::fromSignal(&MotorControlWin::sigShowMessageBox).methodIndex();
    auto* motorWindow = askedByMotorWindow ? motorControlWin : nullptr;
    messageBox = new talMessageBox(motorWindow);
    connect(messageBox, &talMessageBox::sigAccepted, this, &MainWindow::slotCloseMessageBox);

    messageBox->showMessage(title, text, buttons, busy);
    if (motorWindow)
        messageBox->move(motorWindow->width() / 2 - messageBox->width() / 2,
                         motorWindow->height() / 2 - messageBox->height() / 2);
    messageBox->repaint();
    if (buttons == talMessageBox::buttonsNone)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    return true;
}

void MainWindow::slotCloseMessageBox()
{
    if (messageBox) {
        messageBox->close();
        // Deleted once control has left it: this may run from its own signal.
        messageBox->deleteLater();
        messageBox = nullptr;
        if (!g_instrumentClientMode && menus.widgets().aboutToolBtn)
            menus.widgets().aboutToolBtn->setChecked(false);
    }
    QApplication::restoreOverrideCursor();
}

void MainWindow::waitUntilMessageBoxShows()
{
    // A new window is shown by the window system later and paints only
    // then: without this, work that follows on this thread would run with
    // the box announced but not on the screen.
    constexpr qint64 kLongestMs = 500;
    QElapsedTimer waited;
    waited.start();
    while (messageBox && messageBox->isVisible()) {
        QWindow* window = messageBox->windowHandle();
        if (window && window->isExposed()) {
            messageBox->repaint();
            return;
        }
        if (waited.elapsed() >= kLongestMs)
            return;
        zh::EventWait::processPending();
        QThread::msleep(2);
    }
}

// ---- files that could not be written (WriteFailureNotice.h)

void MainWindow::slotWriteFailed(QString path, bool diskFull)
{
    writeFailureNotice.add(path, diskFull);
}

void MainWindow::slotCloseWriteFailureNotice()
{
    writeFailureNotice.dismiss();
}
