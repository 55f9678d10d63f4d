// The 3D relief view: angle normalisation and change signals, zoom steps,
// the height levels, the display list built from them and what the widget
// renders, on a real (software) OpenGL context under Xvfb.
#include "MyGLWidget.h"

#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

namespace {

// A picture with a lightness gradient and a colour in every pixel.
QImage gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // The % applies to the product, so red stays within 100..255 and green within 60..255: at x =
    // 39 the product 156 wraps and red starts again at 100.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(100 + 4 * x % 156, 60 + 5 * y % 196, 200));
    return img;
}

// Counts the pixels that differ from the black background. The mask drops the alpha byte, because
// opaque black reads as 0xff000000 and would otherwise count as lit.
int litPixels(const QImage& frame)
{
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if ((frame.pixel(x, y) & 0xffffff) != 0)
                ++n;
    return n;
}

// Shows the widget, which creates its OpenGL context.
bool shown(MyGLWidget& w, int side)
{
    w.resize(side, side);
    w.show();
    // False when the window is not exposed before the timeout, so callers wrap this in QVERIFY
    // rather than grab frames from a window that never appeared.
    return QTest::qWaitForWindowExposed(&w);
}

} // namespace

class MyGLWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and data row. slotSetZoom zooms by the difference from the
    // shared value, so a leftover 4 would turn the next test's slotSetZoom(3) into one step out, 1
    // / 1.1, instead of 1.331.
    void cleanup()
    {
        // The zoom slider's value is shared by all instances.
        MyGLWidget w;
        w.slotSetZoom(0);
    }

    void startsEmpty()
    {
        MyGLWidget w;
        QVERIFY(w.currentImage().isNull());
        QVERIFY(!w.hasHeights());
        QCOMPARE(w.displayListName(), 0u);
        QCOMPARE(w.zoomFactor(), 1.0);
        QCOMPARE(w.zoomStepFactor(), 1.1);
        QCOMPARE(w.minimumSizeHint(), QSize(50, 50));
        QVERIFY(w.testAttribute(Qt::WA_NativeWindow));
        // Display lists exist only in the compatibility profile; a core profile context has no
        // glNewList.
        QCOMPARE(w.format().profile(), QSurfaceFormat::CompatibilityProfile);
    }

    // A full turn is 5760 units and the stored range is -5399..360, so 360 stays while 361 becomes
    // 361 - 5760 = -5399. The rows sit on both sides of these limits and of whole turns.
    void anglesAreNormalised_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("stored");
        QTest::newRow("-1") << -1 << -1;
        QTest::newRow("400") << 400 << -5360;
        QTest::newRow("5760") << 5760 << 0;
        QTest::newRow("360") << 360 << 360;
        QTest::newRow("361") << 361 << -5399;
        QTest::newRow("-5760") << -5760 << 0;
        QTest::newRow("-5761") << -5761 << -1;
        QTest::newRow("3 turns + 100") << 3 * 5760 + 100 << 100;
        QTest::newRow("lowest int") << INT_MIN << -128; // -(372827 turns + 128)
    }

    void anglesAreNormalised()
    {
        QFETCH(int, angle);
        QFETCH(int, stored);
        MyGLWidget w;
        QSignalSpy xs(&w, &MyGLWidget::xRotationChanged);
        QSignalSpy ys(&w, &MyGLWidget::yRotationChanged);
        QSignalSpy zs(&w, &MyGLWidget::zRotationChanged);
        w.setXRotation(angle);
        w.setYRotation(angle);
        w.setZRotation(angle);
        QCOMPARE(w.xRotation(), stored);
        QCOMPARE(w.yRotation(), stored);
        QCOMPARE(w.zRotation(), stored);
        QVERIFY(stored >= -5399 && stored <= 360);
        // A new widget starts at angle 0, so an input that normalises to 0, such as 5760, changes
        // nothing and must not emit.
        const int expected = stored != 0 ? 1 : 0;
        QCOMPARE(xs.count(), expected);
        QCOMPARE(ys.count(), expected);
        QCOMPARE(zs.count(), expected);
        if (expected)
            QCOMPARE(xs.at(0).at(0).toInt(), stored);
        // The stored value again, directly or as another turn of it.
        w.setXRotation(stored);
        // For a stored -5399 this passes 361, which normalises back to -5399, so the signal counts
        // below must stay as they were.
        w.setYRotation(stored + 5760);
        w.setZRotation(angle);
        QCOMPARE(xs.count() + ys.count() + zs.count(), 3 * expected);
    }

    void zoomFollowsTheSlider()
    {
        MyGLWidget w;
        w.slotSetZoom(3);
        // Each slider step multiplies the zoom by 1.1, so 3 steps give 1.1 * 1.1 * 1.1 = 1.331.
        QVERIFY(qAbs(w.zoomFactor() - 1.331) < 1e-12);
        w.slotSetZoom(1);
        QVERIFY(qAbs(w.zoomFactor() - 1.1) < 1e-12);
        QCOMPARE(MyGLWidget::lastZoomSliderValue(), 1);
        // Resets keep the slider's value.
        w.resetView();
        QCOMPARE(w.zoomFactor(), 1.0);
        QCOMPARE(MyGLWidget::lastZoomSliderValue(), 1);
        // The zoom follows the slider's movement, not its position: from the kept value 1 to -1 is
        // two steps down from the reset factor 1.0, hence 1 / (1.1 * 1.1) = 1 / 1.21.
        w.slotSetZoom(-1);
        QVERIFY(qAbs(w.zoomFactor() - 1 / 1.21) < 1e-12);
    }

    void wheelZoomsAndReportsTheDelta()
    {
        MyGLWidget w;
        QSignalSpy wheel(&w, &MyGLWidget::sigWheelEvent);
        // Sends the event synchronously, so its effect can be checked on return. The delta goes in
        // as the vertical angleDelta, where 120 is one notch of a usual wheel.
        auto send = [&](int delta) {
            QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&w, &e);
        };
        send(120);
        QVERIFY(qAbs(w.zoomFactor() - 1.1) < 1e-12);
        QCOMPARE(wheel.count(), 1);
        QCOMPARE(wheel.at(0).at(0).toInt(), 120);
        send(-120);
        send(-120);
        // One step in and two steps out leave one step out.
        QVERIFY(qAbs(w.zoomFactor() - 1 / 1.1) < 1e-12);
        QCOMPARE(wheel.at(2).at(0).toInt(), -120);
    }

    void mouseDragTurnsAndMoves()
    {
        MyGLWidget w;
        QSignalSpy ys(&w, &MyGLWidget::yRotationChanged);
        QSignalSpy zs(&w, &MyGLWidget::zRotationChanged);
        // A press sets the start point and one move ends the drag. As in real move events,
        // button() is NoButton and the held button is given only in buttons(). No release is sent;
        // the next press starts afresh.
        auto drag = [&](Qt::MouseButton button, QPoint from, QPoint to) {
            QMouseEvent p(QEvent::MouseButtonPress, from, button, button, Qt::NoModifier);
            QApplication::sendEvent(&w, &p);
            QMouseEvent m(QEvent::MouseMove, to, Qt::NoButton, button, Qt::NoModifier);
            QApplication::sendEvent(&w, &m);
        };
        drag(Qt::LeftButton, QPoint(10, 10), QPoint(13, 15)); // dx 3, dy 5
        // Each pixel turns by 8 units: the vertical 5 pixels turn about X by 40, the horizontal 3
        // about Y by 24.
        QCOMPARE(w.xRotation(), 40);
        QCOMPARE(w.yRotation(), 24);
        QCOMPARE(ys.count(), 1);
        drag(Qt::RightButton, QPoint(10, 10), QPoint(8, 10)); // dx -2
        QCOMPARE(w.zRotation(), -16);
        QCOMPARE(zs.count(), 1);
        QCOMPARE(w.xRotation(), 40);
        drag(Qt::MiddleButton, QPoint(10, 10), QPoint(14, 7));
        // Panning is 2 units per pixel, with y reversed because widget coordinates grow downwards:
        // dx 4 gives 8 and dy -3 gives 6.
        QCOMPARE(w.panXValue(), 8.0);
        QCOMPARE(w.panYValue(), 6.0);
    }

    void heightLevelsHoldLightnessTimesTheFactor()
    {
        MyGLWidget w;
        QVERIFY(shown(w, 200));
        const QImage img = gradient(5, 4);
        w.setImage(img);
        w.initVertexes();
        QVERIFY(w.hasHeights());
        // Level n scales the lightness by n + 1, so these check the factors 1, 5 and 10.
        for (int level : {0, 4, 9}) {
            const int* h = w.heights(level);
            QVERIFY(h);
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 4; ++j) {
                    // Each cell between four neighbouring pixels stores its own four corner
                    // heights, row by row. A 5 x 4 picture has 4 cells in each of 3 rows; the last
                    // cell, i = 2 and j = 3, starts at 4 * (8 + 3) = 44 and ends at 47.
                    const int at = 4 * (4 * i + j);
                    // Corner order within a cell: upper left, upper right, lower left, lower
                    // right.
                    const QPoint px[4] = {{j, i}, {j + 1, i}, {j, i + 1}, {j + 1, i + 1}};
                    for (int n = 0; n < 4; ++n)
                        QCOMPARE(h[at + n], (level + 1) * QColor(img.pixel(px[n])).lightness());
                }
            }
        }
        QCOMPARE(w.stripCount(), 3);
        QCOMPARE(w.vertexCount(), qint64(3 * 4 * 4));
        const unsigned int first = w.displayListName();
        QVERIFY(first != 0);

        // The adjustment counts from 1 and the level index from 0, so 10 selects index 9. The
        // strip count does not change, as only the heights differ.
        w.setHeightAdjust(10);
        QCOMPARE(w.heightLevelIndex(), 9);
        QVERIFY(w.displayListName() != 0);
        QCOMPARE(w.stripCount(), 3);
        // resetView leaves the relief, clearModel removes it.
        w.resetView();
        QCOMPARE(w.heightLevelIndex(), 0);
        QVERIFY(w.hasHeights());
        w.clearModel();
        QVERIFY(!w.hasHeights());
        QVERIFY(w.currentImage().isNull());
        QCOMPARE(w.displayListName(), 0u);
    }

    void oneRowOrColumnGivesAnEmptyList_data()
    {
        // Cells need two pixels in both directions. One column of 32 pixels has 31 pairs of rows
        // but no cell across, so it must count no strips either.
        QTest::addColumn<QSize>("size");
        QTest::newRow("one row") << QSize(32, 1);
        QTest::newRow("one column") << QSize(1, 32);
        QTest::newRow("one pixel") << QSize(1, 1);
    }

    void oneRowOrColumnGivesAnEmptyList()
    {
        QFETCH(QSize, size);
        MyGLWidget w;
        QVERIFY(shown(w, 200));
        w.setImage(gradient(size.width(), size.height()));
        w.initVertexes();
        QCOMPARE(w.stripCount(), 0);
        QCOMPARE(w.vertexCount(), qint64(0));
        QCOMPARE(litPixels(w.grabFramebuffer()), 0);
    }

    void imageTooLargeGivesAnEmptyModel()
    {
        MyGLWidget w;
        QVERIFY(shown(w, 100));
        // A valid model comes first, so the checks after the oversized picture also prove that the
        // old relief is gone.
        w.setImage(gradient(8, 8));
        w.initVertexes();
        QVERIFY(w.hasHeights());
        // 32768 x 16400 one-bit pixels: more heights than an int array holds.
        QImage huge(32768, 16400, QImage::Format_Mono);
        // The picture takes about 64 MiB even at one bit per pixel. Its 32767 * 16399 cells with 4
        // heights each make 2149384132 values, just above INT_MAX, 2147483647.
        QVERIFY(!huge.isNull());
        w.setImage(huge);
        // Must be registered before initVertexes() emits the warning; the test also fails if the
        // warning does not come.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("too large for the height buffers"));
        w.initVertexes();
        QVERIFY(!w.hasHeights());
        QCOMPARE(w.displayListName(), 0u);
        QCOMPARE(w.stripCount(), 0);
        QCOMPARE(litPixels(w.grabFramebuffer()), 0);
    }

    void reliefIsDrawnUntilCleared()
    {
        MyGLWidget w;
        QVERIFY(shown(w, 200));
        QCOMPARE(litPixels(w.grabFramebuffer()), 0);
        w.setImage(gradient(32, 32));
        w.initVertexes();
        // This local hides the helper shown() for the rest of the function.
        const QImage shown = w.grabFramebuffer();
        QVERIFY2(litPixels(shown) > 50, qPrintable(QString::number(litPixels(shown))));
        // Turned and zoomed, the same list is replayed.
        w.setXRotation(-800);
        w.slotSetZoom(4);
        QVERIFY(litPixels(w.grabFramebuffer()) > 50);
        w.clearModel();
        QCOMPARE(litPixels(w.grabFramebuffer()), 0);
    }

    void reliefBuiltBeforeTheFirstShowIsCompiledWhenShown()
    {
        MyGLWidget w;
        w.setImage(gradient(32, 32));
        w.initVertexes();
        QVERIFY(w.hasHeights());
        // Without a context no list can be compiled, so only the heights exist yet. The first show
        // has to build the list from them.
        QCOMPARE(w.displayListName(), 0u);
        QVERIFY(shown(w, 200));
        QVERIFY(litPixels(w.grabFramebuffer()) > 50);
        QCOMPARE(w.stripCount(), 31);
    }
};

// Supplies a main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MyGLWidgetTest)
#include "MyGLWidgetTest.moc"
