/*
 * Checks how an image view scales, scrolls, reports the mouse and keeps its overlays. The tests
 * get a view that already holds an image from shownView, change it through its methods, public
 * flags or simulated mouse and wheel events, and read back the transform, the signals and the
 * scene's lists. Overlays and drawings live in two lists beside the scene, and the items enter the
 * scene when they are shown, so the tests look at both places. Several tests rely on a fresh view
 * having scale 1 and its origin at the corner, where widget and scene coordinates agree.
 */
#include "InspectionZone.h"
#include "ViewTestSupport.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsSvgItem>
#include <QRubberBand>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <limits>

using namespace viewtest;

namespace {

// Returns the first QRubberBand among the top-level widgets, or null if there is none. It does not
// look at visibility, so the caller checks that itself.
QRubberBand* visibleBand()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* band = qobject_cast<QRubberBand*>(w))
            return band;
    }
    return nullptr;
}

} // namespace

// Each test makes its own views, so the order of the slots does not matter except for
// initTestCase, which Qt Test runs once before the others.
class SnapshotViewTest : public QObject
{
    Q_OBJECT
private slots:
    // The spies name their signals as text, and QRgb is just an alias of unsigned int. It has to
    // be registered under its own name before a spy can record such an argument.
    void initTestCase() { qRegisterMetaType<QRgb>("QRgb"); }
    void stillImagesAreFittedAndLiveFramesKeepTheZoom();
    void miniViewRefitsWhileFitPending();
    void zoomStopsAtTheLevelOfDetailLimits();
    void wheelTestsTheLimitBeforeScaling();
    void mouseCoordsOnlyInsideTheImage();
    void rubberBandZoomsOnlyWhenDragged();
    void miniZoomSignalsFollowTheViewName();
    void miniZoomRectanglesAreReplaced();
    void miniDragMovesTheRectangle();
    void clearAllLeavesNothing();
    void overlayCreatorsSetTheirToolTips();
    void zoneWithoutUsableScaleIsIgnored();
    void fullViewOpensItsFileAndIgnoresTheWheel();
    void ctrlPressReportsTheClickedPoint();
};

void SnapshotViewTest::stillImagesAreFittedAndLiveFramesKeepTheZoom()
{
    auto view = shownView();
    QVERIFY(view);
    view->setImage(gradientImage(200, 150), false);
    const double fitted = view->levelOfDetail();
    // If the fitted scale were close to 1, a fit that did not happen could pass unnoticed in the
    // comparisons that follow.
    QVERIFY(std::abs(fitted - 1.0) > 0.05); // the viewport is larger than the image
    // The zoom is changed before each new image, so that an equal scale afterwards can come from a
    // new fit alone.
    view->zoomIn();
    view->setImage(gradientImage(200, 150), false);
    QCOMPARE(view->levelOfDetail(), fitted);

    // A second still image of another size is fitted to its own size.
    view->setImage(gradientImage(400, 300), false);
    const double fittedLarge = view->levelOfDetail();
    // Twice the width and height need half the scale; the small tolerance allows for rounding in
    // the fit.
    QVERIFY(std::abs(fittedLarge * 2 - fitted) < 0.01);

    // The first live frame after a still image is fitted, the next keeps
    // the zoom and position.
    view->zoomIn();
    view->setImage(gradientImage(400, 300), true);
    QCOMPARE(view->levelOfDetail(), fittedLarge);
    // The first live frame sets this flag after its fit, and later live frames then leave the view
    // alone.
    QVERIFY(view->keepView);
    view->zoomIn();
    view->centerOn(100, 80);
    // The viewport transform holds the scroll position as well as the scale, so a frame that
    // merely kept the zoom but moved the picture would fail.
    const QTransform zoomed = view->viewportTransform();
    view->setImage(gradientImage(400, 300), true);
    QCOMPARE(view->viewportTransform(), zoomed);
    QCOMPARE(view->imageScene()->sceneRect(), QRectF(0, 0, 400, 300));

    // The main window forces a refit by clearing keepView.
    view->keepView = false;
    view->setImage(gradientImage(400, 300), true);
    QCOMPARE(view->levelOfDetail(), fittedLarge);
}

void SnapshotViewTest::miniViewRefitsWhileFitPending()
{
    auto mini = shownView("miniSnapShotView", true);
    QVERIFY(mini);
    mini->setImage(gradientImage(200, 150), true);
    const double fitted = mini->levelOfDetail();
    mini->zoomIn();
    mini->setImage(gradientImage(200, 150), true);
    QCOMPARE(mini->levelOfDetail(), fitted);
    // While the flag is set, even a live frame is fitted again, as the frames before this line
    // show. Clearing it gives the mini view the usual rule that live frames keep the zoom.
    mini->fitPending = false;
    mini->zoomIn();
    const double zoomed = mini->levelOfDetail();
    mini->setImage(gradientImage(200, 150), true);
    QCOMPARE(mini->levelOfDetail(), zoomed);
}

void SnapshotViewTest::zoomStopsAtTheLevelOfDetailLimits()
{
    auto view = shownView();
    QVERIFY(view);
    view->setTransform(QTransform::fromScale(10, 10));
    view->zoomedToRect = true;
    // At exactly 10 the step is refused, yet the flag is cleared: asking for a zoom is enough to
    // end the zoomed-to-rectangle state.
    view->zoomIn();
    QCOMPARE(view->levelOfDetail(), 10.0);
    QVERIFY(!view->zoomedToRect);
    view->zoomOut();
    // One step out divides by 1.1, so 10 becomes about 9.09.
    QVERIFY(std::abs(view->levelOfDetail() - 10 / 1.1) < 1e-9);

    view->setTransform(QTransform::fromScale(0.1, 0.1));
    view->zoomedToRect = true;
    view->zoomOut();
    QCOMPARE(view->levelOfDetail(), 0.1);
    QVERIFY(!view->zoomedToRect);

    // Fit and centre clear the flag too; zoomToRect sets it with a
    // rectangle given right to left.
    view->zoomToRect(QRectF(100, 80, -50, -40), false);
    QVERIFY(view->zoomedToRect);
    const QRectF seen = view->mapToScene(view->viewport()->rect()).boundingRect();
    // The area is shrunk by one unit on each side, because the view scrolls in whole pixels and
    // may cut off a fraction at the edge.
    QVERIFY(seen.contains(QRectF(50, 40, 50, 40).adjusted(1, 1, -1, -1)));
    view->slotCenterMap();
    QVERIFY(!view->zoomedToRect);
    view->zoomedToRect = true;
    // With false the fit leaves the flag as it is; without an argument it clears it.
    view->slotFitInView(false);
    QVERIFY(view->zoomedToRect);
    view->slotFitInView();
    QVERIFY(!view->zoomedToRect);
}

void SnapshotViewTest::wheelTestsTheLimitBeforeScaling()
{
    auto view = shownView();
    QVERIFY(view);
    // 9.95 is still below the limit of 10, so the notch is carried out in full and ends at 10.945.
    // The next notch finds the scale above the limit and changes nothing, while a notch down still
    // works.
    view->setTransform(QTransform::fromScale(9.95, 9.95));
    view->zoomedToRect = true;
    wheel(*view, QPoint(100, 100), 120);
    QVERIFY(std::abs(view->levelOfDetail() - 9.95 * 1.1) < 1e-9);
    QVERIFY(!view->zoomedToRect);
    wheel(*view, QPoint(100, 100), 120);
    QVERIFY(std::abs(view->levelOfDetail() - 9.95 * 1.1) < 1e-9);
    wheel(*view, QPoint(100, 100), -120);
    QVERIFY(std::abs(view->levelOfDetail() - 9.95) < 1e-9);

    // The scene point under the mouse stays under it.
    view->setTransform(QTransform::fromScale(3, 3));
    view->centerOn(100, 75);
    const QPoint mousePos(60, 50);
    const QPointF before = view->mapToScene(mousePos);
    wheel(*view, mousePos, 120);
    const QPointF after = view->mapToScene(mousePos);
    // Scroll positions are whole pixels, so an exact match cannot be expected. At the new scale of
    // 3.3 a pixel is about 0.3 scene units, and 1.5 units are about five pixels.
    QVERIFY2(std::abs(after.x() - before.x()) < 1.5 && std::abs(after.y() - before.y()) < 1.5,
             qPrintable(QString("%1,%2 -> %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
}

void SnapshotViewTest::mouseCoordsOnlyInsideTheImage()
{
    auto view = shownView();
    QVERIFY(view);
    // The positions below are read as image pixels, which holds just while the view is neither
    // scaled nor scrolled.
    QCOMPARE(view->mapToScene(QPoint(10, 10)), QPointF(10, 10));
    QSignalSpy coords(view.get(), SIGNAL(sigMouseCoords(QPointF, QRgb)));
    move(*view, QPoint(250, 40));   // right of the image
    move(*view, QPoint(100, 200));  // below it
    // The image is 200 wide, so its last column is 199.
    move(*view, QPoint(200, 149));  // rounds to column 200: outside
    QCOMPARE(coords.count(), 0);
    // The first row and column belong to the image, so 0, 0 is reported.
    move(*view, QPoint(0, 0));
    QCOMPARE(coords.count(), 1);
    QCOMPARE(coords.at(0).at(0).toPointF(), QPointF(0, 0));
    move(*view, QPoint(30, 20));
    QCOMPARE(coords.count(), 2);
    // The second argument is the colour of the pixel under the mouse; in the test picture pixel
    // 30, 20 holds red 30, green 20 and blue 50.
    QCOMPARE(coords.at(1).at(1).value<QRgb>(), qRgb(30, 20, 50));
}

void SnapshotViewTest::rubberBandZoomsOnlyWhenDragged()
{
    auto view = shownView();
    QVERIFY(view);
    view->setZoom(true);
    const QTransform before = view->viewportTransform();
    // A press and release on the same spot shows the band and hides it again, but an empty
    // rectangle must not become a zoom.
    press(*view, QPoint(40, 40));
    QRubberBand* band = visibleBand();
    QVERIFY(band && band->isVisible());
    release(*view, QPoint(40, 40));
    QVERIFY(!band->isVisible());
    QCOMPARE(view->viewportTransform(), before);
    QVERIFY(!view->zoomedToRect);

    press(*view, QPoint(20, 20));
    move(*view, QPoint(60, 50));
    release(*view, QPoint(60, 50));
    QVERIFY(!band->isVisible());
    QVERIFY(view->zoomedToRect);
    // The dragged area is 40 x 30 and the viewport is larger than 200 x 150. Since 200 / 40 and
    // 150 / 30 are both 5, fitting the area gives a scale above 5.
    QVERIFY(view->levelOfDetail() > 5);
    // The dragged rectangle less one unit on each side, again to allow for whole-pixel scrolling.
    QVERIFY(view->mapToScene(view->viewport()->rect()).boundingRect().contains(QRectF(21, 21, 38, 28)));
}

void SnapshotViewTest::miniZoomSignalsFollowTheViewName()
{
    // The name is compared exactly, including case: the last one differs from the first by its
    // capital M and is sent on the second signal.
    for (const QString name : {"mainSnapShotView", "cameraSnapShotView", "secondSnapShotView", "MainSnapShotView"}) {
        auto view = shownView(name);
        QVERIFY(view);
        QSignalSpy one(view.get(), SIGNAL(sigMiniZoom1(QRectF)));
        QSignalSpy two(view.get(), SIGNAL(sigMiniZoom2(QRectF)));
        view->zoomIn();
        const bool first = name == "mainSnapShotView" || name == "cameraSnapShotView";
        QCOMPARE(one.count(), first ? 1 : 0);
        QCOMPARE(two.count(), first ? 0 : 1);
        const QRectF seen = (first ? one : two).at(0).at(0).toRectF();
        // The signal carries the part of the scene that is visible after the zoom, the area a mini
        // view can mark.
        QCOMPARE(seen, view->mapToScene(view->viewport()->rect()).boundingRect());
    }
    // A mini view and a hidden view report nothing.
    auto mini = shownView("mainSnapShotView", true);
    QVERIFY(mini);
    QSignalSpy miniOne(mini.get(), SIGNAL(sigMiniZoom1(QRectF)));
    mini->zoomIn();
    QCOMPARE(miniOne.count(), 0);
    snapshotView hidden;
    // The hidden view gets a name that would report on the first signal, so the silence comes from
    // its not being shown.
    hidden.setObjectName("mainSnapShotView");
    hidden.setImage(gradientImage(20, 20), false);
    QSignalSpy hiddenOne(&hidden, SIGNAL(sigMiniZoom1(QRectF)));
    hidden.zoomIn();
    QCOMPARE(hiddenOne.count(), 0);
}

void SnapshotViewTest::miniZoomRectanglesAreReplaced()
{
    auto mini = shownView("miniSnapShotView", true);
    QVERIFY(mini);
    // The items are switched off first, so the later check proves that showing a rectangle
    // switches them on.
    mini->setOverlay(false);
    mini->slotShowMiniZoom1(QRectF(10, 10, 40, 30));
    mini->slotShowMiniZoom2(QRectF(100, 50, 40, 30));
    // The third call replaces the first rectangle instead of adding one: three calls leave two
    // overlays.
    mini->slotShowMiniZoom1(QRectF(20, 10, 40, 30));
    snapshotScene* scene = mini->imageScene();
    QVERIFY(scene->itemsShown());
    QCOMPARE(scene->overlays().count(shapeMiniZoom), 2);
    QList<QGraphicsRectItem*> shown = sceneItems<QGraphicsRectItem>(*mini);
    QCOMPARE(shown.size(), 2);

    // An empty rectangle removes the second marker and leaves the first, with the position from
    // its latest call.
    mini->slotShowMiniZoom2(QRectF());
    QCOMPARE(scene->overlays().count(shapeMiniZoom), 1);
    QVERIFY(scene->itemsShown());
    shown = sceneItems<QGraphicsRectItem>(*mini);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first()->rect(), QRectF(20, 10, 40, 30));
    QCOMPARE(shown.first()->brush().color(), QColor(50, 50, 50, 100));
    // Removing a rectangle that is not there only shows the items.
    mini->setOverlay(false);
    mini->slotShowMiniZoom2(QRectF());
    QVERIFY(scene->itemsShown());
    QCOMPARE(sceneItems<QGraphicsRectItem>(*mini).size(), 1);
}

void SnapshotViewTest::miniDragMovesTheRectangle()
{
    auto mini = shownView("miniSnapShotView", true);
    QVERIFY(mini);
    mini->slotShowMiniZoom1(QRectF(10, 10, 40, 30));
    mini->slotShowMiniZoom2(QRectF(100, 50, 40, 30));
    QSignalSpy moved1(mini.get(), SIGNAL(sigMoveMiniRect1(QPointF)));
    QSignalSpy moved2(mini.get(), SIGNAL(sigMoveMiniRect2(QPointF)));
    QSignalSpy focus(mini.get(), SIGNAL(sigWidgetFocus()));
    // The point 120, 60 lies inside the second rectangle, which spans 100 to 140 and 50 to 80, so
    // the second signal has to report the drag.
    press(*mini, QPoint(120, 60));
    move(*mini, QPoint(130, 71));
    QCOMPARE(moved1.count(), 0);
    QCOMPARE(moved2.count(), 1);
    // The signal gives the position of the pointer, not the rectangle's corner or the distance
    // moved.
    QCOMPARE(moved2.at(0).at(0).toPointF(), QPointF(130, 71));
    release(*mini, QPoint(130, 71));
    move(*mini, QPoint(20, 20)); // no drag: nothing moves
    QCOMPARE(moved2.count(), 1);
    QCOMPARE(moved1.count(), 0);

    // Now the press is inside the first rectangle, 10 to 50 by 10 to 40. The release before it
    // ended the other drag, so a new rectangle can be picked.
    press(*mini, QPoint(15, 15));
    move(*mini, QPoint(40, 35));
    QCOMPARE(moved1.count(), 1);
    QCOMPARE(moved1.at(0).at(0).toPointF(), QPointF(40, 35));
    release(*mini, QPoint(40, 35));
    // Dragging in a mini view does not count as choosing the widget, and it adds no further
    // rectangles.
    QCOMPARE(focus.count(), 0);
    QCOMPARE(mini->imageScene()->overlays().count(shapeMiniZoom), 2);
}

void SnapshotViewTest::clearAllLeavesNothing()
{
    auto view = shownView();
    QVERIFY(view);
    const ZH_Cladding cladding = claddingAt(100, 75, 60);
    view->addCladding(cladding);
    auto* marker = new QGraphicsRectItem(10, 10, 20, 20);
    view->addDrawItem(shapeCladdingMarker, marker);
    view->setOverlay(true);
    view->imageScene()->itemCount = 3;
    // Without items in the scene beforehand, the empty scene after clearAll would prove nothing.
    QVERIFY(!view->imageScene()->items().isEmpty());

    view->clearAll();
    QVERIFY(view->imageScene()->items().isEmpty());
    QVERIFY(view->image().isNull());
    QVERIFY(view->imageScene()->overlays().isEmpty());
    QVERIFY(view->imageScene()->drawings().isEmpty());
    QVERIFY(!view->imageScene()->itemsShown());

    // clearOverlays(false) keeps the drawings except the cladding markers.
    view->setImage(gradientImage(200, 150), false);
    view->addCladding(cladding);
    // A cladding marker is added like a drawing but is dropped together with the overlays, so of
    // the two items just the rectangle is left.
    view->addDrawItem(shapeCladdingMarker, new QGraphicsRectItem(10, 10, 20, 20));
    auto* rect = new QGraphicsRectItem(50, 50, 20, 20);
    view->addDrawItem(shapeRectangle, rect);
    view->clearOverlays(false);
    QVERIFY(view->imageScene()->overlays().isEmpty());
    QCOMPARE(view->imageScene()->drawings().values(), QList<QGraphicsItem*>{rect});
    // The kept rectangle is still in the drawings list. It is not in the scene because the items
    // have not been shown again since clearAll.
    QVERIFY(view->imageScene()->items().isEmpty());
}

void SnapshotViewTest::overlayCreatorsSetTheirToolTips()
{
    auto view = shownView();
    QVERIFY(view);
    ZH_Cladding cladding = freshCladding();
    // Copies exactly twelve characters without a closing zero; the tooltip has to show all twelve
    // and nothing after them.
    std::memcpy(cladding.head.featureId, "AbC123xyZ789", 12);
    cladding.centerX = 100.9f;
    cladding.centerY = 75.5f;
    cladding.diameterPix = 61;
    cladding.diameterUm = 125.25f;
    view->addCladding(cladding);

    InspectionZone zone;
    zone.setDefaults();
    zone.ZoneName = "Core";
    zone.OuterDiameterUM = 25;
    // 25 um at 500 nanometres to a pixel are 25 * 1000 / 500 = 50 pixels.
    view->addZone(zone, &cladding, 500); // 50 pixels

    ZH_FullParticle particle;
    // This type number has no name in the view, so the tooltip says Unknown.
    particle.particle->Type = 12;
    particle.particle->AreaUM2 = 3.5f;
    particle.particle->DiameterUM = 2.25f;
    particle.label = "P7";
    particle.points << ZH_Point{40, 50, 9} << ZH_Point{42, 51, 9};
    view->addParticle(particle);

    ZH_FullScratch scratch;
    scratch.scratch->Polarity = 1;
    scratch.scratch->beginX = 10;
    scratch.scratch->beginY = 20;
    scratch.scratch->endX = 90;
    scratch.scratch->endY = 20;
    scratch.scratch->widthPix = 3.9f;
    scratch.scratch->LengthUM = 36.123456789f;
    scratch.scratch->Zones = 3;
    scratch.color = Qt::green;
    view->addScratch(scratch);
    ZH_FullScratch odd;
    // Polarity -1 has no name either, unlike 1, which appears as Dark. The fields left unset show
    // up as 0 in the tooltip.
    odd.scratch->Polarity = -1;
    view->addScratch(odd);

    QSvgRenderer renderer(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>"));
    view->addSvgOverlay(&renderer);

    const snapshotScene* scene = view->imageScene();
    QVERIFY(scene->items().isEmpty()); // stored hidden
    auto* circle = static_cast<QGraphicsEllipseItem*>(scene->overlays().value(shapeCladding));
    QCOMPARE(circle->rect(), QRectF(70, 45, 61, 61));
    QCOMPARE(circle->pen().color(), QColor(Qt::blue));
    QCOMPARE(circle->toolTip(), QString("Cladding: AbC123xyZ789\nDiameter: 125.25 um"));
    auto* zoneCircle = static_cast<QGraphicsEllipseItem*>(scene->overlays().value(shapeZone));
    // The corner would be 100.9 - 25 = 75.9 and 75.5 - 25 = 50.5; the fractions are dropped, not
    // rounded.
    QCOMPARE(zoneCircle->rect(), QRectF(75, 50, 50, 50));
    QCOMPARE(zoneCircle->pen().color(), QColor(Qt::cyan));
    QCOMPARE(zoneCircle->toolTip(), QString("Core\nDiameter: 25 um"));
    QGraphicsItem* pixels = scene->overlays().value(shapeParticle);
    QCOMPARE(pixels->toolTip(), QString("Type: Unknown\nArea: 3.5 um\nDiameter: 2.25 um\nLabel P7"));
    // The box runs from the smallest to the largest coordinate, 40 to 42 and 50 to 51, so the size
    // is 2 x 1 although the points touch three columns and two rows.
    QCOMPARE(pixels->boundingRect(), QRectF(40, 50, 2, 1));
    const QList<QGraphicsItem*> lines = scene->overlays().values(shapeScratch);
    QCOMPARE(lines.size(), 2);
    // Entries under one key come back newest first, so index 0 is the scratch added last.
    QCOMPARE(lines.at(0)->toolTip(), QString("Type: Scratch\nPolarityName: Unknown\nLength: 0 um\nZones: 0"));
    auto* line = static_cast<QGraphicsLineItem*>(lines.at(1));
    // The length is written with six significant digits: 36.123456789 becomes 36.1235.
    QCOMPARE(line->toolTip(), QString("Type: Scratch\nPolarityName: Dark\nLength: 36.1235 um\nZones: 3"));
    // The width of 3.9 pixels is cut to 3, not rounded to 4.
    QCOMPARE(line->pen().width(), 3);
    QCOMPARE(line->line(), QLineF(10, 20, 90, 20));
    auto* svg = dynamic_cast<QGraphicsSvgItem*>(scene->overlays().value(shapeSvg));
    QVERIFY(svg && svg->renderer() == &renderer);

    view->setOverlay(true);
    // Six items: the cladding, the zone, the particle, two scratches and the SVG.
    QCOMPARE(view->imageScene()->items().size(), 6);
    view->clearOverlays(true); // the renderer stays the caller's
    QVERIFY(renderer.isValid());
}

void SnapshotViewTest::zoneWithoutUsableScaleIsIgnored()
{
    auto view = shownView();
    QVERIFY(view);
    const ZH_Cladding cladding = claddingAt(100, 75, 0);
    InspectionZone zone;
    zone.setDefaults();
    // A scale of zero or below, an infinite or undefined diameter and a missing cladding each have
    // to add nothing.
    view->addZone(zone, &cladding, 0);
    view->addZone(zone, &cladding, -450);
    zone.OuterDiameterUM = std::numeric_limits<double>::infinity();
    view->addZone(zone, &cladding, 450);
    zone.OuterDiameterUM = std::numeric_limits<double>::quiet_NaN();
    view->addZone(zone, &cladding, 450);
    zone.OuterDiameterUM = 100;
    view->addZone(zone, nullptr, 450);
    QCOMPARE(view->imageScene()->overlays().count(shapeZone), 0);
    // The same zone with a usable scale, diameter and cladding is added, so the refusals above
    // come from the bad values and not from the set-up.
    view->addZone(zone, &cladding, 450);
    QCOMPARE(view->imageScene()->overlays().count(shapeZone), 1);
}

void SnapshotViewTest::fullViewOpensItsFileAndIgnoresTheWheel()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("stored.png");
    QVERIFY(gradientImage(30, 20).save(file));
    auto full = shownView("fullSnapShotView");
    QVERIFY(full);
    full->fullView = true;
    QSignalSpy opened(full.get(), SIGNAL(sigFullScreenSnapShot(QImage)));
    QSignalSpy focus(full.get(), SIGNAL(sigWidgetFocus()));
    // No file name is set yet, so the signal is still sent but carries a null image.
    press(*full, QPoint(10, 10));
    QCOMPARE(opened.count(), 1);
    QVERIFY(opened.at(0).at(0).value<QImage>().isNull());
    full->imageFile = file;
    press(*full, QPoint(10, 10));
    // The size is that of the file, 30 x 20, which shows that the stored picture is loaded and not
    // the one on display.
    QCOMPARE(opened.at(1).at(0).value<QImage>().size(), QSize(30, 20));
    press(*full, QPoint(10, 10), Qt::NoModifier, Qt::RightButton);
    // The right button adds no signal, and in this mode none of the presses reports focus.
    QCOMPARE(opened.count(), 2);
    QCOMPARE(focus.count(), 0);
    const QTransform before = full->transform();
    wheel(*full, QPoint(50, 50), 120);
    QCOMPARE(full->transform(), before);

    // Without an image a press does nothing at all.
    full->clearAll();
    press(*full, QPoint(10, 10));
    QCOMPARE(opened.count(), 2);
}

void SnapshotViewTest::ctrlPressReportsTheClickedPoint()
{
    auto view = shownView();
    QVERIFY(view);
    QSignalSpy clicked(view.get(), SIGNAL(sigClickedOnImage(QPointF)));
    QSignalSpy focus(view.get(), SIGNAL(sigWidgetFocus()));
    press(*view, QPoint(30, 40), Qt::ControlModifier);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toPointF(), QPointF(30, 40));
    // A Ctrl press reports the point and also focuses the widget, and it turns on hand dragging
    // until the release.
    QCOMPARE(focus.count(), 1);
    QCOMPARE(view->dragMode(), QGraphicsView::ScrollHandDrag);
    release(*view, QPoint(30, 40));
    QCOMPARE(view->dragMode(), QGraphicsView::NoDrag);
    // Ctrl with another modifier is no Ctrl press.
    press(*view, QPoint(30, 40), Qt::ControlModifier | Qt::ShiftModifier);
    // The modifiers have to equal Ctrl exactly; testing for the Ctrl bit alone would count this
    // press too.
    QCOMPARE(clicked.count(), 1);
    release(*view, QPoint(30, 40));
}

QTEST_MAIN(SnapshotViewTest)
#include "SnapshotViewTest.moc"
