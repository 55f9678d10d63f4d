/*
 * Sends raw HTTP requests over a loopback socket to a running REST thread, then checks which slot
 * of the endpoint object ran and what came back. The slots record their name and the request body
 * under a mutex, and the test takes the recorded names after a request to compare them. One thread
 * and one listener serve the whole run, so names left behind by one test would show up in the
 * comparison of the next. The mapping from method and path to a slot name is also checked
 * directly, without the network.
 */
#include "RESTRequest.h"
#include "RESTRequestListener.h"
#include "restThread.h"

#include <QTcpSocket>
#include <QtTest>

// An endpoint object as the API's listener declares them: one slot per
// route, named after the route key.
class StateListener : public RESTRequestListener
{
    Q_OBJECT
public:
    StateListener() : RESTRequestListener("/apex") {}
    // Guards calls and bodies, which the slots append to while the test thread may read them.
    QMutex lock;
    QStringList calls;
    // Grows in step with calls, but takeCalls() does not clear it, so a test should look at the
    // last entry.
    QList<QByteArray> bodies;

public slots:
    void http_get_apex_mscope_v1_state(RESTRequest* r)
    {
        note("state", r);
        r->result().status = 200;
        r->result().body = "{\"state\": \"live\"}";
    }
    void http_put_apex_mscope_v1_config_connectorlayouts_selected(RESTRequest* r)
    {
        note("layout", r);
        r->result().status = 200;
        r->result().body = "{}";
    }
    // STAR at the end of a slot name acts as a wildcard that also spans slashes:
    // /apex/files/a/b.txt ends up here.
    void http_get_apex_files_STAR(RESTRequest* r)
    {
        note("files", r);
        r->result().status = 200;
        r->result().body = "[]";
    }
    // Upper-case names never match: the key is lower case.
    void http_get_apex_UPPER(RESTRequest* r) { note("upper", r); }

private:
    // Runs before the slot fills in its reply, so the call is on record by the time the client has
    // the answer.
    void note(const QString& what, RESTRequest* r)
    {
        QMutexLocker l(&lock);
        calls << what;
        bodies << r->getBody();
    }
};

class RestRoutingTest : public QObject
{
    Q_OBJECT
    restThread* thread = nullptr;
    StateListener* listener = nullptr;

    // Returns the reply only if the server has closed the connection. A connection still open
    // after about 3 s gives "still open", which fails the callers' checks on the status line.
    QByteArray call(const QList<QByteArray>& segments)
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, thread->listeningPort);
        if (!s.waitForConnected(2000))
            return "no connection";
        for (const QByteArray& seg : segments) {
            s.write(seg);
            s.waitForBytesWritten(1000);
            // The pause keeps the segments apart, so the server is likely to read them as separate
            // pieces.
            QThread::msleep(30);
        }
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < 3000)
            if (s.waitForReadyRead(50))
                got += s.readAll();
        // Picks up bytes that arrived together with the close, when the loop has already ended.
        got += s.readAll();
        // Every REST reply closes its connection after the body.
        return s.state() == QAbstractSocket::ConnectedState ? "still open" : got;
    }
    // Copies and clears under one lock, so no call recorded in between is lost.
    QStringList takeCalls()
    {
        QMutexLocker l(&listener->lock);
        QStringList c = listener->calls;
        listener->calls.clear();
        return c;
    }

private slots:
    void initTestCase()
    {
        thread = new restThread;
        // Port 0 lets the system choose a free port; call() reads the chosen one from
        // listeningPort.
        thread->port = 0;
        thread->listenerFactory = [this] {
            listener = new StateListener;
            return listener;
        };
        thread->start();
        // A nonzero port is the sign that the thread is listening; a request sent earlier could
        // find nobody there.
        QTRY_VERIFY(thread->listeningPort != 0);
    }
    void cleanupTestCase()
    {
        // The thread must have ended before the delete, as destroying a running QThread aborts the
        // program.
        thread->quit();
        thread->wait();
        delete thread;
    }

    // Method and path are lower-cased, slashes and dots become underscores, and a hyphen is
    // dropped, so sta-te turns into state.
    void routeKeys()
    {
        QCOMPARE(RESTRequest::routeKey("HTTP_GET", "/"), QByteArray("http_get_"));
        QCOMPARE(RESTRequest::routeKey("HTTP_PUT", "/apex/mscope/v1/config/connectorLayouts/selected"),
                 QByteArray("http_put_apex_mscope_v1_config_connectorlayouts_selected"));
        QCOMPARE(RESTRequest::routeKey("HTTP_GET", "/apex.mscope.v1.sta-te"), QByteArray("http_get_apex_mscope_v1_state"));
    }

    void routes_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("state") << QByteArray("GET /apex/mscope/v1/state HTTP/1.1\r\n\r\n") << "state"
                               << QByteArray("HTTP/1.1 200 OK\r\n") << QByteArray("{\"state\": \"live\"}");
        QTest::newRow("upper case path") << QByteArray("GET /apex/mscope/v1/STATE HTTP/1.1\r\n\r\n") << "state"
                                         << QByteArray("HTTP/1.1 200 OK\r\n") << QByteArray("{\"state\": \"live\"}");
        QTest::newRow("hyphen") << QByteArray("GET /apex/mscope/v1/sta-te HTTP/1.1\r\n\r\n") << "state"
                                << QByteArray("HTTP/1.1 200 OK\r\n") << QByteArray("{\"state\": \"live\"}");
        QTest::newRow("dots") << QByteArray("GET /apex.mscope.v1.state HTTP/1.1\r\n\r\n") << "state"
                              << QByteArray("HTTP/1.1 200 OK\r\n") << QByteArray("{\"state\": \"live\"}");
        // The part from the question mark on does not enter the key.
        QTest::newRow("query") << QByteArray("GET /apex/mscope/v1/state?x=1 HTTP/1.1\r\n\r\n") << "state"
                               << QByteArray("HTTP/1.1 200 OK\r\n") << QByteArray("{\"state\": \"live\"}");
        // The last slash adds an underscore to the key, and no slot name ends that way.
        QTest::newRow("trailing slash") << QByteArray("GET /apex/mscope/v1/state/ HTTP/1.1\r\n\r\n") << ""
                                        << QByteArray("HTTP/1.1 404 Not Found\r\n")
                                        << QByteArray("Can not find /apex/mscope/v1/state/");
        // HEAD gets a key of its own and does not fall back to the GET slot.
        QTest::newRow("head") << QByteArray("HEAD /apex/mscope/v1/state HTTP/1.1\r\n\r\n") << ""
                              << QByteArray("HTTP/1.1 404 Not Found\r\n")
                              << QByteArray("Can not find /apex/mscope/v1/state");
        QTest::newRow("wildcard") << QByteArray("GET /apex/files/a/b.txt HTTP/1.1\r\n\r\n") << "files"
                                  << QByteArray("HTTP/1.1 200 OK\r\n") << QByteArray("[]");
        QTest::newRow("upper-case slot never matches") << QByteArray("GET /apex/UPPER HTTP/1.1\r\n\r\n") << ""
                                                       << QByteArray("HTTP/1.1 404 Not Found\r\n")
                                                       << QByteArray("Can not find /apex/UPPER");
        // The only listener is registered for /apex, so this 404 has another text than an unknown
        // path below that prefix.
        QTest::newRow("no listener") << QByteArray("GET /other HTTP/1.1\r\n\r\n") << ""
                                     << QByteArray("HTTP/1.1 404 Not Found\r\n")
                                     << QByteArray("Service not avalible!");
    }
    void routes()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, slot);
        QFETCH(QByteArray, statusLine);
        QFETCH(QByteArray, body);
        const QByteArray reply = call({request});
        QVERIFY2(reply.startsWith(statusLine), reply.constData());
        QVERIFY(reply.contains("\r\nConnection: close\r\n"));
        if (!QByteArray(QTest::currentDataTag()).startsWith("no listener"))
            QVERIFY(reply.contains("\r\nContent-Type: application/json\r\n"));
        // The head row skips the body check, since HTTP replies to HEAD carry no body.
        if (QByteArray(QTest::currentDataTag()) != "head")
            QVERIFY2(reply.endsWith("\r\n\r\n" + body), reply.constData());
        QCOMPARE(takeCalls(), slot.isEmpty() ? QStringList() : QStringList{slot});
    }

    // The two body pieces hold 5 and 7 bytes, together the 12 of Content-Length. The slot may run
    // only once the last piece is in, so there is one call and one joined body.
    void aBodyInSegmentsReachesItsSlotOnceAndWhole()
    {
        const QByteArray reply =
            call({"PUT /apex/mscope/v1/config/connectorLayouts/selected HTTP/1.1\r\nContent-Length: 12\r\n\r\n",
                  "{\"ind", "ex\": 3}"});
        QVERIFY2(reply.startsWith("HTTP/1.1 200 OK\r\n"), reply.constData());
        QCOMPARE(takeCalls(), QStringList{"layout"});
        QMutexLocker l(&listener->lock);
        QCOMPARE(listener->bodies.last(), QByteArray("{\"index\": 3}"));
    }

    void twoRequestsEachGetTheirOwnClosedConnection()
    {
        QVERIFY(call({"GET /apex/mscope/v1/state HTTP/1.1\r\n\r\n"}).startsWith("HTTP/1.1 200"));
        QVERIFY(call({"GET /apex/mscope/v1/state HTTP/1.1\r\n\r\n"}).startsWith("HTTP/1.1 200"));
        QCOMPARE(takeCalls(), (QStringList{"state", "state"}));
    }
};

QTEST_MAIN(RestRoutingTest)
#include "RestRoutingTest.moc"
