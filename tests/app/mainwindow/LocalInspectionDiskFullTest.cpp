// One whole local test on the simulated microscope with the data root on a
// small file system that is full from the start of the test to the exit:
// the test still ends with its verdict, no file the program writes is left
// empty or cut off, the settings and device-under-test fields written before
// keep their bytes, and the operator is told that the disk is full and which
// files could not be kept, during the test and again at the exit.

#include "ApplicationSettings.h"
#include "ConfigWin.h"
#include "CustomerDutFile.h"
#include "Globals.h"
#include "LocalRunSupport.h"
#include "MainWindow.h"
#include "talAnimateButton.h"
#include "talMessageBox.h"

#include "../core/files/SmallFileSystem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString noticeText(talMessageBox* box)
{
    QStringList texts;
    if (box)
        for (QLabel* label : box->findChildren<QLabel*>())
            texts << label->text();
    return texts.join('\n');
}

// Every file below folder that is not a trace: none is empty, an image
// loads whole, a result file parses. The names of those that fail.
QStringList damagedFiles(const QString& folder)
{
    QStringList damaged;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains("/traces/") || path.endsWith("/.filler"))
            continue;
        const QByteArray bytes = bytesOf(path);
        bool whole = !bytes.isEmpty();
        if (whole && path.endsWith(".png"))
            whole = bytes.endsWith(QByteArray::fromHex("49454e44ae426082")) && !QImage(path).isNull();
        if (whole && path.endsWith(".json"))
            whole = !QJsonDocument::fromJson(bytes).isNull();
        if (whole && path.endsWith(".xml")) {
            QXmlStreamReader xml(bytes);
            while (!xml.atEnd())
                xml.readNext();
            whole = !xml.hasError();
        }
        if (!whole)
            damaged << path;
    }
    return damaged;
}

const QByteArray kDutBefore = "ACME\nT7\nPN-1\nSN-1\nLC/1/1\nBench\nkept notes";
QByteArray g_settingsBefore;
SmallFileSystem* g_fs = nullptr;
bool g_toldAtExit = false;
QString g_exitNotice;

} // namespace

class LocalInspectionDiskFullTest : public QObject
{
    Q_OBJECT
public:
    MainWindow* w = nullptr;

private slots:
    void initTestCase()
    {
        QTRY_VERIFY_WITH_TIMEOUT(w->cameraOpen && w->focusOpen, 60000);
        const int simplex = w->dutFiberCombo->findText("Simplex");
        QVERIFY(simplex >= 0);
        w->dutFiberCombo->setCurrentIndex(simplex);
        QCOMPARE(w->customerEdit->text(), QString("ACME"));
        for (QCheckBox* box : w->configWin->findChildren<QCheckBox*>())
            if (box->text() == "Generate XML File" || box->text() == "Generate Json File")
                box->setChecked(true);
        // The operator changes a field: the exit has something new to write.
        w->stationEdit->setText("Bench 2");
        g_fs->fill();
    }

    void settingsWindowClosingKeepsTheOldSettings()
    {
        w->configWin->writeSettings();
        QCOMPARE(bytesOf(SettingsFile::path()), g_settingsBefore);
        QTRY_VERIFY(w->writeFailureNotice.box() && w->writeFailureNotice.box()->isVisible());
        const QString text = noticeText(w->writeFailureNotice.box());
        QVERIFY2(text.contains("Disk full") && text.contains("setting.conf"), qPrintable(text));
        emit w->writeFailureNotice.box()->sigAccepted();
        QVERIFY(!w->writeFailureNotice.box());
    }

    void aTestOnTheFullDiskEndsWithItsVerdictAndNamesTheLostFiles()
    {
        QVERIFY(w->startTestBtn->isEnabled());
        QTest::mouseClick(w->startTestBtn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->resultBanner->text().isEmpty(), 180000);
        QCOMPARE(w->resultBanner->text(), QString("TEST FAIL"));
        QVERIFY(w->startTestBtn->isEnabled());

        // One notice names the images and result files that could not be
        // kept.
        QTRY_VERIFY(w->writeFailureNotice.box() && w->writeFailureNotice.box()->isVisible());
        QTest::qWait(500);
        const QString text = noticeText(w->writeFailureNotice.box());
        QVERIFY2(text.contains("Disk full"), qPrintable(text));
        QVERIFY2(text.contains("_10x.png") && text.contains("_2x.png"), qPrintable(text));
        QVERIFY2(text.contains(".xml") && text.contains(".json"), qPrintable(text));
        QStringList names = w->writeFailureNotice.files();
        QCOMPARE(names.removeDuplicates(), 0);
        QVERIFY2(damagedFiles(g_dataRoot).isEmpty(), qPrintable(damagedFiles(g_dataRoot).join(", ")));
        QVERIFY(QDir(g_cacheDir).entryList(QDir::Files).isEmpty());
        emit w->writeFailureNotice.box()->sigAccepted();
    }
};

int main()
{
    // The data root ("data/", ZH_DATA_ROOT) on a file system of its own.
    SmallFileSystem fs(QDir::currentPath() + "/data", 2048);
    if (!fs.mounted()) {
        std::fprintf(stderr, "FAIL: no small file system for the data root: %s\n", qPrintable(fs.error()));
        return 1;
    }
    g_fs = &fs;
    QDir().mkpath(g_settingsDir);
    ApplicationSettings settings;
    settings.generateReports = true;
    settings.clearImagesOnExit = false;
    if (!SettingsFile::write(SettingsFile::path(), settings))
        return 1;
    g_settingsBefore = bytesOf(SettingsFile::path());
    {
        QFile dut(g_settingsDir + "customerDUT.settings");
        if (!dut.open(QIODevice::WriteOnly) || dut.write(kDutBefore) != kDutBefore.size())
            return 1;
    }

    localrun::LocalRun run;
    if (!run.start(PROGRAM_FOLDER, MICROSCOPE_SIM, CAMERA_SDK_DIR, true))
        return run.fail("the simulated microscope, the agent or the program folder did not come up");

    int checks = -1;
    localrun::OperatorServices services([&checks, &services](MainWindow* window) {
        LocalInspectionDiskFullTest test;
        test.w = window;
        checks = QTest::qExec(&test, QStringList{"LocalInspectionDiskFullTest"});
        // At the exit the notice waits for the operator: read and dismissed.
        auto* timer = new QTimer(window);
        QObject::connect(timer, &QTimer::timeout, window, [window, &services] {
            if (services.exitAnswered && window->writeFailureNotice.box()
                && window->writeFailureNotice.box()->isVisible()) {
                g_toldAtExit = true;
                g_exitNotice = noticeText(window->writeFailureNotice.box());
                emit window->writeFailureNotice.box()->sigAccepted();
            }
        });
        timer->start(50);
    });
    const int status = run.runProgram(services);

    if (services.timedOut)
        return run.fail("the program did not end within the time limit");
    if (checks != 0)
        return run.fail("the checks on the full disk failed (see above)");
    if (status != 0)
        return run.fail("the program ended with a status other than 0");
    if (!g_toldAtExit || !g_exitNotice.contains("customerDUT.settings"))
        return run.fail(qPrintable("the exit did not name the device-under-test file: " + g_exitNotice));
    if (bytesOf(g_settingsDir + "customerDUT.settings") != kDutBefore)
        return run.fail("customerDUT.settings lost its bytes at the exit");
    if (bytesOf(SettingsFile::path()) != g_settingsBefore)
        return run.fail("setting.conf lost its bytes");
    const QStringList damaged = damagedFiles(g_dataRoot);
    if (!damaged.isEmpty())
        return run.fail(qPrintable("empty or cut-off files: " + damaged.join(", ")));

    run.stop();
    std::printf("PASS: a local test and the exit on a full data root\n");
    return 0;
}

#include "LocalInspectionDiskFullTest.moc"
