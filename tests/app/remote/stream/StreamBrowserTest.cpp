/*
 * Serves a two-colour picture from a ServerThread over local HTTP, lets a headless Chromium load a
 * page that embeds that address as an image, and checks the colours in the browser's screenshot.
 * The server has to be listening before the page is written, because the page carries its port
 * number. Page and screenshot both lie in the current directory, and the browser gets their
 * absolute paths.
 */
#include "ServerThread.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

class StreamBrowserTest : public QObject
{
    Q_OBJECT
private slots:
    void aBrowserShowsTheServedPicture()
    {
        ServerThread server;
        server.port = 0;
        server.start();
        QTRY_VERIFY(server.listeningPort != 0);
        // A known pattern: left half red, right half blue.
        QImage pattern(200, 100, QImage::Format_RGB32);
        pattern.fill(Qt::blue);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                pattern.setPixel(x, y, qRgb(255, 0, 0));
        server.slotResultReady(0, QPixmap::fromImage(pattern));

        QFile page("stream.html");
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(QString("<html><body style=\"margin:0;background:#00ff00\">"
                           "<img src=\"http://127.0.0.1:%1/\" style=\"position:absolute;left:0;top:0\">"
                           "</body></html>")
                       .arg(server.listeningPort.loadRelaxed())
                       .toLatin1());
        page.close();

        QProcess browser;
        browser.setProcessChannelMode(QProcess::MergedChannels);
        // The window of 300 x 200 is larger than the 200 x 100 picture, so the shot also holds
        // page background, sampled below at (250, 150).
        browser.start("chromium-headless-shell",
                      {"--no-sandbox", "--disable-gpu", "--virtual-time-budget=1000", "--screenshot=" + QDir::currentPath() + "/shot.png",
                       "--window-size=300,200",
                       "file://" + QDir::currentPath() + "/stream.html"});
        QVERIFY2(browser.waitForStarted(5000), "chromium-headless-shell is not installed");
        QVERIFY(browser.waitForFinished(60000));
        QImage shot("shot.png");
        QVERIFY2(!shot.isNull(), browser.readAll().constData());
        // The first two samples lie in the middle of each half, far from the edge at x = 100 where
        // JPEG mixes the colours. The thresholds allow for the small shifts that JPEG causes
        // elsewhere.
        const QColor left = shot.pixelColor(50, 50);
        const QColor right = shot.pixelColor(150, 50);
        const QColor page2 = shot.pixelColor(250, 150);
        QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
        QVERIFY2(right.blue() > 200 && right.red() < 60, qPrintable(right.name()));
        QVERIFY2(page2.green() > 200, qPrintable(page2.name())); // outside the picture: the page
        server.quit();
        server.wait();
    }
};

QTEST_MAIN(StreamBrowserTest)
#include "StreamBrowserTest.moc"
