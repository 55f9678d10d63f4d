// The window's view-tool slots and members, forwarded to the view tools
// (ViewTools), which do the work; the small mirrors of the 3D page's
// sliders, the histogram and the readers' scale stay here.

#include "MainWindow.h"

#include "JsonParser.h"
#include "XmlParser.h"
#include "talFastPlot.h"
#include "talSlider.h"

// Gives signals and other callers a fixed set of MainWindow methods while viewTools holds the
// behaviour behind them. Calls pass straight through with their arguments unchanged; the drawing
// setters also add the button and shape that belong together. connectSignals calls this first
// method once during wiring, and a second call could connect the same signals twice. The rotation,
// trace and scale slots at the end do not go through viewTools: they hand the value to a slider,
// the histogram or the file readers.
void MainWindow::connectViewToolSignals() { viewTools.connectSignals(); }

snapshotView* MainWindow::activeView() const { return viewTools.activeView(); }
void MainWindow::clearDrawingTools() { viewTools.clearDrawingTools(); }
// The shape setters below meet here, each passing its own button and shape: setDrawCircle(true)
// arrives as circleBtn, shapeCircle and true.
void MainWindow::chooseDrawingTool(QPushButton* button, int kind, bool on)
{
    viewTools.chooseDrawingTool(button, kind, on);
}

void MainWindow::setDrawRectangle(bool on) { chooseDrawingTool(rectangleBtn, shapeRectangle, on); }
void MainWindow::setDrawCircle(bool on) { chooseDrawingTool(circleBtn, shapeCircle, on); }
void MainWindow::setDrawLine(bool on) { chooseDrawingTool(lineBtn, shapeLine, on); }
void MainWindow::setDrawScribble(bool on) { chooseDrawingTool(scribbleBtn, shapeScribble, on); }
void MainWindow::setDrawText(bool on) { chooseDrawingTool(textBtn, shapeText, on); }
// Takes its own path instead of chooseDrawingTool, so a change made there does not reach the
// region of interest.
void MainWindow::setDrawROI(bool on) { viewTools.setDrawROI(on); }

void MainWindow::slotAddDrawItem(gShape kind, QGraphicsItem* item) { viewTools.addDrawItem(kind, item); }
void MainWindow::slotRemoveDrawItem(gShape kind, QGraphicsItem* item) { viewTools.removeDrawItem(kind, item); }
void MainWindow::slotUpdateDrawItem(gShape kind, QGraphicsItem* oldItem, QGraphicsItem* newItem)
{
    viewTools.updateDrawItem(kind, oldItem, newItem);
}

void MainWindow::slotFitInView() { viewTools.fitInView(); }
void MainWindow::slotCenterMap() { viewTools.centerMap(); }
void MainWindow::slotZoomIn() { viewTools.zoomIn(); }
void MainWindow::slotZoomOut() { viewTools.zoomOut(); }
void MainWindow::slotSetZoomRect(bool zoom) { viewTools.setZoomRect(zoom); }
void MainWindow::setZoomRectangle(QString claddingId) { viewTools.zoomToCladding(claddingId); }
void MainWindow::slotSetOverlay(bool show) { viewTools.setOverlay(show); }
void MainWindow::showSplitScreen(bool on) { viewTools.showSplitScreen(on); }
// Also called directly at the end of slotFontSizeChanged in local mode, so it must work without a
// sender.
void MainWindow::slotIsSplitScreen() { viewTools.applySplitScreenButton(); }
// sender() identifies the view to activate, so this has to run as a slot invoked by a signal;
// called as a plain function it would pass null.
void MainWindow::setSnapShotView() { viewTools.activate(sender()); }
void MainWindow::slotShowMiniZoom1(QRectF rect) { viewTools.showMiniZoom1(rect); }
void MainWindow::slotShowMiniZoom2(QRectF rect) { viewTools.showMiniZoom2(rect); }
// The variant without a number goes to the low magnification view, not to either of the numbered
// ones.
void MainWindow::slotShowMiniZoom(QRectF rect) { viewTools.showMiniZoomOnLowMag(rect); }
void MainWindow::slotClickedOnImage(QPointF point) { viewTools.zoomAtClick(point); }
void MainWindow::slotSetCrosshair(bool on) { viewTools.setCrosshair(on); }
void MainWindow::slotCrosshairColorChange() { viewTools.crosshairColourChanged(); }
void MainWindow::slotROIColorChange() { viewTools.roiColourChanged(); }
void MainWindow::show3DImage(bool on) { viewTools.show3D(on); }
void MainWindow::slotSetZoomSlider(int delta) { viewTools.stepZoomSlider(delta); }
void MainWindow::showMouseCoords(QPointF point, QRgb colour) { viewTools.showMouseCoords(point, colour); }

// While the slider does not exist the angle is dropped, not kept for later; the other two axes
// behave the same way.
void MainWindow::slotXRotation(int angle)
{
    if (xRotationSlider)
        xRotationSlider->setValue(angle);
}

void MainWindow::slotYRotation(int angle)
{
    if (yRotationSlider)
        yRotationSlider->setValue(angle);
}

void MainWindow::slotZRotation(int angle)
{
    if (zRotationSlider)
        zRotationSlider->setValue(angle);
}

void MainWindow::slotTraceAdded(int index)
{
    // The histogram is told that a trace was added but not which one; the parameter stays so that
    // the slot can receive the index.
    Q_UNUSED(index);
    histogram.traceAdded();
}

// Both readers get the same scale, so sizes read from either file format rest on one value. A
// missing reader is skipped, and one created later does not receive the value from this call.
void MainWindow::slotSetNMPP(float nmPerPixel)
{
    if (xmlParser)
        xmlParser->nmPerPixel = nmPerPixel;
    if (jsonParser)
        jsonParser->nmPerPixel = nmPerPixel;
}
