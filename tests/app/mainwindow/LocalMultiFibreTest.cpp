// One whole local test of a 12-fibre connector on the simulated microscope,
// as an operator runs it: zh-microscope-sim (showing the ferrule of the
// program folder's layout, config/mpo12.json) and zh-agent-sim in processes
// of their own on free loopback ports, the program started in local mode in
// this process, "MPO" chosen on the DUT panel and Start Test pressed. The
// scene (ZH_LOCAL_TEST_SCENE) is "clean" or "marked" (two dark particles in
// the inner zone of fibre 5, whose limit is 1). The clean run asks for one
// report per fibre, the marked one for one per field of view. The program is then quit through its exit question.

#include "ConfigWin.h"
#include "Globals.h"
#include "LocalRunSupport.h"
#include "MainWindow.h"
#include "MotorControlWin.h"
#include "ProfileWin.h"
#include "SequenceTestSupport.h"
#include "SimAxis.h"
#include "talImage.h"
#include "talListWidget.h"
#include "talMessageBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidgetItem>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

const bool g_marked = qgetenv("ZH_LOCAL_TEST_SCENE") == "marked";
constexpr char kStation[] = "Bench1";
constexpr int kMarkedFibre = 5;
// Where the simulator's placement (stage.args) puts the centre of the
// array: in the middle of the high- and of the low-magnification view.
constexpr double kPanHigh = 34.975, kScanHigh = 3.09;
// The calibration's low-magnification centre (talcal.json).
constexpr double kPanLow = 7.2, kScanLow = 3.0;
// The layout (config/mpo12.json): 12 fibres at 250 um; the plan's first
// field lies 3 pitches on, the second 6 pitches back.
constexpr double kFirstField = 0.75, kStepBack = 1.5;
constexpr int kSensorRows = 2200;
constexpr double kUm = 0.001;

using localrun::boardLog;

QRegularExpression line(const QString& pattern) { return QRegularExpression("^" + pattern + "$"); }

QList<QRegularExpression> startUpLines()
{
    return {line("MIRROR:FLIP:IN\\?"), line("MOVE\\? \\S+ 2"), line("MOVE\\? \\S+ 1"), line("MOVE\\? \\S+ 0")};
}

// The stage as the board's commands put it: the axes start where the board
// starts them, and every "MOVE? radians axis" moves one by radians / 2 pi
// of its pitch.
struct Stage {
    double pan = zh::sim::panAxisDefaults().startMm;
    double scan = zh::sim::scanAxisDefaults().startMm;
    void apply(const QString& command)
    {
        static const QRegularExpression move("^MOVE\\? (\\S+) ([12])$");
        const QRegularExpressionMatch m = move.match(command);
        if (!m.hasMatch())
            return;
        const double turns = m.captured(1).toDouble() / (2 * M_PI);
        if (m.captured(2) == "2")
            pan += turns * zh::sim::panAxisDefaults().effectivePitch();
        else
            scan += turns * zh::sim::scanAxisDefaults().effectivePitch();
    }
};

QJsonObject resultOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("metadata").toObject();
}

} // namespace

class LocalMultiFibreTest : public QObject
{
    Q_OBJECT
public:
    MainWindow* w = nullptr;
    int logStart = 0;
    // Every check after the first reads what the one run left: after a
    // failed check the rest would only wait out their time-outs.
    bool earlierFailed = false;

private slots:
    void init()
    {
        if (earlierFailed)
            QFAIL("an earlier check of this run failed");
    }
    void cleanup() { earlierFailed = earlierFailed || QTest::currentTestFailed(); }

    void initTestCase()
    {
        QCOMPARE(sequencetest::missingControl(w), QString());
        QTRY_VERIFY_WITH_TIMEOUT(w->cameraOpen && w->focusOpen, 60000);
        // The operator's choices: the multi-fibre connector on the DUT
        // panel, a station name, both result files.
        const int mpo = w->dut.fiberSelector()->findText("MPO");
        QVERIFY(mpo >= 0);
        w->dut.fiberSelector()->setCurrentIndex(mpo);
        QCOMPARE(w->fiberType, 2);
        QCOMPARE(w->adapterFileName, QString("MPOAdapter.json"));
        QCOMPARE(w->mpoRows, 1);
        QCOMPARE(w->mpoColumns, 12);
        QCOMPARE(w->mpoMoves, (QList<QPointF>{{0, kFirstField}, {2, kStepBack}}));
        QCOMPARE(w->profileWin->zones.first().DefectParticleCount, 1);
        w->dut.lineField(5)->clear();
        QTest::keyClicks(w->dut.lineField(5), kStation);
        for (QCheckBox* box : w->configWin->findChildren<QCheckBox*>())
            if (box->text() == "Generate XML File" || box->text() == "Generate Json File")
                box->setChecked(true);
        QVERIFY(w->configWin->isGenerateXml() && w->configWin->isGenerateJson());
        // Reports made after each analysis: the clean run asks for one per
        // fibre, the marked one for one per field of view.
        auto* reports = w->configWin->findChild<QAbstractButton*>("reportChkBox");
        auto* perFibre = w->configWin->findChild<QAbstractButton*>("widReportOption");
        QVERIFY(reports && perFibre);
        reports->setChecked(true);
        perFibre->setChecked(!g_marked);
        QVERIFY(w->configWin->isGenerateReports());
        QCOMPARE(w->configWin->isPerFiberReport(), !g_marked);
        QDir(g_cacheDir).removeRecursively();
        QDir().mkpath(g_cacheDir);
    }

    void startTestEndsWithOneVerdict()
    {
        QVERIFY(w->dut.widgets().startTestBtn->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(sequencetest::findInOrder(boardLog(), startUpLines(), 0, true) > 0, 60000);
        logStart = boardLog().size();
        QTest::mouseClick(w->dut.widgets().startTestBtn, Qt::LeftButton);
        // The verdict, or a capture that ended with its reason in a box
        // (which is closed, so that the program can be quit).
        const auto endedWithoutVerdict = [this] {
            return w->verdictBanner.label()->text().isEmpty() && w->dut.widgets().startTestBtn->isEnabled() &&
                   w->messageBox && w->messageBox->isVisible();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!w->verdictBanner.label()->text().isEmpty() || endedWithoutVerdict(), 300000);
        if (endedWithoutVerdict()) {
            QStringList texts;
            for (QLabel* label : w->messageBox->findChildren<QLabel*>())
                texts << label->text();
            for (QPushButton* button : w->messageBox->findChildren<QPushButton*>())
                if (button->text() == "OK")
                    button->click();
            QFAIL(qPrintable("the test ended without a verdict: " + texts.join(" | ")));
        }
        QCOMPARE(w->verdictBanner.label()->text(), QString(g_marked ? "TEST FAIL" : "TEST PASS"));
        QCOMPARE(w->dut.widgets().startTestBtn->text(), QString("Start Test"));
        QVERIFY(w->dut.widgets().startTestBtn->isEnabled());
        QCOMPARE(w->motorControlWin->getMagnification(), 1);
    }

    void twelveFibresAnalysedInTwoFields()
    {
        QCOMPARE(w->imageList.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(w->imageList.at(i)->claddings.size(), 6);
            QCOMPARE(w->imageList.at(i)->firstFibre, 1 + 6 * i);
            QCOMPARE(w->imageList.at(i)->failed, g_marked && i == 0);
        }
    }

    void eachFibreHasItsResultFiles()
    {
        const QStringList files = QDir(g_cacheDir).entryList(QDir::Files, QDir::Name);
        const QRegularExpression name(QString("^\\d{14}_%1_fiber(\\d+)\\.(xml|json)$").arg(kStation));
        QMap<int, QStringList> byFibre;
        for (const QString& f : files) {
            const QRegularExpressionMatch m = name.match(f);
            if (m.hasMatch())
                byFibre[m.captured(1).toInt()] << m.captured(2);
        }
        QCOMPARE(byFibre.keys(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        for (const QStringList& kinds : byFibre)
            QCOMPARE(kinds.size(), 2);
        // Beside them the files of each field of view, with its six fibres
        // and the field's verdict.
        const QStringList fields = files.filter(QRegularExpression(QString("^\\d{14}_%1\\.json$").arg(kStation)));
        QCOMPARE(fields.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QJsonObject root = resultOf(g_cacheDir + fields.at(i));
            QCOMPARE(root.value("claddings").toArray().size(), 6);
            QCOMPARE(root.value("imagefile").toObject().value("iec61300").toString(),
                     QString(g_marked && i == 0 ? "FAIL" : "PASS"));
            QVERIFY(files.contains(QString(fields.at(i)).replace(".json", ".xml")));
        }

        for (const QString& f : files.filter(QRegularExpression("_fiber\\d+\\.json$"))) {
            const int fibre = name.match(f).captured(1).toInt();
            const bool fails = g_marked && fibre == kMarkedFibre;
            const QJsonObject root = resultOf(g_cacheDir + f);
            const QJsonArray claddings = root.value("claddings").toArray();
            QCOMPARE(claddings.size(), 1);
            const QString id = claddings.at(0).toObject().value("feature_id").toString();
            const QJsonArray particles = root.value("particles").toArray();
            QVERIFY2(particles.size() == (fails ? 2 : 0), qPrintable(f));
            for (const QJsonValue& p : particles)
                QCOMPARE(p.toObject().value("parent_id").toString(), id);
            QCOMPARE(root.value("imagefile").toObject().value("iec61300").toString(), QString(fails ? "FAIL" : "PASS"));
            const QJsonObject core = root.value("zones").toArray().at(0).toObject();
            QCOMPARE(core.value("name").toString(), QString("Core"));
            QCOMPARE(core.value("passesDefects").toBool(), !fails);
            // The XML file of the fibre names the same cladding.
            QFile xml(g_cacheDir + QString(f).replace(".json", ".xml"));
            QVERIFY(xml.open(QIODevice::ReadOnly));
            QVERIFY(xml.readAll().contains(id.toUtf8()));
        }
    }

    void theReportsTheSettingsAskFor()
    {
        // The report worker writes them on its thread, after the verdict.
        const QRegularExpression perFibre(QString("^\\d{14}_%1_fiber(\\d+)\\.pdf$").arg(kStation));
        const QRegularExpression perField(QString("^\\d{14}_%1\\.pdf$").arg(kStation));
        QStringList reports;
        const auto written = [&] {
            reports = QDir(g_cacheDir).entryList({"*.pdf"}, QDir::Files, QDir::Name);
            return reports.filter(g_marked ? perField : perFibre).size() >= (g_marked ? 2 : 12);
        };
        QVERIFY2(QTest::qWaitFor(written, 60000), qPrintable(reports.join(", ")));
        QCOMPARE(reports.size(), g_marked ? 2 : 12);
        QList<int> fibres;
        for (const QString& report : reports) {
            QProcess text;
            text.start("pdftotext", {"-layout", g_cacheDir + report, "-"});
            QVERIFY(text.waitForFinished(30000));
            const QString page = QString::fromUtf8(text.readAllStandardOutput());
            QVERIFY2(page.contains("Fiber Inspection Report"), qPrintable(report + ": " + page));
            // The rows of the table: one fibre (or a field's six) by the
            // connector's numbers, each with its two zones.
            QList<int> numbers;
            const QRegularExpression row("^\\s*(\\d+)\\s+Core \\(0-60\\)", QRegularExpression::MultilineOption);
            for (auto it = row.globalMatch(page); it.hasNext();)
                numbers << it.next().captured(1).toInt();
            if (!g_marked) {
                QCOMPARE(numbers, QList<int>{perFibre.match(report).captured(1).toInt()});
                QVERIFY2(page.count("Pass") == 4, qPrintable(page));
            } else {
                QCOMPARE(numbers.size(), 6);
            }
            fibres << numbers;
        }
        std::sort(fibres.begin(), fibres.end());
        QCOMPARE(fibres, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    }

    void theResultsTableNamesTheConnectorsFibres()
    {
        for (int field = 0; field < 2; ++field) {
            // The operator picks the field's image in the image list.
            QListWidgetItem* item = w->imagesPanel.widgets().imageListWidget->item(field);
            QVERIFY(item);
            QTest::mouseClick(w->imagesPanel.widgets().imageListWidget->viewport(), Qt::LeftButton, {},
                              w->imagesPanel.widgets().imageListWidget->visualItemRect(item).center());
            QTRY_COMPARE(w->currentImage, w->imageList.at(field));
            QCOMPARE(w->resultsPanel.widgets().zoneTable->rowCount(), 6 * 2);
            for (int row = 0; row < 12; ++row) {
                const int fibre = 1 + 6 * field + row / 2;
                const bool fails = g_marked && fibre == kMarkedFibre && row % 2 == 0;
                QCOMPARE(w->resultsPanel.widgets().zoneTable->item(row, 0)->text(), QString::number(fibre));
                QCOMPARE(w->resultsPanel.widgets().zoneTable->item(row, 2)->text(), QString::number(fails ? 2 : 0));
                QCOMPARE(w->resultsPanel.widgets().zoneTable->item(row, 4)->text(), QString(fails ? "FAIL" : "PASS"));
                QCOMPARE(w->resultsPanel.widgets().zoneTable->item(row, 7)->text(), QString("PASS"));
            }
        }
    }

    void theStageStoodWhereLayoutAndCalibrationPutIt()
    {
        // The board's moves run at the stage's pace; the last ones (back to
        // low magnification) may end after the banner.
        const QList<QRegularExpression> sequence = {line("MIRROR:FLIP:OUT\\?"), line("MIRROR:FLIP:IN\\?")};
        QTRY_VERIFY_WITH_TIMEOUT(sequencetest::findInOrder(boardLog(), sequence, logStart, true) > 0, 60000);
        const QStringList log = boardLog();
        Stage stage;
        // Where the stage stood at the focus sweeps after Start Test (each
        // place once: a focus run sweeps more than once).
        QList<QPointF> sweeps;
        const QRegularExpression sweep("^CAMERA:TRIGGER:SET\\? [1-9][0-9]*$");
        for (int i = 0; i < log.size(); ++i) {
            stage.apply(log.at(i));
            const QPointF here(stage.pan, stage.scan);
            if (i >= logStart && sweep.match(log.at(i)).hasMatch() && (sweeps.isEmpty() || sweeps.last() != here))
                sweeps << here;
        }
        // The overview's sweep at the calibration's low-magnification
        // centre, then one sweep in each field of view.
        QCOMPARE(sweeps.size(), 3);
        const QString where = QString("stage at the sweeps: (%1, %2) (%3, %4) (%5, %6)")
                                  .arg(sweeps[0].x(), 0, 'f', 5).arg(sweeps[0].y(), 0, 'f', 5)
                                  .arg(sweeps[1].x(), 0, 'f', 5).arg(sweeps[1].y(), 0, 'f', 5)
                                  .arg(sweeps[2].x(), 0, 'f', 5).arg(sweeps[2].y(), 0, 'f', 5);
        QVERIFY2(std::abs(sweeps[0].x() - kPanLow) < kUm && std::abs(sweeps[0].y() - kScanLow) < kUm, qPrintable(where));
        // The first field: the array's centre as the overview located it,
        // moved under the high-magnification view, and 3 pitches on. The
        // overview holds the sensor's top rows (the focus library keeps a
        // band of a multiple of 16 rows): half the rows left out move the
        // scan.
        const QImage overview(w->lowMagView->imageFile);
        const double scanExpected = kScanHigh - (kSensorRows - overview.height()) / 2.0 * 0.00225;
        QVERIFY2(std::abs(sweeps[1].x() - (kPanHigh + kFirstField)) < kUm &&
                     std::abs(sweeps[1].y() - scanExpected) < kUm,
                 qPrintable(where + QString(", scan expected %1").arg(scanExpected, 0, 'f', 5)));
        // The second field: 6 pitches back along the row, the scan unchanged.
        QVERIFY2(std::abs(sweeps[2].x() - sweeps[1].x() + kStepBack) < kUm &&
                     std::abs(sweeps[2].y() - sweeps[1].y()) < kUm,
                 qPrintable(where));
    }
};

int main()
{
    localrun::LocalRun run;
    if (!run.start(PROGRAM_FOLDER, MICROSCOPE_SIM, CAMERA_SDK_DIR, g_marked, true))
        return run.fail("the simulated microscope, the agent or the program folder did not come up");

    int checks = -1;
    localrun::OperatorServices services([&checks](MainWindow* window) {
        LocalMultiFibreTest test;
        test.w = window;
        checks = QTest::qExec(&test, QStringList{"LocalMultiFibreTest"});
    });
    const int status = run.runProgram(services);
    if (services.timedOut)
        return run.fail("the program did not end within the time limit");
    if (checks != 0)
        return run.fail("the multi-fibre test's checks failed (see above)");
    if (!services.exitAnswered || status != 0)
        return run.fail("the program did not end through its exit question with status 0");
    run.stop();
    std::printf("PASS: the multi-fibre local test on the %s array\n", g_marked ? "marked" : "clean");
    return 0;
}

#include "LocalMultiFibreTest.moc"
