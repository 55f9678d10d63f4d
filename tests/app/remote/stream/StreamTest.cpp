/*
 * Checks both ends of the image stream: ServerThread sends multipart parts over TCP, StreamThread
 * cuts JPEG frames out of the bytes it receives, and StreamJpeg shows received frames and serves
 * them again. The server tests read raw sockets and split the bytes by Content-Length, while two
 * client tests feed bytes straight into receive() and need no socket. Servers get port 0, so a
 * test that connects to one first waits until listeningPort is no longer 0. Tests that start a
 * ServerThread themselves end it with quit() and wait().
 */
#include "InstrumentStream.h"
#include "MultipartParts.h"
#include "ServerThread.h"
#include "StreamJpeg.h"
#include "StreamThread.h"

#include <QBuffer>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

namespace {

using zh::test::Part;
using zh::test::splitParts;

// The buffer writes straight into bytes, so no file is involved. JPEG is lossy, which is why the
// tests compare decoded colours with thresholds and not for equality.
QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// With one colour all over, a test may sample whichever pixel it likes. The default 64 x 48 is the
// size the server test expects back after decoding.
QImage solid(QColor colour, int w = 64, int h = 48)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Collects what arrives during about ms milliseconds, because the stream has no end to wait for.
// Each wait is limited to 20 ms, so a silent socket delays the end only slightly. The last part
// may be cut off, and splitParts() drops such a part.
QByteArray readFor(QTcpSocket& s, int ms)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        if (s.waitForReadyRead(20))
            got += s.readAll();
    return got + s.readAll();
}

} // namespace

class StreamTest : public QObject
{
    Q_OBJECT
private slots:
    void serverSendsPartsWithoutRequestAndEmptyPartsWithoutFrame()
    {
        ServerThread server;
        server.port = 0;
        server.start();
        QTRY_VERIFY(server.listeningPort != 0);
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, server.listeningPort);
        QVERIFY(s.waitForConnected(2000));
        QByteArray leading;
        const QList<Part> parts = splitParts(readFor(s, 400), &leading);
        // Five parts in 400 ms means one at least every 80 ms on average, although no frame was
        // ever handed to the server.
        QVERIFY2(parts.size() >= 5, QByteArray::number(parts.size()).constData());
        QVERIFY(leading.isEmpty()); // no header without a request
        for (const Part& p : parts) {
            // splitParts() leaves the blank line after the headers out of them, so the expected
            // text ends right behind the length.
            QCOMPARE(p.headers, QByteArray("--boundary\r\nContent-Type: image/jpeg\r\nContent-Length: 0"));
            QVERIFY(p.body.isEmpty());
        }
        server.quit();
        server.wait();
    }

    void serverAnswersEveryRequestSegmentAndServesTheLatestFrame()
    {
        ServerThread server;
        server.port = 0;
        server.start();
        QTRY_VERIFY(server.listeningPort != 0);
        // The frame is set before the clients connect, so even the first part they read can carry
        // it.
        server.slotResultReady(12.5, QPixmap::fromImage(solid(Qt::red)));

        QTcpSocket a, b;
        a.connectToHost(QHostAddress::LocalHost, server.listeningPort);
        b.connectToHost(QHostAddress::LocalHost, server.listeningPort);
        QVERIFY(a.waitForConnected(2000) && b.waitForConnected(2000));
        // The request goes out in two pieces 100 ms apart, so that the server receives it in two
        // reads. Each read is answered with a header of its own, hence the count of 2 below.
        a.write("GET / HTTP/1.1\r\n");
        a.flush();
        QTest::qWait(100);
        a.write("Host: x\r\n\r\n");
        a.flush();
        const QByteArray fromA = readFor(a, 400);
        const QByteArray fromB = readFor(b, 100);
        QCOMPARE(fromA.count("HTTP/1.0 200 OK\r\n"), 2);
        QVERIFY(fromA.contains("Content-Type: multipart/x-mixed-replace;boundary=--boundary\r\n\r\n"));
        QVERIFY(fromA.contains("Cache-Control: no-cache\r\nCache-Control: private\r\n"));
        // The second socket sent nothing and so gets parts but no header.
        QVERIFY(!fromB.contains("HTTP/1.0"));
        // A header may stand between two parts, and splitParts() stops where the next bytes are
        // not a marker. The headers are therefore cut out first; for the silent client the
        // replacement finds nothing.
        for (const QByteArray& bytes : {fromA, fromB}) {
            QByteArray body = bytes;
            body.replace(QByteArray("HTTP/1.0 200 OK\r\nServer: GlintraxAPEX image stream\r\n"
                                    "Cache-Control: no-cache\r\nCache-Control: private\r\n"
                                    "Content-Type: multipart/x-mixed-replace;boundary=--boundary\r\n\r\n"),
                         QByteArray());
            const QList<Part> parts = splitParts(body);
            QVERIFY(!parts.isEmpty());
            QImage decoded;
            QVERIFY(decoded.loadFromData(parts.last().body, "JPEG"));
            QCOMPARE(decoded.size(), QSize(64, 48));
            QVERIFY(qRed(decoded.pixel(10, 10)) > 200);
        }

        // curl, as another program would watch it.
        QProcess curl;
        // The stream would keep curl running, so --max-time ends it after a second. Curl reports
        // that as an error, so only its finishing is checked and not its exit code.
        curl.start("curl", {"-s", "--max-time", "1",
                            QString("http://127.0.0.1:%1/").arg(server.listeningPort.loadRelaxed())});
        QVERIFY(curl.waitForFinished(5000));
        QByteArray leading;
        const QList<Part> parts = splitParts(curl.readAllStandardOutput(), &leading);
        QVERIFY(parts.size() >= 3);
        QVERIFY(leading.isEmpty()); // curl shows the body: the parts only
        QImage decoded;
        QVERIFY(decoded.loadFromData(parts.first().body, "JPEG"));

        // A client that goes is dropped and no longer written to.
        a.disconnectFromHost();
        b.disconnectFromHost();
        server.quit();
        server.wait();
    }

    void clientCutsTheNewestCompleteFrame()
    {
        StreamThread client;
        QSignalSpy frames(&client, &StreamThread::sigResultReady);
        const QByteArray red = jpegOf(solid(Qt::red));
        const QByteArray blue = jpegOf(solid(Qt::blue));
        // The length of 99 does not have to match the pictures: the client finds a frame by the
        // JPEG start and end markers, not by this header.
        const QByteArray partHead = "--boundary\r\nContent-Type: image/jpeg\r\nContent-Length: 99\r\n\r\n";

        // Two complete frames in one read show one: the second.
        client.receive("HTTP/1.0 200 OK\r\n\r\n" + partHead + red + partHead + blue);
        QCOMPARE(frames.count(), 1);
        QImage shown = frames.last().at(1).value<QPixmap>().toImage();
        QVERIFY(qBlue(shown.pixel(5, 5)) > 200 && qRed(shown.pixel(5, 5)) < 60);
        QCOMPARE(frames.last().at(0).toDouble(), 0.0); // the first frame has no rate yet
        // The skipped red frame is discarded together with the blue one, so nothing is left over
        // for the next read.
        QCOMPARE(client.bufferedBytes(), 0);

        // Half a frame shows nothing until the rest arrives.
        client.receive(partHead + red.left(red.size() / 2));
        QCOMPARE(frames.count(), 1);
        client.receive(red.mid(red.size() / 2));
        QCOMPARE(frames.count(), 2);
        shown = frames.last().at(1).value<QPixmap>().toImage();
        QVERIFY(qRed(shown.pixel(5, 5)) > 200);
    }

    void clientBufferStaysBounded()
    {
        StreamThread client;
        // Bytes without markers keep nothing (but a possible half marker).
        client.receive(QByteArray(1 << 20, 'x'));
        QVERIFY(client.bufferedBytes() <= 1);
        // A start marker without an end: kept from the marker, emptied past the cap.
        client.receive("\xFF\xD8" + QByteArray(StreamThread::maxBuffer, 'y'));
        QCOMPARE(client.bufferedBytes(), 0);
        // Below the cap the bytes stay, since the end marker may still come: 2 + 1000 = 1002.
        client.receive("\xFF\xD8" + QByteArray(1000, 'z'));
        QCOMPARE(client.bufferedBytes(), 1002);
    }

    void rateTextTruncates()
    {
        // The fraction is cut off and not rounded, so 29.9 gives 29.
        QCOMPARE(StreamThread::rateText(29.9), QString("29"));
        QCOMPARE(StreamThread::rateText(0), QString("0"));
        QCOMPARE(StreamThread::rateText(30.0), QString("30"));
    }

    void liveViewFollowsTheInstrumentAndServesItAgain()
    {
        zh::sim::instrument::InstrumentStream instrument;
        QVERIFY(instrument.listen(0));
        instrument.setPicture(solid(Qt::green, 320, 240));
        // Set before the view is built, because the view already has its server once it is
        // constructed.
        qputenv("ZH_STREAM_PORT", "0"); // our own server on a free port
        StreamJpeg view;
        QVERIFY(view.serverThread());
        QTRY_VERIFY(view.serverThread()->listeningPort != 0);
        // The client is pointed at the simulated instrument before the start, so that its first
        // attempt goes to the right port.
        view.client()->port = instrument.port();
        view.setHost("127.0.0.1");
        // Created before the start, so that first() really is the first rate reported.
        QSignalSpy rates(&view, &StreamJpeg::sigRefreshRate);
        view.show();
        view.startStreamJpeg();
        // The first attempt comes 5 s after the start (one ping of 127.0.0.1 first).
        QTRY_VERIFY_WITH_TIMEOUT(rates.count() >= 3, 15000);
        // A rate needs earlier frames to measure against, so the first one is 0.
        QCOMPARE(rates.first().at(0).toString(), QString("0"));
        QVERIFY(instrument.requests().join("").startsWith("GET /?action=stream\r\n\r\n"));
        const QImage shown = view.imageLabel()->pixmap()->toImage();
        QVERIFY(qGreen(shown.pixel(shown.width() / 2, shown.height() / 2)) > 200);

        // The frames are served again on the program's own port.
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, view.serverThread()->listeningPort);
        QVERIFY(s.waitForConnected(2000));
        const QList<Part> parts = splitParts(readFor(s, 300));
        QVERIFY(!parts.isEmpty());
        QImage again;
        QVERIFY(again.loadFromData(parts.last().body, "JPEG"));
        // The size is that of the instrument's picture, so the frame is passed on unscaled
        // whatever size the label has.
        QCOMPARE(again.size(), QSize(320, 240));

        // After a rate window the rate is frames per second (about 30).
        QTRY_VERIFY_WITH_TIMEOUT(rates.last().at(0).toString().toInt() > 10, 5000);
        qunsetenv("ZH_STREAM_PORT");
    }

    void anUnreachableHostGetsNoConnection()
    {
        zh::sim::instrument::InstrumentStream instrument;
        QVERIFY(instrument.listen(0));
        StreamThread client;
        client.port = instrument.port();
        client.host = "127.0.0.1";
        int pings = 0;
        // Replaces the ping by one that counts its calls and reports the host as unreachable. The
        // instrument is really listening, so only this answer can hold the connection back.
        client.reachable = [&pings](const QString&) {
            ++pings;
            return false;
        };
        QSignalSpy states(&client, &StreamThread::sigDisplayError);
        client.startStream();
        // Makes the attempt at once instead of waiting for the one that follows 5 s after the
        // start. That is why exactly one ping is expected after 200 ms.
        client.ConnectToHost();
        QTest::qWait(200);
        QCOMPARE(pings, 1);
        QCOMPARE(instrument.connectionsAccepted(), 0);
        QCOMPARE(states.count(), 0);
    }

    void aLiveViewThatNeverStartedTouchesNoSocket()
    {
        qputenv("ZH_STREAM_PORT", "0");
        auto* view = new StreamJpeg;
        QVERIFY(!view->client()->hasSocket());
        QCOMPARE(view->imageLabel()->pixmap()->isNull(), false); // the "Disconnect" picture
        // Deleting the view here runs its destructor with a client that never had a socket.
        delete view;
        qunsetenv("ZH_STREAM_PORT");
    }
};

QTEST_MAIN(StreamTest)
#include "StreamTest.moc"
