#pragma once
// curl as a REST client of the tests: started in the background, so that the
// calling (GUI) thread keeps serving the events a request waits for.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QtTest>

namespace zh::test {

// curl -s with args (method, URL, data ...), child of parent.
inline QProcess* startCurl(QObject* parent, const QStringList& args)
{
    auto* curl = new QProcess(parent);
    curl->start("curl", QStringList{"-s", "--max-time", "30"} + args);
    curl->waitForStarted();
    return curl;
}

// Waits for curl while events are processed; its output (empty when it did
// not end within timeoutMs).
inline QByteArray finishCurl(QProcess* curl, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (curl->state() != QProcess::NotRunning && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    const QByteArray out = curl->readAllStandardOutput();
    curl->deleteLater();
    return out;
}

// True when curl still runs after ms of event processing.
inline bool curlStillRunning(QProcess* curl, int ms)
{
    QTest::qWait(ms);
    return curl->state() != QProcess::NotRunning;
}

} // namespace zh::test
