// The REST API's endpoints on the REST thread, driven with curl on
// 127.0.0.1: exact reply bodies, the commands they pass on to the main
// window (a recording host here), and the wait of GET test/run.

#include "CurlCall.h"
#include "RavlinAPI.h"
#include "RestListenerHost.h"
#include "restThread.h"
#include "talListener.h"

#include <QProcess>
#include <QTcpServer>
#include <QtTest>

#include <memory>

// The main window's side: the commands the listener's signals reach and the
// values it reads on this (the GUI) thread.
class RecordingHost : public QObject, public RestListenerHost
{
    Q_OBJECT
public:
    // Each slot adds one text with its argument, such as pan:150000. init() empties the list
    // before every test function and data row.
    QStringList calls;
    QString state = "idle";
    QString stateAfterStart; // the state word slotStartTest leaves, when set
    // The order is Customer, Tester, PN, SN, Connector, Station, Notes, as the test info reply
    // below shows. slotTestInfo() gets its fields in the same order.
    QStringList info = {"Cust", "T1", "PN7", "SN9", "LC/1", "St", "line1\nline2"};
    RestTestResult result;
    // Thread of the latest testState() call, so that a test can check who asked.
    QThread* readThread = nullptr;

    QObject* guiObject() override { return this; }
    QString testState() override
    {
        readThread = QThread::currentThread();
        return state;
    }
    QStringList testInfo() override { return info; }
    RestTestResult testResult() override { return result; }

public slots:
    // The state changes only when this slot runs, so a queued start leaves the old word in place
    // until this thread serves its events.
    void slotStartTest() override
    {
        calls << "start";
        if (!stateAfterStart.isEmpty())
            state = stateAfterStart;
    }
    // Gets the row in the profile list, not the index a client sends: index 3 in the list 1, 3, 7
    // arrives as row 1.
    void slotProfileChanged(int row) override { calls << QString("profile:%1").arg(row); }
    void slotConnectorChanged(int row) override { calls << QString("connector:%1").arg(row); }
    // The count and the separators keep empty fields visible: seven fields with only the first and
    // last set give info:7:ACME||||||n.
    void slotTestInfo(QStringList fields) override { calls << QString("info:%1:%2").arg(fields.size()).arg(fields.join('|')); }
    void slotTestClear() override { calls << "clear"; }
    void slotPanSliderPosition(int steps) override { calls << QString("pan:%1").arg(steps); }
    void slotFocusSliderPosition(int steps) override { calls << QString("focus:%1").arg(steps); }
    void slotDoAutoFocus() override { calls << "autofocus"; }
};

namespace {

// The system picks the port for a temporary server, which closes on return and leaves the number
// for the REST thread to bind.
quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

// One listener on one REST thread serves all tests, while this thread plays the part of the
// window. Qt runs the test functions in the order they are declared, so a test that changes the
// host's state has to put it back, and the one that shuts the listener down has to stay at the
// end.
class TalListenerTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<RavlinAPI> api;
    // The listener gets plain pointers to api and host. Both live until this test object is
    // destroyed, which is after cleanupTestCase() has deleted the listener.
    std::unique_ptr<RecordingHost> host;
    restThread* thread = nullptr;
    talListener* listener = nullptr;

    QString url(const QString& path) const
    {
        return QString("http://127.0.0.1:%1%2").arg(thread->listeningPort).arg(path);
    }
    // A null body sends neither data nor a Content-Type header, while an empty but non-null one
    // still goes out as a body. The "info, an empty body" row depends on that difference. The
    // process is returned without waiting for the reply, so a test can act while the request is
    // open.
    QProcess* startCurl(const QString& method, const QString& path, const QByteArray& body = QByteArray())
    {
        QStringList args = {"-X", method, url(path)};
        if (!body.isNull())
            args << "-H" << "Content-Type: application/json" << "--data-binary" << QString::fromUtf8(body);
        return zh::test::startCurl(this, args);
    }
    QByteArray finish(QProcess* curl) { return zh::test::finishCurl(curl); }
    QByteArray call(const QString& method, const QString& path, const QByteArray& body = QByteArray())
    {
        return finish(startCurl(method, path, body));
    }
    bool stillRunning(QProcess* curl, int ms) { return zh::test::curlStillRunning(curl, ms); }

private slots:
    void initTestCase()
    {
        api = std::make_unique<RavlinAPI>(nullptr);
        api->swVersion = "4.2.1";
        api->busyCode = "none";
        api->model = "R-100";
        api->serialNo = "S123";
        api->partNumber = "TIP-LC";
        api->selectedProfileName = "IEC-SM";
        // This is a value out of profileIndices, not a row; 3 stands at row 1, next to the name
        // IEC-SM.
        api->selectedProfileIndex = 3;
        api->profileNames = QStringList{"IEC-MM", "IEC-SM", "Custom"};
        api->profileIndices = QStringList{"1", "3", "7"};
        api->selectedConnectorName = "MPO-12";
        api->selectedConnectorIndex = 7;
        api->connectorNames = QStringList{"MPO-12"};
        api->connectorIndices = QStringList{"7"};
        api->panMinimum = 0;
        api->panMaximum = 300000;
        api->panPosition = 150000;
        // The range starts above zero, so the focus rows show how the minimum enters the
        // conversion, which the pan range from 0 cannot.
        api->focusMinimum = 10;
        api->focusMaximum = 270000;
        api->focusPosition = 10;
        host = std::make_unique<RecordingHost>();
        thread = new restThread;
        thread->port = freePort();
        thread->listenerFactory = [this] {
            listener = new talListener(host.get(), api.get());
            return listener;
        };
        thread->start();
        QTRY_VERIFY(thread->listeningPort != 0);
    }
    void cleanupTestCase()
    {
        // shutdown() comes first because it ends a test run that is still waiting; otherwise
        // wait() could last until that run times out.
        thread->shutdown();
        thread->quit();
        thread->wait();
        delete thread;
        // The test frees the listener itself, and only after the thread has stopped, so no request
        // can still be using it.
        delete listener;
    }
    void init()
    {
        host->calls.clear();
        // releaseWithoutWaiterLeavesNothing() shortens this to 400 ms; without the reset, later
        // runs would time out before their release.
        listener->runTimeoutMs = 10000;
    }

    // commands() compares replies with these same two constants, so a changed text would alter
    // both sides there and pass. The fixed sizes catch a change of length.
    void fixedRepliesHaveTheirLengths()
    {
        QCOMPARE(talListener::fixedTrue.size(), 19);
        QCOMPARE(talListener::fixedFalse.size(), 20);
    }

    // Bodies are compared byte for byte, so the layout counts too: keys in alphabetical order,
    // indents of four spaces, a line break at the end, and success as the text "true" rather than
    // a JSON boolean.
    void readRoutes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("version") << "/" << QByteArray(
            "{\n    \"result\": {\n        \"schema\": 1,\n        \"version\": \"4.2.1\"\n    },\n"
            "    \"success\": \"true\"\n}\n");
        QTest::newRow("state") << "/apex/mscope/v1/state" << QByteArray(
            "{\n    \"result\": {\n        \"busycode\": \"none\",\n        \"schema\": 1,\n"
            "        \"state\": \"idle\"\n    },\n    \"success\": \"true\"\n}\n");
        QTest::newRow("tip") << "/apex/mscope/v1/config/tips/attached" << QByteArray(
            "{\n    \"result\": {\n        \"partNumber\": \"TIP-LC\",\n        \"schema\": 1\n    },\n"
            "    \"success\": \"true\"\n}\n");
        QTest::newRow("selected profile") << "/apex/mscope/v1/config/profiles/selected" << QByteArray(
            "{\n    \"result\": {\n        \"index\": 3,\n        \"name\": \"IEC-SM\",\n        \"schema\": 1\n"
            "    },\n    \"success\": \"true\"\n}\n");
        // In this list the index is the text "7", while the selected layout further down gives it
        // as the number 7.
        const QByteArray layouts(
            "{\n    \"result\": {\n        \"connectorLayouts\": [\n            {\n"
            "                \"index\": \"7\",\n                \"name\": \"MPO-12\"\n            }\n"
            "        ],\n        \"schema\": 1\n    },\n    \"success\": \"true\"\n}\n");
        QTest::newRow("layouts") << "/apex/mscope/v1/config/connectorLayouts/filtered" << layouts;
        QTest::newRow("layouts, lower case") << "/apex/mscope/v1/config/connectorlayouts/filtered" << layouts;
        QTest::newRow("selected layout") << "/apex/mscope/v1/config/connectorlayouts/selected" << QByteArray(
            "{\n    \"result\": {\n        \"index\": 7,\n        \"name\": \"MPO-12\",\n        \"schema\": 1\n"
            "    },\n    \"success\": \"true\"\n}\n");
        QTest::newRow("identity") << "/idn" << QByteArray(
            "{\n    \"result\": {\n        \"model\": \"R-100\",\n        \"schema\": 1,\n"
            "        \"serialNo\": \"S123\",\n        \"swVersion\": \"4.2.1\"\n    },\n"
            "    \"success\": \"true\"\n}\n");
        // 150000 / 300000 * 100 is 50, sent as text with three decimals.
        QTest::newRow("pan 150000 of 0..300000") << "/apex/mscope/v1/pan/absolute" << QByteArray(
            "{\n    \"result\": {\n        \"steps\": \"50.000\"\n    },\n    \"success\": \"true\"\n}\n");
        // 10 / 270000 * 100 is 0.0037, rounded to 0.004. The position is divided by the maximum,
        // without taking off the minimum of 10.
        QTest::newRow("focus 10 of 10..270000") << "/apex/mscope/v1/focus/absolute" << QByteArray(
            "{\n    \"result\": {\n        \"steps\": \"0.004\"\n    },\n    \"success\": \"true\"\n}\n");
        // The line break inside the notes has to come out escaped, as a raw one is not allowed in
        // a JSON string.
        QTest::newRow("test info") << "/apex/mscope/v1/test/info" << QByteArray(
            "{\n    \"result\": {\n        \"Connector\": \"LC/1\",\n        \"Customer\": \"Cust\",\n"
            "        \"Notes\": \"line1\\nline2\",\n        \"PN\": \"PN7\",\n        \"SN\": \"SN9\",\n"
            "        \"Station\": \"St\",\n        \"Tester\": \"T1\",\n        \"schema\": 1\n    },\n"
            "    \"success\": \"true\"\n}\n");
    }
    void readRoutes()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QCOMPARE(call("GET", path), body);
        // A read must not set off a command in the window.
        QVERIFY(host->calls.isEmpty());
    }

    void profileListIndicesAreStrings()
    {
        const QJsonObject reply = QJsonDocument::fromJson(call("GET", "/apex/mscope/v1/config/profiles/filtered")).object();
        const QJsonArray profiles = reply["result"].toObject()["profiles"].toArray();
        QCOMPARE(profiles.size(), 3);
        QCOMPARE(profiles[2].toObject()["name"].toString(), QString("Custom"));
        // Checked on its own because toString() turns a number into an empty text, which would
        // hide the reason for a failure.
        QVERIFY(profiles[2].toObject()["index"].isString());
        QCOMPARE(profiles[2].toObject()["index"].toString(), QString("7"));
    }

    void stateWordIsReadOnTheGuiThread()
    {
        // Cleared so that a read made by an earlier test cannot satisfy the comparison.
        host->readThread = nullptr;
        call("GET", "/apex/mscope/v1/state");
        QTRY_COMPARE(host->readThread, QThread::currentThread());
    }

    void stateFollowsTheWindowAndTheCommands()
    {
        // A change of the window's own is published without a request.
        host->state = "tip";
        // Repeated until it holds, because the first reply may still carry the word from before
        // the change.
        QTRY_VERIFY(call("GET", "/apex/mscope/v1/state").contains("\"state\": \"tip\""));
        // A state read right after a command sees what the command did,
        // also while the window has not yet carried the command out (this
        // thread serves no events until both requests are sent).
        host->stateAfterStart = "testing";
        // Waiting for idle to show up in a reply makes sure the old word is the published one, so
        // a later "testing" can only come from the start command.
        host->state = "idle";
        QTRY_VERIFY(call("GET", "/apex/mscope/v1/state").contains("\"state\": \"idle\""));
        QProcess* start = startCurl("POST", "/apex/mscope/v1/test/start");
        // waitForFinished() blocks without running this thread's event loop, so the start signal
        // stays queued. The empty call list on the next line confirms it.
        QVERIFY(start->waitForFinished(10000));
        QCOMPARE(host->calls, QStringList());
        QProcess* state = startCurl("GET", "/apex/mscope/v1/state");
        // Gives the state request up to a second to reach the listener while the start is still
        // queued. The result is not checked, since the request may well be unanswered until
        // finish() lets the window act.
        state->waitForFinished(1000);
        const QByteArray reply = finish(state);
        QVERIFY2(reply.contains("\"state\": \"testing\""), reply.constData());
        QCOMPARE(host->calls, QStringList{"start"});
        start->deleteLater();
        // Puts the host back and waits until idle is published again, as later tests expect that
        // word.
        host->stateAfterStart.clear();
        host->state = "idle";
        QTRY_VERIFY(call("GET", "/apex/mscope/v1/state").contains("\"state\": \"idle\""));
    }

    void stateReplyFollowsTheBusyCode()
    {
        // The same state word with another busy code is another answer, and
        // back again the first, byte for byte.
        const QByteArray idle = call("GET", "/apex/mscope/v1/state");
        QVERIFY2(idle.contains("\"busycode\": \"none\""), idle.constData());
        // Once the REST thread runs, the tests change the API object through write(); only
        // initTestCase(), before the start, sets its fields directly.
        api->write(&RavlinAPI::busyCode, QString("homing"));
        const QByteArray homing = call("GET", "/apex/mscope/v1/state");
        QVERIFY2(homing.contains("\"busycode\": \"homing\"") && homing.contains("\"state\": \"idle\""),
                 homing.constData());
        api->write(&RavlinAPI::busyCode, QString("none"));
        QCOMPARE(call("GET", "/apex/mscope/v1/state"), idle);
    }

    // The last column is the one command the host must record. Where it is empty the request is
    // refused, and the check is that nothing at all reaches the window.
    void commands_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("call");
        const QString pan = "/apex/mscope/v1/pan/absolute";
        const QString focus = "/apex/mscope/v1/focus/absolute";
        const QString profile = "/apex/mscope/v1/config/profiles/selected";
        const QString layout = "/apex/mscope/v1/config/connectorLayouts/selected";
        const QByteArray yes = talListener::fixedTrue;
        const QByteArray no = talListener::fixedFalse;
        // 50 percent of the range 0..300000 is 150000 steps.
        QTest::newRow("pan 50") << "PUT" << pan << QByteArray("{\"steps\": 50}") << yes << "pan:150000";
        // Values outside 0 to 100 are refused, not pulled back to the limit; the rows for 0 and
        // 100 show that the limits themselves pass.
        QTest::newRow("pan 100.5") << "PUT" << pan << QByteArray("{\"steps\": 100.5}") << no << "";
        QTest::newRow("pan -1") << "PUT" << pan << QByteArray("{\"steps\": -1}") << no << "";
        // A number written as text is accepted as well: 25 percent of 300000 is 75000.
        QTest::newRow("pan \"25\"") << "PUT" << pan << QByteArray("{\"steps\": \"25\"}") << yes << "pan:75000";
        QTest::newRow("pan 0") << "PUT" << pan << QByteArray("{\"steps\": 0}") << yes << "pan:0";
        QTest::newRow("pan 100") << "PUT" << pan << QByteArray("{\"steps\": 100}") << yes << "pan:300000";
        QTest::newRow("pan without steps") << "PUT" << pan << QByteArray("{}") << no << "";
        QTest::newRow("pan steps text") << "PUT" << pan << QByteArray("{\"steps\": \"abc\"}") << no << "";
        QTest::newRow("pan not json") << "PUT" << pan << QByteArray("steps=50") << no << "";
        // Half of the span, (270000 - 10) / 2, is 134995. The minimum is not added back on.
        QTest::newRow("focus 50") << "PUT" << focus << QByteArray("{\"steps\": 50}") << yes << "focus:134995";
        // The index is looked up among 1, 3, 7, and the command carries the row where it was
        // found, here 1.
        QTest::newRow("profile 3") << "PUT" << profile << QByteArray("{\"index\": 3}") << yes << "profile:1";
        QTest::newRow("profile \"3\"") << "PUT" << profile << QByteArray("{\"index\": \"3\"}") << yes << "profile:1";
        // An index must be a whole number; 2.5 is not rounded to a listed one.
        QTest::newRow("profile 2.5") << "PUT" << profile << QByteArray("{\"index\": 2.5}") << no << "";
        QTest::newRow("profile 1000000") << "PUT" << profile << QByteArray("{\"index\": 1000000}") << no << "";
        QTest::newRow("profile not listed") << "PUT" << profile << QByteArray("{\"index\": 5}") << no << "";
        QTest::newRow("profile {}") << "PUT" << profile << QByteArray("{}") << no << "";
        QTest::newRow("layout 7") << "PUT" << layout << QByteArray("{\"index\": 7}") << yes << "connector:0";
        // 3 is a listed profile but not a listed layout, so this row fails if the two lists are
        // mixed up.
        QTest::newRow("layout 3 not listed") << "PUT" << layout << QByteArray("{\"index\": 3}") << no << "";
        // Fields missing from the body are sent as empty text, so two given fields still make a
        // command with all seven.
        QTest::newRow("info, two fields") << "PUT" << "/apex/mscope/v1/test/info"
                                          << QByteArray("{\"Customer\": \"ACME\", \"Notes\": \"n\"}") << yes
                                          << "info:7:ACME||||||n";
        // The escaped tab arrives as a real one, and the number 12.3456789 becomes text with six
        // significant digits, 12.3457.
        QTest::newRow("info by POST, a TAB inside") << "POST" << "/apex/mscope/v1/test/info"
                                                    << QByteArray("{\"Customer\": \"a\\tb\", \"SN\": 12.3456789}")
                                                    << yes << "info:7:a\tb|||12.3457|||";
        // Broken JSON is refused, unlike the empty body and the non-object further down, which
        // count as a request without fields.
        QTest::newRow("info not JSON") << "PUT" << "/apex/mscope/v1/test/info" << QByteArray("{\"Customer\": \"A")
                                       << no << "";
        // PN may hold 1,024 characters and Notes 16,384. This row and the next go one over, and
        // the third sits exactly on both bounds.
        QTest::newRow("info, a field over its bound")
            << "PUT" << "/apex/mscope/v1/test/info" << QByteArray("{\"PN\": \"" + QByteArray(1025, 'p') + "\"}") << no
            << "";
        QTest::newRow("info, notes over their bound")
            << "PUT" << "/apex/mscope/v1/test/info" << QByteArray("{\"Notes\": \"" + QByteArray(16385, 'n') + "\"}")
            << no << "";
        QTest::newRow("info, fields at their bounds")
            << "PUT" << "/apex/mscope/v1/test/info"
            << QByteArray("{\"PN\": \"" + QByteArray(1024, 'p') + "\", \"Notes\": \"" + QByteArray(16384, 'n') + "\"}")
            << yes << "info:7:||" + QString(1024, 'p') + "||||" + QString(16384, 'n');
        // Characters, not UTF-16 units: 1,024 emoji are 2,048 units.
        QString emoji;
        for (int i = 0; i < 1024; ++i)
            emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("info, 1,024 emoji") << "PUT" << "/apex/mscope/v1/test/info"
                                           << QByteArray("{\"SN\": \"" + emoji.toUtf8() + "\"}") << yes
                                           << "info:7:|||" + emoji + "|||";
        // No body at all is taken as no fields given, which sends seven empty texts.
        QTest::newRow("info, an empty body") << "PUT" << "/apex/mscope/v1/test/info" << QByteArray("") << yes
                                             << "info:7:||||||";
        QTest::newRow("profile not JSON") << "PUT" << profile << QByteArray("index=3") << no << "";
        QTest::newRow("info, no object") << "PUT" << "/apex/mscope/v1/test/info" << QByteArray("[1]") << yes
                                         << "info:7:||||||";
        QTest::newRow("clear") << "POST" << "/apex/mscope/v1/test/clear" << QByteArray() << yes << "clear";
        QTest::newRow("autofocus") << "POST" << "/apex/mscope/v1/focus/auto" << QByteArray() << yes << "autofocus";
        // This reply is the indented form with a line break at the end, not the shorter fixedTrue
        // that the other commands give.
        QTest::newRow("start") << "POST" << "/apex/mscope/v1/test/start" << QByteArray()
                               << QByteArray("{\n    \"success\": \"true\"\n}\n") << "start";
    }
    void commands()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, reply);
        QFETCH(QString, call);
        // The fetched column named call hides the method of that name, hence this->.
        QCOMPARE(this->call(method, path, body), reply);
        // The signals arrive queued: give them the time to.
        QTest::qWait(50);
        // Comparing the whole list also catches a command sent twice or one that a refused request
        // let through.
        QCOMPARE(host->calls, call.isEmpty() ? QStringList() : QStringList{call});
    }

    // Numbers are written with at most six significant digits, so 1000000 turns into 1e+06. An
    // array or a null value gives an empty text.
    void jsonValueTexts()
    {
        QCOMPARE(talListener::jsonValueText(QJsonValue(12.3456789)), QString("12.3457"));
        QCOMPARE(talListener::jsonValueText(QJsonValue(1000000)), QString("1e+06"));
        QCOMPARE(talListener::jsonValueText(QJsonValue(true)), QString("true"));
        QCOMPARE(talListener::jsonValueText(QJsonValue(QJsonArray{1})), QString());
        QCOMPARE(talListener::jsonValueText(QJsonValue()), QString());
    }

    // stored is the result text in the API object, error the text passed on release. An empty
    // error returns the stored text unchanged; any of the others gives an error reply, although a
    // good result is stored.
    void testRunWaitsForItsRelease_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("reply");
        const QByteArray result = "{\"result\": {\"status\": \"pass\"}, \"success\": true}";
        QTest::newRow("result") << QString() << result << result;
        QTest::newRow("aborted") << "Test aborted" << result
                                 << QByteArray("{\n    \"result\": {\n        \"error\": \"Test aborted\",\n"
                                               "        \"schema\": 1\n    },\n    \"success\": \"false\"\n}\n");
        // The outcome decides the reply, not the word "result" in the text.
        QTest::newRow("invalid results") << "Invalid results" << result
                                         << QByteArray("{\n    \"result\": {\n        \"error\": \"Invalid results\",\n"
                                                       "        \"schema\": 1\n    },\n    \"success\": \"false\"\n}\n");
    }
    void testRunWaitsForItsRelease()
    {
        QFETCH(QString, error);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, reply);
        // Stored before the request, because the run answers with this text as soon as it is
        // released.
        api->write(&RavlinAPI::resultJson, stored);
        QProcess* run = startCurl("GET", "/apex/mscope/v1/test/run");
        // The release must not come before the run is waiting: without a waiter it leaves nothing
        // behind, and the run would then sit until its timeout.
        QTRY_VERIFY(listener->isTestRunWaiting());
        // GET test/run starts the test by itself, without a separate POST to test/start.
        QTRY_COMPARE(host->calls, QStringList{"start"});
        // A state request meanwhile is answered only after the release.
        QProcess* state = startCurl("GET", "/apex/mscope/v1/state");
        // Both requests have to be open still after 300 ms, which shows that the run holds up the
        // state request behind it.
        QVERIFY(stillRunning(run, 300));
        QVERIFY(state->state() != QProcess::NotRunning);
        listener->releaseSemaphore(error);
        QCOMPARE(finish(run), reply);
        QVERIFY(finish(state).contains("\"state\": \"idle\""));
        // The run has used up its release. A count left over would let the next run return at once
        // with an outcome that is not its own.
        QCOMPARE(listener->semaphoreAvailable(), 0);
        QVERIFY(!listener->isTestRunWaiting());
    }

    void releaseWithoutWaiterLeavesNothing()
    {
        // Two releases with nobody waiting, one plain and one with an error, must not add up to a
        // count that a later run could take.
        listener->releaseSemaphore();
        listener->releaseSemaphore("Test aborted");
        QCOMPARE(listener->semaphoreAvailable(), 0);
        // A later test run still waits for its own outcome.
        listener->runTimeoutMs = 400;
        QElapsedTimer clock;
        clock.start();
        const QByteArray reply = call("GET", "/apex/mscope/v1/test/run");
        // The run has to last for its timeout of 400 ms, with 50 ms of slack for the clock. A
        // release left over would end it almost at once.
        QVERIFY(clock.elapsed() >= 350);
        QVERIFY2(reply.contains(talListener::timedOutText.toUtf8()), reply.constData());
        QVERIFY(reply.contains("\"success\": \"false\""));
        QCOMPARE(listener->semaphoreAvailable(), 0);
        QVERIFY(!listener->isTestRunWaiting());
    }

    void testResultFollowsTheLastOutcome_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("reply");
        // The last outcome wins over the stored text: "old" must not appear in the reply.
        QTest::newRow("result") << false << QString() << QByteArray("{\"result\": {}}") << QByteArray("old")
                                << QByteArray("{\"result\": {}}");
        // A failed test is answered with its error even though the outcome also holds a result.
        QTest::newRow("failed test") << true << "Test aborted" << QByteArray("{\"result\": {}}") << QByteArray("old")
                                     << QByteArray("{\n    \"result\": {\n        \"error\": \"Test aborted\",\n"
                                                   "        \"schema\": 1\n    },\n    \"success\": \"false\"\n}\n");
        // The outcome is no failure, but its text is no result either, so the error in the reply
        // is taken from the stored text.
        QTest::newRow("no result: the stored text") << false << QString() << QByteArray("nothing")
                                                    << QByteArray("SCPI Connection Error")
                                                    << QByteArray("{\n    \"result\": {\n        \"error\": \"SCPI Connection Error\",\n"
                                                                  "        \"schema\": 1\n    },\n    \"success\": \"false\"\n}\n");
    }
    void testResultFollowsTheLastOutcome()
    {
        QFETCH(bool, failed);
        QFETCH(QString, error);
        QFETCH(QByteArray, result);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, reply);
        // Both sources are filled with different texts, so the reply shows which of them was used.
        host->result = RestTestResult{failed, error, result};
        api->write(&RavlinAPI::resultJson, stored);
        QCOMPARE(call("GET", "/apex/mscope/v1/test/result"), reply);
    }

    // Last: the listener stops waiting for good.
    void shutdownEndsAWaitingRunAtOnce()
    {
        QProcess* run = startCurl("GET", "/apex/mscope/v1/test/run");
        // The run must be waiting before the shutdown, otherwise the test would not show that a
        // wait already begun is cut short.
        QTRY_VERIFY(listener->isTestRunWaiting());
        QElapsedTimer clock;
        clock.start();
        thread->shutdown();
        const QByteArray reply = finish(run);
        // init() has set the timeout to 10 s, so a reply within 2 s can only come from the
        // shutdown.
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY2(reply.contains(talListener::closingText.toUtf8()), reply.constData());
        // Reads of the GUI thread no longer wait either.
        clock.restart();
        // The host still holds "Cust", so the empty customer shows that the reply was made without
        // asking the window.
        QVERIFY(call("GET", "/apex/mscope/v1/test/info").contains("\"Customer\": \"\""));
        // Only the key is checked, as the state word itself does not matter after the shutdown.
        QVERIFY(call("GET", "/apex/mscope/v1/state").contains("\"state\""));
        QVERIFY(clock.elapsed() < 2000);
    }
};

QTEST_MAIN(TalListenerTest)
#include "TalListenerTest.moc"
