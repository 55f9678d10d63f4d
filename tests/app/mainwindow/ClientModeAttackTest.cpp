// The program in instrument-client mode on the simulated instrument
// (zh-instrument-sim on free ports of 127.0.0.1), attacked over loopback
// through its REST API and its image stream with curl and raw sockets: long
// and bad bodies change nothing, idle and trickling connections are closed,
// connections and unfinished bodies are capped while other clients are
// served, and stream clients that do not read cost the others nothing. The
// program runs in this process as main starts it; the cases run inside its
// event loop, in order, and the last one closes it.

#include "../remote/rest/CurlCall.h"
#include "ChildProgram.h"
#include "ClientModeRunSupport.h"
#include "Globals.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "Startup.h"
#include "talMessageBox.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Starts the simulated instrument, then runs the real start-up in this process with services that
// run the test object inside the program's event loop. The ports and the outcome travel through
// g_session, which main fills and reads. Each case acts as a network client and then looks at the
// window's fields, the answers or the process's memory. Clients share the thread with the user
// interface, so waiting is done with helpers that go on serving events; countParts and sendAll do
// not. The order of the cases matters, as the last one ends the program.
constexpr int kTimeLimitMs = 280000;
constexpr char kApi[] = "/apex/mscope/v1/";
// The answers are compared byte for byte, line breaks included.
const QByteArray kFixedTrue("{\n\"success\": true\n}");
const QByteArray kFixedFalse("{\n\"success\": false\n}");

// testStatus starts at -1, so that a run whose cases never finished is not taken for a success.
// The simulator's process and its apiPort come from the base.
struct Session : clientrun::Instrument {
    int restPort = 0;
    int streamPort = 0;
    int testStatus = -1;
    bool timedOut = false;
};
Session g_session;

// The program's resident memory in kB.
long residentKb()
{
    // The program under test runs in this process, so the figure covers the test's own clients and
    // buffers as well. The bounds on growth have to leave room for them.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// A plain TCP client of 127.0.0.1; -1 when it cannot connect.
int connectTo(int port, int receiveBuffer = 0)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    // Set before connecting, because the window offered to the peer depends on it. A small buffer
    // makes a client that does not read block its sender early.
    if (receiveBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a write to a closed
// connection into an error; otherwise SIGPIPE would end the whole test process. The call blocks
// and serves no events meanwhile.
bool sendAll(int fd, const QByteArray& bytes)
{
    qint64 sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// What the peer sent until it closed or ms passed, with the program's
// events served meanwhile; *closed tells whether it closed.
QByteArray readUntilClosed(int fd, int ms, bool* closed = nullptr)
{
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    while (!ended && clock.elapsed() < ms) {
        // The poll does not wait. While data is there the loop reads on without a pause, and only
        // when there is none does qWait give the program's events their turn.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) > 0) {
            char buffer[65536];
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            // Both an orderly end and an error such as a reset count as closed. Only "nothing
            // there yet" lets the loop go on.
            if (n > 0)
                received.append(buffer, int(n));
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                ended = true;
            continue;
        }
        QTest::qWait(10);
    }
    if (closed)
        *closed = ended;
    return received;
}

// Stream parts one reader receives in the time, on a thread of its own.
int countParts(int port, double seconds)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return 0;
    sendAll(fd, "GET /?action=stream\r\n\r\n");
    // Without this time-out recv could block past the end time when no parts arrive. With it the
    // loop looks at the clock at least every 200 ms.
    timeval timeout{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string tail;
    int parts = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char buffer[65536];
    while (std::chrono::steady_clock::now() < end) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n == 0)
            break;
        if (n < 0)
            continue;
        tail.append(buffer, size_t(n));
        // The marker is 12 characters long. Everything up to its end is erased, so that a part is
        // counted once, and the search repeats because one read can hold several parts.
        for (size_t at; (at = tail.find("--boundary\r\n")) != std::string::npos;) {
            ++parts;
            tail.erase(0, at + 12);
        }
        // The last 16 bytes are kept so that a marker split between two reads is still found. At
        // most 11 characters of it can be waiting here, as complete ones were erased above.
        if (tail.size() > 16)
            tail.erase(0, tail.size() - 16);
    }
    close(fd);
    return parts;
}

QString restUrl(const QString& path)
{
    return QString("http://127.0.0.1:%1%2").arg(g_session.restPort).arg(path);
}

// Builds a request by hand, so that its length can be wrong or absent. Each header has to bring
// its own line end; the empty line before the body is added here.
QByteArray rawRequest(const QByteArray& method, const QByteArray& path, const QByteArray& headers,
                      const QByteArray& body)
{
    return method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n" + body;
}

} // namespace

class ClientModeAttackTest : public QObject
{
    Q_OBJECT
    MainWindow* w = nullptr;
    // In the order in which fields() reads the widgets; the two lists are compared as they stand.
    const QStringList knownFields{"ACME", "T-1", "PN-7", "SN-42", "LC/3", "St-9", "first note"};

    // curl's body followed by a line with the status code.
    QByteArray call(const QString& method, const QString& path, const QByteArray& body = QByteArray(),
                    int seconds = 30, int* status = nullptr)
    {
        QStringList args{"-X", method, "--max-time", QString::number(seconds), "-w", "\n%{http_code}",
                         restUrl(path)};
        // A null body means none, while an empty one that is not null is sent as a body of length
        // 0. anEmptyBodyStillClears depends on the difference.
        if (!body.isNull())
            args << "-H" << "Content-Type: application/json" << "--data-binary" << "@-";
        auto* curl = new QProcess(this);
        curl->start("curl", QStringList{"-s"} + args);
        curl->waitForStarted();
        if (!body.isNull()) {
            curl->write(body);
            // curl reads its body from standard input up to the end, so it would go on waiting if
            // the channel stayed open.
            curl->closeWriteChannel();
        }
        // Five seconds more than curl's own limit, so that curl gives up first and can still
        // report.
        QByteArray out = zh::test::finishCurl(curl, (seconds + 5) * 1000);
        // The last line break is the one that -w added, so an answer with line breaks of its own
        // stays whole: the text before the cut is the body, the text after it the status.
        const int cut = out.lastIndexOf('\n');
        if (status)
            *status = cut >= 0 ? out.mid(cut + 1).toInt() : 0;
        return cut >= 0 ? out.left(cut) : out;
    }
    QString state()
    {
        // Without a proper answer the chain yields an empty text, which does not equal "idle".
        // This makes state() a check that the REST server still answers.
        return QJsonDocument::fromJson(call("GET", QString(kApi) + "state"))["result"].toObject()["state"].toString();
    }
    QStringList fields() const
    {
        return {w->customerEdit->text(),     w->testerIdEdit->text(),           w->partNumberEdit->text(),
                w->serialNumberEdit->text(), w->connectorFiberPortEdit->text(), w->stationEdit->text(),
                w->notesEdit->toPlainText()};
    }
    void setKnownFields()
    {
        const QByteArray body = QJsonDocument(QJsonObject{{"Customer", knownFields[0]},
                                                          {"Tester", knownFields[1]},
                                                          {"PN", knownFields[2]},
                                                          {"SN", knownFields[3]},
                                                          {"Connector", knownFields[4]},
                                                          {"Station", knownFields[5]},
                                                          {"Notes", knownFields[6]}})
                                    .toJson();
        QCOMPARE(call("PUT", QString(kApi) + "test/info", body), kFixedTrue);
        // Repeated until it holds, as the fields need not have changed yet when the answer
        // arrives.
        QTRY_COMPARE(fields(), knownFields);
    }

private slots:
    void initTestCase()
    {
        w = dynamic_cast<MainWindow*>(g_mainWindow);
        QVERIFY(w);
        QVERIFY(g_instrumentClientMode);
        // Polled for up to 30 seconds, since the cases below take an idle instrument as their
        // starting point.
        QTRY_COMPARE_WITH_TIMEOUT(state(), QString("idle"), 30000);
    }

    void longTextsAreRefusedAndChangeNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("status");
        QTest::newRow("a 4 MB note on one line") << "Notes" << 4 * 1024 * 1024 << 413;
        // The bounds are 16384 characters for the notes and 1024 for the customer, so these rows
        // are the smallest texts refused. The accepted side for the notes is tested in
        // notesAtTheirBoundAreTaken.
        QTest::newRow("a note one over its bound") << "Notes" << 16385 << 413;
        QTest::newRow("a customer one over its bound") << "Customer" << 1025 << 413;
        QTest::newRow("a serial number of 100,000") << "SN" << 100000 << 413;
    }
    void longTextsAreRefusedAndChangeNothing()
    {
        QFETCH(QString, key);
        QFETCH(int, length);
        QFETCH(int, status);
        setKnownFields();
        // The short Customer is acceptable by itself. That it does not arrive either shows that
        // the request is refused as a whole and not field by field. In the Customer row the later,
        // long value replaces it.
        const QByteArray body = QJsonDocument(QJsonObject{{"Customer", "X"}, {key, QString(length, 'n')}}).toJson();
        int answered = 0;
        QCOMPARE(call("PUT", QString(kApi) + "test/info", body, 30, &answered), kFixedFalse);
        QCOMPARE(answered, status);
        // The program goes on answering, and the fields are as they were.
        QCOMPARE(state(), QString("idle"));
        // Gives a late change the time to reach the fields before they are compared.
        QTest::qWait(100);
        QCOMPARE(fields(), knownFields);
    }

    void notesAtTheirBoundAreTaken()
    {
        const QString notes(16384, 'n');
        QCOMPARE(call("PUT", QString(kApi) + "test/info",
                      QJsonDocument(QJsonObject{{"Notes", notes}, {"SN", 5}, {"PN", true}}).toJson()),
                 kFixedTrue);
        QTRY_COMPARE(w->notesEdit->toPlainText(), notes);
        // Numbers and booleans as text, an absent field empty.
        QCOMPARE(w->serialNumberEdit->text(), QString("5"));
        QCOMPARE(w->partNumberEdit->text(), QString("true"));
        QCOMPARE(w->customerEdit->text(), QString());
    }

    void badBodiesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("statusLine");
        const QByteArray info = QByteArray(kApi) + "test/info";
        const QByteArray json = "application/json";
        // The stated lengths are true in the rows answered with 400: "Customer=Bad" has 12 bytes
        // and the cut JSON 16. Only the content is at fault there.
        QTest::newRow("not JSON") << rawRequest("PUT", info, "Content-Length: 12\r\n", "Customer=Bad")
                                  << QByteArray("HTTP/1.1 400 ");
        QTest::newRow("JSON cut short") << rawRequest("POST", info, "Content-Length: 16\r\n", "{\"Customer\": \"Ba")
                                        << QByteArray("HTTP/1.1 400 ");
        QTest::newRow("a body without a length")
            << rawRequest("PUT", info, "Content-Type: " + json + "\r\n", "{\"Customer\": \"Bad\"}")
            << QByteArray("HTTP/1.1 411 ");
        QTest::newRow("a pan move not JSON")
            << rawRequest("PUT", QByteArray(kApi) + "pan/absolute", "Content-Length: 8\r\n", "steps=50")
            << QByteArray("HTTP/1.1 400 ");
        // The peer leaves before its body is complete: no answer, no change.
        QTest::newRow("a body cut by the peer")
            << rawRequest("PUT", info, "Content-Length: 400\r\n", "{\"Customer\": \"Bad\"}") << QByteArray();
    }
    void badBodiesChangeNothing()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, statusLine);
        setKnownFields();
        const int fd = connectTo(g_session.restPort);
        QVERIFY(fd >= 0);
        QVERIFY(sendAll(fd, request));
        if (statusLine.isEmpty())
            shutdown(fd, SHUT_WR);
        bool closed = false;
        const QByteArray reply = readUntilClosed(fd, 5000, &closed);
        close(fd);
        QVERIFY(closed);
        // An empty expected status line marks the row in which the peer leaves early: 19 of 400
        // bytes were sent and only the sending side was shut down, so an answer would still be
        // seen here.
        if (statusLine.isEmpty()) {
            QVERIFY2(reply.isEmpty(), reply.constData());
        } else {
            QVERIFY2(reply.startsWith(statusLine), reply.constData());
            if (!statusLine.contains("411"))
                QVERIFY2(reply.endsWith(kFixedFalse), reply.constData());
        }
        QTest::qWait(200);
        QCOMPARE(fields(), knownFields);
    }

    void anEmptyBodyStillClears()
    {
        setKnownFields();
        // Unlike the cut or malformed bodies above, a complete body of length 0 is accepted, and
        // as absent fields become empty, it clears all seven.
        QCOMPARE(call("PUT", QString(kApi) + "test/info", QByteArray("")), kFixedTrue);
        // The extra parentheses keep the commas of the list from being read as further arguments
        // of the macro.
        QTRY_COMPARE(fields(), (QStringList{"", "", "", "", "", "", ""}));
    }

    void idleAndTricklingConnectionsAreClosed()
    {
        const int idle = connectTo(g_session.restPort);
        const int trickling = connectTo(g_session.restPort);
        QVERIFY(idle >= 0 && trickling >= 0);
        // The request has 55 bytes, so at one byte a second it would outlast the 20 seconds of the
        // loop even without its last byte being held back.
        const QByteArray request = rawRequest("GET", QByteArray(kApi) + "state", "", "");
        QElapsedTimer clock;
        clock.start();
        bool idleClosed = false;
        bool tricklingClosed = false;
        int sent = 0;
        while (!(idleClosed && tricklingClosed) && clock.elapsed() < 20000) {
            // One byte a second, never the whole request.
            if (!tricklingClosed && clock.elapsed() > sent * 1000 && sent < request.size() - 1)
                sendAll(trickling, request.mid(sent++, 1));
            // These short reads also serve the program's events; without them neither time-out
            // could be relied on to run while the loop waits.
            if (!idleClosed)
                readUntilClosed(idle, 50, &idleClosed);
            if (!tricklingClosed)
                readUntilClosed(trickling, 50, &tricklingClosed);
        }
        close(idle);
        close(trickling);
        QVERIFY(idleClosed);
        // The trickling one must be closed as well, so a byte now and then must not keep a
        // connection open.
        QVERIFY(tricklingClosed);
        // Closed after their time-out, not before.
        QVERIFY2(clock.elapsed() >= 9000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(state(), QString("idle"));
    }

    void connectionsOverTheCapAreRefusedWhileOthersAreServed()
    {
        QTest::qWait(300);
        // 150 connections that send nothing, opened in batches that the
        // server accepts as they come.
        std::vector<int> held;
        for (int i = 0; i < 150; ++i) {
            const int fd = connectTo(g_session.restPort);
            QVERIFY(fd >= 0);
            held.push_back(fd);
            if (i % 25 == 24)
                QTest::qWait(20);
        }
        // One more, while all are new: answered 503 and closed at once.
        const int over = connectTo(g_session.restPort);
        bool closed = false;
        // The connection sends nothing, so the answer can come only from the server's count of
        // connections and not from a request.
        QByteArray reply = readUntilClosed(over, 500, &closed);
        close(over);
        QVERIFY(closed);
        QVERIFY2(reply.startsWith("HTTP/1.1 503 "), reply.constData());
        int refused = 0;
        for (int fd : held) {
            const QByteArray answer = readUntilClosed(fd, 1, &closed);
            if (closed) {
                // An empty answer is accepted too: for a refused connection the closing is what
                // counts here, not whether the text could still be read.
                QVERIFY2(answer.isEmpty() || answer.startsWith("HTTP/1.1 503 "), answer.constData());
                ++refused;
            }
        }
        // Of the 150 held connections 100 were kept, which is the cap. The extra one above is not
        // part of this count.
        QCOMPARE(refused, 50);
        // Once the held ones have waited a second for their requests, a new
        // client takes the place of one of them and is served.
        QTest::qWait(1200);
        QCOMPARE(state(), QString("idle"));
        QCOMPARE(state(), QString("idle"));
        for (int fd : held)
            close(fd);
    }

    void unfinishedBodiesAreCappedWhileOthersAreServed()
    {
        // Four such bodies make 31.6 million bytes and fit into the allowance of 32 MB; a fifth
        // would make 39.5 million.
        const int body = 7900 * 1000;
        const QByteArray head = "PUT " + QByteArray(kApi) + "test/info HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                QByteArray::number(body) + "\r\n\r\n";
        const long before = residentKb();
        std::vector<int> fds;
        int refused = 0;
        for (int i = 0; i < 12; ++i) {
            const int fd = connectTo(g_session.restPort);
            QVERIFY(fd >= 0);
            QVERIFY(sendAll(fd, head));
            bool closed = false;
            // Only the head has been sent so far. A refusal at this point is decided by the
            // announced length, before any of the body is held; silence for 200 ms means that the
            // body is accepted.
            const QByteArray reply = readUntilClosed(fd, 200, &closed);
            if (closed) {
                QVERIFY2(reply.startsWith("HTTP/1.1 503 "), reply.constData());
                ++refused;
                close(fd);
                continue;
            }
            // All of the body but its last byte.
            QVERIFY(sendAll(fd, QByteArray(body - 1, ' ')));
            // Kept open with one byte missing, so that its share of the allowance stays taken
            // while the next ones try.
            fds.push_back(fd);
        }
        QCOMPARE(int(fds.size()), 4); // 32 MB held at most
        QCOMPARE(refused, 8);
        QCOMPARE(state(), QString("idle"));
        const long grown = residentKb() - before;
        // Far more than the 31.6 million bytes held, to leave room for buffers, but well below
        // what many copies of each body would take.
        QVERIFY2(grown < 150 * 1024, qPrintable(QString("%1 kB").arg(grown)));
        for (int fd : fds)
            close(fd);
        // Lets the program notice the closed connections, as their share is free only after that.
        QTest::qWait(200);
        // The allowance is free again.
        int status = 0;
        QCOMPARE(call("PUT", QString(kApi) + "test/info", QByteArray("{\"Customer\": \"after\"}"), 30, &status),
                 kFixedTrue);
        QCOMPARE(status, 200);
        QTRY_COMPARE(w->customerEdit->text(), QString("after"));
    }

    void streamClientsOverTheLimitAreClosedAtOnce()
    {
        // Waits until the stream delivers at all, so that a slow start is not mistaken for a
        // refused client.
        QTRY_VERIFY_WITH_TIMEOUT(countParts(g_session.streamPort, 0.3) > 0, 20000);
        QTest::qWait(300);
        // 32 clients that read; one more is closed at once.
        std::vector<std::thread> readers;
        // Starts above any count that can occur. Each reader lowers it to its own count when that
        // is smaller, so the lowest of the 32 remains.
        std::atomic<int> least{1 << 30};
        for (int i = 0; i < 32; ++i)
            readers.emplace_back([&] {
                const int parts = countParts(g_session.streamPort, 3.0);
                // When another thread changed the value first, the exchange fails and loads the
                // new value into seen, and the comparison is made again.
                for (int seen = least; parts < seen && !least.compare_exchange_weak(seen, parts);)
                    ;
            });
        // Halfway through the readers' 3 seconds, so that the extra client arrives while the 32
        // are connected.
        QTest::qWait(1500);
        const int over = connectTo(g_session.streamPort);
        bool closed = false;
        readUntilClosed(over, 1000, &closed);
        close(over);
        // The threads are joined before the checks below. A failing check returns at once, and
        // destroying a thread not yet joined would terminate the process.
        for (std::thread& t : readers)
            t.join();
        QVERIFY(closed);
        QVERIFY2(least > 0, qPrintable(QString::number(least)));
    }

    void stalledStreamReadersCostTheOthersNothing()
    {
        QTest::qWait(300);
        const long before = residentKb();
        std::vector<int> stalled;
        for (int i = 0; i < 32; ++i) {
            // The small receive buffer soon fills, so the stream's writes to this client come to a
            // halt.
            const int fd = connectTo(g_session.streamPort, 4096);
            QVERIFY(fd >= 0);
            QVERIFY(sendAll(fd, "GET /?action=stream\r\n\r\n"));
            stalled.push_back(fd);
        }
        QTest::qWait(2500);
        // The stream is full of clients that do not read: a reader takes the
        // place of one and gets its parts at the stream's pace (30 a
        // second), on its own thread.
        std::atomic<int> parts{-1};
        // countParts blocks, so it runs on its own thread while the loop below goes on serving the
        // program's events. A count is never negative, so -1 means that it has not finished.
        std::thread reader([&] { parts = countParts(g_session.streamPort, 4.0); });
        QElapsedTimer clock;
        clock.start();
        while (parts < 0 && clock.elapsed() < 10000)
            QTest::qWait(20);
        reader.join();
        // At 30 parts a second about 120 would arrive in 4 seconds; 80 are asked for, to allow for
        // the start and a busy machine.
        QVERIFY2(parts >= 4 * 20, qPrintable(QString::number(parts)));

        // The stalled ones are dropped after their stall time-out (a reset,
        // seen without reading); the program has not grown with them.
        auto dropped = [&] {
            int count = 0;
            for (int fd : stalled) {
                int error = 0;
                socklen_t size = sizeof error;
                // No events are asked for, because poll reports POLLHUP and POLLERR in any case.
                // Reading data instead would empty the buffer and end the stall that is being
                // tested.
                pollfd p{fd, 0, 0};
                poll(&p, 1, 0);
                // Reading the pending error also clears it. A connection that was reset goes on
                // showing POLLHUP, so later rounds still count it.
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
                if ((p.revents & (POLLHUP | POLLERR)) || error)
                    ++count;
            }
            return count;
        };
        QTRY_COMPARE_WITH_TIMEOUT(dropped(), int(stalled.size()), 25000);
        const long grown = residentKb() - before;
        // Closed before the check on memory, which returns from the case when it fails.
        for (int fd : stalled)
            close(fd);
        QVERIFY2(grown < 40 * 1024, qPrintable(QString("%1 kB").arg(grown)));
        QVERIFY(countParts(g_session.streamPort, 1.0) >= 15);
    }

    void aWaitingTestRunIsNeverIdle()
    {
        // A test that does not end on the instrument: the run waits for its
        // bound ($ZH_REST_RUN_TIMEOUT, 14 s here), past the idle time-out.
        QProcess setFaults;
        // Sent to the simulator's own port, not to the program: it makes the instrument report the
        // test as running for a million polls, so that it does not end within the case.
        setFaults.start("curl", {"-s", "-X", "PUT", "--data-binary", R"({"testPolls": 1000000})",
                                 QString("http://127.0.0.1:%1/sim/faults").arg(g_session.apiPort)});
        QVERIFY(setFaults.waitForFinished(10000));
        QElapsedTimer clock;
        clock.start();
        // curl may wait 40 seconds, so that the run's bound of 14 seconds ends the request and not
        // the client. The check below leaves one second of tolerance.
        const QByteArray reply = call("GET", QString(kApi) + "test/run", QByteArray(), 40);
        QVERIFY2(clock.elapsed() >= 13000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(QJsonDocument::fromJson(reply)["result"].toObject()["error"].toString(), QString("Test timed out"));
    }

    void closeTheProgram()
    {
        // Has to stay the last case, as Qt Test runs the slots in the order of their declaration
        // and the program ends after this one.
        w->promptExit();
        QVERIFY(w->messageBox && w->messageBox->isVisible());
        QPushButton* yes = nullptr;
        for (QPushButton* b : w->messageBox->findChildren<QPushButton*>())
            if (b->text() == "Yes" && b->isVisible())
                yes = b;
        QVERIFY(yes);
        // Answers the prompt as an operator would, so the program leaves by its normal way out and
        // main can check the status it returns.
        yes->click();
    }
};

namespace {

// Stops the simulator on the failing paths too; the returned 1 becomes the exit status of the
// test.
int fail(const char* what)
{
    std::fprintf(stderr, "FAIL: %s\n", what);
    zh::test::stopChild(g_session.sim);
    return 1;
}

} // namespace

int main()
{
    Session& s = g_session;
    // The two ports are filled in by this call, and the cases read them from g_session later.
    if (!clientrun::startInstrument(s, {}, s.restPort, s.streamPort))
        return fail("zh-instrument-sim did not start or announce its ports");
    // Set before the program starts, so that it is in place whenever the program reads it.
    // aWaitingTestRunIsNeverIdle counts on these 14 seconds.
    qputenv("ZH_REST_RUN_TIMEOUT", "14");

    ClientModeAttackTest test;
    clientrun::TestRunningServices services(&test, "ClientModeAttackTest", kTimeLimitMs, s.testStatus, s.timedOut);
    char program[] = "ZanderhookInspector";
    char* argv[] = {program, nullptr};
    int argc = 1;
    // Returns only when the program has ended, so the results in s are read after the last case.
    // The process id keeps the name different between test processes running side by side.
    const int status =
        zh::startup::runMain(argc, argv, services, "ZanderhookInspector-attack-" + std::to_string(getpid()));
    // Asked first: after a time-out the test status may still be -1, and the message about a
    // failed case would hide the real cause.
    if (s.timedOut)
        return fail("the program did not end within the time limit");
    if (s.testStatus != 0)
        return fail("a test case failed");
    if (status != 0)
        return fail("the program ended with a status other than 0");
    zh::test::stopChild(s.sim);
    std::printf("PASS: client mode under attack on zh-instrument-sim\n");
    return 0;
}

#include "ClientModeAttackTest.moc"
