/*
 * Stores overlays and drawings in two maps by kind and fills the scene mostly with display copies
 * built from them, which m_copies owns. Storing a drawing only records it; the show methods go
 * through showByRule, which makes the copies. Hiding deletes the copies and leaves the maps alone,
 * so the next showing builds them afresh. Selecting works back from a clicked copy to its stored
 * drawing by equal shape, then moves that copy from m_copies into m_drawings, so that the pointer
 * keeps a single owner.
 */
#include "snapshotScene.h"

#include "Globals.h"

#include <QElapsedTimer>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHelpEvent>
#include <QGraphicsTextItem>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

namespace {

// A new item of the toolkit's own class with the stored item's pen, brush
// and geometry; null when the stored item is not of the class its kind names.
template <class Item, class CopyGeometry>
QGraphicsItem* copyShapeItem(QGraphicsItem* stored, CopyGeometry copyGeometry)
{
    auto* source = dynamic_cast<Item*>(stored);
    if (!source)
        return nullptr;
    // Only pen, brush and geometry are carried over. The copy stays at position (0, 0), so the
    // stored geometry has to be in scene coordinates.
    auto* copy = new Item;
    copy->setPen(source->pen());
    copy->setBrush(source->brush());
    copyGeometry(copy, source);
    return copy;
}

// The kind picks the toolkit class to build, and the cast confirms that the stored item is of that
// class. A mismatch gives null, as does a kind without a case, such as shapeParticle; showByRule
// then adds nothing.
QGraphicsItem* makeDisplayCopy(gShape kind, QGraphicsItem* stored)
{
    switch (kind) {
    case shapeCladdingMarker:
    case shapeRectangle:
    case shapeROI:
    case shapeMiniZoom:
        return copyShapeItem<QGraphicsRectItem>(stored, [](auto* copy, auto* source) { copy->setRect(source->rect()); });
    case shapeCladding:
    case shapeCircle:
    case shapeZone:
        return copyShapeItem<QGraphicsEllipseItem>(stored,
                                                   [](auto* copy, auto* source) { copy->setRect(source->rect()); });
    case shapePolygon:
        return copyShapeItem<QGraphicsPolygonItem>(
            stored, [](auto* copy, auto* source) { copy->setPolygon(source->polygon()); });
    case shapeScribble:
        return copyShapeItem<QGraphicsPathItem>(stored, [](auto* copy, auto* source) { copy->setPath(source->path()); });
    case shapeLine:
    case shapeScratch:
        if (auto* source = dynamic_cast<QGraphicsLineItem*>(stored)) {
            auto* copy = new QGraphicsLineItem(source->line());
            copy->setPen(source->pen());
            // A measured line (its tool tip holds the length) shows the
            // length beside its end, at the same size at any zoom.
            const QString length = source->toolTip();
            if (kind == shapeLine && !length.isEmpty()) {
                copy->setToolTip(length);
                // As a child of the line copy, the label is deleted with it and is passed over by
                // the loops that handle top-level items.
                auto* label = new QGraphicsSimpleTextItem(length, copy);
                label->setBrush(source->pen().color());
                label->setFlag(QGraphicsItem::ItemIgnoresTransformations);
                label->setPos(source->line().p2());
            }
            return copy;
        }
        return nullptr;
    case shapeText:
        if (auto* source = dynamic_cast<QGraphicsTextItem*>(stored)) {
            auto* copy = new QGraphicsTextItem(source->toPlainText());
            copy->setFont(source->font());
            copy->setPos(source->pos());
            copy->setDefaultTextColor(source->defaultTextColor());
            return copy;
        }
        return nullptr;
    default:
        return nullptr;
    }
}

bool isDrawingShownByCopy(gShape kind)
{
    switch (kind) {
    case shapeCladdingMarker:
    case shapeCircle:
    case shapeLine:
    case shapeRectangle:
    case shapeScribble:
    case shapeText:
    case shapeROI:
        return true;
    default:
        return false;
    }
}

bool hasShape(const QList<QPainterPath>& shapes, const QPainterPath& shape)
{
    for (const QPainterPath& s : shapes) {
        if (s == shape)
            return true;
    }
    return false;
}

} // namespace

snapshotScene::snapshotScene(QObject* parent)
    : QGraphicsScene(parent),
      m_drawPen(QBrush(Qt::yellow, Qt::SolidPattern), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
{
}

snapshotScene::~snapshotScene()
{
    // Stored items and copies go first, so that the toolkit deletes only
    // what others put into the scene and still own (none when the view has
    // taken its own items out).
    for (QGraphicsItem* item : items()) {
        if (item->parentItem() == nullptr)
            removeItem(item);
    }
    // No pointer may be in m_copies and in a map at once, or it would be deleted twice here.
    qDeleteAll(m_copies);
    m_copies.clear();
    clearOverlays();
    clearDrawings();
}

void snapshotScene::showByRule(gShape kind, QGraphicsItem* item)
{
    if (!item)
        return;
    // These two kinds have no copy, so the stored item itself enters the scene. It may still be
    // there from an earlier call, hence the test.
    if (kind == shapeParticle || kind == shapeSvg) {
        if (item->scene() != this)
            addItem(item);
        return;
    }
    QGraphicsItem* copy = makeDisplayCopy(kind, item);
    if (!copy)
        return;
    m_copies.insert(copy);
    addItem(copy);
}

QGraphicsItem* snapshotScene::copyOfItem(gShape kind, QGraphicsItem* stored)
{
    return stored ? makeDisplayCopy(kind, stored) : nullptr;
}

void snapshotScene::addOverlay(gShape kind, QGraphicsItem* item)
{
    m_overlays.insert(kind, item);
    if (m_itemsShown && kind != shapeCladdingMarker && kind != shapeText && kind != shapeROI)
        showByRule(kind, item);
}

void snapshotScene::addDrawing(gShape kind, QGraphicsItem* item)
{
    m_drawings.insert(kind, item);
}

void snapshotScene::showDrawing(gShape kind, QGraphicsItem* item)
{
    if (isDrawingShownByCopy(kind))
        showByRule(kind, item);
}

void snapshotScene::showKinds(const QMultiMap<gShape, QGraphicsItem*>& map,
                              std::initializer_list<gShape> kinds)
{
    // Copies of equal z value stack in the order they are added, so a later kind lies over an
    // earlier one: in showDrawings the texts come out on top.
    for (gShape kind : kinds) {
        // values() of one key: the most recently stored first.
        const QList<QGraphicsItem*> stored = map.values(kind);
        for (QGraphicsItem* item : stored)
            showByRule(kind, item);
    }
}

void snapshotScene::showOverlays()
{
    showKinds(m_overlays, {shapeParticle, shapeCladding, shapeZone, shapeScratch, shapeMiniZoom, shapeSvg});
}

void snapshotScene::showDrawings()
{
    showKinds(m_drawings, {shapeScribble, shapeRectangle, shapeCladdingMarker, shapeROI, shapeCircle,
                           shapePolygon, shapeLine, shapeText});
}

void snapshotScene::showItems(bool show)
{
    QElapsedTimer clock;
    clock.start();
    m_itemsShown = show;
    if (show) {
        showOverlays();
        showDrawings();
    } else {
        // Stored items that are in the scene, such as particles or a selected drawing, only leave
        // it; the copies are deleted afterwards.
        for (QGraphicsItem* item : items()) {
            if (item->parentItem() == nullptr)
                removeItem(item);
        }
        qDeleteAll(m_copies);
        m_copies.clear();
    }
    // The scene is the timer's context object, so the repaint is dropped if the scene is destroyed
    // within the 10 ms.
    QTimer::singleShot(10, this, [this] { update(); });
    emit sigRefreshRate(QString("%1").arg(clock.elapsed()));
}

// Compares pointers and never looks inside the item, so it can be asked about one that may already
// be deleted.
bool snapshotScene::holdsItem(QGraphicsItem* item) const
{
    return items().contains(item) || m_drawings.values().contains(item) || m_overlays.values().contains(item);
}

int snapshotScene::removeOverlay(gShape kind, QGraphicsItem* item)
{
    return m_overlays.remove(kind, item);
}

void snapshotScene::deleteStored(QGraphicsItem* item)
{
    // The same item may be stored under several kinds, so the whole map is searched; an entry left
    // behind would point to a deleted item.
    for (auto it = m_drawings.begin(); it != m_drawings.end();) {
        if (it.value() == item)
            it = m_drawings.erase(it);
        else
            ++it;
    }
    m_copies.remove(item);
    delete item; // leaves the scene on its own
}

void snapshotScene::dropSceneItem(QGraphicsItem* item)
{
    if (m_copies.contains(item) || m_drawings.values().contains(item)) {
        deleteStored(item);
        return;
    }
    // An item the view owns (its preview of the shape being drawn).
    if (item->scene() == this)
        removeItem(item);
}

bool snapshotScene::removeDrawing(gShape kind, QGraphicsItem* item)
{
    Q_UNUSED(kind)
    if (!item)
        return false;
    // A stored drawing of any kind with this shape permits the deletion, but what is deleted is
    // the item passed in. The loop must end right after deleteStored, because that call changes
    // the map being walked.
    const QPainterPath shape = item->shape();
    for (auto it = m_drawings.cbegin(); it != m_drawings.cend(); ++it) {
        if (it.value()->shape() == shape) {
            deleteStored(item);
            return true;
        }
    }
    return false;
}

void snapshotScene::removeDrawings(gShape kind)
{
    const QList<QGraphicsItem*> stored = m_drawings.values(kind);
    if (stored.isEmpty())
        return;
    QList<QPainterPath> shapes;
    for (QGraphicsItem* item : stored)
        shapes << item->shape();
    // items() lists the topmost first, so a line's label is passed over before its line is
    // deleted. In the opposite order the loop would read a label already gone.
    for (QGraphicsItem* item : items()) {
        if (item->parentItem() == nullptr && hasShape(shapes, item->shape()))
            dropSceneItem(item);
    }
    const QList<QGraphicsItem*> rest = m_drawings.values(kind);
    m_drawings.remove(kind);
    QSet<QGraphicsItem*> done;
    for (QGraphicsItem* item : rest) {
        if (!done.contains(item)) {
            done.insert(item);
            deleteStored(item);
        }
    }
}

void snapshotScene::selectDrawing(gShape kind, QGraphicsItem* clicked)
{
    // The loop changes m_drawings, so it walks a list taken beforehand. The seen set keeps a
    // pointer that occurs twice in that list from being read after its item was deleted.
    const QList<QGraphicsItem*> snapshot = m_drawings.values();
    QSet<QGraphicsItem*> seen;
    for (QGraphicsItem* q : snapshot) {
        if (seen.contains(q))
            continue;
        seen.insert(q);
        // A stored drawing that is already selected goes to the else branch, so clicking it again
        // deselects it.
        if (clicked && !q->isSelected() && q->shape() == clicked->shape()) {
            const int removed = m_drawings.remove(kind, q);
            clicked->setSelected(true);
            if (!m_drawings.contains(kind, clicked))
                m_drawings.insert(kind, clicked);
            // The clicked copy is the stored drawing from now on.
            m_copies.remove(clicked);
            // The old stored item gives way to the clicked copy. It is kept when it was not stored
            // under this kind, is the clicked item itself, or is still held under another kind.
            if (removed > 0 && q != clicked && !m_drawings.values().contains(q)) {
                m_copies.remove(q);
                delete q;
            }
        } else {
            q->setSelected(false);
        }
    }
}

void snapshotScene::clearOverlays()
{
    QSet<QGraphicsItem*> done;
    for (QGraphicsItem* item : m_overlays) {
        if (!done.contains(item)) {
            done.insert(item);
            delete item;
        }
    }
    m_overlays.clear();
}

void snapshotScene::clearDrawings()
{
    QSet<QGraphicsItem*> done;
    for (QGraphicsItem* item : m_drawings) {
        if (!done.contains(item)) {
            done.insert(item);
            m_copies.remove(item);
            delete item;
        }
    }
    m_drawings.clear();
}

void snapshotScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    event->acceptProposedAction();
}

void snapshotScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    // Without this, the base class would accept the move only over an item that accepts drops, and
    // a drop on the bare image would be refused.
    dragEnterEvent(event);
}

void snapshotScene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data)
        return;
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        // Each dropped file gives its own signal. One that cannot be read as an image is still
        // announced, with a null image.
        for (const QUrl& url : urls) {
            const QString path = url.toLocalFile();
            qDebug("GraphicsScene: drop %s", qPrintable(path));
            emit sigSetImage(QImage(path), path);
        }
    } else if (data->hasImage()) {
        emit sigSetImage(qvariant_cast<QImage>(data->imageData()), data->text());
    }
}

QGraphicsItem* snapshotScene::toolTipItem(const QPointF& scenePos) const
{
    // Tests the stored items, which need not be in the scene. values() lists the newest first, so
    // of two overlapping items of one kind the later one wins.
    const auto hitIn = [&scenePos](const QList<QGraphicsItem*>& candidates) -> QGraphicsItem* {
        for (QGraphicsItem* item : candidates) {
            if (item->contains(item->mapFromScene(scenePos)))
                return item;
        }
        return nullptr;
    };
    // Scratches and lines first, then particles, then zones and claddings.
    if (QGraphicsItem* hit = hitIn(m_overlays.values(shapeScratch) + m_drawings.values(shapeLine)))
        return hit;
    if (QGraphicsItem* hit = hitIn(m_overlays.values(shapeParticle)))
        return hit;
    return hitIn(m_overlays.values(shapeZone) + m_overlays.values(shapeCladding));
}

void snapshotScene::helpEvent(QGraphicsSceneHelpEvent* event)
{
    if (!m_itemsShown)
        return;
    QGraphicsItem* hit = toolTipItem(event->scenePos());
    if (!hit) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(event->screenPos(), hit->toolTip());
}

void snapshotScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    Q_UNUSED(rect)
    painter->drawImage(QPointF(0, 0), m_image);
}

void snapshotScene::drawForeground(QPainter* painter, const QRectF& rect)
{
    Q_UNUSED(rect)
    if (m_image.isNull())
        return;
    painter->save();
    // With the view's transform taken off, the time and the badge keep their size at any zoom.
    painter->setTransform(QTransform());
    const qreal x0 = sceneRect().left();
    const qreal y0 = sceneRect().top();
    if (m_showTime) {
        painter->setPen(QColor("#ffffff"));
        painter->setFont(g_font14);
        painter->drawText(QPointF(x0 + 1, y0 + 20), QString::number(analysisTime) + " ms");
    }
    if (itemCount > 0) {
        painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
        painter->drawEllipse(int(x0 + 5), int(y0 + 5), 40, 40);
        painter->setPen(QColor("#ffffff"));
        painter->setFont(g_font18);
        // Two digits need more room, so they start further left in the 40 wide circle: with x0 at
        // 0, a count of 7 starts at 18 and a count of 12 at 10.
        const qreal x = itemCount <= 9 ? x0 + 18 : x0 + 10;
        painter->drawText(QPointF(x, y0 + 32), QString::number(itemCount));
    }
    painter->restore();
}
