// Reports on demand and their announcement, the report format, the results
// window and the about box in each of its forms, with the real version
// exports of the four libraries.

#include "AgentLink.h"
#include "ConfigWin.h"
#include "InstrumentApi.h"
#include "Globals.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "Microscope.h"
#include "MotorControlWin.h"
#include "RavlinAPI.h"
#include "ReportsWin.h"
#include "cReports.h"
#include "talMessageBox.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QAction>
#include <QtTest>

#include <memory>

namespace {

// Title and text of the one visible message box.
QStringList boxTexts()
{
    // Any count other than one comes back as a single entry such as "0 boxes", so a failed
    // comparison shows the count and first() is never called on an empty list.
    const auto boxes = visibleBoxes();
    if (boxes.size() != 1)
        return {QString("%1 boxes").arg(boxes.size())};
    QStringList texts;
    // The labels keep the order of the box's children, and the callers rely on the title coming
    // before the message.
    for (QLabel* l : boxes.first()->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            texts << l->text();
    return texts;
}

// A controller that is connected, with its FPGA version.
class ConnectedMicroscope : public Microscope
{
public:
    // The handle only has to be non-null. It holds this object's own address and no motor object
    // stands behind it, so nothing may use it as one.
    ConnectedMicroscope() { motorHandle = reinterpret_cast<CPangolixMotor*>(this); }
    // Runs before the base destructor, which then finds null instead of the made-up address.
    ~ConnectedMicroscope() override { motorHandle = nullptr; }
    const char* getFPGAVersion() override { return "F9.2"; }
};

} // namespace

// Each test gets its own API object and main window from init(), and cleanup() takes them down in
// a fixed order. The tests either emit the report worker's signals themselves or let the real
// worker print, then compare the one message box that results. The window's pending flag and the
// application's override cursor show whether a requested print is still under way.
class MainWindowReportsTest : public QObject
{
    Q_OBJECT

private:
    // Owned here, while g_ravlinAPI and g_microscope are plain pointers to these objects and have
    // to be cleared before the objects go.
    std::unique_ptr<RavlinAPI> api;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<ConnectedMicroscope> microscope;
    // Borrowed from the window in init(), so both are valid only until cleanup() resets it.
    ConfigWin* config = nullptr;
    cReports* worker = nullptr;

    // A failed check in here leaves only this helper; the calling test runs on.
    void setPerFiber(bool on)
    {
        auto* option = config->findChild<QAbstractButton*>("widReportOption");
        QVERIFY(option);
        option->setChecked(on);
        QCOMPARE(config->isPerFiberReport(), on);
    }
    // Print Report with no report worker to take the jobs.
    void printWithoutJobs()
    {
        // The window sees no worker just for this call, yet the print still becomes pending. The
        // worker is put back at once, and its signals, emitted by the test, then stand for
        // finished jobs.
        w->reportWorker = nullptr;
        w->slotPrintReport();
        w->reportWorker = worker;
    }
    void closeBoxes()
    {
        for (talMessageBox* box : visibleBoxes())
            box->close();
        w->slotCloseMessageBox();
    }

private slots:
    void initTestCase() { useFreeWindowPorts(); }
    void init()
    {
        // The global has to point at the API object before the window is constructed.
        api = std::make_unique<RavlinAPI>(nullptr);
        g_ravlinAPI = api.get();
        g_instrumentClientMode = false;
        w = std::make_unique<MainWindow>();
        config = w->configWin;
        worker = w->reportWorker;
        QVERIFY(config && worker);
        // A field the window did not create is filled in so that tests can set its text. The
        // window is its parent and deletes it.
        if (!w->dut.lineField(2))
            w->dut.lineField(2) = new QLineEdit(w.get());
        if (!w->dut.lineField(3))
            w->dut.lineField(3) = new QLineEdit(w.get());
        w->connectReportSignals();
    }
    void cleanup()
    {
        // Has to come first, because closing the boxes also calls into the window.
        closeBoxes();
        // The global is cleared before the window goes, and the controller object is freed only
        // after it.
        g_microscope = nullptr;
        w.reset();
        microscope.reset();
        g_ravlinAPI = nullptr;
        api.reset();
        // Override cursors form a stack and each call removes one. A busy cursor left by a failed
        // test would upset the cursor checks of the next.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        // Objects released with deleteLater() go now instead of lingering into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void printReportStartsANewBaseName()
    {
        w->dut.lineField(2)->setText("PN7");
        // A path left from an earlier print, which the new request has to drop.
        w->printedReports = QStringList{"old.pdf"};
        w->slotPrintReport();
        QVERIFY(w->reportPrintPending);
        QVERIFY(QApplication::overrideCursor());
        QVERIFY(w->printedReports.isEmpty());
        QVERIFY(QRegularExpression("^PN7_\\d{14}$").match(w->testBaseName).hasMatch());
    }

    // The worker's announcements, three per-fibre reports of which the last
    // failed (no jobs are posted: the announcements stand for them).
    void perFiberAnnouncesOnceAfterTheLastReport()
    {
        setPerFiber(true);
        // With three tested end faces the window waits for three announcements, so the two below
        // must leave it silent and the cursor busy.
        api->write(&RavlinAPI::testedEndFaceCount, 3);
        printWithoutJobs();
        emit worker->sigReportPrinted("/r/fiber1_x.pdf");
        emit worker->sigReportPrinted("/r/fiber2_x.pdf");
        QVERIFY(visibleBoxes().isEmpty());
        QVERIFY(QApplication::overrideCursor());
        // A report that failed counts and is named as such.
        emit worker->sigReportPrinted("");
        QCOMPARE(boxTexts(), (QStringList{"Print Report",
                                          "/r/fiber1_x.pdf\n/r/fiber2_x.pdf\nCould not print\n printed"}));
        QVERIFY(!w->reportPrintPending);
        QVERIFY(!QApplication::overrideCursor());
    }

    void wholeConnectorReport_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("written") << "/r/PN_1.pdf" << "/r/PN_1.pdf printed";
        // An empty path means failure, and the message then has no " printed" at its end.
        QTest::newRow("failed") << "" << "Could not print";
    }
    void wholeConnectorReport()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        // One announcement completes this kind of report, so no end face count is set.
        setPerFiber(false);
        printWithoutJobs();
        emit worker->sigReportPrinted(path);
        QCOMPARE(boxTexts(), (QStringList{"Print Report", text}));
        QVERIFY(!w->reportPrintPending);
        QVERIFY(!QApplication::overrideCursor());
    }

    // Print Report through the real report worker for the simulated
    // instrument's result of two tested end faces.
    void printReportWritesAndAnnouncesTheReports()
    {
        QDir().mkpath(g_reportsDir);
        QDir().mkpath(g_programDir + "/templates");
        QFile t(g_programDir + "/templates/plain.html");
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("<html><body><p>Fibre report</p></body></html>");
        t.close();
        // The blocking call returns once the worker's thread has run the slot, so the template is
        // in force before any job. It would deadlock if the worker lived in the calling thread.
        QMetaObject::invokeMethod(worker, "slotTemplateChanged", Qt::BlockingQueuedConnection,
                                  Q_ARG(QString, "plain.html"));
        // Two tested end faces lead to the two files, fiber1 and fiber2, expected below.
        QVERIFY(api->processResult(zh::sim::instrument::InstrumentApi::builtInResult()));
        QCOMPARE(api->read(&RavlinAPI::testedEndFaceCount), 2);
        w->slotSetReportFormat(false);

        setPerFiber(true);
        w->dut.lineField(2)->setText("PN7");
        // click() does nothing on a disabled button.
        w->dut.widgets().printReportBtn->setEnabled(true);
        w->dut.widgets().printReportBtn->click();
        QTRY_VERIFY_WITH_TIMEOUT(!visibleBoxes().isEmpty(), 30000);
        // Read after printing, since the print request sets the name; kept to compare with the
        // second run.
        const QString base = w->testBaseName;
        const QString first = g_reportsDir + "fiber1_" + base + ".pdf";
        const QString second = g_reportsDir + "fiber2_" + base + ".pdf";
        QCOMPARE(boxTexts(), (QStringList{"Print Report", first + "\n" + second + "\n printed"}));
        for (const QString& path : {first, second}) {
            QFile pdf(path);
            QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(path));
            // A PDF file starts with these four characters, so this also rules out an empty file.
            QVERIFY(pdf.read(4) == "%PDF");
        }
        // Otherwise the next wait would end at once on the old box.
        closeBoxes();

        // The whole connector: one report, announced by its path.
        setPerFiber(false);
        QTest::qWait(1100); // a new base name (the time has whole seconds)
        w->slotPrintReport();
        QTRY_VERIFY_WITH_TIMEOUT(!visibleBoxes().isEmpty(), 30000);
        QCOMPARE(boxTexts(), (QStringList{"Print Report", g_reportsDir + w->testBaseName + ".pdf printed"}));
        QVERIFY(w->testBaseName != base);
        QVERIFY(!QApplication::overrideCursor());
    }

    void automaticReportsAreNotAnnounced()
    {
        // Nothing called slotPrintReport() here, so no print is pending and the announcement is
        // ignored in both report modes.
        for (bool perFiber : {false, true}) {
            setPerFiber(perFiber);
            QApplication::setOverrideCursor(Qt::BusyCursor);
            emit worker->sigReportPrinted("/r/auto.pdf");
            QVERIFY(visibleBoxes().isEmpty());
            QVERIFY(QApplication::overrideCursor()); // left as it was
            QApplication::restoreOverrideCursor();
        }
    }

    void reportFormatFromTheSettingsWindow()
    {
        // The mode is read right after the emit, so the change has to be complete when emit
        // returns.
        emit config->sigSetReportformat(true);
        QCOMPARE(worker->outputMode(), 0);
        emit config->sigSetReportformat(false);
        QCOMPARE(worker->outputMode(), 1);
    }

    void resultsWindowOpensWithoutAnImage()
    {
        w->slotShowReportWin();
        QVERIFY(w->reportsWin->isVisible());
        w->reportsWin->close();
    }

    void about_data()
    {
        QTest::addColumn<int>("analysisState");
        // An empty string sends no reply at all, whereas "Acme|Apex||" sends one whose last two
        // fields are empty.
        QTest::addColumn<QString>("identity"); // the four reply fields, "|" between
        QTest::addColumn<bool>("cameraOpen");
        QTest::addColumn<QString>("controllerIdn"); // null: not connected
        QTest::addColumn<QString>("text");
        const QString shortForm = "GUI Version:\t\t1.3.3\nIE Version:\t\t1.7.1.29";
        QTest::newRow("four words") << 5 << "Acme|Apex|R7|2.0.1" << false << QString()
                                    << "Company:\t\tAcme\nProject:\t\t\tApex\nRelease:\t\tR7\n"
                                       "GUI Version:\t\t2.0.1\nIE Version:\t\t1.7.1.29";
        // Blanks around a field are dropped: "  Acme" shows as "Acme" and "2.0.1 " as "2.0.1".
        QTest::newRow("four words, extra blanks") << 0 << "  Acme|Apex  |R7|2.0.1 " << false << QString()
                                                  << "Company:\t\tAcme\nProject:\t\t\tApex\nRelease:\t\tR7\n"
                                                     "GUI Version:\t\t2.0.1\nIE Version:\t\t1.7.1.29";
        // Two filled fields out of four are not enough: company and project disappear as well, and
        // the GUI version falls back to 1.3.3.
        QTest::newRow("two words") << 5 << "Acme|Apex||" << false << QString() << shortForm;
        QTest::newRow("none") << 5 << "" << false << QString() << shortForm;
        QTest::newRow("camera open") << 5 << "" << true << QString() << shortForm + "\nCamera Version:\t1.7.1.18";
        // Of the fourth comma-separated field, "Server Build 4.2.0", only "4.2.0" is shown.
        QTest::newRow("controller connected")
            << 5 << "" << false << "Pangolix,PX-3,SN17,Server Build 4.2.0"
            << shortForm + "\nMotor Version:\t\t1.7.1.17\nFocus Version:\t\t1.7.1.18\n"
                           "Server Version:\t\t4.2.0\nFPGA Version:\t\tF9.2";
        // Without a fourth field the server version reads "unknown", and the other controller
        // lines stay.
        QTest::newRow("identification of three fields")
            << 5 << "" << false << "Pangolix,PX-3,SN17"
            << shortForm + "\nMotor Version:\t\t1.7.1.17\nFocus Version:\t\t1.7.1.18\n"
                           "Server Version:\t\tunknown\nFPGA Version:\t\tF9.2";
        // Identity, camera and controller are all supplied, yet only the instrument's own three
        // values may appear.
        QTest::newRow("instrument client") << 6 << "Acme|Apex|R7|2.0.1" << true << "a,b,c,d"
                                           << "Model:\t\t\tRV-2\nSerial Number:\t\tSN9\nSoftware Version:\t3.1";
    }
    void about()
    {
        QFETCH(int, analysisState);
        QFETCH(QString, identity);
        QFETCH(bool, cameraOpen);
        QFETCH(QString, controllerIdn);
        QFETCH(QString, text);
        // Written for every row, so the local rows also show that these values stay out of their
        // text.
        api->write(&RavlinAPI::model, QString("RV-2"));
        api->write(&RavlinAPI::serialNo, QString("SN9"));
        api->write(&RavlinAPI::swVersion, QString("3.1"));
        w->_analysisState = analysisState;
        if (!identity.isEmpty()) {
            // The agent's identification reply: company, project, release, version.
            const QStringList f = identity.split('|');
            w->agentLink->applyAgentCommand(QString("{\"company\": \"%1\", \"project\": \"%2\", "
                                                    "\"release\": \"%3\", \"version\": \"%4\"}")
                                                .arg(f.value(0), f.value(1), f.value(2), f.value(3))
                                                .toUtf8());
        }
        w->cameraOpen = cameraOpen;
        // Tests for null, not for empty: only a null identification means that no controller is
        // connected.
        if (!controllerIdn.isNull()) {
            microscope = std::make_unique<ConnectedMicroscope>();
            g_microscope = microscope.get();
            w->motorControlWin->controllerIdn = controllerIdn;
        }
        // The Help menu's "About" (the tool bar's in local mode) shows the same.
        if (analysisState == 0)
            w->menus.widgets().aboutToolBtn->click();
        else if (analysisState == 5)
            w->menus.widgets().aboutAct->trigger();
        else
            w->showAbout();
        // Done before the comparison, because a failed QCOMPARE returns at once and would leave
        // the flag set for cleanup().
        w->cameraOpen = false; // the window has no camera to close
        QCOMPARE(boxTexts(), (QStringList{"About", text}));
    }
};

QTEST_MAIN(MainWindowReportsTest)
#include "MainWindowReportsTest.moc"
