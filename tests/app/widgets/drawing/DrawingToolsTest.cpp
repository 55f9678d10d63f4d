/*
 * Drives the drawing tools of snapshotView with simulated mouse and key events and checks two
 * things separately: the drawings the scene stores, and the copies it currently shows. Each test
 * builds its own view, picks a tool through drawMode, drags or clicks, then compares drawings()
 * with the items in the scene. setOverlay switches the shown copies on and off without touching
 * the stored drawings, so many checks are repeated in both states. The crop rectangle is also
 * tested by itself, without a view.
 */
#include "GraphicsCircleItem.h"
#include "GraphicsLineItem.h"
#include "RoiCrop.h"
#include "ViewTestSupport.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QInputDialog>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

using namespace viewtest;

namespace {

// Answers the text tool's dialog once it is open.
void answerTextDialog(std::function<void(QInputDialog*)> answer)
{
    // The zero timer fires only when an event loop runs, which the modal dialog provides while it
    // blocks the caller. The answer must therefore be queued before the mouse event that opens the
    // dialog.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->labelText(), QString("Enter text"));
        answer(dialog);
    });
}

// A Qt message handler is a plain function pointer and cannot capture a local list, so the
// messages are gathered here. Clear it before installing captureLog.
QStringList g_log;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_log << text;
}

// Returns the stored geometry of the single drawing of a kind. With none or several it returns a
// rectangle of -1 values that matches no expected one, so the caller's comparison fails. The cast
// is unchecked: pass only kinds stored as rectangle items.
QRectF storedRect(snapshotView& view, gShape kind)
{
    const QList<QGraphicsItem*> stored = view.imageScene()->drawings().values(kind);
    if (stored.size() != 1)
        return QRectF(-1, -1, -1, -1);
    return static_cast<QGraphicsRectItem*>(stored.first())->rect();
}

} // namespace

class DrawingToolsTest : public QObject
{
    Q_OBJECT
private slots:
    void lineCarriesItsLengthInPixels();
    void shapesKeepTheSizeAsDrawn();
    void previewsFollowTheItemsShown();
    void liveRegionOfInterestNeedsCtrl();
    void deleteRemovesTheClickedDrawing();
    void deleteAfterTheClickedCopyWasHidden();
    void textToolAddsOnlyAnEnteredText();
    void cropRoundsTheWidthAndIgnoresTheDirection_data();
    void cropRoundsTheWidthAndIgnoresTheDirection();
    void markersShowWhileItemsAreHidden();
};

void DrawingToolsTest::lineCarriesItsLengthInPixels()
{
    auto view = shownView();
    QVERIFY(view);
    view->setOverlay(true);
    view->drawMode = shapeLine;
    // The drag spans 3 pixels across and 4 down, so the length is sqrt(9 + 16) = 5, shown with
    // three decimals.
    drag(*view, QPoint(10, 10), QPoint(13, 14));
    const QList<QGraphicsItem*> lines = view->imageScene()->drawings().values(shapeLine);
    QCOMPARE(lines.size(), 1);
    auto* line = dynamic_cast<GraphicsLineItem*>(lines.first());
    QVERIFY(line);
    QCOMPARE(line->toolTip(), QString("5.000 px"));
    QCOMPARE(line->line(), QLineF(10, 10, 13, 14));
    QCOMPARE(line->pen().width(), 2);
    QCOMPARE(line->pen().color(), QColor(Qt::yellow));
    // Shown: the line with its length beside it, and nothing left from the
    // drag.
    const QList<QGraphicsLineItem*> shown = sceneItems<QGraphicsLineItem>(*view);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first()->line(), QLineF(10, 10, 13, 14));
    const QList<QGraphicsItem*> labels = shown.first()->childItems();
    QCOMPARE(labels.size(), 1);
    auto* label = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(labels.first());
    QVERIFY(label);
    QCOMPARE(label->text(), QString("5.000 px"));
    // items() also lists children, so the line and its label make two; a leftover preview would
    // raise the count.
    QCOMPARE(view->imageScene()->items().size(), 2);
    // Hidden and shown again, the label comes back with its line.
    view->setOverlay(false);
    QVERIFY(view->imageScene()->items().isEmpty());
    view->setOverlay(true);
    QCOMPARE(sceneItems<QGraphicsSimpleTextItem>(*view).size(), 1);
}

void DrawingToolsTest::shapesKeepTheSizeAsDrawn()
{
    auto view = shownView();
    QVERIFY(view);
    view->setOverlay(true);
    view->drawMode = shapeRectangle;
    drag(*view, QPoint(80, 70), QPoint(30, 40));
    // The rectangle starts at the press point and is not normalized: 30 - 80 = -50 and 40 - 70 =
    // -30. Code that reads stored rectangles has to cope with negative sizes.
    QCOMPARE(storedRect(*view, shapeRectangle), QRectF(80, 70, -50, -30));
    // The copy is shown as drawn; the preview of the drag is gone.
    const QList<QGraphicsRectItem*> shown = sceneItems<QGraphicsRectItem>(*view);
    QCOMPARE(shown.size(), 1);
    for (QGraphicsRectItem* r : shown)
        QCOMPARE(r->rect(), QRectF(80, 70, -50, -30));

    view->drawMode = shapeCircle;
    drag(*view, QPoint(50, 50), QPoint(20, 60));
    const QList<QGraphicsItem*> circles = view->imageScene()->drawings().values(shapeCircle);
    QCOMPARE(circles.size(), 1);
    // Same rule for circles, here with mixed signs: 20 - 50 = -30 and 60 - 50 = 10.
    QCOMPARE(static_cast<QGraphicsEllipseItem*>(circles.first())->rect(), QRectF(50, 50, -30, 10));

    view->drawMode = shapeScribble;
    press(*view, QPoint(5, 5));
    move(*view, QPoint(9, 7));
    move(*view, QPoint(12, 15));
    release(*view, QPoint(20, 18));
    const QList<QGraphicsItem*> paths = view->imageScene()->drawings().values(shapeScribble);
    QCOMPARE(paths.size(), 1);
    const QPainterPath path = static_cast<QGraphicsPathItem*>(paths.first())->path();
    // The press, both moves and the release each give one path element, so element 3 is the
    // release point.
    QCOMPARE(path.elementCount(), 4);
    QCOMPARE(QPointF(path.elementAt(0)), QPointF(5, 5));
    QCOMPARE(QPointF(path.elementAt(3)), QPointF(20, 18));
}

void DrawingToolsTest::previewsFollowTheItemsShown()
{
    auto view = shownView();
    QVERIFY(view);
    QVERIFY(!view->imageScene()->itemsShown());
    view->drawMode = shapeRectangle;
    press(*view, QPoint(20, 20));
    move(*view, QPoint(60, 50));
    // repaint() paints at once instead of queueing, so a preview created during painting would
    // already be in the scene for the next check.
    view->viewport()->repaint();
    QVERIFY(view->imageScene()->items().isEmpty());
    release(*view, QPoint(60, 50));
    QVERIFY(view->imageScene()->items().isEmpty());
    // Drawing while items are hidden still stores the shape; it merely stays out of the scene
    // until the overlay is switched on.
    QCOMPARE(storedRect(*view, shapeRectangle), QRectF(20, 20, 40, 30));
    view->setOverlay(true);
    QCOMPARE(sceneItems<QGraphicsRectItem>(*view).size(), 1);
    view->setOverlay(false);

    // The region of interest is previewed and shown while the items are
    // hidden.
    view->drawMode = shapeROI;
    press(*view, QPoint(30, 30));
    move(*view, QPoint(70, 60));
    view->viewport()->repaint();
    QList<QGraphicsRectItem*> shown = sceneItems<QGraphicsRectItem>(*view);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first()->rect(), QRectF(30, 30, 40, 30));
    QCOMPARE(shown.first()->pen().style(), Qt::DashLine);
    // Repainting without a change keeps the same preview.
    QGraphicsRectItem* preview = shown.first();
    view->viewport()->repaint();
    // This compares pointers, not geometry: a preview deleted and rebuilt with the same rectangle
    // would fail.
    QCOMPARE(sceneItems<QGraphicsRectItem>(*view), QList<QGraphicsRectItem*>{preview});
    release(*view, QPoint(75, 65));
    // The release lies beyond the last move, and the stored size follows the release: 75 - 30 = 45
    // and 65 - 30 = 35, not the previewed 40 by 30.
    QCOMPARE(storedRect(*view, shapeROI), QRectF(30, 30, 45, 35));
    QCOMPARE(view->drawMode, int(shapeROI)); // a still view keeps the tool
    shown = sceneItems<QGraphicsRectItem>(*view);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first()->rect(), QRectF(30, 30, 45, 35));

    // A new region replaces the old one, its preview included.
    press(*view, QPoint(100, 100));
    // The press alone drops the old region, before any move or release.
    QCOMPARE(view->imageScene()->drawings().count(shapeROI), 0);
    for (QGraphicsRectItem* r : sceneItems<QGraphicsRectItem>(*view))
        QVERIFY(r->rect() != QRectF(30, 30, 45, 35));
    move(*view, QPoint(120, 110));
    view->viewport()->repaint();
    shown = sceneItems<QGraphicsRectItem>(*view);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first()->rect(), QRectF(100, 100, 20, 10));
    release(*view, QPoint(120, 110));
    QCOMPARE(storedRect(*view, shapeROI), QRectF(100, 100, 20, 10));
}

void DrawingToolsTest::liveRegionOfInterestNeedsCtrl()
{
    auto view = shownView("cameraSnapShotView", false, true);
    QVERIFY(view);
    view->setImage(gradientImage(200, 150), true);
    QVERIFY(view->keepView);
    QStringList events;
    connect(view.get(), &snapshotView::sigRemoveROI, [&] {
        // Logs how many regions are still stored at the moment of the signal, so the order of
        // removal and notification can be checked.
        events << QString("remove %1").arg(view->imageScene()->drawings().count(shapeROI));
    });
    connect(view.get(), &snapshotView::sigClickedOnImage, [&](QPointF p) {
        events << QString("clicked %1,%2").arg(p.x()).arg(p.y());
    });

    view->drawMode = shapeROI;
    // In this view the tool alone is not enough: without Ctrl the drag neither stores a region nor
    // emits either signal.
    drag(*view, QPoint(10, 10), QPoint(50, 40));
    QVERIFY(view->imageScene()->drawings().isEmpty());
    QVERIFY(events.isEmpty());

    view->drawMode = shapeNone;
    // With Ctrl the region is drawn although no tool is selected, and drawMode stays unchanged.
    // Press and release each report a click, and no removal is signalled as there was no earlier
    // region.
    drag(*view, QPoint(10, 10), QPoint(50, 40), Qt::ControlModifier);
    QCOMPARE(storedRect(*view, shapeROI), QRectF(10, 10, 40, 30));
    QCOMPARE(view->drawMode, int(shapeNone));
    QCOMPARE(events, QStringList({"clicked 10,10", "clicked 50,40"}));
    QCOMPARE(sceneItems<QGraphicsRectItem>(*view).size(), 1); // the region, items hidden

    events.clear();
    press(*view, QPoint(60, 60), Qt::ControlModifier);
    // "remove 0" shows that the old region has already left the drawings when the signal is
    // emitted, and that the signal comes before the click.
    QCOMPARE(events, QStringList({"remove 0", "clicked 60,60"}));
    move(*view, QPoint(90, 80));
    view->viewport()->repaint();
    release(*view, QPoint(90, 80));
    QCOMPARE(storedRect(*view, shapeROI), QRectF(60, 60, 30, 20));
    QCOMPARE(view->roiStartPoint(), QPointF(60, 60));

    // Live frames keep the region.
    view->setImage(gradientImage(200, 150), true);
    QCOMPARE(storedRect(*view, shapeROI), QRectF(60, 60, 30, 20));
}

void DrawingToolsTest::deleteRemovesTheClickedDrawing()
{
    auto view = shownView();
    QVERIFY(view);
    view->setOverlay(true);
    view->drawMode = shapeRectangle;
    drag(*view, QPoint(20, 20), QPoint(60, 50));
    view->drawMode = shapeCircle;
    drag(*view, QPoint(100, 100), QPoint(130, 130));
    QCOMPARE(view->imageScene()->drawings().size(), 2);

    // With no tool active a press selects instead of drawing. The point (40, 35) is the centre of
    // the rectangle from (20, 20) to (60, 50).
    view->drawMode = shapeNone;
    press(*view, QPoint(40, 35));
    release(*view, QPoint(40, 35));
    QVERIFY(view->selectedDrawing());
    QVERIFY(view->selectedDrawing()->isSelected());
    view->setOverlay(false);
    key(*view, Qt::Key_A); // other keys do nothing
    QVERIFY(!view->imageScene()->itemsShown());
    // The selection made before hiding still leads Delete to the stored rectangle. Delete also
    // switches the items on again, which the next check relies on.
    key(*view, Qt::Key_Delete);
    QVERIFY(view->imageScene()->itemsShown());
    QCOMPARE(view->imageScene()->drawings().count(shapeRectangle), 0);
    QCOMPARE(view->imageScene()->drawings().count(shapeCircle), 1);
    QVERIFY(sceneItems<QGraphicsRectItem>(*view).isEmpty());
    QCOMPARE(sceneItems<QGraphicsEllipseItem>(*view).size(), 1);
    QVERIFY(!view->selectedDrawing());

    // A press on empty image deselects; Delete then removes nothing.
    press(*view, QPoint(115, 115));
    release(*view, QPoint(115, 115));
    press(*view, QPoint(180, 10));
    release(*view, QPoint(180, 10));
    key(*view, Qt::Key_Delete);
    QCOMPARE(view->imageScene()->drawings().count(shapeCircle), 1);
}

void DrawingToolsTest::deleteAfterTheClickedCopyWasHidden()
{
    // The item under the press is a copy of a cladding circle; hiding the
    // items deletes that copy before Delete is pressed.
    auto view = shownView();
    QVERIFY(view);
    const ZH_Cladding cladding = claddingAt(100, 75, 60);
    view->addCladding(cladding);
    view->setOverlay(true);
    press(*view, QPoint(100, 75));
    release(*view, QPoint(100, 75));
    QVERIFY(view->selectedDrawing());
    view->setOverlay(false);
    g_log.clear();
    // The handler is process-wide, so it is installed just around the key press and the previous
    // one is put back before any check can leave the test.
    QtMessageHandler previous = qInstallMessageHandler(captureLog);
    key(*view, Qt::Key_Delete);
    qInstallMessageHandler(previous);
    // The deleted copy is no longer taken for the selected item.
    QCOMPARE(g_log, QStringList{"keyPressEvent QGraphicsItem(0)"});
    // The cladding stays stored, and one circle is visible because Delete shows the items again.
    QCOMPARE(view->imageScene()->overlays().count(shapeCladding), 1);
    QCOMPARE(sceneItems<QGraphicsEllipseItem>(*view).size(), 1);
}

void DrawingToolsTest::textToolAddsOnlyAnEnteredText()
{
    auto view = shownView();
    QVERIFY(view);
    view->drawMode = shapeText;
    QSignalSpy drawn(view.get(), SIGNAL(sigDrawOverlay(bool)));

    // Two ways to end up without text: cancelling after typing, and accepting an empty entry.
    // Neither may store an item or emit sigDrawOverlay.
    answerTextDialog([](QInputDialog* dialog) {
        dialog->setTextValue("ignored");
        dialog->reject();
    });
    press(*view, QPoint(40, 30));
    release(*view, QPoint(40, 30));
    answerTextDialog([](QInputDialog* dialog) {
        dialog->setTextValue(QString());
        dialog->accept();
    });
    press(*view, QPoint(40, 30));
    release(*view, QPoint(40, 30));
    QCOMPARE(drawn.count(), 0);
    QVERIFY(view->imageScene()->drawings().isEmpty());

    answerTextDialog([](QInputDialog* dialog) {
        dialog->setTextValue("Chip at 3 o'clock");
        dialog->accept();
    });
    press(*view, QPoint(40, 30));
    release(*view, QPoint(40, 30));
    QCOMPARE(drawn.count(), 1);
    QCOMPARE(drawn.at(0).at(0).toBool(), true);
    const QList<QGraphicsItem*> texts = view->imageScene()->drawings().values(shapeText);
    QCOMPARE(texts.size(), 1);
    auto* text = static_cast<QGraphicsTextItem*>(texts.first());
    QCOMPARE(text->toPlainText(), QString("Chip at 3 o'clock"));
    // The text is placed at the clicked point, and its item is stored even though the items are
    // hidden.
    QCOMPARE(text->pos(), QPointF(40, 30));
    QCOMPARE(text->defaultTextColor(), QColor(Qt::yellow));
    QCOMPARE(text->font().pointSize(), 14);
    QVERIFY(view->imageScene()->items().isEmpty()); // items hidden
    view->setOverlay(true);
    QCOMPARE(sceneItems<QGraphicsTextItem>(*view).size(), 1);
}

void DrawingToolsTest::cropRoundsTheWidthAndIgnoresTheDirection_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<QRect>("expected");
    // Corners are cut to whole pixels before subtracting: x runs from 10 to 25, giving 15, which
    // is lowered to 12, the next multiple of 4. The height, 40 - 20 = 20, is not adjusted to a
    // multiple.
    QTest::newRow("down right") << QPointF(10.7, 20.2) << QPointF(25.2, 40.9) << QRect(10, 20, 12, 20);
    QTest::newRow("up left") << QPointF(25.2, 40.9) << QPointF(10.7, 20.2) << QRect(10, 20, 12, 20);
    // Shows that the corners are cut first: y gives 3 - 0 = 3, while cutting the difference 2.5
    // would give 2.
    QTest::newRow("multiple of 4") << QPointF(0.5, 0.5) << QPointF(16.9, 3.0) << QRect(0, 0, 16, 3);
    // A width of 3 falls to 0 while the height stays 4, so callers can receive an empty rectangle.
    QTest::newRow("narrower than 4") << QPointF(5, 5) << QPointF(8, 9) << QRect(5, 5, 0, 4);
}

void DrawingToolsTest::cropRoundsTheWidthAndIgnoresTheDirection()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(QRect, expected);
    QCOMPARE(roiCropRect(start, end), expected);
}

void DrawingToolsTest::markersShowWhileItemsAreHidden()
{
    auto view = shownView();
    QVERIFY(view);
    view->drawMode = shapeCladdingMarker;
    auto* marker = new QGraphicsRectItem(60, 35, 70, 70);
    marker->setPen(QPen(QBrush(Qt::yellow), 5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    view->addDrawItem(shapeCladdingMarker, marker);
    // The overlay was never switched on, yet the marker is in the scene.
    QCOMPARE(sceneItems<QGraphicsRectItem>(*view).size(), 1);
    view->drawMode = shapeNone;
    view->addDrawItem(shapeRectangle, new QGraphicsRectItem(0, 0, 5, 5));
    // The count stays at one because the plain rectangle is stored but not shown, unlike the
    // marker.
    QCOMPARE(sceneItems<QGraphicsRectItem>(*view).size(), 1);
    view->addDrawItem(shapeRectangle, nullptr);
    // The null item adds no entry: the two drawings are the marker and the rectangle.
    QCOMPARE(view->imageScene()->drawings().size(), 2);

    // A region drawn right to left crops the area it covers and ends the
    // tool; the stored region keeps its size as drawn.
    view->drawMode = shapeROI;
    drag(*view, QPoint(110, 60), QPoint(10, 20)); // right to left
    // The spy is created after the drag, so the one signal counted comes from slotCropImage.
    QSignalSpy cropped(view.get(), SIGNAL(sigNewImage(QImage)));
    view->slotCropImage();
    QCOMPARE(view->drawMode, int(shapeNone));
    QCOMPARE(cropped.count(), 1);
    const QImage part = cropped.at(0).at(0).value<QImage>();
    // The area runs from (10, 20) to (110, 60). Its width of 100 is already a multiple of 4, so
    // nothing is trimmed.
    QCOMPARE(part.size(), QSize(100, 40));
    // The first pixel must come from the top left of the covered area, not from the press point
    // (110, 60).
    QCOMPARE(part.pixel(0, 0), view->image().pixel(10, 20));
    QCOMPARE(storedRect(*view, shapeROI), QRectF(110, 60, -100, -40));
}

QTEST_MAIN(DrawingToolsTest)
#include "DrawingToolsTest.moc"
