#pragma once
// The program's x/y plot: the traces of one trace set on two axes with
// grid, tick values, axis labels and lock icons, the two range markers of
// the set with their annotations, the crosshair values under the mouse,
// the drag feedback and a row of toolbar icons.
//
// Everything static goes into a back buffer that renderBuffer rebuilds
// after a change; the paint handler copies it and draws the transient
// overlays on top. A passive plot shows its current trace only, without
// labels, toolbar, markers or crosshair, and lets the mouse through.
//
// Pixel mapping: px = (x - xOrigin) * xScale, py = (yOrigin - y) * yScale.

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QStack>
#include <QWidget>

#include <memory>

class QPainter;
class cAxis;
class cMarker;
class cTrace;
class cTraces;

class talFastPlot : public QWidget
{
    Q_OBJECT
public:
    enum eDragOption { dragModePan = 1, dragModeZoom = 2 };
    Q_ENUM(eDragOption)

    // One saved window of the zoom history.
    struct ZoomWindow
    {
        double xMin, xMax, yMin, yMax;
    };

    // The geometry computed by the last renderBuffer.
    struct Layout
    {
        double top = 0, bottom = 0, middle = 0, left = 0, right = 0;
        double xScale = 0, yScale = 0, xOrigin = 0, yOrigin = 0;
        double valueHeight = 0; // height of the axis value font
        double valueSpan = 0;   // width of "0000.000" in the axis value font
        QRect frame;            // the plot frame in whole pixels
    };

    // The toolbar hit areas; null until the first paint and for icons not
    // shown.
    struct Toolbar
    {
        QRect zoomBack, findData, dragMode, zoomIn, zoomOut;
    };

    talFastPlot(cTraces* traces, bool passive, QWidget* parent = nullptr);
    ~talFastPlot() override;

    void renderBuffer();
    void drawMarker(QPainter* painter, const cMarker* marker, const QColor& colour);
    bool isInPlot(double x, double y) const;

    cAxis* xAxis() const { return m_xAxis.get(); }
    cAxis* yAxis() const { return m_yAxis.get(); }
    cTraces* traces() const { return m_traces; }
    bool isPassive() const { return m_passive; }
    Layout layout() const;
    const Toolbar& toolbar() const { return m_toolbar; }
    const QPixmap& backBuffer() const { return m_buffer; }
    const QList<double>& channels() const { return m_channels; }
    int unitsX() const { return m_unitsX; }
    int unitsY() const { return m_unitsY; }
    int dragMode() const { return m_dragMode; }
    int activeRangeMarker() const { return m_activeRangeMarker; }
    // The gesture in progress: 0 none, 1 pan, 2 zoom box, 3 range
    // selection, 4 to 7 the ends A to D; and the axis click awaiting its
    // release (0 none, 2 left, 3 right, 4 below the plot).
    int action() const { return m_action; }
    bool isDragging() const { return m_dragging; }
    int pendingAxisClick() const { return m_pendingAxisClick; }
    bool showCrosshairs() const { return m_showCrosshair; }
    bool showPoints() const { return m_showPoints; }
    int zoomHistorySize() const { return m_zoomHistory.size(); }
    QRectF zoomRect1() const { return m_zoomRect1; }
    QRectF zoomRect2() const { return m_zoomRect2; }
    QString title() const { return m_title; }

    QColor foreColor() const { return m_foreColor; }
    QColor backColor() const { return m_backColor; }
    QColor headerColor() const { return m_headerColor; }
    QColor titleColor() const { return m_titleColor; }
    QColor gridColor() const { return m_gridColor; }
    QColor zoomColor() const { return m_zoomColor; }
    QColor axisLabelColor() const { return m_axisLabelColor; }
    QColor hiliteColor() const { return m_hiliteColor; }
    QColor rangeMarkerColor() const { return m_rangeMarkerColor; }
    QColor analysisMarkerColor() const { return m_analysisMarkerColor; }
    QColor rangeMarker0Color() const { return m_rangeMarker0Color; }
    QColor rangeMarker1Color() const { return m_rangeMarker1Color; }
    QFont fontTitle() const { return m_fontTitle; }
    QFont fontAxisLabel() const { return m_fontAxisLabel; }
    QFont fontAxisValue() const { return m_fontAxisValue; }
    QFont fontMessage() const { return m_fontMessage; }
    QFont fontMarker() const { return m_fontMarker; }
    bool fontSmoothing() const { return m_fontSmoothing; }
    bool lineSmoothing() const { return m_lineSmoothing; }
    bool drawTicks() const { return m_drawTicks; }
    bool allowClickLock() const { return m_allowClickLock; }
    bool drawMaxMin() const { return m_drawMaxMin; }
    float markerSize() const { return m_markerSize; }

signals:
    void evSetupClicked();
    void evWindowChanged();
    void evResetHilitedDevice();
    void evHiliteDevice(QString signalString);
    void evZoomRect(QRectF zRect);
    void evClearZoom();
    void evMarkersDragging(int index);
    void evToggleShowShade(QString name, bool show);
    void evSetMarkerRange(int rangeMarker);
    void evUpdateMarkerInfo();
    void evUpdateUnits(bool frequency);
    void evMarkerDragged(int end);
    void evClosePlot(bool close);

public slots:
    void forcePaint();
    void setDefaultValues();
    void setForeColor(QColor c) { m_foreColor = c; }
    void setBackColor(QColor c) { m_backColor = c; }
    void setHeaderColor(QColor c) { m_headerColor = c; }
    void setTitleColor(QColor c) { m_titleColor = c; }
    void setGridColor(QColor c) { m_gridColor = c; }
    void setZoomColor(QColor c) { m_zoomColor = c; }
    void setAxisLabelColor(QColor c) { m_axisLabelColor = c; }
    void setHiliteColor(QColor c) { m_hiliteColor = c; }
    void setRangeMarkerColor(QColor c) { m_rangeMarkerColor = c; }
    void setAnalysisMarkerColor(QColor c) { m_analysisMarkerColor = c; }
    void setTitle(QString text) { m_title = text; }
    void setXLabel(QString text);
    void setYLabel(QString text);
    void setXMin(double v);
    void setXMax(double v);
    void setYMin(double v);
    void setYMax(double v);
    void setDrawTicks(bool on) { m_drawTicks = on; }
    void setFontSmoothing(bool on) { m_fontSmoothing = on; }
    void setLineSmoothing(bool on) { m_lineSmoothing = on; }
    void setDrawMaxMin(bool on) { m_drawMaxMin = on; }
    void setFontTitle(QFont f) { m_fontTitle = f; }
    void setFontAxisValue(QFont f) { m_fontAxisValue = f; }
    void setFontMessage(QFont f) { m_fontMessage = f; }
    void setFontMarker(QFont f) { m_fontMarker = f; }
    void setFontAxisLabel(QFont f);
    void setAllowClickLock(bool on) { m_allowClickLock = on; }
    void setDragMode(talFastPlot::eDragOption mode);
    void setShowCrosshairs(bool on);
    void setShowPoints(bool on);
    void setMarkersDragging(int marker);
    void zoomIn();
    void zoomOut();
    void zoomWindow();
    void zoomWindowOut();
    void updateZoomRect1(QRectF rect);
    void updateZoomRect2(QRectF rect);
    void resetZoom();
    void findData();
    void panUp();
    void panDown();
    void panLeft();
    void panRight();
    void panGraph();
    void setDefaultWindow();
    void resetWindow();
    void lockAll();
    void unlockAll();
    void showSetup() { emit evSetupClicked(); }
    void toggleDragMode();
    void setZoomMode();
    void setPanMode();
    QPainterPath createFillPath(cTrace* trace, QPointF a, QPointF b);
    double getPathArea(QPainterPath* path, double step);
    void initZoomRect();
    void setChannels(QString text);
    void slotTracesCleared();
    void slotTraceCleared(int slot);
    void slotHilitedChanged();
    void slotTraceAdded(int slot);
    void setUnitsX(int units);
    void setUnitsY(int units);
    void setRangeMarker(int marker);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Starts a drag of the given action at a point; or, near a range-marker
    // end, the drag of that end.
    void pressMarkerHandle(int x, int y);
    void dragMarker();
    void startDrag(int action, const QPoint& at);
    // The first end (0 A, 1 B, 2 C, 3 D) of an enabled range marker within
    // the hit distance of the pixel column x, or -1.
    int endNear(int x) const;
    void redraw();
    void initXAxis();
    void scheduleInitZoomRect();
    void emitZoomRect(double x1, double y1, double x2, double y2);
    void emitWindow();
    void windowChanged();
    // Shifts the window of one axis by d and redraws.
    void panAxis(cAxis& axis, double d);
    void applyWindow(const ZoomWindow& w);
    // The pixel rectangle of a data rectangle, at least 16 x 8 pixels.
    QRectF zoomPixels(const QRectF& rect) const;
    double toPixelX(double x) const { return (x - m_xOrigin) * m_xScale; }
    double toPixelY(double y) const { return (m_yOrigin - y) * m_yScale; }
    double toValueX(double px) const { return px / m_xScale + m_xOrigin; }
    double toValueY(double py) const { return m_yOrigin - py / m_yScale; }
    // A marker coordinate: the lowest and highest doubles stand for the
    // plot's edges.
    double markerPixelX(double x) const;
    double markerPixelY(double y) const;

    void drawXAxis(QPainter& p, double H, double S);
    void drawYAxis(QPainter& p, double H);
    void drawTraces(QPainter& p);
    void drawDragFeedback(QPainter& p);
    void drawRangeMarkerEnds(QPainter& p, int marker);
    void drawPowerIntegral(QPainter& p);
    void drawCrosshair(QPainter& p);
    void drawToolbar(QPainter& p);

    QString m_title;
    bool m_passive;
    bool m_fontSmoothing = true;
    bool m_lineSmoothing = true;
    bool m_drawTicks = true;
    bool m_allowClickLock = true;
    bool m_dragging = false;
    bool m_moved = false;
    bool m_drawMaxMin = true;
    QPoint m_pressPoint;
    QPoint m_currentPoint;
    int m_activeRangeMarker = 0;
    bool m_mouseLeft = false;
    int m_action = 0;
    int m_dragMode = dragModePan;
    int m_pendingAxisClick = 0;
    QColor m_foreColor;
    QColor m_backColor;
    QColor m_headerColor;
    QColor m_titleColor;
    QColor m_gridColor;
    QColor m_zoomColor;
    QColor m_axisLabelColor;
    QColor m_hiliteColor;
    QColor m_rangeMarkerColor;
    QColor m_analysisMarkerColor;
    QFont m_fontTitle;
    QFont m_fontAxisLabel;
    QFont m_fontAxisValue;
    QFont m_fontMessage;
    QFont m_fontMarker;
    float m_top = 0;
    float m_bottom = 0;
    float m_middle = 0;
    float m_left = 0;
    float m_right = 0;
    float m_markerSize = 12;
    double m_xScale = 1;
    double m_yScale = 1;
    double m_xOrigin = 0;
    double m_yOrigin = 0;
    QPixmap m_buffer;
    std::unique_ptr<cAxis> m_xAxis;
    std::unique_ptr<cAxis> m_yAxis;
    int m_unitsX = 0;
    int m_unitsY = 0;
    QStack<ZoomWindow> m_zoomHistory;
    Toolbar m_toolbar;
    QRectF m_zoomRect1;
    QRectF m_zoomRect2;
    QPoint m_mousePosition;
    QList<double> m_channels;
    bool m_showCrosshair = false;
    bool m_showPoints = false;
    QColor m_rangeMarker0Color;
    QColor m_rangeMarker1Color;
    cTraces* m_traces;

    // Kept by renderBuffer for layout().
    double m_valueHeight = 0;
    double m_valueSpan = 0;
    QRect m_frame;
};
