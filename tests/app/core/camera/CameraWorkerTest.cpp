#include "CC_Thread.h"

#include "ZHCameraControl.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>

// Receives what the worker tells the main window and notes the thread it
// arrived on.
class MainWindowDouble : public QObject
{
    Q_OBJECT
public:
    QString vendor, model;
    float exposure = -1, gain = -1;
    QList<QThread*> threads;
public slots:
    void setCameraInfo(QString v, QString m)
    {
        vendor = v;
        model = m;
        threads << QThread::currentThread();
    }
    void setExposureFields(float e, bool apply)
    {
        if (apply)
            exposure = e;
        threads << QThread::currentThread();
    }
    void setGainFields(float g, bool apply)
    {
        if (apply)
            gain = g;
        threads << QThread::currentThread();
    }
};

class CameraWorkerTest : public QObject
{
    Q_OBJECT
private slots:
    void rateText_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 over 1200") << 30 << qint64(1200) << "25";
        QTest::newRow("7 over 3000") << 7 << qint64(3000) << "2.33333";
        QTest::newRow("1001 over 1001") << 1001 << qint64(1001) << "1000";
        QTest::newRow("123457 over 1000") << 123457 << qint64(1000) << "123457";
        QTest::newRow("1234567 over 1000") << 1234567 << qint64(1000) << "1.23457e+06";
    }
    void rateText()
    {
        QFETCH(int, frames);
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(CC_Thread::rateText(frames, ms), text);
    }

    void streamsReportsTheRateAndStops()
    {
        MainWindowDouble window;
        CC_Thread worker;
        connect(&worker, &CC_Thread::sigCameraInfo, &window, &MainWindowDouble::setCameraInfo);
        connect(&worker, &CC_Thread::sigExposureFields, &window, &MainWindowDouble::setExposureFields);
        connect(&worker, &CC_Thread::sigGainFields, &window, &MainWindowDouble::setGainFields);
        // Every reading of the clock is 40 ms later: 25 frames per second.
        std::atomic<qint64> now{0};
        worker.clock = [&now] { return now += 40; };
        worker.setDecimation(true); // smaller frames keep the test quick
        QThread thread;
        worker.moveToThread(&thread);
        thread.start();

        QSignalSpy rates(&worker, &CC_Thread::sigRefreshRate);
        // Count the pictures and keep only the last (a spy would keep them all).
        int pictures = 0;
        QPixmap lastPicture;
        connect(&worker, &CC_Thread::sigFrameProcessed, this, [&](const QPixmap& p) {
            ++pictures;
            lastPicture = p;
        });
        worker.invokeInitializeCamera("***");
        worker.invokeStartCamera();
        QTRY_VERIFY_WITH_TIMEOUT(rates.count() >= 2, 60000);
        QCOMPARE(rates.at(0).at(0).toString(), QString("25"));
        QCOMPARE(rates.at(1).at(0).toString(), QString("25"));
        QVERIFY(pictures >= 1);
        QVERIFY(!lastPicture.isNull());
        QCOMPARE(lastPicture.width(), getImageWidth(worker.handle()));

        // The camera's information lines reach the main window on its thread.
        QTRY_COMPARE(window.threads.size(), 3);
        for (QThread* t : window.threads)
            QCOMPARE(t, QThread::currentThread());
        QVERIFY(!window.vendor.isEmpty());
        QVERIFY(!window.model.isEmpty());
        QVERIFY(window.exposure > 0);

        // A stop ends the running loop within one frame.
        worker.invokeStopStreaming();
        const qint64 atStop = now.load();
        QThread::msleep(300);
        const qint64 afterStop = now.load();
        QVERIFY2(afterStop - atStop <= 2 * 40, "the loop went on after the stop");

        // A snapshot is one frame of the running stream, fetched on the
        // worker's thread while no frame loop holds it.
        QSignalSpy snaps(&worker, &CC_Thread::sigSnapShot);
        int started = -1;
        QMetaObject::invokeMethod(
            &worker, [&] { started = startStream(worker.handle(), false, nullptr); },
            Qt::BlockingQueuedConnection);
        QCOMPARE(started, 0);
        worker.invokeGetStreamImage();
        QTRY_COMPARE_WITH_TIMEOUT(snaps.count(), 1, 10000);
        const QImage snap = snaps.at(0).at(0).value<QImage>();
        QCOMPARE(snap.format(), QImage::Format_Grayscale8);
        QCOMPARE(snap.width(), lastPicture.width());
        worker.invokeStopStreaming();

        QMetaObject::invokeMethod(&worker, [&worker] { closeCamera(worker.handle()); },
                                  Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

QTEST_MAIN(CameraWorkerTest)
#include "CameraWorkerTest.moc"
