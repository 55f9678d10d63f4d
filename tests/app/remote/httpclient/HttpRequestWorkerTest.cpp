// The request worker against a loopback recorder: what goes on the wire for
// each layout, and how replies, errors and time-outs come back.

#include "HttpRecorder.h"
#include "HttpRequestWorker.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using zh::sim::agent::HttpRecorder;
using zh::sim::agent::RecordedReply;
using zh::sim::agent::RecordedRequest;

// Every test and data row gets a fresh recorder from init(), so requests() holds only what that
// test sent and entry 0 is its first request.
class HttpRequestWorkerTest : public QObject
{
    Q_OBJECT

private:
    // Null once cleanup() has run, and also after a test that deletes it early to free the port.
    HttpRecorder* m_recorder = nullptr;

    // Built anew on each call, because the port changes with each recorder; it needs a live one.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_recorder->port()); }

    // Sends one request and waits for its one report.
    bool exchange(HttpRequestWorker& worker, HttpRequestParams& params)
    {
        // The spy exists before the request goes out, so no report can be missed. The params are
        // passed by reference because sendRequest() may fill them in: tests read the layout and
        // the file name from them afterwards.
        QSignalSpy finished(&worker, &HttpRequestWorker::on_execution_finished);
        worker.sendRequest(params);
        if (!finished.wait(10000))
            return false;
        QTest::qWait(50); // a second report would arrive now
        return finished.count() == 1 && finished.at(0).at(0).value<HttpRequestWorker*>() == &worker;
    }

    static QByteArray boundaryOf(const RecordedRequest& request)
    {
        // The worker picks the boundary, so a test reads it back from the header to build the text
        // it expects. Any other content type gives an empty result.
        const QByteArray type = request.header("content-type");
        const QByteArray prefix = "multipart/form-data; boundary=";
        return type.startsWith(prefix) ? type.mid(prefix.size()) : QByteArray();
    }

private slots:
    void init()
    {
        m_recorder = new HttpRecorder(this);
        QVERIFY(m_recorder->listen(0));
    }

    void cleanup()
    {
        // Deleting null does nothing, so this also works after a test that removed the recorder
        // itself.
        delete m_recorder;
        m_recorder = nullptr;
    }

    void getWithoutVariablesHasNoQueryNoBodyAndJsonType()
    {
        m_recorder->setHandler([](const RecordedRequest&) { return RecordedReply{200, "application/json", "{\"a\": 1}"}; });
        HttpRequestWorker worker;
        HttpRequestParams params(base() + "/system/idn");
        QVERIFY(exchange(worker, params));
        // The test set no layout; after sending, params holds the one that was used.
        QCOMPARE(params.layout, HttpRequestLayout::Address);
        const QList<RecordedRequest> got = m_recorder->requests();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].method, QByteArray("GET"));
        QCOMPARE(got[0].target, QByteArray("/system/idn"));
        QVERIFY(got[0].body.isEmpty());
        QCOMPARE(got[0].header("content-type"), QByteArray("application/json"));
        QCOMPARE(worker.errorType, 0);
        QCOMPARE(worker.response, QByteArray("{\"a\": 1}"));
        QCOMPARE(worker.method, QString("GET"));
        QCOMPARE(worker.url, base() + "/system/idn");
    }

    void presetBodyGoesAsFormType_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::newRow("POST") << "POST";
        QTest::newRow("PUT") << "PUT";
        QTest::newRow("other verb") << "PATCH";
    }

    void presetBodyGoesAsFormType()
    {
        QFETCH(QString, verb);
        HttpRequestWorker worker;
        HttpRequestParams params(base() + "/olm/x", verb);
        // A preset body takes precedence over the variables: this pair must appear neither in the
        // target nor in the body.
        params.variables.insert("ignored", "1");
        params.requestBody = "{\n    \"steps\": -120\n}\n";
        QVERIFY(exchange(worker, params));
        const QList<RecordedRequest> got = m_recorder->requests();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].method, verb.toLatin1());
        QCOMPARE(got[0].target, QByteArray("/olm/x"));
        QCOMPARE(got[0].header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        // The body goes out byte for byte, line breaks included, although its type says it is a
        // form.
        QCOMPARE(got[0].body, params.requestBody);
        QCOMPARE(worker.method, verb);
    }

    void variablesArePairsInKeyOrder_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        // The same pairs travel in the query for the address layout and in the body for the
        // url-encoded one. A space becomes %20 in both, not a plus sign.
        QTest::newRow("address") << int(HttpRequestLayout::Address) << "GET"
                                 << QByteArray("/p?a=1&b=x%20y") << QByteArray() << QByteArray("application/json");
        QTest::newRow("url-encoded (chosen for PUT)") << int(HttpRequestLayout::NotSet) << "PUT" << QByteArray("/p")
                                      << QByteArray("a=1&b=x%20y") << QByteArray("application/x-www-form-urlencoded");
    }

    void variablesArePairsInKeyOrder()
    {
        QFETCH(int, layout);
        QFETCH(QString, verb);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        HttpRequestWorker worker;
        HttpRequestParams params(base() + "/p", verb);
        params.layout = HttpRequestLayout(layout);
        // Inserted in reverse, so the expected "a=1&b=x%20y" shows that the order comes from the
        // keys and not from insertion.
        params.variables.insert("b", "x y");
        params.variables.insert("a", "1");
        QVERIFY(exchange(worker, params));
        const QList<RecordedRequest> got = m_recorder->requests();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].target, target);
        QCOMPARE(got[0].body, body);
        QCOMPARE(got[0].header("content-type"), type);
    }

    void pairsKeepOnlyUnreservedCharacters()
    {
        HttpRequestWorker worker;
        HttpRequestParams params(base() + "/p", "POST");
        // Keys are encoded like values, or their & and = would be read as separators: & gives %26,
        // = gives %3D, and é gives its two UTF-8 bytes, %C3%A9. In the value, the dot, underscore,
        // hyphen and tilde stay, while / and + become %2F and %2B.
        params.variables.insert(QString::fromUtf8("k&=é"), "A-z.0_9~/+");
        QVERIFY(exchange(worker, params));
        QCOMPARE(m_recorder->requests().value(0).body, QByteArray("k%26%3D%C3%A9=A-z.0_9~%2F%2B"));
    }

    void multipartBodyIsTheGoldenText_data()
    {
        QTest::addColumn<bool>("withVariable");
        QTest::addColumn<QString>("mimeType");
        QTest::newRow("one file, no name, no type") << false << QString();
        QTest::newRow("a variable and a typed file") << true << QString("application/octet-stream");
    }

    void multipartBodyIsTheGoldenText()
    {
        QFETCH(bool, withVariable);
        QFETCH(QString, mimeType);
        QTemporaryDir dir;
        QFile file(dir.filePath("package.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because the data contains a zero byte, where a plain C string would
        // end. Together with the line break inside, it shows that the file is copied raw.
        file.write(QByteArray("ab\r\n\0cd", 7));
        // Flushes the bytes to disk before the worker opens the file by its path.
        file.close();
        HttpRequestWorker worker;
        HttpRequestParams params(base() + "/api/firmware/v1/upload", "POST");
        if (withVariable)
            params.variables.insert("note", QString::fromUtf8("grüß"));
        // The name for the request is left empty, so the worker takes "package.bin" from the path
        // and stores it in params, as the last check confirms.
        params.addFile("upload", file.fileName(), QString(), mimeType);
        QVERIFY(exchange(worker, params));
        const RecordedRequest got = m_recorder->requests().value(0);
        const QByteArray b = boundaryOf(got);
        QVERIFY(b.startsWith("__-----------------------"));
        QVERIFY(b.size() > 25);
        // Variables come before files, and each part ends with a line break. The closing delimiter
        // has two more dashes and nothing after it.
        QByteArray golden;
        if (withVariable)
            golden += "--" + b + "\r\nContent-Disposition: form-data; name=\"note\"\r\nContent-Type: text/plain\r\n\r\n"
                + QString::fromUtf8("grüß").toUtf8() + "\r\n";
        golden += "--" + b + "\r\nContent-Disposition: form-data; name=\"upload\"; fileName=\"package.bin\"\r\n";
        // Without a type the file part has no Content-Type line at all, rather than a default one.
        if (!mimeType.isEmpty())
            golden += "Content-Type: " + mimeType.toLatin1() + "\r\n";
        golden += "Content-Transfer-Encoding: binary\r\n\r\n" + QByteArray("ab\r\n\0cd", 7) + "\r\n--" + b + "--";
        QCOMPARE(got.body, golden);
        QCOMPARE(params.layout, HttpRequestLayout::Multipart);
        QCOMPARE(params.files[0].requestFileName, QString("package.bin"));
    }

    void unusableFilePartsAreLeftOut()
    {
        QTemporaryDir dir;
        HttpRequestWorker worker;
        HttpRequestParams params(base() + "/up", "POST");
        // A missing file, a folder and an empty field name are each dropped without stopping the
        // request. With no part left, the body is just the closing delimiter.
        params.addFile("upload", dir.filePath("missing.bin"));
        params.addFile("upload", dir.path()); // a folder
        params.addFile("", dir.filePath("missing.bin"));
        QVERIFY(exchange(worker, params));
        const RecordedRequest got = m_recorder->requests().value(0);
        QCOMPARE(got.body, "--" + boundaryOf(got) + "--");
    }

    void httpErrorSetsTypeAndTextWithEmptyResponse()
    {
        m_recorder->setHandler([](const RecordedRequest&) { return RecordedReply{404, "text/plain", "no such thing"}; });
        HttpRequestWorker worker;
        HttpRequestParams params(base() + "/nowhere");
        QVERIFY(exchange(worker, params));
        // A 404 arrives as Qt's network error value, not as the number 404, and the text the
        // server sent with it does not reach response.
        QCOMPARE(worker.errorType, int(QNetworkReply::ContentNotFoundError));
        QVERIFY(!worker.errorText.isEmpty());
        QVERIFY(worker.response.isEmpty());
        QCOMPARE(worker.url, base() + "/nowhere");

        // The next success clears the error.
        m_recorder->setHandler([](const RecordedRequest&) { return RecordedReply{200, "text/plain", "ok"}; });
        // The same worker and params are used again, so anything left over from the failure would
        // show here.
        QVERIFY(exchange(worker, params));
        QCOMPARE(worker.errorType, 0);
        QVERIFY(worker.errorText.isEmpty());
        QCOMPARE(worker.response, QByteArray("ok"));
    }

    void silentServerGivesACancelledReplyAfterTheTimeOut()
    {
        // The recorder still accepts and notes the request but does not answer, which leaves the
        // worker's own time-out to end it.
        m_recorder->setSilent(true);
        HttpRequestWorker worker;
        HttpRequestParams params(base() + "/olm/mscope/v1/state");
        QSignalSpy finished(&worker, &HttpRequestWorker::on_execution_finished);
        QElapsedTimer clock;
        clock.start();
        worker.sendRequest(params);
        // The limit has to lie above DefaultTimeoutMs, or the test would give up before the worker
        // does.
        QVERIFY(finished.wait(15000));
        // The 100 ms of slack allows for a timer that fires slightly early.
        QVERIFY(clock.elapsed() >= HttpRequestWorker::DefaultTimeoutMs - 100);
        // The time-out shows up as a cancelled operation and not as Qt's time-out error.
        QCOMPARE(worker.errorType, int(QNetworkReply::OperationCanceledError));
        QVERIFY(worker.response.isEmpty());
        QCOMPARE(m_recorder->requests().size(), 1); // it did arrive
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
    }

    void refusedConnectionIsReportedOnce()
    {
        // The port is read while the recorder still exists. Once it is deleted nothing listens
        // there, so the system refuses the connect at once.
        const quint16 port = m_recorder->port();
        delete m_recorder;
        m_recorder = nullptr;
        HttpRequestWorker worker;
        HttpRequestParams params(QStringLiteral("http://127.0.0.1:%1/x").arg(port), "PUT");
        params.requestBody = "{}";
        QVERIFY(exchange(worker, params));
        QCOMPARE(worker.errorType, int(QNetworkReply::ConnectionRefusedError));
        QCOMPARE(worker.method, QString("PUT"));
    }

    void eachReplyInFlightIsReportedWithItsOwnRequest()
    {
        // Echoes the target, so that each response tells which request it belongs to.
        m_recorder->setHandler([](const RecordedRequest& r) { return RecordedReply{200, "text/plain", r.target}; });
        HttpRequestWorker worker;
        QStringList seen;
        // The fields are copied inside the slot because the worker has one set of them for all its
        // replies; read after both reports, they would describe only the later one.
        connect(&worker, &HttpRequestWorker::on_execution_finished, this, [&](HttpRequestWorker* w) {
            seen << w->method + ' ' + w->url + ' ' + QString::fromLatin1(w->response);
        });
        HttpRequestParams first(base() + "/a");
        HttpRequestParams second(base() + "/b", "PUT");
        second.requestBody = "{}";
        // Both are sent before the event loop runs again, so the second starts while the first is
        // still open.
        worker.sendRequest(first);
        worker.sendRequest(second);
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 10000);
        QTest::qWait(50);
        QCOMPARE(seen.size(), 2);
        // The two replies may finish in either order.
        seen.sort();
        QCOMPARE(seen, QStringList({"GET " + base() + "/a /a", "PUT " + base() + "/b /b"}));
    }

    void encodeAttribute_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // A value made up of plain characters gives only the quoted form; a quote mark stays in
        // that form too, with a backslash before it.
        QTest::newRow("plain") << "report.pdf" << "name=\"report.pdf\"";
        QTest::newRow("quote") << "a\"b" << "name=\"a\\\"b\"";
        // An empty value gets the extended form as well, with nothing after the two apostrophes.
        QTest::newRow("empty") << "" << "name=\"\"; name*=utf-8''";
        // Characters that do not fit are dropped from the quoted form, and the extended form
        // carries the whole value in percent-encoded UTF-8. There the dot is encoded too, as %2E,
        // unlike in the url-encoded pairs.
        QTest::newRow("accented") << QString::fromUtf8("é.txt") << "name=\".txt\"; name*=utf-8''%C3%A9%2Etxt";
        QTest::newRow("slash") << "a/b" << "name=\"ab\"; name*=utf-8''a%2Fb";
        QTest::newRow("control") << "a\tb" << "name=\"ab\"; name*=utf-8''a%09b";
    }

    void encodeAttribute()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(HttpRequestWorker::encodeAttribute("name", value), expected);
    }
};

QTEST_MAIN(HttpRequestWorkerTest)
#include "HttpRequestWorkerTest.moc"
