#pragma once
// The image view tools of the main window: the drawing tools, fit, centre
// and zoom on the active view, the zoom window, split screen, the mini-zoom
// rectangles, click to zoom, the crosshair, the overlay switch and the 3D
// view. It holds the tool row's buttons (built into its slots by the main
// window's central area, which keeps its named members as references into
// them) and does what the window's view-tool slots forward to it; its
// wiring is connectSignals.

#include "gShape.h"

#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QString>

#include <array>

class MainWindow;
class QGraphicsItem;
class QObject;
class QPushButton;
class snapshotView;

class ViewTools
{
public:
    explicit ViewTools(MainWindow& window) : m_window(window) {}

    // The buttons of the tool row.
    enum Button { Fit, Center, ZoomIn, ZoomOut, ZoomRect, Rectangle, Circle, Line, Scribble, Text, Roi, kButtons };
    QPushButton*& button(Button which) { return m_buttons[size_t(which)]; }
    QPushButton* button(Button which) const { return m_buttons[size_t(which)]; }

    // The view tool row, the image views, the 3D page and the settings
    // window's colours to the window's view-tool slots.
    void connectSignals();

    // The main view when it is the active one, else the second view.
    snapshotView* activeView() const;
    void clearDrawingTools();
    void chooseDrawingTool(QPushButton* button, int kind, bool on);
    void setDrawROI(bool on);

    void addDrawItem(gShape kind, QGraphicsItem* item);
    void removeDrawItem(gShape kind, QGraphicsItem* item);
    void updateDrawItem(gShape kind, QGraphicsItem* oldItem, QGraphicsItem* newItem);

    void fitInView();
    void centerMap();
    void zoomIn();
    void zoomOut();
    void setZoomRect(bool zoom);
    void zoomToCladding(const QString& claddingId);
    void setOverlay(bool show);
    void showSplitScreen(bool on);
    void applySplitScreenButton();
    // The view that took the focus (main or second) becomes the active one.
    void activate(const QObject* focused);
    void showMiniZoom1(QRectF rect);
    void showMiniZoom2(QRectF rect);
    void showMiniZoomOnLowMag(QRectF rect);
    void zoomAtClick(QPointF point);
    void setCrosshair(bool on);
    void crosshairColourChanged();
    void roiColourChanged();
    void show3D(bool on);
    void stepZoomSlider(int delta);
    void showMouseCoords(QPointF point, QRgb colour);

private:
    MainWindow& m_window;
    std::array<QPushButton*, kButtons> m_buttons{};
};
