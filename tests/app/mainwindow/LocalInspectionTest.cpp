// One whole local test on the simulated microscope, as an operator runs it:
// zh-microscope-sim and zh-agent-sim in processes of their own on free
// loopback ports, the program started in local mode in this process (real
// engine, motor, camera and focus libraries) with a program folder holding
// the simulated microscope's installation files, the launcher left through
// its sigCloseWin, "Simplex" chosen on the DUT panel and Start Test pressed.
// The scene (ZH_LOCAL_TEST_SCENE) is "marked" (two dark particles in the
// inner zone, whose limit is 1, one outside it and a light scratch) or
// "clean". The automatic report is read back with poppler's tools. The
// program is then quit through its exit question with the default settings:
// the captured images go, the result files and the report stay.

#include "Globals.h"
#include "MainWindow.h"
#include "MotorControlWin.h"
#include "ConfigWin.h"
#include "Exiv2Tool.h"
#include "ProfileWin.h"
#include "LocalRunSupport.h"
#include "SequenceTestSupport.h"
#include "StartupWin.h"
#include "Startup.h"
#include "talImage.h"
#include "ImageLayer.h"
#include "talMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <filesystem>
#include <fstream>

namespace {

const bool g_marked = qgetenv("ZH_LOCAL_TEST_SCENE") != "clean";
constexpr char kStation[] = "Bench1";
constexpr char kSerial[] = "SN-4711";
// Where the simulator's placement (stage.args) puts the sharp, centred fibre.
constexpr double kPanHigh = 34.975, kScanHigh = 3.09, kBestFocus = 1.85;
constexpr int kSensorRows = 2200;
int g_agentPort = 0;

using localrun::boardLog;

QRegularExpression line(const QString& pattern) { return QRegularExpression("^" + pattern + "$"); }

// The start-up sets the low magnification up: the mirror, the ring lights
// and the moves to the low-magnification centre (pan, scan, focus); the pan
// speed goes out beside them.
QList<QRegularExpression> startUpLines()
{
    return {line("MIRROR:FLIP:IN\\?"),          line("SET:RING:LIGHT\\? 1 80"),   line("SET:RING:LIGHT\\? 3 80"),
            line("SET:RING:LIGHT\\? 5 80"),    line("SET:RING:LIGHT\\? 7 80"),   line("MOVE\\? -68\\.48\\d* 2"),
            line("MOVE\\? 22\\.87\\d* 1"), line("MOVE\\? \\S+ 0")};
}

QString xmpValue(const QStringList& xmp, const QString& key)
{
    for (const QString& entry : xmp)
        if (entry.startsWith(key + " "))
            return entry.mid(key.size() + 1);
    return QString();
}

} // namespace

class LocalInspectionTest : public QObject
{
    Q_OBJECT
public:
    MainWindow* w = nullptr;
    int logStart = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(!g_instrumentClientMode);
        QCOMPARE(sequencetest::missingControl(w), QString());
        QTRY_VERIFY_WITH_TIMEOUT(w->cameraOpen && w->focusOpen, 60000);
        QVERIFY(w->agentLinkUp);
        // The operator's choices: the single fibre on the DUT panel, a
        // station name, both result files.
        QVERIFY(w->dut.fiberSelector());
        const int simplex = w->dut.fiberSelector()->findText("Simplex");
        QVERIFY(simplex >= 0);
        w->dut.fiberSelector()->setCurrentIndex(simplex);
        QCOMPARE(w->fiberType, 1);
        QCOMPARE(w->adapterFileName, QString("SimplexAdapter.json"));
        QCOMPARE(w->claddingExposureHighMag, 800);
        QCOMPARE(w->profileWin->zones.size(), 2);
        QCOMPARE(w->profileWin->zones.first().DefectParticleCount, 1);
        w->dut.lineField(5)->clear();
        QTest::keyClicks(w->dut.lineField(5), kStation);
        w->dut.lineField(3)->clear();
        QTest::keyClicks(w->dut.lineField(3), kSerial);
        for (QCheckBox* box : w->configWin->findChildren<QCheckBox*>())
            if (box->text() == "Generate XML File" || box->text() == "Generate Json File")
                box->setChecked(true);
        QVERIFY(w->configWin->isGenerateXml() && w->configWin->isGenerateJson());
        QDir(g_cacheDir).removeRecursively();
        QDir().mkpath(g_cacheDir);
    }

    void startTestEndsWithTheVerdictAtLowMagnification()
    {
        QVERIFY(w->dut.widgets().startTestBtn->isEnabled());
        // The start-up's moves run at the stage's pace: Start Test follows
        // them (the sequence would queue behind them), so that the log
        // shows the two apart.
        QTRY_VERIFY_WITH_TIMEOUT(sequencetest::findInOrder(boardLog(), startUpLines(), 0, true) > 0, 60000);
        logStart = boardLog().size();
        QTest::mouseClick(w->dut.widgets().startTestBtn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->verdictBanner.label()->text().isEmpty(), 180000);
        QCOMPARE(w->verdictBanner.label()->text(), QString(g_marked ? "TEST FAIL" : "TEST PASS"));
        QCOMPARE(w->dut.widgets().startTestBtn->text(), QString("Start Test"));
        QVERIFY(!w->dut.widgets().startTestBtn->isChecked());
        QVERIFY(w->dut.widgets().startTestBtn->isEnabled());
        QCOMPARE(w->motorControlWin->getMagnification(), 1);
    }

    void theCacheHoldsTheImagesAndTheResultFiles()
    {
        // One of each (the automatic report adds its own files beside them).
        const QStringList files = QDir(g_cacheDir).entryList(QDir::Files, QDir::Name);
        auto only = [&files](const char* ending) {
            const QStringList found =
                files.filter(QRegularExpression(QString("^\\d{14}_%1%2$").arg(kStation, ending)));
            return found.size() == 1 ? found.first() : QString();
        };
        const QString low = only("_2x\\.png"), high = only("_10x\\.png"), xml = only("\\.xml"),
                      json = only("\\.json");
        QVERIFY2(!low.isEmpty() && !high.isEmpty() && !xml.isEmpty() && !json.isEmpty(), qPrintable(files.join(", ")));
        QCOMPARE(QString(json).replace(".json", ".xml"), xml);

        // The snapshot's metadata: high magnification, its scale, the
        // stage where the location put it and the focus near best focus.
        const QStringList xmp = exiv2Xmp(g_cacheDir + high);
        QVERIFY2(xmp.contains("Xmp.jyr.Magnification HIGH"), qPrintable(xmp.join(" | ")));
        QVERIFY2(xmp.contains("Xmp.jyr.nmPerPixel 450"), qPrintable(xmp.join(" | ")));
        QCOMPARE(xmpValue(xmp, "Xmp.jyr.StationName"), QString(kStation));
        const double pan = xmpValue(xmp, "Xmp.jyr.MotorX").toDouble();
        const double scan = xmpValue(xmp, "Xmp.jyr.MotorY").toDouble();
        const double focus = xmpValue(xmp, "Xmp.jyr.MotorZ").toDouble();
        QVERIFY2(std::abs(focus - kBestFocus) < 0.03, qPrintable(QString("focus %1").arg(focus)));
        // Centred on the fibre within one pixel of the overview (0.00225
        // mm): the fibre's high-magnification centres put it in the middle
        // of the sensor, the location centres it on the overview, whose rows
        // are the sensor's top rows (the focus library keeps a band of a
        // multiple of 16 rows): half the rows left out move the scan.
        const QImage overview(g_cacheDir + low);
        QCOMPARE(overview.width(), 3208);
        const double scanExpected = kScanHigh - (kSensorRows - overview.height()) / 2.0 * 0.00225;
        QVERIFY2(std::abs(pan - kPanHigh) < 0.00225 && std::abs(scan - scanExpected) < 0.00225,
                 qPrintable(QString("pan %1 scan %2, expected %3 and %4")
                                .arg(pan, 0, 'f', 5)
                                .arg(scan, 0, 'f', 5)
                                .arg(kPanHigh)
                                .arg(scanExpected, 0, 'f', 5)));

        // The JSON result: one cladding, the defects under its id, the two
        // zones with their flags, the verdict.
        QFile file(g_cacheDir + json);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QJsonParseError error{};
        const QJsonObject root = QJsonDocument::fromJson(text, &error).object().value("metadata").toObject();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        const QJsonArray claddings = root.value("claddings").toArray();
        QCOMPARE(claddings.size(), 1);
        const QString id = claddings.at(0).toObject().value("feature_id").toString();
        QVERIFY(!id.isEmpty());
        const QJsonArray particles = root.value("particles").toArray();
        const QJsonArray scratches = root.value("scratches").toArray();
        QVERIFY2(particles.size() == (g_marked ? 3 : 0) && scratches.size() == (g_marked ? 1 : 0), text.constData());
        for (const QJsonArray& defects : {particles, scratches})
            for (const QJsonValue& d : defects)
                QCOMPARE(d.toObject().value("parent_id").toString(), id);
        const QJsonArray zones = root.value("zones").toArray();
        QCOMPARE(zones.size(), 2);
        QCOMPARE(zones.at(0).toObject().value("name").toString(), QString("Core"));
        QCOMPARE(zones.at(0).toObject().value("passesDefects").toBool(), !g_marked);
        QCOMPARE(zones.at(0).toObject().value("passessAll").toBool(), !g_marked);
        QCOMPARE(zones.at(1).toObject().value("name").toString(), QString("Cladding"));
        QCOMPARE(zones.at(1).toObject().value("passessAll").toBool(), true);
        QCOMPARE(root.value("imagefile").toObject().value("iec61300").toString(), QString(g_marked ? "FAIL" : "PASS"));
        QCOMPARE(root.value("imagefile").toObject().value("name").toString(), high);

        // The XML file of the same run names the same cladding.
        QFile xmlFile(g_cacheDir + xml);
        QVERIFY(xmlFile.open(QIODevice::ReadOnly));
        QVERIFY(xmlFile.readAll().contains(id.toUtf8()));

        // The window: one image, one row per cladding and zone, the
        // defects counted per zone.
        QCOMPARE(w->imageList.size(), 1);
        QCOMPARE(w->imagesPanel.widgets().imageListWidget->count(), 1);
        QCOMPARE(w->resultsPanel.widgets().zoneTable->rowCount(), 1 * 2);
        QCOMPARE(w->resultsPanel.widgets().zoneTable->item(0, 2)->text(), QString::number(g_marked ? 2 : 0));
        QCOMPARE(w->resultsPanel.widgets().zoneTable->item(1, 2)->text(), QString::number(g_marked ? 1 : 0));
        QCOMPARE(w->resultsPanel.widgets().defectTable->rowCount(), g_marked ? 4 : 0);
    }

    // The demo's template (the program folder's first) makes the report: its
    // text holds the typed serial number, each zone with its verdict, and the
    // two pictures; it stays on one page.
    void theReportShowsTheTest()
    {
        const QRegularExpression name(QString("^\\d{14}_%1\\.pdf$").arg(kStation));
        QStringList reports;
        QTRY_VERIFY_WITH_TIMEOUT(!(reports = QDir(g_cacheDir).entryList(QDir::Files).filter(name)).isEmpty(), 30000);
        QCOMPARE(reports.size(), 1);
        const QString pdf = g_cacheDir + reports.first();
        QProcess tool;
        tool.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(tool.waitForFinished(30000));
        const QString text = QString::fromUtf8(tool.readAllStandardOutput());
        QVERIFY2(text.contains("Fiber Inspection Report") && text.contains(kSerial), qPrintable(text));
        // Core: the two particles over its limit of one fail it on the
        // marked scene; the cladding passes.
        const QRegularExpression core(QString("Core \\(0-60\\)\\s+%1\\s+Fail > 1 defects\\s+%2\\s")
                                          .arg(g_marked ? 2 : 0)
                                          .arg(g_marked ? "Fail" : "Pass"));
        const QRegularExpression cladding("Cladding \\(60-120\\)\\s+\\d+\\s+Fail > 5 defects\\s+Pass\\s");
        QVERIFY2(core.match(text).hasMatch() && cladding.match(text).hasMatch(), qPrintable(text));
        tool.start("pdfinfo", {pdf});
        QVERIFY(tool.waitForFinished(30000));
        const QString info = QString::fromUtf8(tool.readAllStandardOutput());
        QVERIFY2(QRegularExpression("Pages:\\s+1\\n").match(info).hasMatch(), qPrintable(info));
        tool.start("pdfimages", {"-list", pdf});
        QVERIFY(tool.waitForFinished(30000));
        const QStringList images =
            QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).mid(2);
        QCOMPARE(images.size(), 2);
    }

    void theBoardSawTheWholeSequence()
    {
        const QRegularExpression sweep = line("CAMERA:TRIGGER:SET\\? [1-9][0-9]*");
        // From Start Test on the microscope stands there already (the library
        // sends changes only): the pan speed, the sweep; the pan of 27.775 mm
        // (87.26 revolutions: the view distance of 28 mm less the fibre's
        // 0.225 mm offset from the low-magnification centre) and the scan of
        // 0.09 mm to the high-magnification view, the second sweep, and the
        // low-magnification preset at the end. Its moves run one after the
        // other at the stage's pace and may end well after the banner shows.
        const QList<QRegularExpression> test = {
            line("MOTOR:TABLE:SET\\? 0 1000 2"), sweep, line("MIRROR:FLIP:OUT\\?"), line("SET:AXIAL:PWM\\? 1 80"),
            line("MOVE\\? 87\\.2[56]\\d* 2"), line("MOVE\\? 1\\.3[0-4]\\d* 1"), sweep, line("MIRROR:FLIP:IN\\?"),
            line("SET:RING:LIGHT\\? 1 80"), line("SET:RING:LIGHT\\? 3 80"), line("SET:RING:LIGHT\\? 5 80"),
            line("SET:RING:LIGHT\\? 7 80"), line("MOVE\\? -87\\.2[56]\\d* 2"), line("MOVE\\? -1\\.3[0-4]\\d* 1")};
        QStringList log;
        const auto seen = [&log, &test, this] {
            log = boardLog();
            return sequencetest::findInOrder(log, test, logStart, true) > 0;
        };
        const bool whole = QTest::qWaitFor(seen, 60000) || sequencetest::findInOrder(log, test, logStart) > 0;
        const int setUp = sequencetest::findInOrder(log.mid(0, logStart), startUpLines());
        const bool panSpeed = log.mid(0, logStart).contains("MOTOR:TABLE:SET? 0 1000 2");
        if (!whole || setUp < 0 || !panSpeed)
            for (const QString& l : log)
                if (!l.startsWith("MOVE:COMPLETE") && !l.startsWith("GET:") && !l.startsWith("READ:MOTOR"))
                    qInfo().noquote() << "board:" << l;
        QVERIFY(setUp > 0);
        QVERIFY(panSpeed);
        QVERIFY(whole);
    }

    void theAgentWasToldTheCameraAndTheBusyState()
    {
        // The link sends one request at a time: the last ones may still be
        // on their way.
        const QList<QRegularExpression> expected = {
            QRegularExpression("^PUT /devices/0/camera/exposure "), QRegularExpression("^PUT /devices/0/camera/gain "),
            QRegularExpression("^PUT /system/busy .*\"busy\": 1"), QRegularExpression("^PUT /system/busy .*\"busy\": 0")};
        QStringList seen;
        const auto requests = [&seen] {
            QProcess curl;
            curl.start("curl", {"-s", "--max-time", "5", QString("http://127.0.0.1:%1/sim/requests").arg(g_agentPort)});
            // The program's link goes on sending while curl asks.
            while (curl.state() != QProcess::NotRunning && !curl.waitForFinished(20))
                QCoreApplication::processEvents();
            seen.clear();
            for (const QJsonValue& r : QJsonDocument::fromJson(curl.readAllStandardOutput()).array())
                seen << r.toObject().value("method").toString() + " " + r.toObject().value("target").toString() + " " +
                            r.toObject().value("body").toString().simplified();
            return seen;
        };
        QTRY_VERIFY_WITH_TIMEOUT(sequencetest::findInOrder(requests(), expected) > 0, 30000);
        QVERIFY2(seen.filter("/system/busy").size() == 2, qPrintable(seen.join("\n")));
    }

    // Once the last image is closed the window is idle: the agent's
    // snapshot command, sent as the agent sends it, takes a snapshot.
    void theAgentsSnapshotAfterTheLastImageIsClosed()
    {
        while (!w->imageList.isEmpty())
            w->slotCloseCurrentImage();
        QVERIFY(!w->imagesPanel.widgets().imageListWidget->isEnabled());
        QProcess send;
        send.start(qgetenv("ZH_BIN_DIR") + "/zh-agent-sim",
                   {"--send", "{\"snapshot\": 1}", "--udp-port", qgetenv("ZH_AGENT_UDP_PORT")});
        QVERIFY(send.waitForFinished(10000));
        QCOMPARE(send.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(w->imageList.size(), 1, 30000);
        QVERIFY(w->currentImage);
        QVERIFY(w->currentImage->layers[0]->name.endsWith(QString("_%1_2x.png").arg(kStation)));
        QVERIFY(QFile::exists(w->currentImage->layers[0]->name));
    }
};

int main()
{
    localrun::LocalRun run;
    if (!run.start(PROGRAM_FOLDER, MICROSCOPE_SIM, CAMERA_SDK_DIR, g_marked))
        return run.fail("the simulated microscope, the agent or the program folder did not come up");
    g_agentPort = run.agentPort;

    int checks = -1;
    localrun::OperatorServices services([&checks](MainWindow* window) {
        LocalInspectionTest test;
        test.w = window;
        checks = QTest::qExec(&test, QStringList{"LocalInspectionTest"});
    });
    const int status = run.runProgram(services);

    if (services.timedOut)
        return run.fail("the program did not end within the time limit");
    if (checks != 0)
        return run.fail("the local test's checks failed (see above)");
    if (!services.exitAnswered)
        return run.fail("the exit question was not asked");
    if (status != 0)
        return run.fail("the program ended with a status other than 0");
    // Every thread of the program has ended: the Qt threads carry their
    // class's name (the toolkit's own D-Bus thread ends with the library).
    // The unnamed ones left are the runtime pools of the libraries, which
    // live until the process ends: the worker threads of the parallel loops
    // under the image processing (one fewer than the processors) and one of
    // the neural-network runtime.
    QStringList threads = localrun::otherThreads();
    threads.removeAll("QDBusConnection");
    const QString unnamed = QString::fromLatin1(QByteArray("app_local_inspection").left(15));
    const int pools = threads.removeAll(unnamed);
    std::printf("%d unnamed runtime threads remain after the exit\n", pools);
    if (pools > QThread::idealThreadCount())
        return run.fail(qPrintable(QString("%1 unnamed threads remain, more than the runtime pools hold").arg(pools)));
    if (!threads.isEmpty())
        return run.fail(qPrintable("threads still running after the exit: " + threads.join(", ")));
    const QList<QByteArray> lines = localrun::traceLines();
    if (lines.isEmpty() || !lines.last().contains("exiting ret = 0"))
        return run.fail(qPrintable("the trace's last line is not the exit: " + QString::fromUtf8(lines.value(lines.size() - 1))));
    // "Clear Images on Exit" (on by default): the images are gone, the
    // result files and the report of the test stay.
    const QStringList left = QDir(g_cacheDir).entryList(QDir::Files, QDir::Name);
    if (!left.filter(QRegularExpression("\\.(png|jpg|bmp|tif)$", QRegularExpression::CaseInsensitiveOption)).isEmpty())
        return run.fail(qPrintable("images are left in the cache after the exit: " + left.join(", ")));
    for (const char* ending : {"xml", "json", "pdf"})
        if (left.filter(QRegularExpression(QString("^\\d{14}_%1\\.%2$").arg(kStation, ending))).size() != 1)
            return run.fail(qPrintable(QString("the test's .%1 file is not left in the cache after the exit: %2")
                                           .arg(ending, left.join(", "))));

    run.stop();
    std::printf("PASS: the local test on the %s scene\n", g_marked ? "marked" : "clean");
    return 0;
}

#include "LocalInspectionTest.moc"
