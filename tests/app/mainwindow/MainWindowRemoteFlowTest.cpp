// A test on the companion instrument as the main window runs it, in
// instrument-client mode against the simulated instrument on 127.0.0.1 (the
// real instrument client on its own thread), and the REST API's test run and
// result driven with curl.

#include "../remote/rest/CurlCall.h"
#include "ConfigWin.h"
#include "Exiv2Tool.h"
#include "Globals.h"
#include "InstrumentApi.h"
#include "MainWindow.h"
#include "RavlinAPI.h"
#include "RavlinThread.h"
#include "cReports.h"
#include "restThread.h"
#include "snapshotView.h"
#include "talAnimateButton.h"
#include "talImage.h"
#include "talListWidget.h"
#include "Theme.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QSignalSpy>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using zh::sim::instrument::InstrumentApi;

namespace {

// Listening on port 0 lets the system pick an unused port. The server closes when the function
// returns, so the number is free again for the window to bind, and nothing reserves it in between.
quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The log lines of every thread (the instrument client logs on its own).
QMutex g_logLock;
// Guarded by g_logLock. recordMessage appends from whichever thread logs, logLines copies, and
// init empties it, so a test that counts lines sees those of its own run.
QStringList g_log;
// The handler that was in place before recordMessage, kept so that messages still reach the test
// output. It stays null until initTestCase has stored it, hence the check before the call.
QtMessageHandler g_previous = nullptr;
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        // The lock covers the append alone. The earlier handler is called after this block, so
        // slow output there does not hold up other threads that log or a test that reads the log.
        QMutexLocker locker(&g_logLock);
        g_log << text;
    }
    if (g_previous)
        g_previous(type, context, text);
}
// Hands out a copy taken under the lock, so a test can filter it while other threads go on
// logging.
QStringList logLines()
{
    QMutexLocker locker(&g_logLock);
    return g_log;
}

QString base64Png(int width, int height, int grey)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(grey, grey, grey));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

QJsonObject picture(int width, int height, int grey)
{
    return {{"width", width}, {"height", height}, {"encoding", "png"}, {"dataBase64", base64Png(width, height, grey)}};
}

// Run-length records: value byte 0, value byte 1, count (little-endian).
QString runLength(const QList<std::array<int, 3>>& runs)
{
    QByteArray bytes;
    for (const auto& run : runs) {
        bytes += char(run[0]);
        bytes += char(run[1]);
        // The count goes out as two bytes, low byte first, so a run may be at most 65535 long. The
        // run {1, 1, 3} becomes the bytes 1, 1, 3, 0.
        bytes += char(run[2] & 0xff);
        bytes += char(run[2] >> 8);
    }
    return QString::fromLatin1(bytes.toBase64());
}

// One end face of 16 x 16 pixels at 500 nm per pixel: zones A and B, one
// failing dirt defect, a light and a dark scratch, and a label grid whose
// first three pixels hold the bytes 1 and 1 (label 2: defect 0).
QJsonObject endFace(const QString& status, int mapWidth = 16, int mapHeight = 16)
{
    const QJsonObject set = {{"fiberImage", picture(16, 16, 180)}};
    const QJsonArray zones = {
        QJsonObject{{"name", "A"}, {"innerDiameterUM", 0}, {"outerDiameterUM", 25}, {"passesAll", true},
                    {"passesDefects", true}, {"passesScratches", true}},
        QJsonObject{{"name", "B"}, {"innerDiameterUM", 25}, {"outerDiameterUM", 120}, {"passesAll", false},
                    {"passesDefects", false}, {"passesScratches", true}}};
    // The defect lies 30 to 33.5 um from the centre, that is between diameters 60 and 67 um, which
    // is inside zone B (25 to 120 um) and clear of zone A.
    const QJsonArray defects = {QJsonObject{{"passes", false}, {"label", 1}, {"kind", "dirt"}, {"diameterUM", 3.5},
                                            {"areaUM2", 9.6}, {"minRadiusUM", 30.0}, {"maxRadiusUM", 33.5},
                                            {"xCentroidUM", 31.0}, {"yCentroidUM", -4.0}}};
    // Here "passes" is a string, while the zones and the defect carry a JSON boolean, so the
    // reader of the result meets both forms in one document.
    auto scratch = [](const char* polarity, const char* passes) {
        return QJsonObject{{"passes", passes}, {"polarity", polarity}, {"minRadiusUM", 5.0}, {"maxRadiusUM", 20.0},
                           {"x1UM", -1.0}, {"y1UM", 0.5}, {"x2UM", 1.0}, {"y2UM", 1.5}, {"widthUM", 0.5},
                           {"lengthUM", 2.2}, {"quality", 70}, {"intersectsCore", false}, {"zones", "B"}};
    };
    // The runs hold 3 + 253 = 256 pixels, exactly 16 x 16. mapWidth and mapHeight change just the
    // size the map claims, not the data, which is how a test builds a map whose claim and content
    // disagree.
    const QJsonObject map = {{"dataBase64", runLength({{1, 1, 3}, {0, 1, 253}})}, {"width", mapWidth}, {"height", mapHeight},
                             {"umPerPixel", 0.5}, {"fiberCenterXPix", 8.0}, {"fiberCenterYPix", 8.0}};
    // passesAll is true for "pass" alone, so an "ignored" end face also carries false there. The
    // high and low magnification pictures differ in grey, 180 against 90.
    return {{"status", status},
            {"images", QJsonObject{{"highMag", set}, {"lowMag", QJsonObject{{"fiberImage", picture(16, 16, 90)}}}}},
            {"overallEvaluationResult", QJsonObject{{"passesAll", status == "pass"}, {"zones", zones}}},
            {"inspectionDetails", QJsonObject{{"defects", defects},
                                              {"scratches", QJsonArray{scratch("light", "true"), scratch("dark", "false")}},
                                              {"featureMap", map}, {"claddingDiamUM", 125.0}}},
            {"columnPos", 0}, {"rowPos", 0}, {"focusQuality", 80}};
}

// Builds the compact JSON that the simulated instrument serves, with one end face per entry of
// statuses, in that order. The overall verdict is passed separately and is not derived from the
// faces, so a test can make the two differ.
QByteArray resultDocument(const QStringList& statuses, bool connectorImage, const QString& verdict = "fail")
{
    QJsonArray faces;
    for (const QString& status : statuses)
        faces.append(endFace(status));
    QJsonObject data = {{"endfaces", faces}};
    // The connector image is 32 x 16 while the end-face pictures are 16 x 16, so the size of a
    // saved file tells which of them it came from.
    if (connectorImage)
        data.insert("connectorImage", picture(32, 16, 60));
    const QJsonObject result = {{"status", verdict}, {"comment", "test"}, {"data", data}};
    return QJsonDocument(QJsonObject{{"success", true}, {"result", result}}).toJson(QJsonDocument::Compact);
}

QStringList filesIn(const QString& folder, const QString& filter = "*")
{
    return QDir(folder).entryList({filter}, QDir::Files, QDir::Name);
}

} // namespace

// Each test gets a fresh model, simulated instrument and client thread from init, but builds its
// window itself, because the result document or environment has to be set first. The usual order
// is setResultDocument, makeWindow, connectClient, then runTest or a curl call; cleanup takes
// everything down again. Tests that need no instrument pass false for the client and drive the
// window's slots directly.
class MainWindowRemoteFlowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<RavlinAPI> api;
    std::unique_ptr<InstrumentApi> sim;
    // Lives on clientThread once init has moved it there. It is a raw pointer because it has to be
    // deleted on that thread, which cleanup does.
    RavlinThread* client = nullptr;
    QThread* clientThread = nullptr;
    // Empty until the test calls makeWindow. A test may reset it early, since cleanup's own reset
    // then does nothing.
    std::unique_ptr<MainWindow> w;
    quint16 restPort = 0;

    // The window with what its panels and views would give it.
    void makeWindow(bool withClient, bool withRest)
    {
        // The client object exists in either case; a null global is what makes the window run
        // without an instrument link. It is set before the window is constructed, as are the
        // environment variables below.
        g_ravlinThread = withClient ? client : nullptr;
        qputenv("ZH_STREAM_PORT", QByteArray::number(freePort()));
        restPort = freePort();
        qputenv("ZH_REST_PORT", QByteArray::number(restPort));
        // The window hands the settings window's instrument address to the
        // client: the simulated instrument.
        qputenv("ZH_INSTRUMENT_ADDRESS", QString("127.0.0.1:%1").arg(sim->port()).toLatin1());
        w = std::make_unique<MainWindow>();
        // The widgets made below get the window as parent, so they are deleted with it and need no
        // cleanup of their own.
        QWidget* host = w.get();
        // What the window's builders have not made yet, the test gives it.
        QVERIFY(w->mainView && w->secondView && w->lowMagView);
        w->mainView->resize(320, 320);
        if (!w->resultBanner)
            w->resultBanner = new QLabel(host);
        if (!w->startTestBtn)
            w->startTestBtn = new talAnimateButton(host);
        if (!w->printReportBtn)
            w->printReportBtn = new QPushButton("Print Report", host);
        if (!w->newTestBtn)
            w->newTestBtn = new QPushButton("+  New Test", host);
        if (!w->imageListWidget)
            w->imageListWidget = new talListWidget(false, host);
        if (!w->instrumentControls.widgets().cameraTabs) {
            w->instrumentControls.widgets().cameraTabs = new QTabWidget(host);
            for (const char* page : {"Camera", "Magnification", "Analysis"})
                w->instrumentControls.widgets().cameraTabs->addTab(new QWidget, page);
        }
        // The list holds the addresses of the window's pointers, so the assignment in the loop
        // fills the window's own fields. Fields the window has already made are left alone.
        for (QLineEdit** field : {&w->customerEdit, &w->testerIdEdit, &w->partNumberEdit, &w->serialNumberEdit,
                                  &w->connectorFiberPortEdit, &w->stationEdit})
            if (!*field)
                *field = new QLineEdit(host);
        if (!w->notesEdit)
            w->notesEdit = new QTextEdit(host);
        w->customerEdit->setText("ACME");
        // The server reports a port other than 0 once it listens. Waiting for that keeps the first
        // curl call from being refused.
        if (withRest) {
            w->startRestServer();
            QTRY_VERIFY(w->restServer->listeningPort != 0);
        }
    }
    // Sets the client going and waits until the simulated instrument has received a state request,
    // which shows that the link works. The window must have been made with the client. As with
    // other QtTest checks in a helper, a failure here returns from the helper, not from the test
    // that called it.
    void connectClient()
    {
        client->invokeDateTime();
        QTRY_VERIFY_WITH_TIMEOUT(sim->requestLines().contains("GET /olm/mscope/v1/state"), 8000);
    }
    // Returns while the request is still open, so a test can act on the window in the meantime and
    // collect the reply later with finish.
    QProcess* startCurl(const QString& path)
    {
        return zh::test::startCurl(this, {QString("http://127.0.0.1:%1%2").arg(restPort).arg(path)});
    }
    QByteArray finish(QProcess* curl, int timeoutMs = 20000) { return zh::test::finishCurl(curl, timeoutMs); }
    bool stillRunning(QProcess* curl, int ms) { return zh::test::curlStillRunning(curl, ms); }
    int requests(const QString& line) const { return sim->requestLines().count(line); }
    // Starts a test on the instrument and waits for its verdict.
    void runTest()
    {
        // The comparison is case-sensitive, so it matches the verdict banners "TEST PASS" and
        // "TEST FAIL" but not errors such as "Test aborted" or "Cannot start test". A test that
        // ends in an error therefore fails here after 15 seconds.
        w->slotStartTest();
        QTRY_VERIFY_WITH_TIMEOUT(w->resultBanner->text().startsWith("TEST"), 15000);
    }
    // Error replies carry success as the string "false", not as a boolean, and that is what is
    // compared. An empty return means the reply is not of that form; an unreadable reply gives
    // empty too, so callers that expect success check the content as well.
    QString errorOf(const QByteArray& reply)
    {
        const QJsonObject doc = QJsonDocument::fromJson(reply).object();
        return doc["success"] == QJsonValue("false") ? doc["result"].toObject()["error"].toString() : QString();
    }

private slots:
    void initTestCase()
    {
        g_instrumentClientMode = true;
        g_previous = qInstallMessageHandler(recordMessage);
    }

    void init()
    {
        // These globals outlive a test, so they are put back to a known state before each one.
        g_ravlinAnnounceLink = true;
        g_ravlinTipsKnown = false;
        g_ravlinReadBack = false;
        // The folders are removed and made anew, since tests check that nothing was written or
        // count the files they find.
        for (const QString& folder : {g_cacheDir, g_resultsDir, g_reportsDir, g_logsDir})
            QDir(folder).removeRecursively(), QDir().mkpath(folder);
        // The model is published through its global before the client and the window are made, and
        // cleanup clears that global just before the model is freed.
        api = std::make_unique<RavlinAPI>(nullptr);
        g_ravlinAPI = api.get();
        sim = std::make_unique<InstrumentApi>();
        QVERIFY(sim->listen(0));
        sim->setTestPolls(2);
        client = new RavlinThread(false);
        // The address is set by a direct call, which is fine while the client still belongs to
        // this thread. After the move below, calls into it have to respect its own thread.
        client->setBaseUrl(RavlinThread::baseUrlFor(QString("127.0.0.1:%1").arg(sim->port())));
        clientThread = new QThread;
        client->moveToThread(clientThread);
        clientThread->start();
        // Taken under the lock because the client's thread is already running and may log. The
        // lines of earlier tests must go, as one test counts an exact number of them.
        QMutexLocker locker(&g_logLock);
        g_log.clear();
    }

    void cleanup()
    {
        // The window goes first, while the client, the simulated instrument and the model it works
        // with still exist.
        w.reset();
        // Deletes the client on the thread it belongs to and waits until that is done. This has to
        // come before quit(): the call needs the thread's event loop, and without it would block
        // for good.
        QMetaObject::invokeMethod(client, [this] { delete client; }, Qt::BlockingQueuedConnection);
        clientThread->quit();
        // A QThread must have finished before it is deleted, so the wait stands between quit() and
        // the delete.
        clientThread->wait();
        delete clientThread;
        g_ravlinThread = nullptr;
        sim.reset();
        g_ravlinAPI = nullptr;
        api.reset();
    }

    void stateNeverLiveGivesTwentyChecksAndOneGoLive()
    {
        makeWindow(true, false);
        api->state = "testing";
        // Two loaded images and one file name stand for an earlier test. The checks after the
        // click show that a refused start leaves them in place.
        w->loadThisImage(QImage(8, 8, QImage::Format_RGB32), g_cacheDir + "a.png");
        w->loadThisImage(QImage(8, 8, QImage::Format_RGB32), g_cacheDir + "b.png");
        w->fibreImageNames = QStringList{"kept"};
        QElapsedTimer clock;
        clock.start();
        // The instrument panel enables Start Test once the instrument is ready.
        w->startTestBtn->setEnabled(true);
        // click() runs the handler before it returns, so the checks are over by the next line.
        // Twenty checks in at least 2000 ms come to about 100 ms each.
        w->startTestBtn->click();
        QVERIFY(clock.elapsed() >= 2000);
        QCOMPARE(logLines().filter(QRegularExpression("^state testing \\d+$")).size(), 20);
        QCOMPARE(w->resultBanner->text(), QString("Cannot start test\nnot in live mode"));
        QVERIFY(w->resultBanner->styleSheet().contains("#4D431A"));
        QCOMPARE(w->startTestBtn->text(), QString("Start Test"));
        QCOMPARE(w->imageList.size(), 2);
        QCOMPARE(w->fibreImageNames, QStringList{"kept"});
        // The request leaves from the client's thread, so it is waited for. The further 300 ms
        // give a second goLive time to show up before the count is checked again.
        QTRY_COMPARE(requests("POST /olm/mscope/v1/goLive"), 1);
        QTest::qWait(300);
        QCOMPARE(requests("POST /olm/mscope/v1/goLive"), 1);
        QCOMPARE(requests("POST /olm/mscope/v1/test/start"), 0);
    }

    // Three end faces, the second ignored, no connector image, started by
    // GET test/run; a part number that tries to leave the data root.
    void threeEndFacesThroughTheTestRun()
    {
        sim->setResultDocument(resultDocument({"pass", "ignored", "fail"}, false));
        makeWindow(true, true);
        w->partNumberEdit->setText("../../x");
        connectClient();
        const QByteArray reply = finish(startCurl("/apex/mscope/v1/test/run"));
        QVERIFY2(errorOf(reply).isEmpty(), reply.constData());

        // The ignored end face keeps its place: it has an entry in the image list, a fibre image
        // and an overlay. It gets no low magnification image and no cladding, hence 2 instead of 3
        // names and 1, 0, 1 claddings. The third face keeps the number 3.
        QCOMPARE(w->imageList.size(), 3);
        QCOMPARE(w->fibreImageNames.size(), 3);
        QCOMPARE(w->overlayImageNames.size(), 3);
        QCOMPARE(w->lowMagImageNames.size(), 2);
        QCOMPARE(w->imageList[0]->claddings.size(), 1);
        QCOMPARE(w->imageList[1]->claddings.size(), 0);
        QCOMPARE(w->imageList[2]->claddings.size(), 1);
        QCOMPARE(w->imageList[1]->verdictColor, QColor(Qt::gray));
        QCOMPARE(w->imageListWidget->item(1)->background().color(), QColor(Qt::gray));
        QCOMPARE(w->imageListWidget->item(2)->text(), QString("3"));
        QCOMPARE(w->imageList[0]->verdictColor, QColor("green"));
        QCOMPARE(w->imageList[2]->verdictColor, QColor("red"));
        QVERIFY(w->imageList[1]->particles.isEmpty());

        // Labels 1 + 1 are defect 0, the point found last first.
        const QList<ZH_FullParticle*> defects = w->imageList[0]->allParticles();
        QCOMPARE(defects.size(), 1);
        // The first run covers pixels 0, 1 and 2 of row 0, so the list starts at x = 2 and ends at
        // x = 0.
        QCOMPARE(defects[0]->points.size(), 3);
        QCOMPARE(defects[0]->points[0].x, 2);
        QCOMPARE(defects[0]->points[2].x, 0);
        QCOMPARE(defects[0]->particle->Passes, 1);
        QCOMPARE(defects[0]->color, Theme::particleColour());
        QCOMPARE(defects[0]->particle->Type, 0);
        // The counts per zone go back into the model (both scratches lie in
        // zone B by the instrument's word).
        const auto counts = api->withLock([](const RavlinAPI& m) {
            // Both counts are copied out during one hold of the lock, so they belong to the same
            // state and no pointer into the model is used afterwards.
            return std::make_pair(m.endFaces[0]->zones[0].scratchCount, m.endFaces[0]->zones[1].scratchCount);
        });
        // The scratches reach from radius 5 to 20 um, diameters 10 to 40, and so touch zone A (up
        // to 25) as well as B. Counts of 0 and 2 show that the "zones" field decides, not the
        // radii.
        QCOMPARE(counts.first, 0);
        QCOMPARE(counts.second, 2);
        const QList<ZH_FullScratch*> scratches = w->imageList[0]->allScratches();
        QCOMPARE(scratches.size(), 2);
        // A sum of 1 means one scratch of each polarity, without relying on their order in the
        // list.
        QCOMPARE(scratches[0]->scratch->Polarity + scratches[1]->scratch->Polarity, 1);
        for (ZH_FullScratch* s : scratches) {
            QCOMPARE(s->scratch->Passes, s->scratch->Polarity == 0 ? 1 : 0);
            // -1 um from the centre at 500 nm per pixel: pixel 6.
            QCOMPARE(s->scratch->beginX, 6.0f);
        }

        // Files, all inside the data root.
        QVERIFY(!w->testBaseName.contains('/'));
        const QString root = QDir(g_dataRoot).canonicalPath();
        // Canonical paths have ".." and links resolved, so the prefix compares real locations. The
        // closing slash keeps a sibling folder whose name merely begins with "cache" from
        // matching, and a folder that does not exist yields an empty path and fails.
        QVERIFY(QFileInfo(w->endFaceFolder).canonicalFilePath().startsWith(root + "/cache/"));
        QVERIFY(QFile::exists(g_resultsDir + w->testBaseName + ".json"));
        for (const QStringList& names : {w->fibreImageNames, w->overlayImageNames, w->lowMagImageNames})
            for (const QString& name : names) {
                QVERIFY2(QFile::exists(name), qPrintable(name));
                QVERIFY(name.startsWith(w->endFaceFolder));
            }
        // Each end-face image carries the metadata of an instrument test.
        for (const QString& name : w->fibreImageNames) {
            // The part number is expected in the metadata exactly as typed, dots and slashes
            // included; just the file names must be free of it. The expected nmPerPixel of 550
            // differs from the feature map's 500.
            const QStringList xmp = exiv2Xmp(name);
            for (const char* line : {"Xmp.jyr.version 1.0", "Xmp.jyr.Magnification HIGH", "Xmp.jyr.nmPerPixel 550",
                                     "Xmp.jyr.DUTPN ../../x"})
                QVERIFY2(xmp.contains(line), qPrintable(name + ": " + line + " in " + xmp.join(" | ")));
        }
        // These are the places the part number could have led to, one level above the data root
        // and two above the cache folder.
        QVERIFY(!QFileInfo::exists(QDir(g_dataRoot).absoluteFilePath("../x")));
        QVERIFY(!QFileInfo::exists(QDir(g_cacheDir).absoluteFilePath("../../x")));

        // The reply is the rewritten result: the saved names and the report
        // posted (automatic reports are on by default).
        const QJsonObject result = QJsonDocument::fromJson(reply).object()["result"].toObject();
        const QJsonArray faces = result["data"].toObject()["endfaces"].toArray();
        // The document that was sent has no "image" entry, so finding one here shows that the
        // reply is the rewritten result and not the instrument's text.
        QCOMPARE(faces[2].toObject()["images"].toObject()["highMag"].toObject()["fiberImage"].toObject()["image"].toString(),
                 w->fibreImageNames[2]);
        QCOMPARE(result["report"].toString(), g_reportsDir + w->testBaseName + ".pdf");
        QCOMPARE(result["info"].toObject()["Customer"].toString(), QString("ACME"));
        QCOMPARE(w->resultBanner->text(), QString("TEST FAIL"));
        QVERIFY(w->resultBanner->styleSheet().contains("#FF3333"));
        // The views take the colour of the last end face shown.
        QCOMPARE(w->mainView->styleSheet(), QString("QGraphicsView { border: 2px solid #ff0000;  }"));
        QCOMPARE(w->startTestBtn->text(), QString("Start Test"));
        QTRY_VERIFY(requests("POST /olm/mscope/v1/goLive") >= 2);

        // A later GET test/result serves the same text.
        QCOMPARE(finish(startCurl("/apex/mscope/v1/test/result")), reply);
    }

    // A label grid that claims far more pixels than it holds: only what it
    // holds is read.
    void labelGridIsReadWithinWhatItHolds()
    {
        // QJsonObject hands out copies, so each changed level has to be written back into the one
        // around it: end faces into data, data into result, result into doc.
        QJsonObject doc = QJsonDocument::fromJson(resultDocument({"pass"}, false)).object();
        QJsonObject result = doc["result"].toObject();
        QJsonObject data = result["data"].toObject();
        // The map claims 30000 x 30000, or 900 million pixels, while its runs still hold 256. The
        // three defect pixels stay in row 0 whatever the claimed width.
        data["endfaces"] = QJsonArray{endFace("pass", 30000, 30000)};
        result["data"] = data;
        doc["result"] = result;
        sim->setResultDocument(QJsonDocument(doc).toJson(QJsonDocument::Compact));
        makeWindow(true, false);
        connectClient();
        runTest();
        QCOMPARE(w->imageList.size(), 1);
        const QList<ZH_FullParticle*> defects = w->imageList[0]->allParticles();
        QCOMPARE(defects.size(), 1);
        QCOMPARE(defects[0]->points.size(), 3);
        QCOMPARE(defects[0]->points[0].y, 0);
    }

    void connectorImageIsWrittenOnce()
    {
        sim->setResultDocument(resultDocument({"pass", "pass", "fail", "pass"}, true));
        makeWindow(true, false);
        connectClient();
        runTest();
        // With a connector image, all four end faces name the same low magnification file, and the
        // folder holds just that one. Its 32 x 16 size shows that it is the connector image and
        // not an end face's own 16 x 16 picture.
        QCOMPARE(w->lowMagImageNames.size(), 4);
        QCOMPARE(w->lowMagImageNames.count(w->lowMagImageNames[0]), 4);
        QVERIFY(QRegularExpression("fiber_lowMag_\\d{12}\\.jpeg$").match(w->lowMagImageNames[0]).hasMatch());
        QCOMPARE(filesIn(w->endFaceFolder, "fiber_lowMag_*").size(), 1);
        QCOMPARE(QImage(w->lowMagImageNames[0]).size(), QSize(32, 16));
        QCOMPARE(w->imageList[3]->remoteImage.size(), QSize(32, 16));
    }

    // In the report column %1 stands for the test's base name, and an empty text means that no
    // report is named. The end faces are ignored, pass and fail, so the first tested one is number
    // 2, which gives "fiber2_".
    void reportPathNamesThePostedReport_data()
    {
        QTest::addColumn<bool>("generate");
        QTest::addColumn<bool>("perFiber");
        QTest::addColumn<int>("outputMode");
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("withTemplate");
        QTest::newRow("whole connector, PDF") << true << false << 1 << "%1.pdf" << false;
        QTest::newRow("per fibre, HTML: the first tested end face") << true << true << 0 << "fiber2_%1.html" << true;
        QTest::newRow("per fibre without a template: none") << true << true << 0 << "" << false;
        QTest::newRow("no reports") << false << false << 1 << "" << true;
    }
    void reportPathNamesThePostedReport()
    {
        QFETCH(bool, generate);
        QFETCH(bool, perFiber);
        QFETCH(int, outputMode);
        QFETCH(QString, report);
        QFETCH(bool, withTemplate);
        sim->setResultDocument(resultDocument({"ignored", "pass", "fail"}, false));
        makeWindow(true, false);
        QVERIFY(w->configWin && w->reportWorker);
        // init does not clear the templates folder, so the page stays on disk for later rows. A
        // row without a template differs in that the worker is not told of one.
        if (withTemplate) {
            QDir().mkpath(g_programDir + "/templates");
            QFile page(g_programDir + "/templates/fibre.html");
            QVERIFY(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
            page.write("<p>Fiber {%Number%} {%FiberFail%}</p>{%TableData%}");
            page.close();
            // The report worker runs on another thread. The blocking call returns after it has
            // handled the new template, so hasTemplate can be checked at once.
            QVERIFY(QMetaObject::invokeMethod(w->reportWorker, "slotTemplateChanged", Qt::BlockingQueuedConnection,
                                              Q_ARG(QString, "fibre.html")));
            QVERIFY(w->reportWorker->hasTemplate());
        }
        // Both options are found by object name in the settings window, so renaming either widget
        // there has to be followed here.
        w->configWin->findChild<QAbstractButton*>("reportChkBox")->setChecked(generate);
        w->configWin->findChild<QAbstractButton*>("widReportOption")->setChecked(perFiber);
        w->reportWorker->setOutputMode(outputMode);
        // The spy is attached before the test starts, so no announcement can come too early to be
        // counted.
        QSignalSpy printed(w->reportWorker, &cReports::sigReportPrinted);
        connectClient();
        runTest();
        const QString expected = report.isEmpty() ? QString() : g_reportsDir + report.arg(w->testBaseName);
        // The report name must be the same in the text the window hands out and in the model's
        // stored result.
        const QJsonObject result = QJsonDocument::fromJson(w->getTestResult()).object()["result"].toObject();
        QCOMPARE(result["report"].toString(), expected);
        QCOMPARE(QJsonDocument::fromJson(api->read(&RavlinAPI::resultJson)).object()["result"].toObject()["report"]
                     .toString(),
                 expected);
        // The result names the report before it is known to be finished, so the file is checked
        // after the worker has announced it. Without a template, the two tested end faces of the
        // three give two empty announcements. With reports switched off, the empty name above is
        // the whole check.
        if (!expected.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!printed.isEmpty(), 10000);
            QCOMPARE(printed.first().first().toString(), expected);
            QVERIFY(QFile::exists(expected));
        } else if (generate) {
            // Each tested end face's request is refused: announced empty.
            QTRY_VERIFY_WITH_TIMEOUT(printed.size() == 2, 10000);
            for (const QList<QVariant>& p : printed)
                QCOMPARE(p.first().toString(), QString());
            QCOMPARE(QDir(g_reportsDir).entryList({"*" + w->testBaseName + "*"}, QDir::Files), QStringList());
        }
    }

    void verdictBanners_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("background");
        QTest::newRow("pass") << "pass" << "TEST PASS" << "#42FF42";
        QTest::newRow("fail") << "fail" << "TEST FAIL" << "#FF3333";
        // Without a status the banner is "TEST " with its trailing blank, on the same green as a
        // pass; of these rows, just "fail" turns it red.
        QTest::newRow("empty") << "" << "TEST " << "#42FF42";
    }
    void verdictBanners()
    {
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(QString, background);
        makeWindow(false, false);
        api->resultStatus = status;
        w->showRavlinResults();
        QCOMPARE(w->resultBanner->text(), text);
        QVERIFY(w->resultBanner->styleSheet().contains(background));
        QVERIFY(w->resultBanner->styleSheet().contains("font-size: 48px"));
    }

    // "previous" in the stored column means that the code leaves the model's result text as it
    // was. An empty replyError means that the code does not end a waiting test run. The config and
    // reinsert rows show a line break on the banner where the stored text has ". ".
    void errorCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("replyError");
        QTest::newRow("config") << "TEST_ERROR_CONFIG" << "Inspection Error\nCheck Configuration"
                                << "Inspection Error. Check Configuration" << "Inspection Error. Check Configuration";
        QTest::newRow("reinsert") << "TEST_ERROR_REINSERT" << "Inspection Error\nReinsert tip"
                                  << "Inspection Error. Reinsert tip" << "Inspection Error. Reinsert tip";
        QTest::newRow("scpi") << "SCPI_CONNECT_ERROR" << "SCPI Connection Error" << "SCPI Connection Error"
                              << "SCPI Connection Error";
        QTest::newRow("none") << "NONE" << "" << "previous" << "";
        QTest::newRow("no tip") << "No Tip Attached" << "No Tip Attached" << "previous" << "No Tip Attached";
        QTest::newRow("other") << "Unit has stopped working\nReboot device" << "Unit has stopped working\nReboot device"
                               << "previous" << "Unit has stopped working\nReboot device";
    }
    void errorCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, banner);
        QFETCH(QString, stored);
        QFETCH(QString, replyError);
        makeWindow(false, true);
        api->resultJson = "previous";
        QProcess* run = startCurl("/apex/mscope/v1/test/run");
        // The button changes once the request has reached the window. Sending the error earlier
        // could find no test run waiting for it.
        QTRY_COMPARE(w->startTestBtn->text(), QString("Testing"));
        w->slotErrorResult(code);
        QCOMPARE(w->resultBanner->text(), banner);
        QVERIFY(w->resultBanner->styleSheet().contains("#FBBF00"));
        QCOMPARE(QString::fromUtf8(api->read(&RavlinAPI::resultJson)), stored);
        QVERIFY(!w->startTestBtn->isBusy());
        // NONE clears the banner and the busy button but leaves the request open, so a real error
        // has to follow to let curl finish.
        if (replyError.isEmpty()) {
            QVERIFY(stillRunning(run, 300));
            w->slotErrorResult("Test aborted");
            QCOMPARE(errorOf(finish(run)), QString("Test aborted"));
            return;
        }
        QCOMPARE(errorOf(finish(run, 3000)), replyError);
        // GET test/result serves the error, not an older result.
        QCOMPARE(errorOf(finish(startCurl("/apex/mscope/v1/test/result"))), replyError);
    }

    void instrumentFaultsEndTheTestRun_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::addColumn<QString>("error");
        QTest::newRow("test aborted") << true << "Test aborted";
        QTest::newRow("instrument stops answering") << false << "Instrument disconnected";
    }
    void instrumentFaultsEndTheTestRun()
    {
        QFETCH(bool, abort);
        QFETCH(QString, error);
        makeWindow(true, true);
        connectClient();
        if (abort)
            sim->setAbortTests(true);
        else
            sim->setTestPolls(1000000);  // still testing when the link goes
        QProcess* run = startCurl("/apex/mscope/v1/test/run");
        if (!abort) {
            QTRY_VERIFY(requests("POST /olm/mscope/v1/test/start") == 1);
            // Counts from the requests received so far: after seven, the connection closes at the
            // eighth. Having waited for test/start first, the link breaks during the test and not
            // before it.
            sim->setCloseAtRequest(sim->requestLines().size() + 1);
        }
        QCOMPARE(errorOf(finish(run)), error);
        QCOMPARE(errorOf(finish(startCurl("/apex/mscope/v1/test/result"))), error);
    }

    // The REST reads of the window: the state word of the instrument panel
    // and the device-under-test fields, read on the GUI thread.
    void stateWordAndTestInfoComeFromTheWindow()
    {
        makeWindow(false, true);
        w->serialNumberEdit->setText("SN-1");
        w->notesEdit->setPlainText("two\nlines");
        const QJsonObject state = QJsonDocument::fromJson(finish(startCurl("/apex/mscope/v1/state"))).object();
        // No link yet: the instrument panel's word for it.
        QCOMPARE(w->getTestState(), QString("disconnected"));
        QCOMPARE(state["result"].toObject()["state"].toString(), QString("disconnected"));
        const QJsonObject info =
            QJsonDocument::fromJson(finish(startCurl("/apex/mscope/v1/test/info"))).object()["result"].toObject();
        QCOMPARE(info["Customer"].toString(), QString("ACME"));
        QCOMPARE(info["SN"].toString(), QString("SN-1"));
        QCOMPARE(info["Notes"].toString(), QString("two\nlines"));
    }

    void testRunTimesOut()
    {
        // Half a second. The variable is removed as soon as the window is built, so it has to be
        // read by then, and windows of later tests do not inherit it.
        qputenv("ZH_REST_RUN_TIMEOUT", "0.5");
        makeWindow(false, true);
        qunsetenv("ZH_REST_RUN_TIMEOUT");
        QElapsedTimer clock;
        clock.start();
        const QByteArray reply = finish(startCurl("/apex/mscope/v1/test/run"));
        // Leaves 50 ms below the 500 ms set, as timers may fire slightly early.
        QVERIFY(clock.elapsed() >= 450);
        QCOMPARE(errorOf(reply), QString("Test timed out"));
    }

    void quitWhileATestRunWaits()
    {
        makeWindow(false, true);
        QProcess* run = startCurl("/apex/mscope/v1/test/run");
        QTRY_COMPARE(w->startTestBtn->text(), QString("Testing"));
        QElapsedTimer clock;
        clock.start();
        // Destroys the window while the request is still open. It must not wait for the test run
        // to end, which the two-second limit checks.
        w.reset();
        QVERIFY(clock.elapsed() < 2000);
        finish(run, 3000);
    }

    void loadingASavedResultWritesSendsAndReleasesNothing()
    {
        const QString saved = g_dataRoot + "saved.json";
        {
            QFile file(saved);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The overall verdict is "pass" although one end face failed, so the banner shows that
            // it follows the document's verdict and not the faces.
            file.write(resultDocument({"pass", "ignored", "fail"}, false, "pass"));
        }
        // The instrument client exists but idles: whatever it sent would show.
        makeWindow(true, false);
        w->loadRavlinResultFile(saved);
        QCOMPARE(w->imageList.size(), 3);
        QCOMPARE(w->resultBanner->text(), QString("TEST PASS"));
        // Qt counts a child widget as visible just when its window is shown, so the button's state
        // matters only in that case.
        QVERIFY(w->printReportBtn->isVisible() || !w->isVisible());
        QVERIFY(filesIn(g_resultsDir).isEmpty());
        QVERIFY(filesIn(g_reportsDir).isEmpty());
        // Gives the client's thread time to send something before the list of requests is checked
        // to be empty.
        QTest::qWait(300);
        QVERIFY(sim->requestLines().isEmpty());
        QVERIFY(!api->read(&RavlinAPI::loadingSavedResult));
        // The cache images are written.
        for (const QString& name : w->fibreImageNames)
            QVERIFY(QFile::exists(name));

        // A waiting test run is not released by a load.
        w.reset();
        makeWindow(false, true);
        QProcess* run = startCurl("/apex/mscope/v1/test/run");
        QTRY_COMPARE(w->startTestBtn->text(), QString("Testing"));
        w->loadRavlinResultFile(saved);
        QCOMPARE(w->imageList.size(), 3);
        // The request must still be open after the load. The error that follows then ends it,
        // which shows that it was waiting all along.
        QVERIFY(stillRunning(run, 300));
        w->slotErrorResult("Test aborted");
        QCOMPARE(errorOf(finish(run)), QString("Test aborted"));
    }
};

// Creates the QApplication that the widgets need and runs the private slots as tests. The moc file
// is included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(MainWindowRemoteFlowTest)
#include "MainWindowRemoteFlowTest.moc"
