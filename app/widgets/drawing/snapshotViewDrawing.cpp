// The drawing tools of the image view: circles, lines with their length in
// pixels, rectangles, free-hand strokes, texts and one region of interest,
// their previews while a shape is drawn, selecting and deleting drawings,
// and the crop of the region of interest.

#include "snapshotView.h"

#include "Globals.h"
#include "GraphicsLineItem.h"
#include "RoiCrop.h"
#include "snapshotScene.h"
#include "Theme.h"

#include <QDebug>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>

namespace {

// A point still at the scene origin counts as not set.
bool isUnset(const QPointF& p)
{
    return p == QPointF(0, 0);
}

bool isSet(const QPointF& a, const QPointF& b)
{
    // A press sets the start point and the end follows with the first move, so a shape has no
    // preview before the mouse has moved.
    return !isUnset(a) && !isUnset(b);
}

// Width and height as drawn: negative when drawn up or to the left.
QRectF drawnRect(const QPointF& start, const QPointF& end)
{
    return QRectF(start.x(), start.y(), end.x() - start.x(), end.y() - start.y());
}

// Item must be constructible from the geometry and have both a pen and a brush. QGraphicsLineItem
// has no brush, which is why lines are built by hand.
template <class Item, class Geometry>
Item* outlineItem(const Geometry& geometry, const QPen& pen)
{
    auto* item = new Item(geometry);
    item->setPen(pen);
    item->setBrush(Qt::NoBrush);
    return item;
}

} // namespace

// Hands a finished drawing to the scene under its kind and shows it if the current mode allows
// that. A null item is ignored.
void snapshotView::addDrawItem(gShape kind, QGraphicsItem* item)
{
    if (!item)
        return;
    if (item->isSelected())
        m_selectedItem = item;
    m_scene->addDrawing(kind, item);
    // A region of interest or a cladding marker is shown even while the other drawings are hidden.
    // The test reads drawMode, so callers must not reset the mode before this call.
    if (m_scene->itemsShown() || drawMode == shapeROI || drawMode == shapeCladdingMarker)
        m_scene->showDrawing(kind, item);
}

void snapshotView::removeDrawItems(gShape kind)
{
    m_scene->removeDrawings(kind);
    // The corners go together with the drawing; otherwise slotCropImage would still crop a region
    // that is no longer there.
    if (kind == shapeROI) {
        m_roiStart = QPointF(0, 0);
        m_roiEnd = QPointF(0, 0);
    }
}

void snapshotView::setROIColor(QColor colour)
{
    // Counts for outlines built from now on; nothing is repainted here.
    m_roiPen.setColor(colour);
}

void snapshotView::slotCropImage()
{
    const QRect rect = roiCropRect(m_roiStart, m_roiEnd);
    // Set before the test below, so the drawing mode ends even when there is nothing to crop.
    drawMode = shapeNone;
    // No region (or one narrower than 4 pixels): nothing to crop.
    if (rect.isEmpty())
        return;
    emit sigNewImage(m_scene->image().copy(rect));
}

// Forgets the points of the last shape. The corners of the region of interest are left alone,
// because slotCropImage needs them long after the drag.
void snapshotView::resetDrawingPoints()
{
    m_lineStart = m_lineEnd = QPointF(0, 0);
    m_circleStart = m_circleEnd = QPointF(0, 0);
    m_rectStart = m_rectEnd = QPointF(0, 0);
    m_scribble = QPainterPath();
}

void snapshotView::deletePreviews()
{
    // Goes through the addresses of the members, so that each pointer itself is cleared and a
    // second call finds nothing to delete.
    for (QGraphicsItem** preview : {&m_linePreview, &m_ellipsePreview, &m_rectPreview, &m_pathPreview}) {
        delete *preview; // leaves the scene on its own
        *preview = nullptr;
    }
}

QGraphicsItem* snapshotView::itemUnderPress(const QPoint& viewportPos) const
{
    // The topmost item, passing over the previews: they belong to the view
    // and must never become a stored drawing.
    const QList<QGraphicsItem*> hits = items(viewportPos);
    for (QGraphicsItem* item : hits) {
        if (item != m_linePreview && item != m_ellipsePreview && item != m_rectPreview && item != m_pathPreview)
            return item;
    }
    return nullptr;
}

// Starts whatever a mouse press means. Without a drawing tool it first selects the drawing under
// the mouse or clears the selection. Ctrl is handled next and returns early; otherwise drawMode
// decides between panning, the text dialog and the start point of a new shape.
void snapshotView::drawPress(QMouseEvent* event)
{
    // Has to come first: rebuildPreview takes the first shape with both points set, so a finished
    // line would win over a new circle.
    resetDrawingPoints();
    m_selectedKind = shapeNone;
    if (drawMode == shapeNone) {
        QGraphicsItem* item = itemUnderPress(event->pos());
        m_selectedItem = item;
        if (item) {
            // Qt items are not selectable by default, and selecting one without this flag has no
            // effect.
            item->setFlag(QGraphicsItem::ItemIsSelectable);
            gShape kind = shapeNone;
            // The Qt class of the item gives the kind. A rectangle item can be either of two
            // kinds, and keepView decides which. Other item types stay at shapeNone and leave the
            // scene's selection as it is.
            switch (item->type()) {
            case QGraphicsPathItem::Type: kind = shapeScribble; break;
            case QGraphicsRectItem::Type: kind = keepView ? shapeROI : shapeRectangle; break;
            case QGraphicsEllipseItem::Type: kind = shapeCircle; break;
            case QGraphicsPolygonItem::Type: kind = shapePolygon; break;
            case QGraphicsLineItem::Type: kind = shapeLine; break;
            case QGraphicsTextItem::Type: kind = shapeText; break;
            default: break;
            }
            if (kind != shapeNone) {
                m_selectedKind = kind;
                m_scene->selectDrawing(kind, item);
            }
        } else {
            // A press beside all drawings clears the selection, but not while keepView is set.
            if (!keepView)
                m_scene->selectDrawing(shapeNone, nullptr);
            m_selectedItem = nullptr;
        }
    }
    // Kept in viewport coordinates; textTool reads it later to place the text, so it must be set
    // before the switch below.
    m_lastPos = event->pos();
    const QPointF scenePos = mapToScene(m_lastPos);

    // Holds for Ctrl alone: with Shift held as well, the press is handled by the switch below.
    if (event->modifiers() == Qt::ControlModifier) {
        if (keepView) {
            // There is one region at a time. The old one is removed and reported before the new
            // one begins.
            if (!isUnset(m_roiStart)) {
                m_scene->removeDrawings(shapeROI);
                m_roiStart = m_roiEnd = QPointF(0, 0);
                emit sigRemoveROI();
            }
            drawMode = shapeROI;
            m_drawing = true;
            m_roiStart = scenePos;
            m_previewDirty = true;
        } else {
            // Without keepView, Ctrl pans whichever tool is chosen and leaves drawMode unchanged.
            startPanning();
        }
        emit sigClickedOnImage(scenePos);
        return;
    }

    switch (drawMode) {
    case shapeNone:
        startPanning();
        break;
    case shapeCircle:
        m_drawing = true;
        m_circleStart = scenePos;
        break;
    case shapeLine:
        m_drawing = true;
        m_lineStart = scenePos;
        break;
    case shapeRectangle:
        m_drawing = true;
        m_rectStart = scenePos;
        break;
    case shapeScribble:
        m_drawing = true;
        // A path with just a starting point still counts as empty, so the preview of a stroke
        // begins with its first line.
        m_scribble.moveTo(scenePos);
        break;
    case shapeText:
        textTool(event->globalPos());
        break;
    case shapeROI:
        // A live region of interest needs Ctrl.
        if (!keepView) {
            // The new region replaces the old one; unlike the Ctrl case above, no sigRemoveROI is
            // sent.
            m_scene->removeDrawings(shapeROI);
            m_roiStart = m_roiEnd = QPointF(0, 0);
            m_drawing = true;
            m_roiStart = scenePos;
        }
        break;
    default:
        break;
    }
    m_previewDirty = true;
}

// Records the newest point of the shape being drawn. Most shapes overwrite their end point, while
// a stroke grows by one line per move. The drawing itself happens in paintEvent, which the update
// at the end asks for.
void snapshotView::drawMove(const QPointF& scenePos)
{
    switch (drawMode) {
    case shapeCircle: m_circleEnd = scenePos; break;
    case shapeLine: m_lineEnd = scenePos; break;
    case shapeRectangle: m_rectEnd = scenePos; break;
    case shapeROI: m_roiEnd = scenePos; break;
    case shapeScribble: m_scribble.lineTo(scenePos); break;
    default: break;
    }
    m_previewDirty = true;
    viewport()->update();
}

// Finishes the shape at the release point, builds the item to be stored and hands it to
// addDrawItem. The end point is set again here because the release may lie beyond the last move.
void snapshotView::drawRelease(const QPointF& scenePos)
{
    switch (drawMode) {
    case shapeCircle:
        m_circleEnd = scenePos;
        addDrawItem(shapeCircle, outlineItem<QGraphicsEllipseItem>(drawnRect(m_circleStart, m_circleEnd), m_drawPen));
        break;
    case shapeLine: {
        m_lineEnd = scenePos;
        auto* line = new GraphicsLineItem(QLineF(m_lineStart, m_lineEnd), m_drawPen.color(), 2);
        // The length is measured in scene units: from (10, 20) to (13, 24) it is hypot(3, 4),
        // shown as 5.000 px.
        const double length = std::hypot(m_lineEnd.x() - m_lineStart.x(), m_lineEnd.y() - m_lineStart.y());
        line->setToolTip(QString::number(length, 'f', 3) + " px");
        addDrawItem(shapeLine, line);
        break;
    }
    case shapeRectangle:
        m_rectEnd = scenePos;
        addDrawItem(shapeRectangle, outlineItem<QGraphicsRectItem>(drawnRect(m_rectStart, m_rectEnd), m_drawPen));
        break;
    case shapeScribble:
        m_scribble.lineTo(scenePos);
        addDrawItem(shapeScribble, outlineItem<QGraphicsPathItem>(QPainterPath(m_scribble), m_drawPen));
        break;
    case shapeROI:
        m_roiEnd = scenePos;
        addDrawItem(shapeROI, outlineItem<QGraphicsRectItem>(drawnRect(m_roiStart, m_roiEnd), m_roiPen));
        if (keepView) {
            // With keepView one drag draws one region and the mode ends. This must follow
            // addDrawItem, which shows the region on the strength of drawMode.
            drawMode = shapeNone;
            emit sigClickedOnImage(scenePos);
        }
        break;
    default:
        break;
    }
    // The shape's display copy replaces the preview of the drag.
    deletePreviews();
    // The points keep their values after the release, so without this the next paint would build
    // the preview again.
    m_drawing = false;
    viewport()->update();
}

// Asks for a text in a modal dialog at the mouse and adds it as a yellow drawing. Cancelling or
// leaving the text empty adds nothing.
void snapshotView::textTool(const QPoint& globalPos)
{
    QInputDialog dialog(nullptr, Qt::CustomizeWindowHint);
    dialog.setStyleSheet(Theme::drawingDialog());
    dialog.setWindowTitle(QString());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText("Enter text");
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.move(globalPos);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString text = dialog.textValue();
    if (text.isEmpty())
        return;
    // Sent before the item is added, because addDrawItem shows a text at once only if the scene is
    // showing its drawings by then.
    emit sigDrawOverlay(true);
    auto* item = new QGraphicsTextItem(text);
    item->setFont(g_font14);
    item->setDefaultTextColor(Qt::yellow);
    // The text's top left corner goes to the point of the press, even if the dialog was moved
    // meanwhile.
    item->setPos(mapToScene(m_lastPos));
    addDrawItem(shapeText, item);
}

// Replaces the preview by one for the current points. At most one is built: the first shape in
// this order that has both points set, or else the stroke.
void snapshotView::rebuildPreview()
{
    deletePreviews();
    if (isSet(m_lineStart, m_lineEnd)) {
        auto* line = new QGraphicsLineItem(QLineF(m_lineStart, m_lineEnd));
        line->setPen(m_drawPen);
        m_linePreview = line;
    } else if (isSet(m_circleStart, m_circleEnd))
        m_ellipsePreview = outlineItem<QGraphicsEllipseItem>(drawnRect(m_circleStart, m_circleEnd), m_drawPen);
    else if (isSet(m_rectStart, m_rectEnd))
        m_rectPreview = outlineItem<QGraphicsRectItem>(drawnRect(m_rectStart, m_rectEnd), m_drawPen);
    else if (isSet(m_roiStart, m_roiEnd))
        m_rectPreview = outlineItem<QGraphicsRectItem>(drawnRect(m_roiStart, m_roiEnd), m_roiPen);
    else if (!m_scribble.isEmpty())
        m_pathPreview = outlineItem<QGraphicsPathItem>(m_scribble, m_drawPen);
    // Previews go straight into the scene and not through addDrawItem, so they are never stored as
    // drawings.
    for (QGraphicsItem* preview : {m_linePreview, m_ellipsePreview, m_rectPreview, m_pathPreview}) {
        if (preview)
            m_scene->addItem(preview);
    }
    m_previewDirty = false;
}

void snapshotView::paintEvent(QPaintEvent* event)
{
    // Hidden drawings get no preview either, except for the region of interest.
    if (m_drawing && (m_scene->itemsShown() || drawMode == shapeROI)) {
        // The preview is rebuilt only when the shape changed or the preview
        // left the scene; adding it on every paint would repaint forever.
        bool previewShown = false;
        for (QGraphicsItem* preview : {m_linePreview, m_ellipsePreview, m_rectPreview, m_pathPreview})
            previewShown = previewShown || (preview && preview->scene() == m_scene);
        if (m_previewDirty || !previewShown)
            rebuildPreview();
    }
    // Runs last, so that a preview added above is already in the scene when it is painted.
    QGraphicsView::paintEvent(event);
}

// Deletes the selected drawing on the Delete key, working from the item and kind that the last
// press remembered.
void snapshotView::keyPressEvent(QKeyEvent* event)
{
    // Every other key goes on to the window (F11 switches full screen there).
    if (m_miniView || event->key() != Qt::Key_Delete) {
        event->ignore();
        return;
    }
    // The item under the last press may have been a display copy that a
    // hide has deleted since.
    if (m_selectedItem && !m_scene->holdsItem(m_selectedItem))
        m_selectedItem = nullptr;
    qDebug() << "keyPressEvent" << m_selectedItem;
    // The item must still be selected, as the selection may have changed since the press.
    if (m_selectedItem && m_selectedItem->isSelected()) {
        // With keepView the region is removed along with its corners and the removal is reported;
        // otherwise just the one selected drawing goes.
        if (keepView) {
            removeDrawItems(gShape(m_selectedKind));
            emit sigRemoveROI();
        } else {
            m_scene->removeDrawing(gShape(m_selectedKind), m_selectedItem);
        }
    }
    if (m_selectedKind != shapeNone) {
        // The removal may have deleted the item, so the pointer is dropped before a later key
        // press could use it.
        m_selectedItem = nullptr;
        m_selectedKind = shapeNone;
    }
    // Hiding drops the display copies and showing brings back what is still stored, so the removed
    // drawing disappears. This runs even when nothing was selected, and it leaves the drawings
    // shown.
    m_scene->showItems(false);
    m_scene->showItems(true);
}
