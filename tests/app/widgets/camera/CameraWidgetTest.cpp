/*
 * Tests zoom steps, mouse pixel reporting and the crosshair, each on a fresh CameraWidget. The
 * zoom test writes the zoomFactor field directly and takes one step, while the other two need real
 * pixels from a shown or grabbed widget.
 */
#include "CameraWidget.h"

#include <QSignalSpy>
#include <QtTest>

class CameraWidgetTest : public QObject
{
    Q_OBJECT
private slots:
    void zoom_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<bool>("in");
        QTest::addColumn<double>("expected");
        // A step multiplies or divides by 1.25: 9 * 1.25 = 11.25 and 2 / 1.25 = 1.6. The upper
        // limit is tested before the step, so 9.99 may still pass 10, whereas 1.1 / 1.25 = 0.88 is
        // raised to 1.
        QTest::newRow("in from 9") << 9.0 << true << 11.25;
        QTest::newRow("in at 11.25 does nothing") << 11.25 << true << 11.25;
        QTest::newRow("in just below 10") << 9.99 << true << 12.4875;
        QTest::newRow("out from 1.1 stops at 1") << 1.1 << false << 1.0;
        QTest::newRow("out from 2") << 2.0 << false << 1.6;
        QTest::newRow("in from 1") << 1.0 << true << 1.25;
    }
    void zoom()
    {
        QFETCH(double, start);
        QFETCH(bool, in);
        QFETCH(double, expected);
        CameraWidget w;
        w.zoomFactor = start;
        if (in)
            w.zoomIn();
        else
            w.zoomOut();
        QVERIFY(qFuzzyCompare(w.zoomFactor, expected));
    }

    void mouseReportsThePixelUnderIt()
    {
        CameraWidget w;
        w.resize(200, 100);
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::black);
        image.setPixel(150, 30, qRgb(10, 200, 30));
        w.setPicture(QPixmap::fromImage(image));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy spy(&w, &CameraWidget::sigMouseCoords);
        QTest::mouseMove(&w, QPoint(150, 30));
        // The move may arrive later through the event loop, so this retries until the signal
        // comes.
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).value<QRgb>(), qRgb(10, 200, 30));
        QCOMPARE(spy.at(0).at(0).toPointF().toPoint(), QPoint(150, 30));
    }

    void crosshairIsDrawnOnlyWhenOn()
    {
        CameraWidget w;
        w.resize(101, 101);
        QPalette pal = w.palette();
        pal.setColor(QPalette::Window, Qt::black);
        pal.setColor(QPalette::Highlight, Qt::red);
        w.setPalette(pal);
        // Column 50 is the middle of 101, and row 10 is well off the horizontal middle.
        QCOMPARE(w.grab().toImage().pixelColor(50, 10), QColor(Qt::black));
        w.slotSetCrosshair(true);
        QVERIFY(w.crosshairVisible);
        QCOMPARE(w.grab().toImage().pixelColor(50, 10), QColor(Qt::red));
    }
};

QTEST_MAIN(CameraWidgetTest)
#include "CameraWidgetTest.moc"
