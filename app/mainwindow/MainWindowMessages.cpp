// The shared message box: one at a time; a message while a box is visible
// is dropped.

#include "MainWindow.h"

#include "Globals.h"
#include "talMessageBox.h"

#include <QApplication>
#include <QToolButton>

bool MainWindow::slotShowMessageBox(QString title, QString text, int buttons, bool busy)
{
    if (messageBox && messageBox->isVisible())
        return false;

    // A box that was dismissed (hidden, not deleted) makes room for the new one.
    if (messageBox)
        messageBox->deleteLater();

    // A message asked for by MotorControlWin becomes its child, centred on
    // it, once MotorControlWin exists; every other box has no parent and
    // closes through slotCloseMessageBox when accepted.
    messageBox = new talMessageBox(nullptr);
    connect(messageBox, SIGNAL(sigAccepted()), this, SLOT(slotCloseMessageBox()));

    messageBox->showMessage(title, text, buttons, busy);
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
