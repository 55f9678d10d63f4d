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
        if (!g_instrumentClientMode && menus.widgets().aboutToolBtn)
            menus.widgets().aboutToolBtn->setChecked(false);
    }
    QApplication::restoreOverrideCursor();
}

// ---- files that could not be written

namespace {

// The most file names the notice lists; the rest are counted.
constexpr int kListedFiles = 8;

} // namespace

void MainWindow::slotWriteFailed(QString path, bool diskFull)
{
    if (!unwrittenFiles.contains(path))
        unwrittenFiles.append(path);
    unwrittenDiskFull = unwrittenDiskFull || diskFull;

    QStringList names;
    for (const QString& file : unwrittenFiles.mid(0, kListedFiles))
        names.append(QDir::toNativeSeparators(file));
    if (unwrittenFiles.size() > kListedFiles)
        names.append(tr("and %n more", nullptr, unwrittenFiles.size() - kListedFiles));
    const QString title = unwrittenDiskFull ? tr("Disk full") : tr("File not written");
    const QString text = (unwrittenDiskFull ? tr("The disk is full. These files could not be written:")
                                            : tr("These files could not be written:"))
        + "\n" + names.join('\n') + "\n" + tr("An earlier file of the same name is kept as it was.");

    // One notice: while it is on screen, later files join its list.
    if (!writeFailureBox) {
        writeFailureBox = new talMessageBox(nullptr);
        connect(writeFailureBox, &talMessageBox::sigAccepted, this, &MainWindow::slotCloseWriteFailureNotice);
    }
    writeFailureBox->showMessage(title, text, talMessageBox::buttonsOk, false);
    writeFailureBox->raise();
}

void MainWindow::slotCloseWriteFailureNotice()
{
    unwrittenFiles.clear();
    unwrittenDiskFull = false;
    if (writeFailureBox) {
        writeFailureBox->close();
        writeFailureBox->deleteLater();
        writeFailureBox = nullptr;
    }
}
