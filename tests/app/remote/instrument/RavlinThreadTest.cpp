// The companion-instrument client against the simulated instrument on a
// loopback port: the request chains as the instrument's request log shows
// them, the signals as the GUI thread receives them.

#include "Globals.h"
#include "HttpRequestWorker.h"
#include "InstrumentApi.h"
#include "RavlinAPI.h"
#include "RavlinThread.h"
#include "ClientThread.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using zh::sim::instrument::ApiRequest;
using zh::sim::instrument::InstrumentApi;

namespace {

// The request the client repeats while it has nothing else to do. The tests use it as the mark
// that a chain has run to its end and the client is polling again.
const QString kState = "GET /olm/mscope/v1/state";

// The thirteen requests of a connection in the order they must appear. Positions matter to the
// tests below: entries 2 to 4 are the ones without a body, and from entry 5 on the list is also
// what the client repeats when a tip comes back.
const QStringList kStartUp = {
    "PUT /api/v1/datetime",
    "GET /olm/assetInfo",
    "PUT /olm/mscope/v1/settings/testOnAutoFocus/false",
    "PUT /olm/mscope/v1/settings/includeInspectionDetails/true",
    "POST /olm/mscope/v1/goLive",
    "GET /olm/mscope/v1/config/tips/attached",
    "GET /olm/mscope/v1/config/connectorLayouts/filtered",
    "GET /olm/mscope/v1/config/connectorLayouts/selected",
    "GET /olm/mscope/v1/config/profiles/filtered",
    "GET /olm/mscope/v1/config/profiles/selected",
    "GET /olm/mscope/v1/pan/range",
    "GET /olm/mscope/v1/pan/absolute",
    "GET /olm/mscope/v1/focus/absolute",
};

} // namespace

// Each test gets a fresh simulator, RavlinAPI and client from init(). It drives the client through
// its invoke slots, then compares two records: the simulator's request log and the signals noted
// in events. The waiting helpers run the event loop, without which no signal from the client's
// thread would reach this object.
class RavlinThreadTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<InstrumentApi> sim;
    std::unique_ptr<RavlinAPI> api;
    // Plain pointers, because the client has to be deleted on its own thread. endClientThread does
    // that and sets both pointers to null.
    RavlinThread* client = nullptr;
    QThread* thread = nullptr;
    // Signals as text, in order of arrival. The client lives on another thread, so its signals are
    // queued to this object and the list is touched on the test's thread alone; it needs no lock.
    QStringList events;

    QStringList lines() const { return sim->requestLines(); }
    // Counts exact matches from index from to the end of the log as it is now. Passing the log
    // size noted before an action leaves out earlier requests of the same kind, such as the goLive
    // of the start-up.
    int count(const QString& line, int from = 0) const
    {
        const QStringList all = lines();
        int n = 0;
        for (int i = from; i < all.size(); ++i)
            n += all.at(i) == line ? 1 : 0;
        return n;
    }
    // Waits until the log holds line at or after index from; its index.
    int waitFor(const QString& line, int from = 0, int timeoutMs = 8000)
    {
        // Gives -1 on time-out. The log is read afresh in each round, so a line that is already
        // there is found without waiting.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            const int at = lines().indexOf(line, from);
            if (at >= 0)
                return at;
            QTest::qWait(5);
        }
        return -1;
    }
    // Counts from the start of the test, not from the call. To see a repeated signal, ask for the
    // total: a second "connected:true" needs times = 2.
    bool waitEvent(const QString& event, int times = 1, int timeoutMs = 8000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (events.count(event) >= times)
                return true;
            QTest::qWait(5);
        }
        return false;
    }
    // True when no request arrives for a while.
    bool quiet()
    {
        const int before = lines().size();
        QTest::qWait(400);
        return lines().size() == before;
    }
    // The start-up chain up to the state poll.
    void startUp()
    {
        // Setting the date and time is the first link; each later request of the chain follows
        // without another call from the test. The first state poll in the log shows that the chain
        // has ended.
        client->invokeDateTime();
        QVERIFY(waitEvent("connected:true"));
        QVERIFY(waitFor(kState) >= 0);
    }

private slots:
    void init()
    {
        // These globals outlive a test, so each test sets them back; otherwise the link state left
        // by one would change the chain of the next.
        g_ravlinAnnounceLink = true;
        g_ravlinTipsKnown = false;
        g_ravlinReadBack = false;
        QDir().mkpath(g_logsDir);
        api = std::make_unique<RavlinAPI>(nullptr);
        // The global only borrows the object; api owns it. It is set before the client exists and
        // cleared in cleanup() before the object goes.
        g_ravlinAPI = api.get();
        sim = std::make_unique<InstrumentApi>();
        // Port 0 lets the system choose a free port, which port() then reports for the client's
        // address.
        QVERIFY(sim->listen(0));
        client = new RavlinThread(false);
        client->setBaseUrl(RavlinThread::baseUrlFor(QString("127.0.0.1:%1").arg(sim->port())));
        events.clear();
        connect(client, &RavlinThread::sigRavlinConnected, this,
                [this](bool on) { events << QString("connected:%1").arg(on ? "true" : "false"); });
        // The bool becomes a number here, so the event reads "ready:1", unlike "connected:true"
        // above.
        connect(client, &RavlinThread::sigRavlinReady, this, [this](bool on) { events << QString("ready:%1").arg(on); });
        connect(client, &RavlinThread::sigTestStarted, this, [this] { events << "testStarted"; });
        connect(client, &RavlinThread::sigShowRavlinResults, this, [this] { events << "results"; });
        connect(client, &RavlinThread::sigPanSliderPosition, this, [this](int v) { events << QString("pan:%1").arg(v); });
        connect(client, &RavlinThread::sigFocusSliderPosition, this,
                [this](int v) { events << QString("focus:%1").arg(v); });
        connect(client, &RavlinThread::sigErrorDetect, this, [this](const QString& t) { events << "error:" + t; });
        connect(client, &RavlinThread::sigFileDownloadComplete, this, [this] { events << "downloaded"; });
        // Last, so that the address and the connections are in place before the client's thread
        // runs.
        thread = startClientThread(client);
    }

    // The client ends first, since it may still be talking to the simulator and writing to the
    // RavlinAPI object. Only then do those two go.
    void cleanup()
    {
        // the client's network objects end on their own thread
        endClientThread(client, thread);
        sim.reset();
        g_ravlinAPI = nullptr;
        api.reset();
    }

    void addressGetsScheme()
    {
        QCOMPARE(RavlinThread::baseUrlFor("127.0.0.1"), QString("http://127.0.0.1"));
        QCOMPARE(RavlinThread::baseUrlFor("127.0.0.1:8123"), QString("http://127.0.0.1:8123"));
        QCOMPARE(RavlinThread::baseUrlFor("http://host:81"), QString("http://host:81"));
    }

    // A name from the instrument must become a plain file name. Leading dots go and backslashes
    // and control characters turn into underscores, so "..\..\x" gives "_.._x". When nothing is
    // left, as with "..", the name is "download"; 300 characters are cut to 100.
    void safeFileNames_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "olm.diag" << "olm.diag";
        QTest::newRow("dots") << ".." << "download";
        QTest::newRow("hidden") << ".profile" << "profile";
        QTest::newRow("empty") << "" << "download";
        QTest::newRow("backslash") << "..\\..\\x" << "_.._x";
        QTest::newRow("control") << QString("a\nb\tc") << "a_b_c";
        QTest::newRow("long") << QString(300, 'k') << QString(100, 'k');
    }
    void safeFileNames()
    {
        QFETCH(QString, segment);
        QFETCH(QString, name);
        QCOMPARE(RavlinThread::safeFileName(segment), name);
    }

    void startUpChainEndsInStatePoll()
    {
        startUp();
        // Searches behind the first poll for a second one, which proves that the poll repeats.
        QVERIFY(waitFor(kState, lines().indexOf(kState) + 1) >= 0);
        const QStringList log = lines();
        QCOMPARE(log.mid(0, kStartUp.size()), kStartUp);
        QCOMPARE(log.at(kStartUp.size()), kState);
        QCOMPARE(events.count("connected:true"), 1);
        // The link is announced only after the focus position has been read, that is at the end of
        // the chain. An index of -1 for a missing focus event would pass here, but the check for
        // "focus:120000" below rules that out.
        QVERIFY(events.indexOf("connected:true") > events.indexOf(QRegularExpression("focus:.*")));
        QVERIFY(events.contains("pan:150000"));
        QVERIFY(events.contains("focus:120000"));

        const QList<ApiRequest> requests = sim->requests();
        const QJsonObject time = QJsonDocument::fromJson(requests.at(0).body).object();
        // Accepts a time with its offset from UTC, such as "2024-05-06 07:08:09+02:00", or with Z
        // in place of the offset.
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d([+-]\\d\\d:\\d\\d|Z)$")
                     .match(time.value("timeValue").toString()).hasMatch(),
                 qPrintable(time.value("timeValue").toString()));
        QCOMPARE(time.value("location").toString(), QString("0"));
        QCOMPARE(requests.at(0).contentType, QByteArray("application/json"));
        // Entries 2 to 4 of kStartUp: the two settings and goLive. Their values are in the path,
        // so the body stays empty.
        for (int i : {2, 3, 4})
            QVERIFY2(requests.at(i).body.isEmpty(), requests.at(i).path.constData());
        QCOMPARE(requests.at(4).contentType, QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(requests.at(1).contentType, QByteArray("application/json"));
        // Values the replies have left in the shared RavlinAPI object, read here from the test's
        // thread.
        QCOMPARE(api->read(&RavlinAPI::model), QString("Ravlin RV-2"));
        QCOMPARE(api->read(&RavlinAPI::profileNames).size(), 3);
    }

    // After a result the client sends nothing, not even the state poll, until goLive is asked for.
    // The result would otherwise be followed by polls at once.
    void testChainRestsUntilGoLive()
    {
        startUp();
        client->invokeTestStart();
        QVERIFY(waitEvent("results"));
        QVERIFY(quiet());
        const QStringList log = lines();
        QCOMPARE(log.last(), QString("GET /olm/mscope/v1/test/result"));
        const int start = log.indexOf("POST /olm/mscope/v1/test/start");
        QVERIFY(start > 0);
        QCOMPARE(sim->requests().at(start).body, QByteArray());
        QCOMPARE(api->read(&RavlinAPI::endFaceCount), 2);
        // The signal is for tests the client did not ask for; compare
        // testStartedAtInstrumentIsAnnounced.
        QVERIFY(!events.contains("testStarted"));

        // The client is at rest, so the next request must land exactly at this index.
        const int before = log.size();
        client->invokeGoLive();
        QVERIFY(waitFor(kState, before) >= 0);
        QCOMPARE(lines().mid(before, 4), QStringList({"POST /olm/mscope/v1/goLive", "GET /olm/mscope/v1/pan/absolute",
                                                      "GET /olm/mscope/v1/focus/absolute", kState}));
    }

    // A start asked for while the instrument is focusing is kept and sent when a state reply says
    // "none".
    void testAskedWhileBusyStartsAtIdleState()
    {
        startUp();
        client->invokeAutoFocus();
        const int autoFocus = waitFor("POST /olm/mscope/v1/focus/auto");
        QVERIFY(autoFocus > 0);
        QVERIFY(waitFor(kState, autoFocus) > 0); // the autofocus reply is handled
        // The poll awaited above shows that the autofocus is under way, so this start meets a busy
        // instrument.
        client->invokeTestStart();
        const int start = waitFor("POST /olm/mscope/v1/test/start", autoFocus);
        QVERIFY(start > 0);
        // three state replies say "autoFocusing", the fourth "none"
        QVERIFY(count(kState, autoFocus) >= 4);
        QVERIFY(waitEvent("results"));
        QVERIFY(!events.contains("testStarted"));
    }

    // A start withdrawn before the instrument was free to take it is never
    // sent; the withdrawal leaves any other command.
    void withdrawnTestStartIsNeverSent()
    {
        startUp();
        client->invokeAutoFocus();
        const int autoFocus = waitFor("POST /olm/mscope/v1/focus/auto");
        QVERIFY(autoFocus > 0);
        client->invokeTestStart();
        client->invokeCancelTestStart();
        // three state replies say "autoFocusing", the later ones "none"
        QTRY_VERIFY(count(kState, autoFocus) >= 6);
        // A start still pending would have gone out after the fourth state reply. Six polls have
        // passed, so it is gone and not merely late.
        QCOMPARE(count("POST /olm/mscope/v1/test/start"), 0);

        // The withdrawal must take back a test start only: the profile selection is pending here
        // and still has to be sent.
        client->invokeSetProfile(1);
        client->invokeCancelTestStart();
        QVERIFY(waitFor("PUT /olm/mscope/v1/config/profiles/selected") > 0);
    }

    // The request comes from a second network manager, so the client can learn of the test only
    // from its state poll. It then announces the test and fetches the result as for one of its
    // own.
    void testStartedAtInstrumentIsAnnounced()
    {
        startUp();
        // a test started at the instrument's own button
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(QString("http://127.0.0.1:%1/olm/mscope/v1/test/start").arg(sim->port())));
        QNetworkReply* reply = manager.post(request, QByteArray());
        // The retries run the event loop, which the reply needs in order to finish.
        QTRY_VERIFY(reply->isFinished());
        reply->deleteLater();
        QVERIFY(waitEvent("testStarted"));
        QVERIFY(waitEvent("results"));
    }

    // When the state returns to idle without a finished test, the client reports the abort,
    // fetches no result and goes on polling with no command pending.
    void idleDuringTestIsAborted()
    {
        sim->setAbortTests(true);
        startUp();
        client->invokeTestStart();
        QVERIFY(waitEvent("error:Test aborted"));
        // Starting at the current size of the log accepts only a poll that is still to come.
        QVERIFY(waitFor(kState, lines().size()) >= 0);
        QCOMPARE(count("GET /olm/mscope/v1/test/result"), 0);
        QVERIFY(!events.contains("results"));
        QCOMPARE(client->getPendingCommand(), int(RavlinThread::Idle));
    }

    // Without a tip the start-up still completes and the link is announced; the error then comes
    // again and again while the tip is missing. When the tip returns, the configuration is read
    // anew and the link is announced a second time.
    void missingTipIsReportedAndReturningTipRereadsConfiguration()
    {
        sim->setTipAttached(false);
        startUp();
        QVERIFY(waitEvent("error:No Tip Attached", 5));
        const int before = lines().size();
        sim->setTipAttached(true);
        const int tips = waitFor("GET /olm/mscope/v1/config/tips/attached", before);
        QVERIFY(tips > 0);
        QVERIFY(waitEvent("connected:true", 2));
        // Eight requests, from tips/attached to focus/absolute: the thirteen of the start-up less
        // the first five, which are not repeated.
        QCOMPARE(lines().mid(tips, kStartUp.size() - 5), kStartUp.mid(5));
        // Lets error signals already on their way arrive before they are counted; after that the
        // count must stand still.
        QTest::qWait(100);
        const int reported = events.count("error:No Tip Attached");
        QTest::qWait(400);
        QCOMPARE(events.count("error:No Tip Attached"), reported);
    }

    void panTargetsQueueOnlyTheLast()
    {
        startUp();
        // Slow replies keep the first move under way while the next three targets arrive.
        sim->setReplyDelayMs(40);
        client->invokeSetPanPosition(1000);
        QVERIFY(waitFor("POST /olm/mscope/v1/pan/relative") > 0);
        // Each target replaces the one waiting, so 2000 and 3000 are never sent.
        client->invokeSetPanPosition(2000);
        client->invokeSetPanPosition(3000);
        client->invokeSetPanPosition(4000);
        QTRY_COMPARE_WITH_TIMEOUT(sim->panPosition(), 4000.0, 8000);
        QVERIFY(waitFor(kState, lines().lastIndexOf("POST /olm/mscope/v1/pan/relative")) > 0);
        QList<QByteArray> moves;
        for (const ApiRequest& r : sim->requests()) {
            if (r.path == "/olm/mscope/v1/pan/relative") {
                // Going through a variant gives the digits as text whether the steps are written
                // as a number or as a string.
                moves << QJsonDocument::fromJson(r.body).object().value("steps").toVariant().toByteArray();
                QCOMPARE(r.contentType, QByteArray("application/json"));
            }
        }
        // Moves are relative. From 150000 to 1000 is -149000 steps, and from there to 4000 is
        // 3000. A target reckoned from a stale position would show up here.
        QCOMPARE(moves, QList<QByteArray>({"-149000", "3000"}));
        QTest::qWait(300);
        QCOMPARE(count("POST /olm/mscope/v1/pan/relative"), 2);
        QCOMPARE(client->getPendingCommand(), int(RavlinThread::Idle));
    }

    // A refused move must not leave the controls locked: the client reports ready, reads the true
    // position back and goes on polling.
    void refusedMoveReportsReadyAtNextState()
    {
        sim->setRefuseMoves(true);
        startUp();
        client->invokeSetFocusPosition(5000);
        const int move = waitFor("POST /olm/mscope/v1/focus/relative");
        QVERIFY(move > 0);
        QVERIFY(waitEvent("ready:1"));
        // The three requests after the move fill move + 1 to move + 3. Waiting for the last makes
        // sure that the slice below is complete.
        QVERIFY(waitFor(kState, move + 3) > 0);
        QCOMPARE(lines().mid(move + 1, 3),
                 QStringList({kState, "GET /olm/mscope/v1/focus/absolute", kState}));
    }

    // The client polls the state until the focusing is over, and only then reads the new position.
    void autoFocusPassesThroughAutoFocusing()
    {
        startUp();
        client->invokeAutoFocus();
        QVERIFY(waitEvent("ready:1"));
        QVERIFY(waitEvent("focus:123456"));
        const int autoFocus = lines().indexOf("POST /olm/mscope/v1/focus/auto");
        const int readBack = lines().indexOf("GET /olm/mscope/v1/focus/absolute", autoFocus);
        QVERIFY(readBack > autoFocus);
        // The polls from the autofocus on, less those from the read-back on, are the ones in
        // between: three replies "autoFocusing" and one "none".
        QCOMPARE(count(kState, autoFocus) - count(kState, readBack), 4);
        // The text an OAICassette with no field set writes.
        QCOMPARE(sim->requests().at(autoFocus).body, QByteArray("{\n}\n"));
        QCOMPARE(sim->requests().at(autoFocus).contentType, QByteArray("application/x-www-form-urlencoded"));
    }

    // Only one command can wait. The connector takes the place of the profile selection, which is
    // never sent.
    void connectorReplacesProfileSelection()
    {
        startUp();
        sim->setReplyDelayMs(40);
        const int before = lines().size();
        client->invokeSetProfile(2);
        client->invokeSetConnector(1);
        const int put = waitFor("PUT /olm/mscope/v1/config/connectorLayouts/selected", before);
        QVERIFY(put > 0);
        QVERIFY(waitFor(kState, put) > 0);
        // A new connector can change the profiles and the pan range, so everything that depends on
        // it is read again before polling resumes.
        QCOMPARE(lines().mid(put, 8),
                 QStringList({"PUT /olm/mscope/v1/config/connectorLayouts/selected",
                              "GET /olm/mscope/v1/config/connectorLayouts/selected",
                              "GET /olm/mscope/v1/config/profiles/filtered", "GET /olm/mscope/v1/config/profiles/selected",
                              "GET /olm/mscope/v1/pan/range", "GET /olm/mscope/v1/pan/absolute",
                              "GET /olm/mscope/v1/focus/absolute", kState}));
        QCOMPARE(count("PUT /olm/mscope/v1/config/profiles/selected"), 0);
        QCOMPARE(QJsonDocument::fromJson(sim->requests().at(put).body).object().value("index").toInt(), 1);
        QCOMPARE(sim->selectedConnector(), 1);
        // The client keeps the index asked for even though its request was displaced.
        QCOMPARE(client->profileIndex, 2);
    }

    // The client has the files generated, lists them, then saves and deletes those it knows. The
    // test also follows the transfer time-out, which is longer while this goes on.
    void diagnosticsAreFetchedSavedAndDeleted()
    {
        const QString base = "/cust/public/diagnostics/";
        // Three files of the kinds the client fetches, one it must leave alone, and one whose path
        // climbs out of its directory.
        sim->setDiagnosticFiles({{base + "olm.diag", "summary"},
                                 {base + "other.txt", "not ours"},
                                 {base + "crash_log/core_1", "crash"},
                                 {base + "journal_log/j.txt", "journal"},
                                 {base + "crash_log/../../x", "escaped"}});
        QMutex lock;
        QList<QPair<QByteArray, int>> timeouts;
        // Notes for each request the transfer time-out of the client's network manager at the
        // moment the simulator sees it.
        sim->setObserver([&](const ApiRequest& r) {
            QMutexLocker locker(&lock);
            timeouts.append({r.method + ' ' + r.path, client->worker->manager->transferTimeout()});
        });
        startUp();
        const int before = lines().size();
        client->invokeGetDiagnostics();
        QVERIFY(waitEvent("downloaded"));
        // the toolkit resolves the dot segments of the path it sends
        const int last = waitFor("DELETE /api/filemgr/v2/userfiles/cust/public/x", before);
        // "/cust/public/diagnostics/crash_log/../../x" resolves to "/cust/public/x", the last file
        // to be deleted.
        QVERIFY2(last > 0, qPrintable(lines().join('\n')));
        QVERIFY(waitFor(kState, last) > 0);

        const int gen = lines().indexOf("POST /olm/genDiags", before);
        QVERIFY(gen > 0);
        QCOMPARE(sim->requests().at(gen).body, QByteArray("{\n}\n"));
        QCOMPARE(sim->requests().at(gen).contentType, QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(lines().at(gen + 1), QString("GET /api/filemgr/v2/userfiles"));
        QCOMPARE(count("GET /api/filemgr/v2/userfiles" + base + "other.txt"), 0);
        // The simulator reports its files by the names they were listed under, hence the dot
        // segments in the last one.
        QCOMPARE(sim->deletedFiles(), QStringList({base + "olm.diag", base + "crash_log/core_1",
                                                   base + "journal_log/j.txt", base + "crash_log/../../x"}));

        // A file that can't be opened gives a text of its own, so that it is not mistaken for an
        // empty one.
        auto read = [](const QString& name) {
            QFile f(g_logsDir + name);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        QCOMPARE(read("olm.diag"), QByteArray("summary"));
        QCOMPARE(read("core_1"), QByteArray("crash"));
        QCOMPARE(read("j.txt"), QByteArray("journal"));
        QCOMPARE(read("x"), QByteArray("escaped"));
        QVERIFY(!QFile::exists(g_logsDir + "other.txt"));
        // Only the last segment of a path names the saved file, so "x" lies in the log directory
        // and not beside it.
        QVERIFY(!QFile::exists(QDir(g_logsDir).absoluteFilePath("../x")));

        const int beforeLive = lines().size();
        client->invokeGoLive();
        QVERIFY(waitFor("POST /olm/mscope/v1/goLive", beforeLive) > 0);
        // Held to the end of the test, so that the list stays as it is while the loops below read
        // it.
        QMutexLocker locker(&lock);
        int genAt = -1;
        for (int i = 0; i < timeouts.size(); ++i) {
            if (timeouts.at(i).first == "POST /olm/genDiags")
                genAt = i;
        }
        QVERIFY(genAt > 0);
        // In milliseconds: 3 seconds up to the request before genDiags, then 30 seconds from
        // genDiags on.
        QCOMPARE(timeouts.at(genAt - 1).second, 3000);
        for (int i = genAt; i < timeouts.size() - 1; ++i) {
            if (timeouts.at(i).first.startsWith("POST /olm/mscope/v1/goLive"))
                break;
            QCOMPARE(timeouts.at(i).second, 30000);
        }
        // The next POST brings the time-out back (the read-back after it may
        // already be on its way).
        int liveAt = -1;
        for (int i = 0; i < timeouts.size(); ++i)
            if (timeouts.at(i).first == "POST /olm/mscope/v1/goLive")
                liveAt = i;
        // The start-up sent a goLive too. The loop keeps the last one, which must be the one asked
        // for after the diagnostics.
        QVERIFY(liveAt > genAt);
        QCOMPARE(timeouts.at(liveAt).second, 3000);
    }

    // With a crash log present, the client reports the stopped unit and fetches the diagnostics by
    // itself; nothing here calls invokeGetDiagnostics.
    void crashLogStartsDiagnostics()
    {
        startUp();
        sim->setCrashLog(true);
        sim->setScpiError(true);
        QVERIFY(waitEvent("error:Unit has stopped working\nReboot device"));
        QVERIFY(waitEvent("downloaded"));
        const int status = lines().indexOf("GET /olm/status");
        // Nothing may come between the status reply and genDiags, not even a state poll.
        QCOMPARE(lines().at(status + 1), QString("POST /olm/genDiags"));
        QTRY_COMPARE(sim->deletedFiles().size(), 3);
    }

    void firmwareUploadNamesItsFieldAndPollsTo100()
    {
        QTemporaryDir dir;
        // Two dots, to show that only the last suffix is dropped: the form field is "pkg_1.2"
        // while the file name stays "pkg_1.2.zip".
        const QString path = dir.path() + "/pkg_1.2.zip";
        QFile package(path);
        QVERIFY(package.open(QIODevice::WriteOnly));
        package.write("PK firmware bytes");
        package.close();
        startUp();
        client->setFirmwarePath(path);
        client->invokeUpgradeRavlin();
        const int upload = waitFor("POST /api/firmware/v1/upgrade/pkg_1.2.zip");
        QVERIFY(upload > 0);
        QVERIFY(waitFor(kState, upload) > 0);
        const ApiRequest r = sim->requests().at(upload);
        QVERIFY(r.contentType.startsWith("multipart/form-data; boundary="));
        QVERIFY2(r.body.contains("name=\"pkg_1.2\"; fileName=\"pkg_1.2.zip\""), r.body.constData());
        QVERIFY(r.body.contains("PK firmware bytes"));
        // The status is asked for until it reports 100, here with the fourth reply; only then does
        // the state poll return.
        QCOMPARE(lines().mid(upload + 1, 5),
                 QStringList({"GET /api/firmware/v1/status", "GET /api/firmware/v1/status", "GET /api/firmware/v1/status",
                              "GET /api/firmware/v1/status", kState}));
        QCOMPARE(api->read(&RavlinAPI::firmwareProgress), 100);
    }

    void boundedPollsGiveUp_data()
    {
        QTest::addColumn<bool>("firmware");
        QTest::newRow("move") << false;
        QTest::newRow("firmware") << true;
    }
    // A move that never arrives and an upgrade that never ends must both stop after a bounded
    // number of polls, with an error and the client idle again.
    void boundedPollsGiveUp()
    {
        QFETCH(bool, firmware);
        QTemporaryDir dir;
        // 20 is the bound this test reaches. It is set before the first request.
        client->setPollBounds(20, 60000);
        sim->setMovesNeverArrive(true);
        sim->setFirmwareStuck(true);
        startUp();
        const int before = lines().size();
        if (firmware) {
            // No such file is written; the test looks only at the status polls that follow.
            client->setFirmwarePath(dir.path() + "/pkg_2.0.zip");
            client->invokeUpgradeRavlin();
        } else {
            client->invokeSetPanPosition(1000);
        }
        QVERIFY(waitEvent(firmware ? "error:Firmware status timed out" : "error:Move timed out"));
        const QString poll = firmware ? "GET /api/firmware/v1/status" : "GET /olm/mscope/v1/pan/absolute";
        const int polls = count(poll, before);
        // A little room above the bound: up to two more reads of the same kind may be in the log.
        QVERIFY2(polls >= 20 && polls <= 22, qPrintable(QString::number(polls)));
        QVERIFY(waitFor(kState, lines().lastIndexOf(poll)) > 0);
        // A state poll has followed the last of these requests, and their number has not grown
        // since: the client has really given up.
        QCOMPARE(count(poll, before), polls);
        QCOMPARE(client->getPendingCommand(), int(RavlinThread::Idle));
        if (firmware)
            QCOMPARE(api->read(&RavlinAPI::firmwareProgress), 45);
    }

    // n counts requests from 1, so 5 is goLive and 6 is tips/attached. The start-up takes 13
    // requests, which makes 16 the third state poll.
    void failedRequestEndsChainOnce_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("close");
        QTest::newRow("500 at datetime") << 1 << false;
        QTest::newRow("500 at goLive") << 5 << false;
        QTest::newRow("500 in the poll") << 16 << false;
        QTest::newRow("closed at tips") << 6 << true;
    }
    void failedRequestEndsChainOnce()
    {
        QFETCH(int, n);
        QFETCH(bool, close);
        if (close)
            sim->setCloseAtRequest(n);
        else
            sim->setFailAtRequest(n);
        // Not startUp(), which waits for a connection that most of these rows never reach.
        client->invokeDateTime();
        QVERIFY(waitEvent("connected:false"));
        QVERIFY(quiet());
        // the toolkit may send a request once more on a new connection when
        // the old one closes without an answer
        QVERIFY(lines().size() == n || (close && lines().size() == n + 1));
        QCOMPARE(events.count("connected:false"), 1);
        QCOMPARE(client->getPendingCommand(), int(RavlinThread::NetworkError));
        // Set again by the failure, so that the next successful chain announces the link.
        QVERIFY(g_ravlinAnnounceLink);
        if (close)
            return;

        // the reconnection restarts the chain and announces the link again
        client->invokeAssetInfo();
        // The row failing at request 16 had already announced the link once and needs a second
        // signal; those failing at 1 or 5 are waiting for their first.
        QVERIFY(waitEvent("connected:true", n >= 14 ? 2 : 1));
    }

    // An invalid result is reported once and not fetched again. Unlike after a valid one, the
    // client goes live by itself.
    void invalidResultGoesLiveOnce()
    {
        sim->setInvalidResult(true);
        startUp();
        client->invokeTestStart();
        QVERIFY(waitEvent("error:Invalid results"));
        const int result = lines().indexOf("GET /olm/mscope/v1/test/result");
        QVERIFY(waitFor(kState, result) > 0);
        // Yet another poll, so that a second goLive or result request would have had time to show
        // up in the counts below.
        QVERIFY(waitFor(kState, lines().lastIndexOf(kState) + 1) > 0);
        QCOMPARE(lines().at(result + 1), QString("POST /olm/mscope/v1/goLive"));
        QCOMPARE(count("GET /olm/mscope/v1/test/result"), 1);
        QCOMPARE(count("POST /olm/mscope/v1/goLive", result), 1);
        QCOMPARE(events.count("error:Invalid results"), 1);
    }

    // A request asked for while a reply is awaited must replace the chain's next one. Sent beside
    // it, it would start a second chain that goes on polling for good.
    void sendingSlotTakesThePlaceOfTheChainsNext()
    {
        startUp();
        sim->setReplyDelayMs(30);
        QTest::qWait(100);
        const int before = lines().size();
        client->invokeGoLive();
        const int live = waitFor("POST /olm/mscope/v1/goLive", before);
        QVERIFY(live > 0);
        QVERIFY(waitFor(kState, live) > 0);
        QCOMPARE(lines().mid(live - 1, 5), QStringList({kState, "POST /olm/mscope/v1/goLive",
                                                        "GET /olm/mscope/v1/pan/absolute",
                                                        "GET /olm/mscope/v1/focus/absolute", kState}));
        // one chain: at 30 ms per reply at most about 33 requests a second
        // (two chains side by side would make about 66)
        const int from = lines().size();
        QTest::qWait(600);
        const int perSecond = int((lines().size() - from) / 0.6);
        // 22 requests in 0.6 s come to 36 and pass; 23 come to 38 and fail. One chain makes about
        // 20, two about 40.
        QVERIFY2(perSecond <= 36, qPrintable(QString::number(perSecond)));
    }

    // A goLive asked for while a state poll is in flight, when the state
    // reply turns a pending command (the profile selection) into the
    // chain's next request: the command goes out, and the goLive takes the
    // place of the chain's next state poll; each exactly once.
    void commandDisplacedByADeferredRequestIsStillSent()
    {
        startUp();
        sim->setReplyDelayMs(40);
        QTest::qWait(100);
        const int before = lines().size();
        // Both calls come one after the other without the event loop running in between, so they
        // reach the client together.
        client->invokeSetProfile(2);
        client->invokeGoLive();
        const int put = waitFor("PUT /olm/mscope/v1/config/profiles/selected", before);
        QVERIFY2(put > 0, qPrintable(lines().mid(before).join("\n")));
        QCOMPARE(QJsonDocument::fromJson(sim->requests().at(put).body).object().value("index").toInt(), 2);
        QCOMPARE(sim->selectedProfile(), 2);
        const int live = waitFor("POST /olm/mscope/v1/goLive", put);
        QVERIFY2(live > put, qPrintable(lines().mid(before).join("\n")));
        // In place of the first state poll after the command's requests.
        QCOMPARE(lines().mid(put, live - put).indexOf(kState), -1);
        QVERIFY(waitFor(kState, live) > 0);
        QTest::qWait(300);
        // Counted from before, as the start-up has a goLive of its own.
        QCOMPARE(count("PUT /olm/mscope/v1/config/profiles/selected", before), 1);
        QCOMPARE(count("POST /olm/mscope/v1/goLive", before), 1);
        QCOMPARE(client->getPendingCommand(), int(RavlinThread::Idle));
    }

    // The same client against the simulator as a separate program. Its options must take effect
    // and the port it prints must be the one it serves.
    void programServesTheApi()
    {
        QProcess program;
        program.start(qEnvironmentVariable("ZH_BIN_DIR") + "/zh-instrument-sim",
                      {"--api-port", "0", "--stream-port", "0", "--no-tip"});
        QVERIFY(program.waitForStarted());
        QByteArray out;
        // Output can arrive in pieces, so it is gathered until the port has been printed.
        QTRY_VERIFY_WITH_TIMEOUT((out += program.readAllStandardOutput()).contains("api port"), 10000);
        const QRegularExpressionMatch m = QRegularExpression("api port (\\d+)").match(QString::fromLatin1(out));
        QVERIFY(m.hasMatch());
        // Turns the client from the simulator of init() to the program; no request has been sent
        // yet.
        client->setBaseUrl(RavlinThread::baseUrlFor("127.0.0.1:" + m.captured(1)));
        client->invokeDateTime();
        QVERIFY(waitEvent("connected:true"));
        QVERIFY(waitEvent("error:No Tip Attached"));
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
    }
};

// Supplies main() with the application object whose event loop the waits run. The moc file below
// is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(RavlinThreadTest)
#include "RavlinThreadTest.moc"
