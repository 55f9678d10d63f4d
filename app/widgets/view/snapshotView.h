#pragma once
// One image view: the image with its analysis overlays and the operator's
// drawings, zoom, pan, fit and centre, the mini-zoom rectangles that link
// the big views with the mini view, and the mouse position and pixel under
// the mouse. The main window makes five of them by object name:
// "mainSnapShotView", "secondSnapShotView", "cameraSnapShotView",
// "fullSnapShotView" and "miniSnapShotView" (the mini view).
// The drawing tools (press, move, release and paint while drawing, Delete,
// the region of interest and its crop) are in snapshotViewDrawing.cpp.

#include "gShape.h"

#include <QColor>
#include <QGraphicsView>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

#include "ZHImageEngine.h"

class InspectionZone;
class QGraphicsItem;
class QGraphicsRectItem;
class QMenu;
class QSvgRenderer;
class RubberBand;
class snapshotScene;
struct ZH_FullParticle;
struct ZH_FullScratch;

class snapshotView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit snapshotView(bool miniView = false, QWidget* parent = nullptr);
    ~snapshotView() override;

    snapshotScene* imageScene() const { return m_scene; }
    bool isMiniView() const { return m_miniView; }

    // Replaces the image; refits unless the previous image was set with
    // keepView (a live frame keeps the zoom of the one before it).
    void setImage(const QImage& image, bool keepView);
    QImage image() const;

    // Overlay creators: each stores its item in the scene's overlays, shown
    // at once only while the items are shown.
    void addCladding(const ZH_Cladding& cladding);
    void addZone(const InspectionZone& zone, const ZH_Cladding* cladding, int nmPerPixel);
    void addParticle(const ZH_FullParticle& particle);
    void addScratch(const ZH_FullScratch& scratch);
    void addSvgOverlay(QSvgRenderer* renderer);

    void setOverlayFlag(bool shown);
    void showDrawings();
    void clearOverlays(bool all);
    void clearAll();

    void zoomToRect(QRectF rect, bool ignoreAspect);
    void updateMiniZoom();
    double levelOfDetail() const;

    // Drawing store (the tools and the main window's markers and crosshair).
    void addDrawItem(gShape kind, QGraphicsItem* item);
    void removeDrawItems(gShape kind);
    void setROIColor(QColor colour);
    QPointF roiStartPoint() const { return m_roiStart; }
    QPointF roiEndPoint() const { return m_roiEnd; }
    QGraphicsItem* selectedDrawing() const { return m_selectedItem; }

    // Public state read and written by the main window.
    int drawMode = shapeNone;
    QString imageFile;
    bool zoomedToRect = false;
    bool keepView = false;
    bool fitPending = true;
    bool fullView = false;
    // The view that fit, centre and zoom act on (of the main and second view).
    bool isActive = false;

public slots:
    void setOverlay(bool show);
    void zoomIn();
    void zoomOut();
    void slotFitInView(bool trigger = true);
    void slotCenterMap();
    void slotZoomRect(double factor, QRectF rect, bool ignoreAspect);
    void setZoom(bool on);
    void pan(QPointF delta);
    void slotSetCenterFromMini(QPointF centre);
    void slotShowMiniZoom1(QRectF rect);
    void slotShowMiniZoom2(QRectF rect);
    void slotCropImage();

signals:
    void sigMouseCoords(QPointF scenePos, QRgb pixel);
    void sigRefreshRate(QString milliseconds);
    void sigNewImage(QImage image);
    void sigWidgetFocus();
    void sigMiniZoom1(QRectF rect);
    void sigMiniZoom2(QRectF rect);
    void sigMoveMiniRect1(QPointF centre);
    void sigMoveMiniRect2(QPointF centre);
    void sigDrawOverlay(bool on);
    void sigClickedOnImage(QPointF scenePos);
    void sigSetImage(QImage image, QString path);
    void sigRemoveROI();
    void sigFullScreenSnapShot(QImage image);
    // Declared for the main window's connections; the view emits none of them.
    void sigAddDrawItem(gShape kind, QGraphicsItem* item);
    void sigRemoveDrawItem(gShape kind, QGraphicsItem* item);
    void sigUpdateDrawItem(gShape kind, QGraphicsItem* oldItem, QGraphicsItem* newItem);
    void sigNumberOfItems(int count);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Drawing tools (snapshotViewDrawing.cpp).
    void drawPress(QMouseEvent* event);
    void drawMove(const QPointF& scenePos);
    void drawRelease(const QPointF& scenePos);
    void textTool(const QPoint& globalPos);
    void storeDrawing(gShape kind, QGraphicsItem* item);
    void rebuildPreview();
    void deletePreviews();
    void resetDrawingPoints();
    QGraphicsItem* itemUnderPress(const QPoint& viewportPos) const;

    void startPanning();
    void miniPress(const QPointF& scenePos);
    void miniMove(const QPointF& scenePos);
    void replaceMiniRect(QGraphicsRectItem*& miniRect, const QRectF& rect, bool create);
    bool hasImage() const;
    void centreOnViewportPoint(int x, int y);

    snapshotScene* m_scene = nullptr;
    QGraphicsItem* m_selectedItem = nullptr;
    QGraphicsItem* m_linePreview = nullptr;
    QGraphicsItem* m_ellipsePreview = nullptr;
    QGraphicsItem* m_rectPreview = nullptr;
    QGraphicsItem* m_pathPreview = nullptr;
    QPainterPath m_scribble;
    QGraphicsRectItem* m_miniRect1 = nullptr;
    QGraphicsRectItem* m_miniRect2 = nullptr;
    RubberBand* m_rubberBand = nullptr;
    QMenu* m_contextMenu = nullptr;
    QPen m_drawPen;
    QPen m_roiPen;
    QPointF m_lineStart, m_lineEnd, m_circleStart, m_circleEnd;
    QPointF m_rectStart, m_rectEnd, m_roiStart, m_roiEnd;
    QColor m_claddingColour = Qt::blue;
    QPoint m_bandOrigin;
    QPoint m_pressPos;
    QPoint m_lastPos;
    double m_zoomStep = 1.1;
    int m_selectedKind = shapeNone;
    bool m_panning = false;
    bool m_zoomRectMode = false;
    bool m_drawing = false;
    bool m_previewDirty = false;
    const bool m_miniView;
    bool m_miniDragging = false;
};
