#pragma once
// The graphics scene behind an image view. It paints the image as its
// background, keeps the view's items in two maps by kind (analysis overlays
// and the operator's drawings), shows or hides them as a whole, shows the
// tool tip of the stored item under the mouse, draws the item-count badge
// over the image and turns dropped files into images.
//
// The stored items never enter the scene themselves (except particles and
// SVG overlays, and a drawing the operator selected): what the scene shows
// are display copies made from them, so hiding and showing never disturbs
// what is stored. A display copy and its stored item are linked by equal
// shapes.

#include "gShape.h"

#include <QGraphicsScene>
#include <QImage>
#include <QMultiMap>
#include <QPen>
#include <QSet>
#include <QString>

class QGraphicsItem;

class snapshotScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit snapshotScene(QObject* parent = nullptr);
    ~snapshotScene() override;

    void setImage(const QImage& image) { m_image = image; }
    const QImage& image() const { return m_image; }

    // Stores an overlay (kinds 2, 6, 9, 13, 14, 15); shown at once while the
    // items are shown.
    void addOverlay(gShape kind, QGraphicsItem* item);
    // Stores a drawing (kinds 1, 3, 4, 7, 8, 10, 11, 12) without showing it.
    void addDrawing(gShape kind, QGraphicsItem* item);
    // Adds a display copy of one drawing (kinds 1, 3, 4, 8, 10, 11, 12).
    void showDrawing(gShape kind, QGraphicsItem* item);

    // Shows (true) or takes out (false) every item; the time taken goes out
    // as sigRefreshRate.
    void showItems(bool show);
    void showOverlays();
    void showDrawings();

    // Removes the (kind, item) pairs from the overlays; the caller deletes the
    // item. Returns how many pairs were removed.
    int removeOverlay(gShape kind, QGraphicsItem* item);
    // Deletes the selected drawing item when a stored drawing has its shape.
    bool removeDrawing(gShape kind, QGraphicsItem* item);
    // Deletes every drawing of one kind, stored and shown.
    void removeDrawings(gShape kind);
    // Makes the clicked item the selected stored drawing of that kind; with
    // clicked null every drawing is deselected.
    void selectDrawing(gShape kind, QGraphicsItem* clicked);

    void clearOverlays();
    void clearDrawings();
    // A new item of the same look as stored (the kinds the scene shows by
    // copy); null for other kinds. The caller owns it.
    static QGraphicsItem* copyOfItem(gShape kind, QGraphicsItem* stored);

    const QMultiMap<gShape, QGraphicsItem*>& overlays() const { return m_overlays; }
    const QMultiMap<gShape, QGraphicsItem*>& drawings() const { return m_drawings; }
    QPen drawPen() const { return m_drawPen; }
    bool itemsShown() const { return m_itemsShown; }
    // Sets the flag alone; nothing is added or removed.
    void setItemsShown(bool shown) { m_itemsShown = shown; }
    bool showTime() const { return m_showTime; }
    void setShowTime(bool show) { m_showTime = show; }
    // Whether the item is a display copy made by this scene.
    bool isDisplayCopy(QGraphicsItem* item) const { return m_copies.contains(item); }
    // Whether the item still lives here: in the scene or stored.
    bool holdsItem(QGraphicsItem* item) const;

    // Written directly by the main window: the duration of the last
    // analysis and the number shown in the badge.
    int analysisTime = 0;
    int itemCount = 0;

signals:
    void sigRefreshRate(QString milliseconds);
    void sigSetImage(QImage image, QString path);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void helpEvent(QGraphicsSceneHelpEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void showByRule(gShape kind, QGraphicsItem* item);
    void showKinds(const QMultiMap<gShape, QGraphicsItem*>& map, std::initializer_list<gShape> kinds);
    QGraphicsItem* toolTipItem(const QPointF& scenePos) const;
    // Takes an item out of the scene and deletes it when the scene owns it
    // (a display copy or a stored drawing); items of the view only leave the
    // scene.
    void dropSceneItem(QGraphicsItem* item);
    void deleteStored(QGraphicsItem* item);

    QImage m_image;
    QMultiMap<gShape, QGraphicsItem*> m_overlays;
    QMultiMap<gShape, QGraphicsItem*> m_drawings;
    QPen m_drawPen;
    bool m_itemsShown = false;
    bool m_showTime = false;
    QSet<QGraphicsItem*> m_copies;
};
