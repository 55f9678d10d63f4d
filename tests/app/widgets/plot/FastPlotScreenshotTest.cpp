// One reference picture of the grey-value histogram plot on a real X
// display: a histogram with both range markers (values, extremes and the
// shaded power integral on the first), a channel line and the crosshair.
// The picture is written to $ZH_TEST_OUTPUT_DIR for review; the test checks
// that the display shows what the back buffer and the overlays drew.
#include "FastPlotFixtures.h"

#include "cRangeMarker.h"
#include "cTraces.h"
#include "talFastPlot.h"

#include <QDir>
#include <QScreen>
#include <QtTest>

using namespace fastplot;

class FastPlotScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void referencePicture()
    {
        cTraces traces;
        traces.addTrace(1, histogramTrace(), false, false);
        cRangeMarker* a = traces.rangeMarker(0);
        a->setRange(60, 180);
        a->setShowPowerIntegral(true);
        a->setShowMarkerValues(true);
        a->setShowMaxAndMin(true);
        traces.rangeMarker(1)->setRange(200, 240);
        traces.slotRangeUpdated(2);
        a->updateMarkers();

        talFastPlot plot(&traces, false);
        plot.resize(800, 420);
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        plot.findData();
        plot.setChannels("1500");
        plot.setShowCrosshairs(true);
        const talFastPlot::Layout l = plot.layout();
        moveMouse(&plot, QPoint(int(l.left + 0.3 * (l.right - l.left)), int(l.top + 80)));
        QTest::qWait(50);

        const QImage shown = plot.grab().toImage();
        const QImage again = plot.grab().toImage();
        QCOMPARE(shown, again);
        // The screen shows the plot as grabbed.
        QScreen* screen = plot.screen();
        const QImage onScreen = screen->grabWindow(plot.winId()).toImage().convertToFormat(shown.format());
        QCOMPARE(onScreen.size(), shown.size());
        QCOMPARE(QColor(onScreen.pixel(l.frame.left() + 5, l.frame.center().y())),
                 QColor(shown.pixel(l.frame.left() + 5, l.frame.center().y())));
        QVERIFY(count(onScreen, l.frame, Qt::green, 0) > 50);

        const QString dir = qEnvironmentVariable("ZH_TEST_OUTPUT_DIR", QDir::currentPath());
        QVERIFY(QDir().mkpath(dir));
        const QString file = QDir(dir).filePath("fastplot_reference.png");
        QVERIFY(shown.save(file));
        qInfo("reference picture: %s", qPrintable(file));
    }
};

QTEST_MAIN(FastPlotScreenshotTest)
#include "FastPlotScreenshotTest.moc"
