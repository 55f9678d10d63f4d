/*
 * Exercises a scene that stores overlays and drawings by kind and shows them on request, mostly as
 * copies. The tests store items, switch the display with showItems, and compare the items in the
 * scene with the stored ones. Particles and SVG overlays are shown as the stored items themselves,
 * so hiding has to take those out alive while it deletes the copies. Hovers and drops are sent
 * straight to the scene, and the badge is checked in a rendered image, so no view is needed.
 */
#include "GraphicsCircleItem.h"
#include "GraphicsLineItem.h"
#include "GraphicsPixelItem.h"
#include "snapshotScene.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHelpEvent>
#include <QGraphicsSvgItem>
#include <QGraphicsTextItem>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrl>

namespace {

// The pen differs from the default one, so a copy that lost it can be told from its source. The
// item has no owner until it is given to a scene.
QGraphicsRectItem* rectItem(QRectF rect)
{
    auto* item = new QGraphicsRectItem(rect);
    item->setPen(QPen(Qt::yellow, 2));
    return item;
}

// The text of the tool tip the scene shows for a hover at a scene point.
QString hoverTip(snapshotScene& scene, QPointF scenePos)
{
    QGraphicsSceneHelpEvent event(QEvent::GraphicsSceneHelp);
    event.setScenePos(scenePos);
    // The screen position is the same for each hover; the tests choose what is hit through the
    // scene position alone.
    event.setScreenPos(QPoint(100, 100));
    // sendEvent returns after the scene has handled the event, so the tip can be read at once.
    QApplication::sendEvent(&scene, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

QImage renderScene(snapshotScene& scene)
{
    // The image has the size of the scene rectangle, so one scene unit is one pixel and badge
    // positions can be checked as pixel coordinates.
    QImage out(scene.sceneRect().size().toSize(), QImage::Format_RGB32);
    // Magenta has no green, so areas left unpainted are never mistaken for white text.
    out.fill(Qt::magenta);
    QPainter painter(&out);
    scene.render(&painter, QRectF(out.rect()), scene.sceneRect());
    return out;
}

// Leftmost column of a white (text) pixel inside the badge circle.
int leftmostWhite(const QImage& image)
{
    // Columns form the outer loop, so the first hit is the leftmost one. All three channels must
    // exceed 200, which skips the darker edge pixels of smoothed text. The result is -1 when there
    // is no such pixel.
    for (int x = 0; x < 50; ++x) {
        for (int y = 5; y < 45; ++y) {
            if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) > 200 && qBlue(image.pixel(x, y)) > 200)
                return x;
        }
    }
    return -1;
}

// The event only borrows the data; the caller deletes it afterwards.
void dropOnto(snapshotScene& scene, QMimeData* data)
{
    QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
    event.setMimeData(data);
    event.setProposedAction(Qt::CopyAction);
    QApplication::sendEvent(&scene, &event);
}

} // namespace

class SnapshotSceneTest : public QObject
{
    Q_OBJECT
private slots:
    void hiddenOverlayIsStoredAndShownLater();
    void displayCopiesFollowTheKindTable();
    void hideDeletesCopiesOnly();
    void toolTipsFollowTheHitOrder();
    void badgePlacesOneAndTwoDigits_data();
    void badgePlacesOneAndTwoDigits();
    void removeDrawingsRemovesEveryItemOfTheKind();
    void removeDrawingsLeavesForeignItemsAlive();
    void selectDrawingMakesTheClickedCopyTheStoredDrawing();
    void removeDrawingDeletesTheSelectedDrawing();
    void droppedFilesGiveOneImageEach();
};

// An overlay added while the display is off is stored without entering the scene, and appears once
// the items are shown.
void SnapshotSceneTest::hiddenOverlayIsStoredAndShownLater()
{
    snapshotScene scene;
    auto* circle = new GraphicsCircleItem(10, 10, 50, Qt::blue, 1);
    scene.addOverlay(shapeCladding, circle);
    QCOMPARE(scene.overlays().values(shapeCladding), QList<QGraphicsItem*>{circle});
    QVERIFY(scene.items().isEmpty());

    // Showing reports once, as a text that has to parse as a whole number; the value itself is not
    // checked.
    QSignalSpy refresh(&scene, SIGNAL(sigRefreshRate(QString)));
    scene.showItems(true);
    QCOMPARE(refresh.count(), 1);
    bool isNumber = false;
    refresh.at(0).at(0).toString().toInt(&isNumber);
    QVERIFY(isNumber);
    const QList<QGraphicsItem*> shown = scene.items();
    QCOMPARE(shown.size(), 1);
    // What appears is a plain ellipse with the same rectangle, not the stored circle.
    QVERIFY(shown.first() != circle);
    QCOMPARE(shown.first()->type(), int(QGraphicsEllipseItem::Type));
    QCOMPARE(static_cast<QGraphicsEllipseItem*>(shown.first())->rect(), circle->rect());
    QVERIFY(shown.first()->toolTip().isEmpty());

    // Shown already: the next overlay appears at once; a drawing kind given
    // as overlay does not.
    scene.addOverlay(shapeScratch, new GraphicsLineItem(QLineF(0, 0, 5, 5), Qt::green, 1));
    QCOMPARE(scene.items().size(), 2);
    scene.addOverlay(shapeROI, rectItem(QRectF(1, 1, 4, 4)));
    QCOMPARE(scene.items().size(), 2);
    // Showing again adds a second set of copies.
    scene.showItems(true);
    // Two overlays shown twice make four, so the earlier copies stay and the region given as an
    // overlay is still left out.
    QCOMPARE(scene.items().size(), 4);
}

// Stores one item of each kind in a mixed order and expects a fixed stacking order, whatever the
// order of storing.
void SnapshotSceneTest::displayCopiesFollowTheKindTable()
{
    snapshotScene scene;
    QSvgRenderer renderer(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                     "<rect width='5' height='5'/></svg>"));
    auto* particle = new GraphicsPixelItem({QPointF(3, 3), QPointF(6, 4)}, Qt::red, 1);
    auto* svg = new QGraphicsSvgItem;
    svg->setSharedRenderer(&renderer);
    // Stored in an order unlike the display order.
    scene.addDrawing(shapeText, new QGraphicsTextItem("note"));
    scene.addDrawing(shapeLine, new GraphicsLineItem(QLineF(1, 1, 9, 9), Qt::yellow, 2));
    scene.addDrawing(shapePolygon, new QGraphicsPolygonItem(QPolygonF({QPointF(0, 0), QPointF(5, 0), QPointF(0, 5)})));
    scene.addDrawing(shapeCircle, new QGraphicsEllipseItem(0, 0, 8, 8));
    scene.addDrawing(shapeROI, rectItem(QRectF(2, 2, 30, 30)));
    scene.addDrawing(shapeCladdingMarker, rectItem(QRectF(3, 3, 30, 30)));
    scene.addDrawing(shapeRectangle, rectItem(QRectF(4, 4, 30, 30)));
    QPainterPath path(QPointF(1, 1));
    path.lineTo(7, 9);
    scene.addDrawing(shapeScribble, new QGraphicsPathItem(path));
    scene.addOverlay(shapeSvg, svg);
    scene.addOverlay(shapeMiniZoom, rectItem(QRectF(5, 5, 20, 20)));
    scene.addOverlay(shapeScratch, new GraphicsLineItem(QLineF(0, 9, 9, 0), Qt::green, 1));
    scene.addOverlay(shapeZone, new GraphicsCircleItem(0, 0, 40, Qt::cyan, 1));
    scene.addOverlay(shapeCladding, new GraphicsCircleItem(5, 5, 30, Qt::blue, 1));
    scene.addOverlay(shapeParticle, particle);

    scene.showItems(true);
    const QList<QGraphicsItem*> shown = scene.items(Qt::AscendingOrder);
    // From lowest to highest: particle, cladding, zone, scratch, mini zoom and SVG from the
    // overlays, then scribble, rectangle, cladding marker, region of interest, circle, polygon,
    // line and text from the drawings.
    const QList<int> types = {QGraphicsItem::UserType,      QGraphicsEllipseItem::Type, QGraphicsEllipseItem::Type,
                              QGraphicsLineItem::Type,      QGraphicsRectItem::Type,    QGraphicsSvgItem::Type,
                              QGraphicsPathItem::Type,      QGraphicsRectItem::Type,    QGraphicsRectItem::Type,
                              QGraphicsRectItem::Type,      QGraphicsEllipseItem::Type, QGraphicsPolygonItem::Type,
                              QGraphicsLineItem::Type,      QGraphicsTextItem::Type};
    QCOMPARE(shown.size(), types.size());
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(shown.at(i)->type(), types.at(i));
    // Particles and the SVG overlay are the stored items; all else are copies.
    QCOMPARE(shown.at(0), static_cast<QGraphicsItem*>(particle));
    QCOMPARE(shown.at(5), static_cast<QGraphicsItem*>(svg));
    // Several kinds share an item type, so their different rectangles tell them apart: the origins
    // 4, 3 and 2 show rectangle, marker and region in that order.
    QCOMPARE(static_cast<QGraphicsEllipseItem*>(shown.at(1))->rect(), QRectF(5, 5, 30, 30));
    QCOMPARE(static_cast<QGraphicsRectItem*>(shown.at(7))->rect(), QRectF(4, 4, 30, 30));
    QCOMPARE(static_cast<QGraphicsRectItem*>(shown.at(8))->rect(), QRectF(3, 3, 30, 30));
    QCOMPARE(static_cast<QGraphicsRectItem*>(shown.at(9))->rect(), QRectF(2, 2, 30, 30));
    QCOMPARE(static_cast<QGraphicsRectItem*>(shown.at(9))->pen(), QPen(Qt::yellow, 2));
    QCOMPARE(static_cast<QGraphicsTextItem*>(shown.at(13))->toPlainText(), QString("note"));
    // Positions 0 and 5 are left out because the particle and the SVG item are the stored ones.
    for (int i = 1; i < shown.size(); ++i) {
        if (i != 5)
            QVERIFY(scene.isDisplayCopy(shown.at(i)));
    }

    // Within a kind the most recently stored lies lowest.
    snapshotScene two;
    auto* first = rectItem(QRectF(0, 0, 10, 10));
    auto* second = rectItem(QRectF(20, 20, 10, 10));
    two.addDrawing(shapeRectangle, first);
    two.addDrawing(shapeRectangle, second);
    two.showDrawings();
    const QList<QGraphicsItem*> order = two.items(Qt::AscendingOrder);
    QCOMPARE(order.size(), 2);
    QCOMPARE(static_cast<QGraphicsRectItem*>(order.at(0))->rect(), second->rect());
    QCOMPARE(static_cast<QGraphicsRectItem*>(order.at(1))->rect(), first->rect());
    // showDrawings puts the drawings in the scene without switching the display state on.
    QVERIFY(!two.itemsShown());
}

// Hiding empties the scene but may delete only what the scene itself copied.
void SnapshotSceneTest::hideDeletesCopiesOnly()
{
    snapshotScene scene;
    auto* particle = new GraphicsPixelItem({QPointF(3, 3)}, Qt::red, 1);
    auto* cladding = new GraphicsCircleItem(5, 5, 30, Qt::blue, 1);
    scene.addOverlay(shapeParticle, particle);
    scene.addOverlay(shapeCladding, cladding);
    // This item is never stored, so the scene does not own it once it has been taken out, and the
    // test deletes it.
    auto* foreign = new QGraphicsRectItem(0, 0, 3, 3);
    scene.showItems(true);
    scene.addItem(foreign);
    // The three are the particle itself, the copy of the cladding and the foreign item.
    QCOMPARE(scene.items().size(), 3);

    scene.showItems(false);
    QVERIFY(scene.items().isEmpty());
    QVERIFY(!scene.itemsShown());
    // Stored items and foreign items are alive and can be shown again.
    QCOMPARE(particle->scene(), static_cast<QGraphicsScene*>(nullptr));
    QCOMPARE(foreign->scene(), static_cast<QGraphicsScene*>(nullptr));
    QCOMPARE(scene.overlays().size(), 2);
    scene.showItems(true);
    // Only stored items return; the foreign one would have made three.
    QCOMPARE(scene.items().size(), 2);
    delete foreign;

    // The flag alone adds nothing.
    snapshotScene flagged;
    flagged.setItemsShown(true);
    QVERIFY(flagged.items().isEmpty());
    // With the flag set, an overlay is shown as soon as it is added, even though showItems was
    // never called.
    flagged.addOverlay(shapeCladding, new GraphicsCircleItem(0, 0, 10, Qt::blue, 1));
    QCOMPARE(flagged.items().size(), 1);
}

// Places the items so that their outlines cross, then hovers at the crossings to see which tip
// wins. Circles are hit on their ring, not inside it.
void SnapshotSceneTest::toolTipsFollowTheHitOrder()
{
    snapshotScene scene;
    auto* cladding = new GraphicsCircleItem(0, 0, 100, Qt::blue, 1); // centre (50, 50), radius 50
    cladding->setToolTip("cladding");
    auto* zone = new GraphicsCircleItem(20, 20, 60, Qt::cyan, 1); // radius 30: crosses x = 20 at y = 50
    zone->setToolTip("zone");
    // The line runs along x = 20 from y = 30 to 70 and so passes through the leftmost point of the
    // zone ring, (20, 50).
    auto* scratch = new GraphicsLineItem(QLineF(20, 30, 20, 70), Qt::green, 1);
    scratch->setToolTip("scratch");
    auto* particle = new GraphicsPixelItem({QPointF(75, 50), QPointF(85, 50), QPointF(85, 60)}, Qt::red, 1);
    particle->setToolTip("particle");
    // Stored in reverse of the hit order.
    scene.addOverlay(shapeCladding, cladding);
    scene.addOverlay(shapeZone, zone);
    scene.addOverlay(shapeParticle, particle);
    scene.addOverlay(shapeScratch, scratch);
    auto* line = new GraphicsLineItem(QLineF(40, 90, 60, 90), Qt::yellow, 2);
    line->setToolTip("5.000 px");
    scene.addDrawing(shapeLine, line);

    // Hidden: nothing happens.
    QCOMPARE(hoverTip(scene, QPointF(20, 50)), QString());
    scene.showItems(true);
    QCOMPARE(hoverTip(scene, QPointF(20, 50)), QString("scratch")); // also on the zone ring
    // This point is 40 from the common centre, clear of both rings with their radii of 30 and 50,
    // so only the drawn line can answer.
    QCOMPARE(hoverTip(scene, QPointF(50, 90)), QString("5.000 px"));
    // The point lies between two pixels of the particle and also on the zone ring, 30 from the
    // centre, so the particle has to be found by its outline and come before the zone.
    QCOMPARE(hoverTip(scene, QPointF(80, 50)), QString("particle"));
    // A second hover at the same place must show the tip again, not switch it off.
    QCOMPARE(hoverTip(scene, QPointF(80, 50)), QString("particle"));
    // 30 above the centre only the zone ring is met, and at (50, 0), 50 above it, only the
    // cladding ring.
    QCOMPARE(hoverTip(scene, QPointF(50, 20)), QString("zone"));
    QCOMPARE(hoverTip(scene, QPointF(50, 0)), QString("cladding"));
    // Inside the cladding, away from every line: the shown tip is hidden
    // (the toolkit lets it fade out).
    QVERIFY(QToolTip::isVisible());
    hoverTip(scene, QPointF(40, 40));
    // The tip does not vanish at once, so the check is repeated until it has gone.
    QTRY_VERIFY(!QToolTip::isVisible());

    // While the items are hidden a hover leaves a shown tip alone.
    QCOMPARE(hoverTip(scene, QPointF(50, 0)), QString("cladding"));
    scene.showItems(false);
    hoverTip(scene, QPointF(40, 40));
    // Half a second gives a tip that had been told to hide time to disappear; one that is still
    // visible was left alone.
    QTest::qWait(500);
    QCOMPARE(QToolTip::text(), QString("cladding"));
    QVERIFY(QToolTip::isVisible());
}

// The columns say where the text should begin: further left for two digits than for one, as the
// wider text starts earlier inside the same circle. The value -1 means that nothing white may
// appear.
void SnapshotSceneTest::badgePlacesOneAndTwoDigits_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstColumn");
    QTest::newRow("one digit") << 9 << 18;
    QTest::newRow("two digits") << 10 << 10;
    QTest::newRow("no badge") << 0 << -1;
}

void SnapshotSceneTest::badgePlacesOneAndTwoDigits()
{
    QFETCH(int, count);
    QFETCH(int, firstColumn);
    snapshotScene scene;
    QImage dark(120, 80, QImage::Format_RGB32);
    // Dark grey differs from both the black of the circle and the white of the text, so each can
    // be recognised by its pixels.
    dark.fill(QColor(60, 60, 60));
    scene.setImage(dark);
    scene.setSceneRect(0, 0, 120, 80);
    scene.itemCount = count;
    const QImage out = renderScene(scene);
    const int first = leftmostWhite(out);
    if (firstColumn < 0) {
        QCOMPARE(first, -1);
        // The untouched grey in the middle of the badge area shows that a count of 0 draws no
        // circle either.
        QCOMPARE(out.pixel(25, 25), QColor(60, 60, 60).rgb());
    } else {
        QCOMPARE(out.pixel(8, 25), QColor(Qt::black).rgb()); // inside the circle, left of the text
        // A glyph may start slightly right of its text position, hence three columns of tolerance.
        // The ranges 18 to 21 and 10 to 13 do not overlap, so the two placements cannot be
        // confused.
        QVERIFY2(first >= firstColumn && first <= firstColumn + 3, qPrintable(QString::number(first)));
    }

    // Without an image there is no foreground at all.
    snapshotScene empty;
    empty.setSceneRect(0, 0, 120, 80);
    // This count would draw a badge if there were an image, so the missing image alone has to
    // prevent it.
    empty.itemCount = 5;
    QCOMPARE(leftmostWhite(renderScene(empty)), -1);
}

// Removing a kind clears both the stored drawings and their displayed copies, and leaves other
// kinds alone.
void SnapshotSceneTest::removeDrawingsRemovesEveryItemOfTheKind()
{
    snapshotScene scene;
    for (int i = 0; i < 3; ++i)
        scene.addDrawing(shapeRectangle, rectItem(QRectF(10 * i, 5, 8, 8)));
    auto* circle = new QGraphicsEllipseItem(0, 0, 8, 8);
    scene.addDrawing(shapeCircle, circle);
    scene.showItems(true);
    // Three rectangles and one circle; after the removal only the copy of the circle is left.
    QCOMPARE(scene.items().size(), 4);

    scene.removeDrawings(shapeRectangle);
    QCOMPARE(scene.drawings().count(shapeRectangle), 0);
    QCOMPARE(scene.items().size(), 1);
    QCOMPARE(scene.items().first()->type(), int(QGraphicsEllipseItem::Type));
    QCOMPARE(scene.drawings().values(shapeCircle), QList<QGraphicsItem*>{circle});
    // Nothing of the kind: nothing happens.
    scene.removeDrawings(shapeRectangle);
    QCOMPARE(scene.items().size(), 1);
}

void SnapshotSceneTest::removeDrawingsLeavesForeignItemsAlive()
{
    // A preview of the view with the shape of the region of interest leaves
    // the scene but stays the view's to delete.
    snapshotScene scene;
    scene.addDrawing(shapeROI, rectItem(QRectF(5, 5, 40, 30)));
    scene.showItems(true);
    // The preview has the same rectangle as the stored region, so a search of the scene by shape
    // finds it as well as the copy.
    auto* preview = rectItem(QRectF(5, 5, 40, 30));
    scene.addItem(preview);
    scene.removeDrawings(shapeROI);
    QVERIFY(scene.items().isEmpty());
    QCOMPARE(preview->scene(), static_cast<QGraphicsScene*>(nullptr));
    delete preview;
}

// Selecting a displayed copy puts it in the place of the stored drawing it came from, so later
// changes act on the item the user clicked.
void SnapshotSceneTest::selectDrawingMakesTheClickedCopyTheStoredDrawing()
{
    snapshotScene scene;
    auto* stored = rectItem(QRectF(10, 10, 30, 20));
    auto* other = rectItem(QRectF(60, 10, 30, 20));
    scene.addDrawing(shapeRectangle, stored);
    scene.addDrawing(shapeRectangle, other);
    scene.showItems(true);
    QGraphicsItem* copy = nullptr;
    // The copies carry no link the test could use, so the right one is found by its rectangle.
    // Both shown items are rectangles, which makes the cast valid.
    for (QGraphicsItem* item : scene.items()) {
        if (static_cast<QGraphicsRectItem*>(item)->rect() == stored->rect())
            copy = item;
    }
    QVERIFY(copy);
    // Qt ignores setSelected on an item without this flag, so it has to be set before the
    // selection.
    copy->setFlag(QGraphicsItem::ItemIsSelectable);
    scene.selectDrawing(shapeRectangle, copy);
    QVERIFY(copy->isSelected());
    QVERIFY(scene.drawings().values(shapeRectangle).contains(copy));
    // The count stays at 2 because the copy replaces a drawing instead of being added. The stored
    // pointer is not used after this point.
    QCOMPARE(scene.drawings().count(shapeRectangle), 2);
    QVERIFY(!scene.isDisplayCopy(copy));

    // Hiding keeps the selected drawing (now stored); clicking nothing
    // deselects it.
    scene.showItems(false);
    // Hiding deletes display copies, so the item survives only because it now counts as stored.
    QVERIFY(scene.holdsItem(copy));
    scene.selectDrawing(shapeNone, nullptr);
    QVERIFY(!copy->isSelected());
}

void SnapshotSceneTest::removeDrawingDeletesTheSelectedDrawing()
{
    snapshotScene scene;
    auto* stored = rectItem(QRectF(10, 10, 30, 20));
    scene.addDrawing(shapeRectangle, stored);
    auto* unknown = rectItem(QRectF(0, 0, 1, 1));
    // A drawing the scene does not hold is refused and not deleted, so it remains for the test to
    // delete.
    QVERIFY(!scene.removeDrawing(shapeRectangle, unknown));
    QCOMPARE(scene.drawings().size(), 1);
    delete unknown;
    QVERIFY(scene.removeDrawing(shapeRectangle, stored));
    QVERIFY(scene.drawings().isEmpty());
    QVERIFY(!scene.holdsItem(stored));

    // removeOverlay only unlinks.
    auto* circle = new GraphicsCircleItem(0, 0, 10, Qt::blue, 1);
    scene.addOverlay(shapeMiniZoom, circle);
    // The same item is stored twice under one kind; a single removal takes out both entries and
    // returns 2.
    scene.addOverlay(shapeMiniZoom, circle);
    QCOMPARE(scene.removeOverlay(shapeMiniZoom, circle), 2);
    QVERIFY(scene.overlays().isEmpty());
    // The circle is still alive after the removal and belongs to the test again.
    delete circle;
}

void SnapshotSceneTest::droppedFilesGiveOneImageEach()
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.png");
    const QString second = dir.filePath("second.png");
    // The two pictures differ in size, which shows whether each signal carries the image that
    // belongs to its path.
    QImage a(7, 5, QImage::Format_RGB32);
    a.fill(Qt::red);
    QImage b(3, 9, QImage::Format_RGB32);
    b.fill(Qt::green);
    QVERIFY(a.save(first));
    QVERIFY(b.save(second));

    snapshotScene scene;
    QSignalSpy images(&scene, SIGNAL(sigSetImage(QImage, QString)));
    auto* files = new QMimeData;
    // The second file is listed first, so the signals have to follow the order of the list and not
    // that of the names.
    files->setUrls({QUrl::fromLocalFile(second), QUrl::fromLocalFile(first),
                    QUrl::fromLocalFile(dir.filePath("missing.png"))});
    dropOnto(scene, files);
    QCOMPARE(images.count(), 3);
    QCOMPARE(images.at(0).at(1).toString(), second);
    QCOMPARE(images.at(0).at(0).value<QImage>().size(), QSize(3, 9));
    QCOMPARE(images.at(1).at(1).toString(), first);
    QCOMPARE(images.at(1).at(0).value<QImage>().size(), QSize(7, 5));
    // A file that cannot be loaded still gives a signal, with a null image, so three paths make
    // three signals.
    QVERIFY(images.at(2).at(0).value<QImage>().isNull());
    delete files;

    // Data that holds an image directly gives one signal, with the accompanying text in the place
    // of the path.
    auto* picture = new QMimeData;
    picture->setImageData(a);
    picture->setText("pasted");
    dropOnto(scene, picture);
    QCOMPARE(images.count(), 4);
    QCOMPARE(images.at(3).at(1).toString(), QString("pasted"));
    QCOMPARE(images.at(3).at(0).value<QImage>().size(), QSize(7, 5));
    delete picture;

    auto* text = new QMimeData;
    text->setText("nothing to show");
    dropOnto(scene, text);
    // Text without an image or a file gives no signal, so the count stays at 4.
    QCOMPARE(images.count(), 4);
    delete text;
}

// QTEST_MAIN creates the application object that the graphics items and tool tips need before any
// test runs.
QTEST_MAIN(SnapshotSceneTest)
#include "SnapshotSceneTest.moc"
