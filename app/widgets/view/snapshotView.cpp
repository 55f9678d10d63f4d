/*
 * Shows one image with overlays and turns mouse and wheel input into zoom, pan, band zoom and
 * drags of the mini rectangles. Image, overlays and drawings live in a snapshotScene owned by the
 * view, where one scene unit is one image pixel. Zooming and panning end in updateMiniZoom(),
 * which signals the visible area; the slotShowMiniZoom slots draw such areas as rectangles, and
 * dragging one signals its new centre. A press picks one mode, and the move and release handlers
 * follow the state it left.
 */
#include "snapshotView.h"

#include "RoiCrop.h"

#include "FeatureRecords.h"
#include "Globals.h"
#include "GraphicsCircleItem.h"
#include "GraphicsLineItem.h"
#include "GraphicsPixelItem.h"
#include "InspectionZone.h"
#include "ResultFormat.h"
#include "RubberBand.h"
#include "snapshotScene.h"
#include "Theme.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QGraphicsRectItem>
#include <QGraphicsSvgItem>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyleOptionGraphicsItem>
#include <QWheelEvent>

#include <cmath>

namespace {

// Six significant digits, no trailing zeros: 125.0 gives "125" and 12.345678 gives "12.3457".
QString significant(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

snapshotView::snapshotView(bool miniView, QWidget* parent)
    : QGraphicsView(parent),
      m_roiPen(QBrush(Qt::black, Qt::SolidPattern), 2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin),
      m_miniView(miniView)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHint(QPainter::Antialiasing);
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    setAttribute(Qt::WA_MouseTracking);
    // Moves arrive with no button held too, so sigMouseCoords follows the mouse and m_lastPos is
    // current when a pan begins.
    setMouseTracking(true);
    setFrameStyle(QFrame::Box);
    setStyleSheet(Theme::imageView());

    m_contextMenu = new QMenu(this);
    QAction* centre = m_contextMenu->addAction("Center");
    connect(centre, &QAction::triggered, this, &snapshotView::slotCenterMap);
    QAction* fit = m_contextMenu->addAction("Fit To View");
    // Goes through a lambda because triggered() carries a bool: connected directly, its false
    // would land in trigger and zoomedToRect would stay set.
    connect(fit, &QAction::triggered, this, [this] { slotFitInView(); });
    // The region of interest of a still image becomes a new image; offered
    // while one is drawn.
    QAction* crop = m_contextMenu->addAction("Crop");
    crop->setObjectName("cropAction");
    crop->setVisible(false);
    connect(crop, &QAction::triggered, this, &snapshotView::slotCropImage);

    m_scene = new snapshotScene(nullptr);
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    connect(m_scene, &snapshotScene::sigRefreshRate, this, &snapshotView::sigRefreshRate);
    connect(m_scene, &snapshotScene::sigSetImage, this, &snapshotView::sigSetImage);
    setScene(m_scene);

    m_drawPen = m_scene->drawPen();
}

// The band and the scene have no parent to delete them. The previews go while the scene still
// exists, and the view lets go of the scene before deleting it.
snapshotView::~snapshotView()
{
    deletePreviews();
    delete m_rubberBand;
    setScene(nullptr);
    delete m_scene;
}

bool snapshotView::hasImage() const
{
    return !m_scene->image().isNull();
}

// Screen pixels per image pixel, so 1 is full size. With unequal axes, as after a fit that ignores
// the aspect, a scale of 4 across and 1 down counts as 2.
double snapshotView::levelOfDetail() const
{
    return QStyleOptionGraphicsItem::levelOfDetailFromTransform(transform());
}

// Brings the scene point now at viewport pixel (x, y) to the middle. It maps through the current
// transform, so scaling must come first.
void snapshotView::centreOnViewportPoint(int x, int y)
{
    centerOn(mapToScene(QPoint(x, y)));
}

// --- Image ------------------------------------------------------------------

void snapshotView::setImage(const QImage& image, bool keep)
{
    m_scene->setSceneRect(0, 0, image.width(), image.height());
    m_scene->setImage(image);
    m_scene->update();
    // keepView still holds the value given with the previous image. Starting from false, calls
    // passing true, false, true fit, keep the zoom, then fit again. A mini view with fitPending
    // set fits whatever the previous call said.
    if (!keepView || (m_miniView && fitPending)) {
        if (!image.isNull())
            fitInView(QRectF(image.rect()), Qt::KeepAspectRatio);
        updateMiniZoom();
    }
    keepView = keep;
}

QImage snapshotView::image() const
{
    return m_scene->image();
}

// --- Overlay creators -------------------------------------------------------

void snapshotView::addCladding(const ZH_Cladding& cladding)
{
    const float d = cladding.diameterPix;
    auto* item = new GraphicsCircleItem(int(cladding.centerX - d / 2), int(cladding.centerY - d / 2), int(d),
                                        m_claddingColour, 1);
    item->setToolTip(QString("Cladding: %1\nDiameter: %2 um")
                         .arg(ResultFormat::featureIdText(cladding.head.featureId), significant(cladding.diameterUm)));
    m_scene->addOverlay(shapeCladding, item);
}

void snapshotView::addZone(const InspectionZone& zone, const ZH_Cladding* cladding, int nmPerPixel)
{
    if (!cladding) {
        qWarning() << "addZone: no cladding for zone" << zone.ZoneName;
        return;
    }
    // Micrometres to nanometres to pixels: 125 um at 500 nm per pixel is 250 pixels. The division
    // is in floating point, so a scale of 0 gives infinity or NaN for the check below to catch.
    const double d = zone.OuterDiameterUM * 1000.0 / nmPerPixel;
    // A scale of 0 or below, or a diameter that is no number, would make a
    // circle of no size the integer item could hold.
    if (nmPerPixel <= 0 || !std::isfinite(d) || std::abs(d) > 1e9) {
        qWarning() << "addZone: zone" << zone.ZoneName << "ignored, scale" << nmPerPixel
                   << "nm per pixel, outer diameter" << zone.OuterDiameterUM << "um";
        return;
    }
    auto* item = new GraphicsCircleItem(int(cladding->centerX - d / 2), int(cladding->centerY - d / 2), int(d),
                                        zone.Color, 1);
    item->setToolTip(QString("%1\nDiameter: %2 um").arg(zone.ZoneName, significant(zone.OuterDiameterUM)));
    m_scene->addOverlay(shapeZone, item);
}

void snapshotView::addParticle(const ZH_FullParticle& particle)
{
    QVector<QPointF> points;
    points.reserve(particle.points.size());
    for (const ZH_Point& p : particle.points)
        points << QPointF(p.x, p.y);
    auto* item = new GraphicsPixelItem(points, particle.color, 1);
    const ZH_Particle& record = *particle.particle;
    item->setToolTip(ResultFormat::fill("Type: %1\nArea: %2 um\nDiameter: %3 um\nLabel %4",
                          {ResultFormat::particleTypeName(record.Type), significant(record.AreaUM2),
                           significant(record.DiameterUM), particle.label}));
    m_scene->addOverlay(shapeParticle, item);
}

void snapshotView::addScratch(const ZH_FullScratch& scratch)
{
    const ZH_Scratch& record = *scratch.scratch;
    auto* item = new GraphicsLineItem(QLineF(record.beginX, record.beginY, record.endX, record.endY), scratch.color,
                                      int(record.widthPix));
    item->setToolTip(ResultFormat::fill("Type: Scratch\nPolarityName: %1\nLength: %2 um\nZones: %3",
                          {ResultFormat::scratchPolarityName(record.Polarity), significant(record.LengthUM),
                           QString::number(record.Zones)}));
    m_scene->addOverlay(shapeScratch, item);
}

void snapshotView::addSvgOverlay(QSvgRenderer* renderer)
{
    auto* item = new QGraphicsSvgItem;
    item->setSharedRenderer(renderer);
    m_scene->addOverlay(shapeSvg, item);
}

// --- Showing and clearing ---------------------------------------------------

void snapshotView::setOverlay(bool show)
{
    m_scene->showItems(show);
}

void snapshotView::setOverlayFlag(bool shown)
{
    m_scene->setItemsShown(shown);
}

void snapshotView::showDrawings()
{
    m_scene->showDrawings();
}

// Leaves the items hidden. With all set, drawings and region of interest go too; otherwise the
// drawings lose just the cladding marker.
void snapshotView::clearOverlays(bool all)
{
    m_scene->showItems(false);
    m_scene->clearOverlays();
    if (all) {
        m_scene->clearDrawings();
        m_roiStart = QPointF(0, 0);
        m_roiEnd = QPointF(0, 0);
    } else {
        m_scene->removeDrawings(shapeCladdingMarker);
    }
    resetDrawingPoints();
    deletePreviews();
    m_selectedItem = nullptr;
    m_selectedKind = shapeNone;
    // These rectangles were stored in the overlays just cleared. replaceMiniRect() deletes what
    // the pointers hold, so they must not keep old addresses.
    m_miniRect1 = nullptr;
    m_miniRect2 = nullptr;
}

void snapshotView::clearAll()
{
    m_scene->setImage(QImage());
    m_scene->update();
    clearOverlays(true);
}

// --- Zoom, pan, fit and centre ----------------------------------------------

void snapshotView::zoomIn()
{
    // The limit is tested before the step, so the zoom can end just past it: 9.9 becomes 10.89,
    // and the next call leaves the scale alone.
    if (levelOfDetail() < 10) {
        scale(m_zoomStep, m_zoomStep);
        updateMiniZoom();
    }
    zoomedToRect = false;
}

void snapshotView::zoomOut()
{
    if (levelOfDetail() > 0.1) {
        scale(1 / m_zoomStep, 1 / m_zoomStep);
        updateMiniZoom();
    }
    zoomedToRect = false;
}

// With trigger false the view is fitted but zoomedToRect keeps its value, so a refit need not end
// a rectangle zoom.
void snapshotView::slotFitInView(bool trigger)
{
    if (hasImage())
        fitInView(QRectF(m_scene->image().rect()), Qt::KeepAspectRatio);
    updateMiniZoom();
    if (trigger)
        zoomedToRect = false;
}

void snapshotView::slotCenterMap()
{
    if (hasImage()) {
        const QImage& image = m_scene->image();
        centerOn(image.width() / 2, image.height() / 2);
        updateMiniZoom();
    }
    zoomedToRect = false;
}

void snapshotView::zoomToRect(QRectF rect, bool ignoreAspect)
{
    fitInView(rect.normalized(), ignoreAspect ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio);
    updateMiniZoom();
    zoomedToRect = true;
}

// Unlike zoomToRect(), takes the rectangle as given and leaves zoomedToRect unchanged.
void snapshotView::slotZoomRect(double factor, QRectF rect, bool ignoreAspect)
{
    Q_UNUSED(factor)
    fitInView(rect, ignoreAspect ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio);
    updateMiniZoom();
}

void snapshotView::setZoom(bool on)
{
    m_zoomRectMode = on;
}

void snapshotView::pan(QPointF delta)
{
    const int w = viewport()->width();
    const int h = viewport()->height();
    // Centring on a pixel left of the middle moves the image right, so it follows the delta. In a
    // viewport 800 wide, a delta of 10 centres on 400 - 9 = 391.
    centreOnViewportPoint(int(w / 2 - (delta.x() - 1)), int(h / 2 - delta.y()));
    updateMiniZoom();
}

void snapshotView::slotSetCenterFromMini(QPointF centre)
{
    centerOn(centre);
    updateMiniZoom();
}

// --- Mini zoom --------------------------------------------------------------

void snapshotView::updateMiniZoom()
{
    if (m_miniView || !hasImage() || !isVisible())
        return;
    const QRectF seen = mapToScene(QRect(0, 0, viewport()->width(), viewport()->height())).boundingRect();
    const QString name = objectName();
    // The object name chooses the signal, so a view given another name reports through the second
    // one.
    if (name == "mainSnapShotView" || name == "cameraSnapShotView")
        emit sigMiniZoom1(seen);
    else
        emit sigMiniZoom2(seen);
}

// Builds a new item instead of moving the old one, so earlier copies of the pointer are dead
// afterwards. The selection is carried over because miniMove() finds the dragged rectangle by it;
// without that a drag would end after one step.
void snapshotView::replaceMiniRect(QGraphicsRectItem*& miniRect, const QRectF& rect, bool create)
{
    bool selected = false;
    if (miniRect) {
        selected = miniRect->isSelected();
        m_scene->showItems(false);
        m_scene->removeOverlay(shapeMiniZoom, miniRect);
        delete miniRect;
        miniRect = nullptr;
    }
    if (create) {
        miniRect = new QGraphicsRectItem(rect);
        miniRect->setFlag(QGraphicsItem::ItemIsSelectable);
        miniRect->setPen(QPen(QBrush(Qt::gray), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        miniRect->setBrush(QBrush(QColor(50, 50, 50, 100), Qt::SolidPattern));
        miniRect->setSelected(selected);
        m_scene->addOverlay(shapeMiniZoom, miniRect);
    }
    m_scene->showItems(true);
}

void snapshotView::slotShowMiniZoom1(QRectF rect)
{
    replaceMiniRect(m_miniRect1, rect, true);
}

// A null rectangle, 0 by 0, removes the second mini rectangle.
void snapshotView::slotShowMiniZoom2(QRectF rect)
{
    replaceMiniRect(m_miniRect2, rect, !rect.isNull());
}

// Selection marks the rectangle being dragged. Where both lie under the mouse the first wins; a
// press outside both changes no selection.
void snapshotView::miniPress(const QPointF& p)
{
    m_miniDragging = true;
    if (m_miniRect1 && m_miniRect1->rect().contains(p)) {
        m_miniRect1->setSelected(true);
        if (m_miniRect2)
            m_miniRect2->setSelected(false);
    } else if (m_miniRect2 && m_miniRect2->rect().contains(p)) {
        if (m_miniRect1)
            m_miniRect1->setSelected(false);
        m_miniRect2->setSelected(true);
    }
}

void snapshotView::miniMove(const QPointF& p)
{
    // Centres the rectangle on the mouse, cut to whole units: p.x 200 and width 101.6 give a left
    // edge of 149 and width 101.
    const auto movedTo = [&p](const QGraphicsRectItem* miniRect) {
        const QRectF r = miniRect->rect();
        return QRectF(int(p.x() - r.width() / 2), int(p.y() - r.height() / 2), int(r.width()), int(r.height()));
    };
    if (m_miniRect1 && m_miniRect1->isSelected()) {
        slotShowMiniZoom1(movedTo(m_miniRect1));
        emit sigMoveMiniRect1(m_miniRect1->rect().center());
    } else if (m_miniRect2 && m_miniRect2->isSelected()) {
        slotShowMiniZoom2(movedTo(m_miniRect2));
        // A rectangle smaller than one unit both ways is cut to 0 by 0, which the slot treats as
        // removal.
        if (m_miniRect2)
            emit sigMoveMiniRect2(m_miniRect2->rect().center());
    }
}

// --- Mouse, wheel and resize ------------------------------------------------

void snapshotView::startPanning()
{
    setDragMode(QGraphicsView::ScrollHandDrag);
    m_panning = true;
}

// The order of the tests decides who gets the press: full view, mini view, context menu, band
// zoom, then the drawing tools. A band zoom therefore starts no drawing.
void snapshotView::mousePressEvent(QMouseEvent* event)
{
    if (!hasImage())
        return;
    if (fullView) {
        if (event->button() == Qt::LeftButton)
            emit sigFullScreenSnapShot(imageFile.isEmpty() ? QImage() : QImage(imageFile));
        return;
    }
    if (m_miniView) {
        if (event->button() == Qt::LeftButton)
            miniPress(mapToScene(event->pos()));
        return;
    }
    emit sigWidgetFocus();
    if (event->button() == Qt::RightButton) {
        if (m_contextMenu) {
            // Crop is offered for an image set without keepView, while the region of interest is
            // not empty.
            if (auto* crop = m_contextMenu->findChild<QAction*>("cropAction"))
                crop->setVisible(!keepView && !roiCropRect(m_roiStart, m_roiEnd).isEmpty());
            m_contextMenu->move(event->globalPos());
            m_contextMenu->show();
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_zoomRectMode) {
        m_pressPos = event->pos();
        if (!m_rubberBand)
            m_rubberBand = new RubberBand;
        // The band is a top-level window and needs screen coordinates; m_pressPos stays in
        // viewport pixels for the mapping on release.
        m_bandOrigin = QCursor::pos();
        m_rubberBand->setGeometry(QRect(m_bandOrigin, QSize()));
        m_rubberBand->show();
        return;
    }
    drawPress(event);
}

void snapshotView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_miniView) {
        if (m_miniDragging && !keepView)
            miniMove(mapToScene(event->pos()));
        return;
    }
    if (m_rubberBand)
        m_rubberBand->setGeometry(QRect(m_bandOrigin, QCursor::pos()).normalized());
    if (m_drawing) {
        drawMove(mapToScene(event->pos()));
    } else if (m_panning) {
        const int dx = event->pos().x() - m_lastPos.x();
        const int dy = event->pos().y() - m_lastPos.y();
        centreOnViewportPoint(viewport()->width() / 2 - (dx - 1), viewport()->height() / 2 - dy);
        updateMiniZoom();
    }
    // Updated after the pan has used the old position, since panning works by the step between two
    // events.
    m_lastPos = event->pos();
    const QPointF p = mapToScene(m_lastPos);
    const QPoint pixel = p.toPoint();
    const QImage& image = m_scene->image();
    // image.pixel() needs coordinates inside the image. The rectangle of a null image contains no
    // point, so that case is covered too.
    if (image.rect().contains(pixel))
        emit sigMouseCoords(p, image.pixel(pixel));
}

void snapshotView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_miniView) {
        m_miniDragging = false;
        if (m_miniRect1)
            m_miniRect1->setSelected(false);
        if (m_miniRect2)
            m_miniRect2->setSelected(false);
        return;
    }
    // The band object is kept between drags, so its visibility tells whether one is running. A
    // click without movement just hides it.
    if (m_rubberBand && m_rubberBand->isVisible()) {
        if (levelOfDetail() < 10 && event->pos() != m_pressPos) {
            const QRectF rect = QRectF(mapToScene(m_pressPos), mapToScene(event->pos())).normalized();
            fitInView(rect, Qt::KeepAspectRatio);
            updateMiniZoom();
            zoomedToRect = true;
        }
        m_rubberBand->hide();
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_drawing) {
        drawRelease(mapToScene(event->pos()));
    } else if (m_panning) {
        setDragMode(QGraphicsView::NoDrag);
        m_panning = false;
    }
}

void snapshotView::wheelEvent(QWheelEvent* event)
{
    if (m_miniView || fullView || !hasImage())
        return;
    const QPoint m = event->position().toPoint();
    const QPointF p = mapToScene(m);
    if (event->angleDelta().y() > 0) {
        if (levelOfDetail() < 10) {
            scale(m_zoomStep, m_zoomStep);
            updateMiniZoom();
        }
    } else if (levelOfDetail() > 0.1) {
        scale(1 / m_zoomStep, 1 / m_zoomStep);
        updateMiniZoom();
    }
    zoomedToRect = false;
    // Scaling holds the middle of the view, so the point under the cursor drifts and is scrolled
    // back. With a viewport 800 wide and the cursor at 600, one step in puts that point at 620;
    // centring on 620 - 200 = 420 shifts everything 20 left, back to 600.
    const QPointF v = mapFromScene(p);
    const double w = viewport()->width();
    const double h = viewport()->height();
    // Rounded, because cutting would let the image creep to one side over repeated steps.
    centreOnViewportPoint(int(std::lround(v.x() - (m.x() - w / 2))), int(std::lround(v.y() - (m.y() - h / 2))));
}

void snapshotView::resizeEvent(QResizeEvent* event)
{
    // Refits the whole image, so a zoom made by hand does not survive a resize.
    if (hasImage())
        fitInView(QRectF(m_scene->image().rect()), Qt::KeepAspectRatio);
    if (!m_miniView)
        updateMiniZoom();
    QGraphicsView::resizeEvent(event);
}
