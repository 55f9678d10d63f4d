// Leaving the program: the exit question, closing every window, and
// clearing the captured images of the cache folder.

#include "MainWindow.h"

#include "ConfigWin.h"
#include "DatabaseWin.h"
#include "DutSetupWin.h"
#include "EventWait.h"
#include "FileRemoval.h"
#include "Globals.h"
#include "MetaDataWin.h"
#include "MicroscopeWin.h"
#include "MotorControlWin.h"
#include "ProfileWin.h"
#include "ReportsWin.h"
#include "StartupWin.h"
#include "talMessageBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QToolButton>

namespace {

// The longest the exit waits for the operator to read the notice of files
// that could not be written.
constexpr int kExitNoticeMs = 30000;

} // namespace

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (closeConfirmed) {
        event->accept();
        return;
    }
    event->ignore();
    askExitQuestion();
}

void MainWindow::promptExit()
{
    askExitQuestion();
}

void MainWindow::askExitQuestion()
{
    if (!slotShowMessageBox(tr("Exiting Application"), tr("Are you sure you want to exit?"),
                            talMessageBox::buttonsNoYes, false))
        return;
    disconnect(messageBox, &talMessageBox::sigAccepted, nullptr, nullptr);
    connect(messageBox, &talMessageBox::sigAccepted, this, &MainWindow::slotCloseApp);
}

void MainWindow::slotCloseApp()
{
    // Confirmed while a capture waits for a move or a focus run: the
    // capture ends after that step, and the exit sequence runs once it has
    // returned (never while the step is under way).
    if (zh::EventWait::busy()) {
        qDebug() << "slotCloseApp: ending the capture first";
        localSequence->requestExit(tr("The program is closing"));
        zh::EventWait::whenIdle(this, [this] { slotCloseApp(); });
        return;
    }
    qDebug() << "slotCloseApp";

    saveCustomerDut();
    if (!g_instrumentClientMode) {
        saveDutSettings();
        saveAnalysis();
        motorControlWin->setAxialPower(0);
    }
    // The choice clears the captured images; the result files and reports
    // written beside them are the operator's results and stay.
    if (configWin->isClearImagesOnExit() && !removeImageFiles(g_cacheDir))
        qWarning() << "slotCloseApp: not every image of the cache folder" << g_cacheDir << "was removed";

    // A file that could not be kept is named before the window goes: the
    // notice waits for the operator, half a minute at most.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (talMessageBox* notice = writeFailureNotice.box(); notice && notice->isVisible()) {
        QTimer::singleShot(kExitNoticeMs, notice, [notice] { notice->close(); });
        notice->exec();
    }

    motorControlWin->close();
    configWin->close();
    databaseWin->close();
    reportsWin->close();
    dutSetupWin->close();
    profileWin->close();
    if (microscopeWin)
        microscopeWin->close();
    metaDataWin->close();

    qDebug() << "about to close msgBox";
    if (messageBox)
        messageBox->close();
    closeConfirmed = true;
    qDebug() << "about to close";
    close();
}

void MainWindow::slotCloseConfigWin()
{
    // Local mode: the window was opened from the launcher; its close leads
    // back to the main window (slotBackToMainWindow), not through another
    // launcher run.
    if (g_instrumentClientMode && settingsToolBtn)
        settingsToolBtn->setChecked(false);
}

bool MainWindow::removeFolderContents(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        // A link is removed as itself, never followed into its target.
        if (entry.isDir() && !entry.isSymLink()) {
            if (!removeFolderContents(entry.filePath()))
                return false;
            zh::files::removeEmptyFolder(entry.filePath());
        } else if (!zh::files::removeFile(entry.filePath())) {
            return false;
        }
    }
    return true;
}

bool MainWindow::removeImageFiles(const QString& folder)
{
    static const QStringList imageSuffixes = {"png", "jpg", "jpeg", "bmp", "tif", "tiff", "hi", "lo"};
    QDir dir(folder);
    if (!dir.exists())
        return true;
    bool all = true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        // A link is never followed: a linked folder is left alone, a linked
        // image goes as itself.
        if (entry.isDir()) {
            if (!entry.isSymLink())
                all = removeImageFiles(entry.filePath()) && all;
        } else if (imageSuffixes.contains(entry.suffix().toLower()) && !zh::files::removeFile(entry.filePath())) {
            qWarning() << "removeImageFiles: could not remove" << entry.filePath();
            all = false;
        }
    }
    return all;
}
