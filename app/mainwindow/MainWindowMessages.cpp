// The shared message box: one at a time; a message while a box is visible
// is dropped.

#include "MainWindow.h"

#include "Globals.h"
#include "MotorControlWin.h"
#include "talMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QMetaMethod>
#include <QToolButton>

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
        if (!g_instrumentClientMode && aboutToolBtn)
            aboutToolBtn->setChecked(false);
    }
    QApplication::restoreOverrideCursor();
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
