/*
 * Runs a QHttpServer on its own thread and talks to it over loopback with blocking sockets from
 * the test thread, checking the raw bytes that come back. The handler lives beside the server: it
 * gathers a request's body, notes the request in a list under a mutex, and then answers. Tests
 * read that list to see what the server delivered. One server and one list serve the whole run, so
 * counts are compared with a number read beforehand. Tests that need a busy server park its thread
 * on the handler's semaphore and have to release it before any answer can flow.
 */
#include "QHttpRequest.h"
#include "QHttpResponse.h"
#include "QHttpServer.h"

#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

// Answers every request on the server's thread as the test asks, and notes
// what the request brought.
class Handler : public QObject
{
    Q_OBJECT
public:
    // Guards seen, which the server's thread appends to while the test thread reads it. The tests
    // set contentLength and secondHead before they send the request that uses them.
    QMutex lock;
    QList<QVariantMap> seen; // one entry per request
    QString contentLength;   // header the answer sets; empty: none
    bool secondHead = false;
    // Starts with no units, so the server's thread blocks in acquire() until a test releases one.
    QSemaphore hold;         // "/hold" waits for one unit before its answer

public slots:
    void onRequest(QHttpRequest* request, QHttpResponse* response)
    {
        // The lambdas run after this call has returned, so the count and the body live in shared
        // pointers that the connections keep alive.
        auto chunks = std::make_shared<int>(0);
        auto body = std::make_shared<QByteArray>();
        // Each data signal counts as one chunk, which shows how the body was split as well as what
        // it held.
        connect(request, &QHttpRequest::data, this, [chunks, body](const QByteArray& d) {
            ++*chunks;
            body->append(d);
        });
        // The request is noted before it is answered, so a client that has read its answer will
        // find the entry in seen.
        connect(request, &QHttpRequest::end, this, [=] {
            QVariantMap m;
            m["path"] = request->path();
            m["method"] = request->property("method");
            m["version"] = request->httpVersion();
            m["contentType"] = request->headers().value("content-type");
            // Expected to miss while the lookup above hits: the headers are kept under lower-case
            // names.
            m["hasMixedCase"] = request->headers().contains("Content-Type");
            m["chunks"] = *chunks;
            m["body"] = *body;
            m["success"] = request->successful();
            {
                // The lock ends with this block, before hold.acquire(). Were it still held there,
                // seenCount() on the test thread would block and the test could never release the
                // hold.
                QMutexLocker l(&lock);
                seen << m;
            }
            if (request->path() == "/hold")
                hold.acquire();
            const QByteArray answer = request->path() == "/big" ? bigAnswer() : QByteArray("hello");
            if (!contentLength.isEmpty())
                response->setHeader("Content-Length", contentLength);
            response->writeHead(path599(request) ? 599 : 200);
            if (secondHead)
                response->writeHead(500);
            response->end(answer);
            // Deferred, because this code runs inside a signal of the request itself; deleting it
            // at once would destroy the sender while it is still emitting.
            request->deleteLater();
        });
    }

    // Far more than the system takes at once from a reader that waits.
    static QByteArray bigAnswer()
    {
        QByteArray bytes(24 * 1024 * 1024, Qt::Uninitialized);
        // The pattern repeats every 251 bytes, which does not divide the usual buffer sizes: 65536
        // % 251 is 25, so a lost or swapped 64 KiB block shifts the bytes and shows up in the
        // comparison.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i % 251);
        return bytes;
    }

private:
    static bool path599(QHttpRequest* r) { return r->path() == "/599"; }
};

class HttpServerTest : public QObject
{
    Q_OBJECT
    QThread thread;
    QHttpServer* server = nullptr;
    Handler* handler = nullptr;
    // Chosen by the system, as the server listens on port 0.
    quint16 port = 0;

    // Returns what arrived until the peer closed, an answer's end was followed by silence, or
    // waitMs ran out. The end is known only by its text, so on a connection that stays open, a
    // body other than "hello" uses up the whole wait.
    QByteArray exchange(QTcpSocket& s, const QByteArray& request, int waitMs = 3000)
    {
        s.write(request);
        s.waitForBytesWritten(1000);
        QByteArray got;
        QElapsedTimer t;
        t.start();
        // Read until the peer closes or one whole answer ("hello") is in.
        while (t.elapsed() < waitMs) {
            // Bytes already buffered are checked first, since waitForReadyRead() waits for new
            // data and would not report them.
            if (s.bytesAvailable() == 0 && !s.waitForReadyRead(100)) {
                if (s.state() != QAbstractSocket::ConnectedState)
                    break;
                // Reached only after 100 ms without data, so a head that arrives just ahead of its
                // body is not taken for the whole answer.
                if (got.endsWith("hello") || got.endsWith("\r\n\r\n"))
                    break;
                continue;
            }
            got += s.readAll();
        }
        return got;
    }

    int seenCount()
    {
        QMutexLocker l(&handler->lock);
        return int(handler->seen.size());
    }

    // Sends the request that the handler holds on the server's thread until
    // its hold is released; true once the handler has it.
    bool holdServerThread(QTcpSocket& holder)
    {
        // Earlier tests leave their entries in seen, so the new one is recognised by the count
        // going up by one. The handler appends it just before it blocks.
        const int before = seenCount();
        holder.connectToHost(QHostAddress::LocalHost, port);
        if (!holder.waitForConnected(2000))
            return false;
        holder.write("GET /hold HTTP/1.1\r\n\r\n");
        return holder.waitForBytesWritten(1000) && QTest::qWaitFor([&] { return seenCount() == before + 1; }, 5000);
    }

    QVariantMap lastSeen()
    {
        // Copies the entry under the lock; an empty map means that no request has been noted yet.
        QMutexLocker l(&handler->lock);
        return handler->seen.isEmpty() ? QVariantMap() : handler->seen.last();
    }

private slots:
    void initTestCase()
    {
        server = new QHttpServer;
        handler = new Handler;
        // Listening starts while the server still belongs to this thread, and the port is read
        // before the move as well.
        QVERIFY(server->listen(0));
        port = server->serverPort();
        // An automatic connection chooses its kind at each emit. Once both objects have moved,
        // onRequest therefore runs directly on the server's thread, although the connection is
        // made here.
        connect(server, &QHttpServer::newRequest, handler, &Handler::onRequest);
        // An object can only be pushed to another thread from the one it belongs to, so both moves
        // are made here, before the thread starts.
        server->moveToThread(&thread);
        handler->moveToThread(&thread);
        thread.start();
    }
    void cleanupTestCase()
    {
        // Both objects belong to the other thread, so these calls are queued there rather than run
        // on this one.
        QMetaObject::invokeMethod(server, "deleteLater");
        QMetaObject::invokeMethod(handler, "deleteLater");
        thread.quit();
        // The QThread is a member of the test and must not be destroyed while it runs.
        thread.wait();
    }
    void init()
    {
        // Runs before each test and each data row; the handler is shared, so settings from the
        // previous one would otherwise leak into the next answer.
        handler->contentLength.clear();
        handler->secondHead = false;
    }

    void keepAlive_data()
    {
        // The connection is kept only if the request is HTTP/1.1 and the answer states its length,
        // here 5 for "hello". Without a length, the close is what tells the client where the body
        // ends.
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("contentLength");
        QTest::addColumn<bool>("keepAlive");
        QTest::newRow("1.1 without length closes") << "1.1" << "" << false;
        QTest::newRow("1.1 with length keeps") << "1.1" << "5" << true;
        QTest::newRow("1.0 with length closes") << "1.0" << "5" << false;
        QTest::newRow("1.0 without length closes") << "1.0" << "" << false;
    }
    void keepAlive()
    {
        QFETCH(QString, version);
        QFETCH(QString, contentLength);
        QFETCH(bool, keepAlive);
        handler->contentLength = contentLength;
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(s.waitForConnected(2000));
        const QByteArray req = QString("GET /x HTTP/%1\r\nHost: a\r\n\r\n").arg(version).toLatin1();
        QByteArray reply = exchange(s, req);
        QVERIFY2(reply.startsWith("HTTP/1.1 200 OK\r\n"), reply.constData());
        QVERIFY(reply.contains(QByteArray("\r\nDate: ")));
        QVERIFY(reply.endsWith("\r\n\r\nhello"));
        if (keepAlive) {
            QVERIFY(reply.contains("\r\nConnection: keep-alive\r\n"));
            QVERIFY(s.state() == QAbstractSocket::ConnectedState);
            // The same socket carries a second request, which proves that the server still reads
            // from it and did not merely leave it open.
            const QByteArray second = exchange(s, req);
            QVERIFY2(second.startsWith("HTTP/1.1 200 OK\r\n"), second.constData());
        } else {
            QVERIFY(reply.contains("\r\nConnection: close\r\n"));
            QTRY_VERIFY(s.state() == QAbstractSocket::UnconnectedState || !s.waitForReadyRead(50));
            // The result is ignored, because the call returns false when the socket has already
            // disconnected; the state below is what counts.
            s.waitForDisconnected(2000);
            QCOMPARE(s.state(), QAbstractSocket::UnconnectedState);
        }
    }

    void bodyInThreeReadsGivesThreeChunksAndOneEnd()
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(s.waitForConnected(2000));
        // The announced 9 bytes are sent as "abc", "def" and "ghi". The pauses let the server read
        // each piece by itself; without them the system could join pieces and the chunk count
        // would fall below three.
        s.write("PUT /a%20b HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n\r\nabc");
        s.waitForBytesWritten(1000);
        QTest::qWait(100);
        s.write("def");
        s.waitForBytesWritten(1000);
        QTest::qWait(100);
        const QByteArray reply = exchange(s, "ghi");
        QVERIFY(reply.startsWith("HTTP/1.1 200 OK"));
        const QVariantMap m = lastSeen();
        QCOMPARE(m["chunks"].toInt(), 3);
        QCOMPARE(m["body"].toByteArray(), QByteArray("abcdefghi"));
        QCOMPARE(m["success"].toBool(), true);
        // The path is handed on as it was sent, with %20 left undecoded.
        QCOMPARE(m["path"].toString(), QString("/a%20b"));
        QCOMPARE(m["method"].toString(), QString("HTTP_PUT"));
        QCOMPARE(m["contentType"].toString(), QString("text/plain"));
        QCOMPARE(m["hasMixedCase"].toBool(), false);
    }

    void unknownStatusHasAnEmptyPhrase()
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(s.waitForConnected(2000));
        // The space after the code stays even though no phrase follows it.
        QVERIFY(exchange(s, "GET /599 HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 599 \r\n"));
    }

    void aSecondHeadWritesNothing()
    {
        handler->secondHead = true;
        // This also demands the warning: QtTest fails the test if the message never comes.
        QTest::ignoreMessage(QtWarningMsg, "QHttpResponse::writeHead() Already called once for this response.");
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(s.waitForConnected(2000));
        const QByteArray reply = exchange(s, "GET /x HTTP/1.1\r\n\r\n");
        QCOMPARE(reply.count("HTTP/1.1"), 1);
        QVERIFY(!reply.contains("500"));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::newRow("malformed") << QByteArray("GARBAGE\x01\x02 nonsense\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request\r\n");
        // Announces 99999999 bytes but sends 9 MiB, so the refusal has to come while the body is
        // still incomplete. The next row announces 8388609 bytes, one more than 8 MiB (8 * 1024 *
        // 1024 = 8388608).
        QTest::newRow("oversized body")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n") + QByteArray(9 * 1024 * 1024, 'a')
            << QByteArray("HTTP/1.1 413 Request Entity Too Large\r\n");
        // Refused at its headers, before a byte of the body is sent.
        QTest::newRow("oversized body announced")
            << QByteArray("PUT /x HTTP/1.1\r\nContent-Length: 8388609\r\n\r\n")
            << QByteArray("HTTP/1.1 413 Request Entity Too Large\r\n");
        // With neither a length nor chunked encoding, the server cannot tell where the body ends.
        QTest::newRow("a body without length or chunks")
            << QByteArray("PUT /x HTTP/1.1\r\nContent-Type: application/json\r\n\r\n{\"a\": 1}")
            << QByteArray("HTTP/1.1 411 Length Required\r\n");
    }
    void refusals()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, statusLine);
        const int seenBefore = [this] {
            QMutexLocker l(&handler->lock);
            return int(handler->seen.size());
        }();
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(s.waitForConnected(2000));
        s.write(request);
        QByteArray got;
        QElapsedTimer t;
        t.start();
        // Sends and reads by turns, since the refusal and the close can come while much of a large
        // body is still unsent.
        while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < 5000) {
            s.waitForBytesWritten(100);
            if (s.waitForReadyRead(100))
                got += s.readAll();
        }
        // Picks up bytes that came in together with the close.
        got += s.readAll();
        QVERIFY2(got.startsWith(statusLine), got.left(80).constData());
        QCOMPARE(s.state(), QAbstractSocket::UnconnectedState);
        // No refused request reaches its user as complete.
        QMutexLocker l(&handler->lock);
        // A refused request may still leave an entry, as long as its success is false.
        for (int i = seenBefore; i < handler->seen.size(); ++i)
            QVERIFY(!handler->seen.at(i)["success"].toBool());
    }

    void requestsAreAnsweredInTheOrderTheirConnectionsCame()
    {
        // While the server is busy, connections come one after another,
        // each with its request at once. Earlier ones leave fds free, so
        // that the later connections' descriptors are not in the order
        // they came.
        std::vector<std::unique_ptr<QTcpSocket>> early;
        for (int i = 0; i < 12; ++i) {
            early.push_back(std::make_unique<QTcpSocket>());
            early.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(early.back()->waitForConnected(2000));
        }
        // The answers carry no length, so the server closes these six connections, which leaves
        // gaps among the descriptors.
        for (int i = 0; i < 12; i += 2)
            exchange(*early[size_t(i)], "GET /early HTTP/1.1\r\n\r\n");
        // Read after the six answers above, so their entries are already part of it.
        const int before = seenCount();
        QTcpSocket holder;
        QVERIFY(holdServerThread(holder));

        constexpr int kQueued = 24;
        std::vector<std::unique_ptr<QTcpSocket>> queued;
        for (int i = 0; i < kQueued; ++i) {
            queued.push_back(std::make_unique<QTcpSocket>());
            queued.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(queued.back()->waitForConnected(2000));
            // Each request is sent before the next connection opens, so arrival order and number
            // agree.
            queued.back()->write(QString("GET /queued/%1 HTTP/1.1\r\n\r\n").arg(i).toLatin1());
            QVERIFY(queued.back()->waitForBytesWritten(1000));
            // The odd ones among the early connections end meanwhile.
            if (i < 12 && i % 2 == 1)
                early[size_t(i)]->write("GET /early HTTP/1.1\r\n\r\n");
        }
        handler->hold.release();
        // One entry for the holder, six for the odd early connections (1, 3, 5, 7, 9, 11) and 24
        // queued ones: 31 more than before.
        QTRY_COMPARE_WITH_TIMEOUT(seenCount(), before + 1 + 6 + kQueued, 10000);
        QStringList order;
        {
            QMutexLocker l(&handler->lock);
            // Skips the holder's entry. The "/early" ones lie in between and are filtered out by
            // path; mid(8) cuts "/queued/", so "/queued/7" gives "7".
            for (int i = before + 1; i < handler->seen.size(); ++i)
                if (handler->seen.at(i)["path"].toString().startsWith("/queued/"))
                    order << handler->seen.at(i)["path"].toString().mid(8);
        }
        QStringList expected;
        for (int i = 0; i < kQueued; ++i)
            expected << QString::number(i);
        QCOMPARE(order, expected);
    }

    void aLongAnswerToASlowReaderArrivesWholeAndInOrder()
    {
        QTcpSocket s;
        // Limits what Qt takes from the system, so that the system's own buffers fill up and the
        // server can no longer hand over its bytes.
        s.setReadBufferSize(64 * 1024);
        s.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(s.waitForConnected(2000));
        s.write("GET /big HTTP/1.1\r\n\r\n");
        QVERIFY(s.waitForBytesWritten(1000));
        // The reader waits: what the system does not take at once waits on
        // the server's side, behind what it took.
        QTest::qWait(300);
        QByteArray got;
        QElapsedTimer t;
        t.start();
        // No length is sent, so the close ends the answer. The loop stops only when nothing is
        // buffered, nothing more comes and the peer has gone, or after 20 seconds.
        while (t.elapsed() < 20000) {
            if (s.bytesAvailable() == 0 && !s.waitForReadyRead(200) && s.state() != QAbstractSocket::ConnectedState)
                break;
            got += s.read(16 * 1024);
        }
        got += s.readAll();
        // If the blank line is missing, indexOf() gives -1 and body becomes 3, which the next
        // check catches.
        const int body = got.indexOf("\r\n\r\n") + 4;
        QVERIFY(body >= 4);
        QVERIFY2(got.startsWith("HTTP/1.1 200 OK\r\n"), got.left(80).constData());
        // Sizes are compared first, so that an incomplete answer is reported with its numbers.
        QCOMPARE(got.size() - body, Handler::bigAnswer().size());
        QVERIFY(got.mid(body) == Handler::bigAnswer());
    }

    void connectsInABurstWaitForTheBusyServer()
    {
        // While the server's thread is held, more connections come than the
        // toolkit's own listen queue holds: all are taken by the system at
        // once (none dropped to be tried again later) and then served.
        const int before = seenCount();
        QTcpSocket holder;
        QVERIFY(holdServerThread(holder));
        // Released also when a check below fails.
        std::unique_ptr<QSemaphore, void (*)(QSemaphore*)> release(&handler->hold,
                                                                  [](QSemaphore* hold) { hold->release(); });

        constexpr int kBurst = 90; // under the connection cap, above 50
        std::vector<std::unique_ptr<QTcpSocket>> burst;
        // Starts all the connects before waiting for one, so that they reach the listener
        // together.
        for (int i = 0; i < kBurst; ++i) {
            burst.push_back(std::make_unique<QTcpSocket>());
            burst.back()->connectToHost(QHostAddress::LocalHost, port);
        }
        // A dropped connect is tried again only after a second.
        int connected = 0;
        QElapsedTimer t;
        t.start();
        // The sockets share one limit of 3000 ms. After 2500 ms the next one gets 500; after 3200
        // ms it gets 1, because -1 would mean waiting without limit.
        for (auto& socket : burst)
            if (socket->waitForConnected(int(qMax<qint64>(1, 3000 - t.elapsed()))))
                ++connected;
        QCOMPARE(connected, kBurst);
        for (auto& socket : burst)
            socket->write("GET /burst HTTP/1.1\r\n\r\n");
        for (auto& socket : burst)
            QVERIFY(socket->waitForBytesWritten(1000));
        // Hands over the one unit and empties the pointer, so its destructor does not release a
        // second, which would let a later "/hold" pass unheld. If a check fails earlier, the
        // destructor does the release; otherwise thread.wait() in cleanupTestCase() would never
        // return.
        release.reset();
        QTRY_COMPARE_WITH_TIMEOUT(seenCount(), before + 1 + kBurst, 10000);
        // The state is tested first, because waitForDisconnected() returns false for a socket that
        // has already closed.
        for (auto& socket : burst)
            QVERIFY(socket->state() == QAbstractSocket::UnconnectedState || socket->waitForDisconnected(5000));
    }

    void statusTableHasItsPhrases()
    {
        const auto& table = QHttpServer::statusCodes();
        QCOMPARE(table.value(302), QString("Moved Temporarily"));
        QCOMPARE(table.value(416), QString("Requested Range Not Satisfiable"));
        QCOMPARE(table.value(418), QString("I\"m a teapot"));
        QCOMPARE(table.value(505), QString("HTTP Version not supported"));
        QVERIFY(!table.contains(306));
        QVERIFY(!table.contains(429));
        // Counts only entries with text, so a code stored with an empty phrase does not alter the
        // total. The fixed number reveals a phrase that was added or lost.
        int known = 0;
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            if (!it.value().isEmpty())
                ++known;
        QCOMPARE(known, 52);
    }

    void methodNamesFollowTheParserByName()
    {
        // Names are matched by their text, not by the parser's numbers: "M-SEARCH" finds
        // HTTP_MSEARCH despite the dash. A name with no counterpart gives -1, and name(-1) gives
        // an empty array.
        QCOMPARE(HttpMethods::fromParserName("GET"), int(HttpMethods::HTTP_GET));
        QCOMPARE(HttpMethods::fromParserName("M-SEARCH"), int(HttpMethods::HTTP_MSEARCH));
        QCOMPARE(HttpMethods::fromParserName("PURGE"), int(HttpMethods::HTTP_PURGE));
        QCOMPARE(HttpMethods::fromParserName("MKCALENDAR"), -1);
        QCOMPARE(HttpMethods::name(-1), QByteArray());
        QCOMPARE(HttpMethods::name(HttpMethods::HTTP_PATCH), QByteArray("HTTP_PATCH"));
    }
};

QTEST_MAIN(HttpServerTest)
#include "HttpServerTest.moc"
