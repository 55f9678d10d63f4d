// Reports on demand and their announcement, the report format, the results
// window, and the about box with the versions of the program, its libraries
// and the connected hardware.

#include "MainWindow.h"

#include "AgentLink.h"
#include "ConfigWin.h"
#include "Globals.h"
#include "MotorControlWin.h"
#include "RavlinAPI.h"
#include "RemoteTestFlow.h"
#include "ReportsWin.h"
#include "StartupWin.h"
#include "cReports.h"
#include "talMessageBox.h"

#include "ZHCameraControl.h"
#include "ZHFocusControl.h"
#include "ZHImageEngine.h"
#include "ZHMotorControl.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

QString versionText(const char* version)
{
    // A null pointer becomes an empty text, so a library without a version leaves its line in the
    // about box blank.
    return version ? QString::fromLatin1(version) : QString();
}

// The last blank-separated word of the fourth comma-separated field of the
// controller's identification; "unknown" when the text has fewer fields.
QString serverVersion(const QString& identification)
{
    // For example "Maker,Model,17,Server 2.5" has "Server 2.5" as its fourth field and gives
    // "2.5".
    const QStringList fields = identification.split(',');
    if (fields.size() < 4)
        return "unknown";
    const QStringList words = fields.at(3).split(' ', Qt::SkipEmptyParts);
    // A fourth field of blanks only leaves no words, which is why the list is checked before its
    // last entry is taken.
    return words.isEmpty() ? QString("unknown") : words.last();
}

} // namespace

void MainWindow::connectReportSignals()
{
    // Made once each, however often this runs (after a control is replaced).
    const auto unique = Qt::UniqueConnection;
    // Qt can recognise a repeated connection only for member functions, not for lambdas, so the
    // targets here have to stay named slots.
    if (printReportBtn)
        connect(printReportBtn, &QPushButton::clicked, this, &MainWindow::slotPrintReport, unique);
    if (reportWorker) {
        connect(reportWorker, &cReports::sigReportPrinted, this, &MainWindow::slotReportPrinted, unique);
        connect(reportWorker, &cReports::sigReportNotWritten, this, &MainWindow::slotReportNotWritten, unique);
    }
    if (configWin)
        connect(configWin, &ConfigWin::sigSetReportformat, this, &MainWindow::slotSetReportFormat, unique);
    if (startupWin)
        connect(startupWin, &StartupWin::sigReportsWin, this, &MainWindow::slotShowReportWin, unique);
    if (aboutAct)
        connect(aboutAct, &QAction::triggered, this, &MainWindow::showAbout, unique);
    // In client mode the tool button is left alone here; the menu entry still opens the about box.
    if (aboutToolBtn && !g_instrumentClientMode)
        connect(aboutToolBtn, &QToolButton::clicked, this, &MainWindow::showAbout, unique);
}

void MainWindow::slotPrintReport()
{
    qDebug() << "slotPrintReport";
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Comes before the reports are requested, because slotReportPrinted() announces only a print
    // that is marked as pending. The busy cursor set above is taken back there as well.
    reportAnnouncer.beginPrint();
    // New file names for the reports of this press.
    testBaseName = makeTestBaseName();
    remoteFlow->reportPath() = generateRavlinReports();
}

void MainWindow::slotReportPrinted(QString path)
{
    qDebug() << "slotReportPrinted" << path;
    // Reports made automatically after a test are not announced.
    if (!reportPrintPending)
        return;
    if (configWin && configWin->isPerFiberReport()) {
        // One signal arrives per end face, so the paths are collected until all are in: with three
        // tested end faces the first two calls return and the third shows one box. An empty path
        // stands for a failed print and counts too, so a failure does not hold up the message.
        printedReports << path;
        const int tested = g_ravlinAPI ? g_ravlinAPI->read(&RavlinAPI::testedEndFaceCount) : 0;
        if (printedReports.size() < tested)
            return;
        QString joined;
        for (const QString& printed : printedReports)
            joined += (printed.isEmpty() ? tr("Could not print") : printed) + "\n";
        QApplication::restoreOverrideCursor();
        slotShowMessageBox(tr("Print Report"), tr("%1 printed").arg(joined), talMessageBox::buttonsOk, false);
    } else {
        QApplication::restoreOverrideCursor();
        slotShowMessageBox(tr("Print Report"), path.isEmpty() ? tr("Could not print") : tr("%1 printed").arg(path),
                           talMessageBox::buttonsOk, false);
    }
    // Cleared only once the message was shown; from then on reports made after a test stay silent
    // again.
    reportPrintPending = false;
}

void MainWindow::slotReportNotWritten(QString path)
{
    qWarning().noquote() << "slotReportNotWritten" << path << "- no report template is loaded";
    // The worker can report this for each test, so the announcer decides whether the user still
    // has to be told. The log line above is written each time.
    if (!reportAnnouncer.takeNotWrittenNotice())
        return;
    // Shown once a run (every later test would say the same), after the end
    // of the analysis, which closes the box it showed meanwhile.
    QTimer::singleShot(0, this, [this] {
        // If the box could not be shown, the notice is handed back so that it does not count as
        // given.
        if (!slotShowMessageBox(tr("Report"),
                                tr("No report was written: no report template is loaded.\n"
                                   "Templates are the HTML files in %1; choose one under Settings, Template.")
                                    .arg(g_programDir + "/templates"),
                                talMessageBox::buttonsOk, false))
            reportAnnouncer.notWrittenNoticeDropped();
    });
}

void MainWindow::slotSetReportFormat(bool html)
{
    qDebug() << "slotSetReportFormat" << html;
    // Mode 0 writes HTML and mode 1 PDF; generateRavlinReports() reads the mode back to choose the
    // file suffix, so the two must agree.
    if (reportWorker)
        reportWorker->setOutputMode(html ? 0 : 1);
}

void MainWindow::slotShowReportWin()
{
    qDebug() << "slotShowReportWin";
    // Cleared first, so that without a current image the window opens with empty tables and not
    // those of an earlier image.
    reportsWin->clearTables();
    if (currentImage)
        reportsWin->fillTables(currentImage);
    reportsWin->show();
}

QString MainWindow::aboutText()
{
    if (_analysisState == 6) {
        QString model, serialNo, swVersion;
        // The three texts are copied under one lock, so that they belong together. Without the
        // client they stay empty and only the captions are shown.
        if (g_ravlinAPI)
            g_ravlinAPI->withLock([&](const RavlinAPI& api) {
                model = api.model;
                serialNo = api.serialNo;
                swVersion = api.swVersion;
                return 0;
            });
        return "Model:\t\t\t" + model + "\n" + "Serial Number:\t\t" + serialNo + "\n" + "Software Version:\t"
               + swVersion;
    }

    const QString engine = versionText(getAnalyserVersion());
    // The local agent's identification (company, project, release, version).
    const QString agentIdentity = agentLink ? agentLink->agentIdentity() : QString();
    // The identity is used only when it splits into exactly four words. A name containing a blank
    // would give five, and the box then falls back to the program's own version, as it does
    // without an agent.
    const QStringList identity = agentIdentity.split(' ', Qt::SkipEmptyParts);
    QString text;
    if (identity.size() == 4)
        text = QString("Company:\t\t%1\nProject:\t\t\t%2\nRelease:\t\t%3\nGUI Version:\t\t%4\nIE Version:\t\t%5")
                   .arg(identity.at(0), identity.at(1), identity.at(2), identity.at(3), engine);
    else
        text = QString("GUI Version:\t\t%1\nIE Version:\t\t%2").arg(g_softwareVersion, engine);

    // Hardware versions are asked for only while the device is there: the camera when it is open,
    // the motor, focus and controller lines when there is a motor handle.
    if (cameraOpen)
        text += QString("\nCamera Version:\t%1").arg(versionText(getCameraVersion()));

    if (motorControlWin && motorControlWin->getMotorHandle())
        text += QString("\nMotor Version:\t\t%1\nFocus Version:\t\t%2\nServer Version:\t\t%3\nFPGA Version:\t\t%4")
                    .arg(versionText(getMotorControlVersion()), versionText(getFocusControlVersion()),
                         serverVersion(motorControlWin->controllerIdn),
                         versionText(motorControlWin->getFPGAVersion()));
    return text;
}

void MainWindow::showAbout()
{
    qDebug() << "showAbout";
    slotShowMessageBox(tr("About"), aboutText(), talMessageBox::buttonsOk, false);
}
