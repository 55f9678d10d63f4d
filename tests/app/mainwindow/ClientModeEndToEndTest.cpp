// The program in instrument-client mode, end to end on 127.0.0.1: the
// simulated instrument (zh-instrument-sim, its HTTP API and stream on free
// ports, a result of three end faces with the second ignored) runs as its
// own process; the program starts in this process as main starts it, with
// its event loop running, and the test drives it through its REST API with
// curl only. The test cases run inside the program's event loop, in their
// order, as one session; the last one closes the program, and main then
// checks what must hold once it has ended.

#include "../remote/rest/CurlCall.h"
#include "../remote/stream/MultipartParts.h"
#include "ChildProgram.h"
#include "ClientModeRunSupport.h"
#include "EventWait.h"
#include "Globals.h"
#include "MainWindowTestSupport.h"
#include "InstrumentPicture.h"
#include "MainWindow.h"
#include "Startup.h"
#include "MicroscopeWin.h"
#include "talAnimateButton.h"
#include "talMessageBox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kTimeLimitMs = 240000;
constexpr char kApi[] = "/apex/mscope/v1/";

struct Session : clientrun::Instrument {
    int restPort = 0;
    int streamPort = 0;
    pid_t closingRun = -1; // a GET test/run left waiting when the program closes
    std::string closingRunOutput;
    int testStatus = -1;
    bool timedOut = false;
};
Session g_session;

QString restUrl(const QString& path)
{
    return QString("http://127.0.0.1:%1%2").arg(g_session.restPort).arg(path);
}

QJsonObject objectOf(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// The greys of two pictures of one size differ by this much on average,
// leaving out the corner where the simulator writes its frame number.
double meanGreyDifference(const QImage& a, const QImage& b)
{
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    int count = 0;
    for (int y = 0; y < ga.height(); ++y)
        for (int x = 0; x < ga.width(); ++x) {
            if (x < 80 && y < 32)
                continue;
            sum += qAbs(int(ga.constScanLine(y)[x]) - int(gb.constScanLine(y)[x]));
            ++count;
        }
    return count ? sum / count : 255;
}

} // namespace

class ClientModeEndToEndTest : public QObject
{
    Q_OBJECT
    MainWindow* w = nullptr;

    QByteArray call(const QString& method, const QString& path, const QByteArray& body = QByteArray(),
                    int seconds = 30)
    {
        QStringList args{"-X", method, "--max-time", QString::number(seconds), restUrl(path)};
        if (!body.isEmpty())
            args << "-H" << "Content-Type: application/json" << "--data-binary" << QString::fromUtf8(body);
        return zh::test::finishCurl(zh::test::startCurl(this, args), (seconds + 5) * 1000);
    }
    QByteArray get(const QString& path, int seconds = 30) { return call("GET", path, QByteArray(), seconds); }
    QString state() { return objectOf(get(QString(kApi) + "state"))["result"].toObject()["state"].toString(); }

    // The simulator's own control: its log and its faults.
    QByteArray simCall(const QString& method, const QString& path, const QByteArray& body = QByteArray())
    {
        QStringList args{"-X", method, QString("http://127.0.0.1:%1%2").arg(g_session.apiPort).arg(path)};
        if (!body.isEmpty())
            args << "--data-binary" << QString::fromUtf8(body);
        return zh::test::finishCurl(zh::test::startCurl(this, args));
    }
    QJsonArray simLog() { return QJsonDocument::fromJson(simCall("GET", "/sim/requests")).array(); }
    // "METHOD path" of every request the simulator received.
    QStringList simLines()
    {
        QStringList lines;
        for (const QJsonValue& entry : simLog())
            lines << entry["method"].toString() + ' ' + entry["path"].toString();
        return lines;
    }
    void setFaults(const QByteArray& faults) { QVERIFY(!simCall("PUT", "/sim/faults", faults).isEmpty()); }

    // The error text of a result-error reply; empty for any other reply.
    static QString errorOf(const QByteArray& reply)
    {
        const QJsonObject doc = objectOf(reply);
        return doc["success"] == QJsonValue("false") ? doc["result"].toObject()["error"].toString() : QString();
    }

    // Every image entry of the rewritten result that names a file: the file
    // exists and has the format its "encoding" states.
    static void checkNamedImages(const QJsonObject& result, int* named)
    {
        const std::function<void(const QJsonValue&)> walk = [&](const QJsonValue& value) {
            if (value.isArray()) {
                for (const QJsonValue& v : value.toArray())
                    walk(v);
                return;
            }
            const QJsonObject object = value.toObject();
            if (object.contains("image")) {
                const QString file = object["image"].toString();
                QVERIFY2(QFile::exists(file), qPrintable(file));
                const QString format = QString::fromLatin1(QImageReader(file).format());
                const QString encoding = object["encoding"].toString();
                QVERIFY2(format == encoding || (format == "jpeg" && encoding == "jpg"),
                         qPrintable(QString("%1 is %2, said to be %3").arg(file, format, encoding)));
                QVERIFY(!QImage(file).isNull());
                QVERIFY(!object.contains("dataBase64"));
                ++*named;
            }
            for (const QJsonValue& v : object)
                walk(v);
        };
        walk(result);
    }

private slots:
    void initTestCase()
    {
        w = dynamic_cast<MainWindow*>(g_mainWindow);
        QVERIFY(w);
        QVERIFY(g_instrumentClientMode);
        // The start-up's steps run from the event loop: the REST server is
        // up once they have returned.
        QTRY_VERIFY_WITH_TIMEOUT(w->restServer && !zh::EventWait::busy(), 30000);
    }

    void startsDisconnectedOrIdleAndReachesIdle()
    {
        const QString first = state();
        QVERIFY2(first == "disconnected" || first == "idle", qPrintable(first));
        QTRY_COMPARE_WITH_TIMEOUT(state(), QString("idle"), 30000);
        // The start-up chain ran to its end before the state poll.
        const QStringList lines = simLines();
        QVERIFY(lines.contains("PUT /api/v1/datetime"));
        QVERIFY(lines.indexOf("GET /olm/mscope/v1/focus/absolute") < lines.indexOf("GET /olm/mscope/v1/state"));

        const QJsonObject idn = objectOf(get("/idn"))["result"].toObject();
        QCOMPARE(idn["model"].toString(), QString("Ravlin RV-2"));
        QCOMPARE(idn["serialNo"].toString(), QString("SIM-0001"));
        QCOMPARE(idn["swVersion"].toString(), QString("2.4.1"));

        const QJsonArray profiles =
            objectOf(get(QString(kApi) + "config/profiles/filtered"))["result"].toObject()["profiles"].toArray();
        QCOMPARE(profiles.size(), 3);
        const QStringList names{"SM UPC", "SM APC", "MM PC"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(profiles.at(i)["name"].toString(), names[i]);
            QVERIFY(profiles.at(i)["index"].isString());
            QCOMPARE(profiles.at(i)["index"].toString(), QString::number(i));
        }
    }

    void commandsReachTheWindowAndTheInstrument()
    {
        const QByteArray fixedTrue("{\n\"success\": true\n}");
        QCOMPARE(call("PUT", QString(kApi) + "test/info", R"({"Customer": "ACME", "PN": "PN-7", "SN": "SN-42"})"),
                 fixedTrue);
        QTRY_COMPARE(w->customerEdit->text(), QString("ACME"));
        QCOMPARE(w->partNumberEdit->text(), QString("PN-7"));
        QCOMPARE(w->serialNumberEdit->text(), QString("SN-42"));
        QCOMPARE(w->testerIdEdit->text(), QString());

        // A listed index: sent to the instrument at the next state reply.
        const int before = simLog().size();
        QCOMPARE(call("PUT", QString(kApi) + "config/profiles/selected", R"({"index": "2"})"), fixedTrue);
        QJsonArray log;
        int put = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                log = simLog();
                for (int i = before; i < log.size() && put < 0; ++i)
                    if (log.at(i)["method"] == "PUT" && log.at(i)["path"] == "/olm/mscope/v1/config/profiles/selected")
                        put = i;
                return put > 0;
            }(),
            10000);
        QCOMPARE(objectOf(log.at(put)["body"].toString().toUtf8())["index"].toInt(-1), 2);
        QCOMPARE(log.at(put - 1)["path"].toString(), QString("/olm/mscope/v1/state"));
        QTRY_COMPARE(objectOf(get(QString(kApi) + "config/profiles/selected"))["result"].toObject()["name"].toString(),
                     QString("MM PC"));

        // Pan in percent of the range: 10 then 50; the relative moves the
        // instrument receives add up from where it was.
        auto panMoves = [&] {
            QList<int> steps;
            for (const QJsonValue& entry : simLog())
                if (entry["path"] == "/olm/mscope/v1/pan/relative")
                    steps << objectOf(entry["body"].toString().toUtf8())["steps"].toInt();
            return steps;
        };
        const QString start = objectOf(get(QString(kApi) + "pan/absolute"))["result"].toObject()["steps"].toString();
        QCOMPARE(start, QString("50.000")); // the simulator starts at 150000
        QCOMPARE(call("PUT", QString(kApi) + "pan/absolute", R"({"steps": 10})"), fixedTrue);
        QTRY_COMPARE_WITH_TIMEOUT(objectOf(get(QString(kApi) + "pan/absolute"))["result"].toObject()["steps"].toString(),
                                  QString("10.000"), 10000);
        QCOMPARE(panMoves(), QList<int>{-120000});
        QCOMPARE(call("PUT", QString(kApi) + "pan/absolute", R"({"steps": 50})"), fixedTrue);
        QTRY_COMPARE_WITH_TIMEOUT(objectOf(get(QString(kApi) + "pan/absolute"))["result"].toObject()["steps"].toString(),
                                  QString("50.000"), 10000);
        const QList<int> moves = panMoves();
        QCOMPARE(moves.size(), 2);
        QCOMPARE(30000 + moves[1], 150000);
    }

    void testRunAnswersTheRewrittenResult()
    {
        const int before = simLog().size();
        const QByteArray reply = get(QString(kApi) + "test/run", 60);
        QVERIFY2(errorOf(reply).isEmpty(), reply.constData());
        const QJsonObject doc = objectOf(reply);
        QCOMPARE(doc["success"].toBool(), true);
        const QJsonObject result = doc["result"].toObject();

        const QJsonObject info = result["info"].toObject();
        QCOMPARE(info["Customer"].toString(), QString("ACME"));
        QCOMPARE(info["PartNumber"].toString(), QString("PN-7"));
        QCOMPARE(info["SerialNumber"].toString(), QString("SN-42"));
        QCOMPARE(info["Profile"].toString(), QString("MM PC"));
        QVERIFY(!reply.contains("featureMap"));

        const QJsonArray faces = result["data"].toObject()["endfaces"].toArray();
        QCOMPARE(faces.size(), 3);
        QCOMPARE(faces.at(1)["status"].toString(), QString("ignored"));
        int named = 0;
        checkNamedImages(faces.at(0).toObject(), &named);
        checkNamedImages(faces.at(2).toObject(), &named);
        QCOMPARE(named, 6); // fibre, overlay and low magnification of two end faces

        // The result file in the results folder, with "info".
        const QStringList results = QDir(g_resultsDir).entryList({"*.json"}, QDir::Files);
        QCOMPARE(results.size(), 1);
        const QRegularExpressionMatch name = QRegularExpression("^PN-7_SN-42_(\\d{14})\\.json$").match(results[0]);
        QVERIFY2(name.hasMatch(), qPrintable(results[0]));
        QFile file(g_resultsDir + results[0]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject saved = objectOf(file.readAll())["result"].toObject();
        QCOMPARE(saved["info"].toObject()["SerialNumber"].toString(), QString("SN-42"));
        QCOMPARE(saved["data"].toObject()["endfaces"].toArray().size(), 3);

        // The test's folder in the cache: low magnification and overlays.
        const QString base = results[0].chopped(5);
        const QDir folder(g_cacheDir + base);
        QVERIFY2(folder.exists(), qPrintable(folder.path()));
        const QStringList lowMag = folder.entryList({"fiber_lowMag_*.jpeg"}, QDir::Files);
        const QStringList overlays = folder.entryList({"overlay*.jpeg"}, QDir::Files);
        QCOMPARE(lowMag.size(), 2);
        QCOMPARE(overlays.size(), 3);
        for (const QString& f : lowMag + overlays)
            QCOMPARE(QImageReader(folder.filePath(f)).format(), QByteArray("jpeg"));

        // The report named in the result is written after the reply.
        const QString report = result["report"].toString();
        QVERIFY2(report.startsWith(g_reportsDir + base), qPrintable(report));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(report).size() > 0, 30000);
        QTest::qWait(200);
        QProcess pdfinfo;
        pdfinfo.start("pdfinfo", {report});
        QVERIFY(pdfinfo.waitForFinished(10000));
        QVERIFY2(pdfinfo.exitCode() == 0, pdfinfo.readAllStandardError().constData());

        // Zone B of the failing end face holds its one defect, which fails
        // it; the passing end face has the same defect and passes. The
        // tables, the report and the result file say so alike.
        auto cellText = [](QTableWidget* table, int row, int column) {
            QTableWidgetItem* item = table->item(row, column);
            return item ? item->text() : QString("<none>");
        };
        int defectsB = -1;
        for (int c = 0; c < w->fiberTable->columnCount(); ++c)
            if (w->fiberTable->horizontalHeaderItem(c) && w->fiberTable->horizontalHeaderItem(c)->text() == "Defect B")
                defectsB = c;
        QVERIFY(defectsB > 0);
        for (int row : {0, 2}) {
            const QString verdict = row == 2 ? "FAIL" : "PASS";
            QCOMPARE(cellText(w->fiberTable, row, 1), verdict);
            QCOMPARE(cellText(w->fiberTable, row, defectsB), QString("1"));
            w->slotSelectFiberImage(row, 0);
            QCOMPARE(cellText(w->zoneTable, 1, 0), QString("B"));
            QCOMPARE(cellText(w->zoneTable, 1, 1), QString("1"));
            QCOMPARE(cellText(w->zoneTable, 1, 2), verdict);
            QCOMPARE(cellText(w->zoneTable, 0, 1), QString("0"));
            QCOMPARE(cellText(w->zoneTable, 0, 2), QString("PASS"));
        }
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", report, "-"});
        QVERIFY(pdftotext.waitForFinished(10000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        QVERIFY2(text.contains("B (25-120) 1 FAIL"), qPrintable(text));
        QVERIFY2(text.contains("B (25-120) 1 PASS"), qPrintable(text));
        const QJsonObject failing = saved["data"].toObject()["endfaces"].toArray().at(2).toObject();
        const QJsonObject zoneB =
            failing["overallEvaluationResult"].toObject()["zones"].toArray().at(1).toObject();
        QCOMPARE(zoneB["name"].toString(), QString("B"));
        QCOMPARE(zoneB["passesDefects"].toBool(), false);
        const QJsonArray defects = failing["inspectionDetails"].toObject()["defects"].toArray();
        QCOMPARE(defects.size(), 1);
        const double radius = std::hypot(defects.at(0)["xCentroidUM"].toDouble(), defects.at(0)["yCentroidUM"].toDouble());
        QVERIFY(radius > zoneB["innerDiameterUM"].toDouble() / 2 && radius < zoneB["outerDiameterUM"].toDouble() / 2);

        QCOMPARE(get(QString(kApi) + "test/result"), reply);
        QCOMPARE(state(), QString("tested"));

        // The instrument saw the start, the result fetch and then goLive.
        QStringList lines = simLines().mid(before);
        const int started = lines.indexOf("POST /olm/mscope/v1/test/start");
        const int fetched = lines.indexOf("GET /olm/mscope/v1/test/result");
        QVERIFY(started >= 0);
        QVERIFY(fetched > started);
        QTRY_VERIFY((lines = simLines().mid(before)).indexOf("POST /olm/mscope/v1/goLive", fetched) > fetched);
    }

    void streamServesTheInstrumentsPicture()
    {
        // The program follows the instrument's stream from its first
        // connection on (a first attempt 5 s after the start); until then
        // its parts are empty.
        QImage frame;
        QElapsedTimer clock;
        clock.start();
        int parts = 0;
        while (frame.isNull() && clock.elapsed() < 20000) {
            QProcess curl;
            curl.start("curl", {"-s", "--max-time", "1", QString("http://127.0.0.1:%1/").arg(g_session.streamPort)});
            QVERIFY(curl.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(curl.state() == QProcess::NotRunning, 5000);
            const QList<zh::test::Part> received = zh::test::splitParts(curl.readAllStandardOutput());
            parts = received.size();
            QVERIFY2(parts >= 2, qPrintable(QString::number(parts)));
            if (!received.last().body.isEmpty())
                QVERIFY(frame.loadFromData(received.last().body, "JPEG"));
        }
        QVERIFY(!frame.isNull());
        QCOMPARE(frame.size(), QSize(640, 480));
        const double difference = meanGreyDifference(frame, zh::sim::instrument::endFacePicture(640, 480, 0));
        QVERIFY2(difference < 6, qPrintable(QString::number(difference)));
        // Not just any picture: a black one is far from it.
        QImage black(640, 480, QImage::Format_RGB32);
        black.fill(Qt::black);
        QVERIFY(meanGreyDifference(black, zh::sim::instrument::endFacePicture(640, 480, 0)) > 20);
    }

    void noTipIsReportedAndRefusesATestRun()
    {
        const int before = simLog().size();
        setFaults(R"({"tipAttached": false})");
        QTRY_COMPARE_WITH_TIMEOUT(state(), QString("tip"), 10000);
        QElapsedTimer clock;
        clock.start();
        const QByteArray reply = get(QString(kApi) + "test/run", 20);
        QCOMPARE(errorOf(reply), QString("No Tip Attached"));
        QVERIFY(clock.elapsed() < 10000);

        // The tip back: read again, idle, and the refused test does not run
        // after all.
        setFaults(R"({"tipAttached": true})");
        QTRY_COMPARE_WITH_TIMEOUT(state(), QString("idle"), 10000);
        QTest::qWait(1000);
        QCOMPARE(state(), QString("idle"));
        const QStringList lines = simLines().mid(before);
        const int back = lines.lastIndexOf("GET /olm/mscope/v1/config/tips/attached");
        QVERIFY(back >= 0);
        QCOMPARE(lines.indexOf("POST /olm/mscope/v1/test/start", back), -1);
        QVERIFY(!lines.contains("GET /olm/mscope/v1/test/result"));
    }

    // The instrument killed by its pid: the window says the link is lost and
    // to which address, clears what the instrument told and disables what
    // needs it; asked again at its pace, the instrument started on the same
    // ports is used again within 10 s and a test runs.
    void instrumentKilledAndStartedAgainIsUsedAgain()
    {
        QTRY_COMPARE_WITH_TIMEOUT(state(), QString("idle"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(w->fpsLabel->text() != "FPS: 0", 10000);
        QVERIFY(!w->tipNameLabel->text().isEmpty());
        QVERIFY(!w->assetLabel->text().isEmpty());

        kill(g_session.sim.pid, SIGKILL);
        waitpid(g_session.sim.pid, nullptr, 0);
        g_session.sim.pid = -1;
        QTRY_COMPARE_WITH_TIMEOUT(state(), QString("disconnected"), 10000);
        const QString address = QString("127.0.0.1:%1").arg(g_session.apiPort);
        QVERIFY2(w->resultBanner->text().contains("link lost") && w->resultBanner->text().contains(address),
                 qPrintable(w->resultBanner->text()));
        QCOMPARE(w->linkIconLabel->toolTip(), QString("Disconnected"));
        QCOMPARE(w->tipNameLabel->text(), QString());
        QCOMPARE(w->assetLabel->text(), QString());
        QCOMPARE(w->fpsLabel->text(), QString("FPS: 0"));
        const QList<QWidget*> controls{w->startTestBtn, w->newTestBtn,     w->afBtn,
                                       w->profileCombo, w->connectorCombo, w->panSlider};
        for (QWidget* control : controls)
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        QVERIFY(!w->microscopeWin->ui.upgradeBtn->isEnabled());
        QVERIFY(!w->microscopeWin->ui.downloadBtn->isEnabled());
        w->slotShowMicroscope(true);
        QVERIFY(!w->microscopeWin->ui.upgradeBtn->isEnabled());
        QVERIFY(!w->microscopeWin->ui.downloadBtn->isEnabled());
        QCOMPARE(w->microscopeWin->ui.lblStatus->text(), QString("Disconnected"));
        w->slotShowMicroscope(false);

        // Asked again at a bounded pace: one request every 2 s at most.
        static int retries = 0;
        static QtMessageHandler previous = nullptr;
        retries = 0;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (text.startsWith("asking the instrument again"))
                ++retries;
            previous(type, context, text);
        });
        QTest::qWait(6500);
        qInstallMessageHandler(previous);
        QVERIFY2(retries >= 2 && retries <= 4, qPrintable(QString::number(retries)));
        QCOMPARE(state(), QString("disconnected"));

        QVERIFY(zh::test::startAnnouncing(
            g_session.sim, std::string(getenv("ZH_BIN_DIR")) + "/zh-instrument-sim",
            {"--api-port", std::to_string(g_session.apiPort), "--stream-port",
             std::to_string(g_session.instrumentStreamPort), "--test-polls", "3", "--end-faces", "pass,ignored,fail"},
            2));
        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(state(), QString("idle"), 10000);
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(w->linkIconLabel->toolTip(), QString("Connected"));
        QVERIFY(w->startTestBtn->isEnabled() && w->newTestBtn->isEnabled() && w->profileCombo->isEnabled());
        QVERIFY(!w->assetLabel->text().isEmpty());
        QVERIFY(!w->tipNameLabel->text().isEmpty());
        // The start-up reads ran again on the new instrument.
        const QStringList lines = simLines();
        QVERIFY(lines.contains("GET /olm/assetInfo"));
        QVERIFY(lines.contains("GET /olm/mscope/v1/config/profiles/filtered"));
        QVERIFY(lines.contains("GET /olm/mscope/v1/config/tips/attached"));

        const QByteArray reply = get(QString(kApi) + "test/run", 60);
        QVERIFY2(errorOf(reply).isEmpty(), reply.constData());
        QCOMPARE(objectOf(reply)["result"].toObject()["data"].toObject()["endfaces"].toArray().size(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(state(), QString("tested"), 10000);
    }

    void instrumentAnswering500IsDisconnected()
    {
        setFaults(R"({"status500": true})");
        QTRY_COMPARE_WITH_TIMEOUT(state(), QString("disconnected"), 10000);
    }

    // A test run that waits (the instrument cannot be reached) when the
    // operator closes the program: main checks its answer once the program
    // has ended.
    void closingWithATestRunWaiting()
    {
        g_session.closingRunOutput = (QDir::currentPath() + "/closing-run.json").toStdString();
        g_session.closingRun = zh::test::startWithOutputFile(
            "curl", {"-s", "--max-time", "60", restUrl(QString(kApi) + "test/run").toStdString()},
            g_session.closingRunOutput);
        QVERIFY(g_session.closingRun > 0);
        QTest::qWait(1000);
        QVERIFY(!zh::test::childEnded(g_session.closingRun, 0));

        w->promptExit();
        QVERIFY(w->messageBox && w->messageBox->isVisible());
        QPushButton* yes = nullptr;
        for (QPushButton* b : w->messageBox->findChildren<QPushButton*>())
            if (b->text() == "Yes" && b->isVisible())
                yes = b;
        QVERIFY(yes);
        yes->click();
    }
};

namespace {

int fail(const char* what)
{
    std::fprintf(stderr, "FAIL: %s\n", what);
    zh::test::stopChild(g_session.sim);
    if (g_session.closingRun > 0 && !zh::test::childEnded(g_session.closingRun, 0))
        kill(g_session.closingRun, SIGTERM);
    return 1;
}

// The threads of this process, by name.
QStringList threadNames()
{
    QStringList names;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QString("/proc/self/task/%1/comm").arg(task));
        names << (comm.open(QIODevice::ReadOnly) ? QString::fromLatin1(comm.readAll().trimmed()) : task);
    }
    return names;
}

} // namespace

int main()
{
    Session& s = g_session;
    if (!clientrun::startInstrument(s, {"--test-polls", "3", "--end-faces", "pass,ignored,fail"}, s.restPort,
                                    s.streamPort))
        return fail("zh-instrument-sim did not start or announce its ports");

    ClientModeEndToEndTest test;
    clientrun::TestRunningServices services(&test, "ClientModeEndToEndTest", kTimeLimitMs, s.testStatus,
                                            s.timedOut);
    const QStringList threadsBefore = threadNames();
    // No argument: instrument-client mode.
    char program[] = "ZanderhookInspector";
    char* argv[] = {program, nullptr};
    int argc = 1;
    const int status = zh::startup::runMain(argc, argv, services,
                                            "ZanderhookInspector-clientmode-" + std::to_string(getpid()));

    if (s.timedOut)
        return fail("the program did not end within the time limit");
    if (s.testStatus != 0)
        return fail("a test case failed");
    if (status != 0)
        return fail("the program ended with a status other than 0");

    // The test run that waited was answered when the program closed.
    int curlStatus = 0;
    if (s.closingRun <= 0 || !zh::test::childEnded(s.closingRun, 5000, &curlStatus))
        return fail("the waiting test run was not answered when the program closed");
    QFile answer(QString::fromStdString(s.closingRunOutput));
    const QJsonObject reply = answer.open(QIODevice::ReadOnly) ? objectOf(answer.readAll()) : QJsonObject();
    if (reply["success"] != QJsonValue("false") || reply["result"].toObject()["error"].toString().isEmpty())
        return fail("the waiting test run got no error reply when the program closed");

    // Every thread of the program has ended (the toolkit's own D-Bus thread
    // lives until the process ends).
    const QStringList threadsAfter = threadNames().filter(QRegularExpression("^(?!QDBusConnection$)"));
    if (threadsAfter.size() != threadsBefore.size()) {
        std::fprintf(stderr, "threads before: %s\nthreads after: %s\n", qPrintable(threadsBefore.join(", ")),
                     qPrintable(threadsAfter.join(", ")));
        return fail("threads of the program are still running after it returned");
    }

    zh::test::stopChild(s.sim);
    std::printf("PASS: client mode end to end through the REST API on zh-instrument-sim\n");
    return 0;
}

#include "ClientModeEndToEndTest.moc"
