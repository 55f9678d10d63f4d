// The image view tools: drawing tools, fit, centre and zoom on the active
// view, the zoom window, split screen, the mini-zoom rectangles, click to
// zoom, the crosshair, the overlay switch and the 3D view.

#include "MainWindow.h"

#include "ConfigWin.h"
#include "Globals.h"
#include "GraphicsLineItem.h"
#include "ImageLayer.h"
#include "JsonParser.h"
#include "MetaDataWin.h"
#include "MotorControlWin.h"
#include "MyGLWidget.h"
#include "XmlParser.h"
#include "snapshotScene.h"
#include "snapshotView.h"
#include "talCheckBox.h"
#include "talFastPlot.h"
#include "talCheckBox.h"
#include "talImage.h"
#include "talSlider.h"

#include <QCheckBox>
#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>

namespace {

constexpr double kLowMagClickSize = 55.55555555555556;
constexpr double kHighMagClickSize = 277.77777777777777;

} // namespace

void MainWindow::connectViewToolSignals()
{
    // The view tool row.
    connect(fitViewBtn, SIGNAL(clicked(bool)), this, SLOT(slotFitInView()));
    connect(centerBtn, SIGNAL(clicked(bool)), this, SLOT(slotCenterMap()));
    connect(zoomInBtn, SIGNAL(clicked(bool)), this, SLOT(slotZoomIn()));
    connect(zoomOutBtn, SIGNAL(clicked(bool)), this, SLOT(slotZoomOut()));
    connect(zoomRectBtn, SIGNAL(toggled(bool)), this, SLOT(slotSetZoomRect(bool)));
    connect(overlayCheckBox, SIGNAL(toggled(bool)), this, SLOT(slotSetOverlay(bool)));
    connect(rectangleBtn, SIGNAL(clicked(bool)), this, SLOT(setDrawRectangle(bool)));
    connect(circleBtn, SIGNAL(clicked(bool)), this, SLOT(setDrawCircle(bool)));
    connect(lineBtn, SIGNAL(clicked(bool)), this, SLOT(setDrawLine(bool)));
    connect(scribbleBtn, SIGNAL(clicked(bool)), this, SLOT(setDrawScribble(bool)));
    connect(textBtn, SIGNAL(clicked(bool)), this, SLOT(setDrawText(bool)));
    connect(roiBtn, SIGNAL(clicked(bool)), this, SLOT(setDrawROI(bool)));
    if (splitScreenBtn)
        connect(splitScreenBtn, SIGNAL(toggled(bool)), this, SLOT(showSplitScreen(bool)));

    // The camera view's rectangle reaches the MiniMap view before the window.
    connect(cameraView, SIGNAL(sigMiniZoom1(QRectF)), miniMapView, SLOT(slotShowMiniZoom1(QRectF)));
    connect(cameraView, SIGNAL(sigMiniZoom1(QRectF)), this, SLOT(slotShowMiniZoom(QRectF)));
    for (snapshotView* view : {mainView, secondView}) {
        connect(view, SIGNAL(sigWidgetFocus()), this, SLOT(setSnapShotView()));
        connect(view, SIGNAL(sigAddDrawItem(gShape, QGraphicsItem*)), this,
                SLOT(slotAddDrawItem(gShape, QGraphicsItem*)));
        connect(view, SIGNAL(sigRemoveDrawItem(gShape, QGraphicsItem*)), this,
                SLOT(slotRemoveDrawItem(gShape, QGraphicsItem*)));
        connect(view, SIGNAL(sigUpdateDrawItem(gShape, QGraphicsItem*, QGraphicsItem*)), this,
                SLOT(slotUpdateDrawItem(gShape, QGraphicsItem*, QGraphicsItem*)));
    }
    connect(mainView, SIGNAL(sigMiniZoom1(QRectF)), this, SLOT(slotShowMiniZoom1(QRectF)));
    connect(secondView, SIGNAL(sigMiniZoom2(QRectF)), this, SLOT(slotShowMiniZoom2(QRectF)));
    connect(miniMapView, SIGNAL(sigClickedOnImage(QPointF)), this, SLOT(slotClickedOnImage(QPointF)));
    connect(miniMapView, SIGNAL(sigMoveMiniRect1(QPointF)), mainView, SLOT(slotSetCenterFromMini(QPointF)));
    connect(miniMapView, SIGNAL(sigMoveMiniRect2(QPointF)), secondView, SLOT(slotSetCenterFromMini(QPointF)));

    // The 3D page: the sliders turn, zoom and raise the relief; the relief's
    // own turns and wheel steps move the sliders.
    connect(xRotationSlider, SIGNAL(valueChanged(int)), glWidget, SLOT(setXRotation(int)));
    connect(yRotationSlider, SIGNAL(valueChanged(int)), glWidget, SLOT(setYRotation(int)));
    connect(zRotationSlider, SIGNAL(valueChanged(int)), glWidget, SLOT(setZRotation(int)));
    connect(zoomSlider, SIGNAL(valueChanged(int)), glWidget, SLOT(slotSetZoom(int)));
    connect(heightSlider, SIGNAL(valueChanged(int)), glWidget, SLOT(setHeightAdjust(int)));
    connect(glWidget, SIGNAL(sigWheelEvent(int)), this, SLOT(slotSetZoomSlider(int)));
    connect(glWidget, SIGNAL(xRotationChanged(int)), this, SLOT(slotXRotation(int)));
    connect(glWidget, SIGNAL(yRotationChanged(int)), this, SLOT(slotYRotation(int)));
    connect(glWidget, SIGNAL(zRotationChanged(int)), this, SLOT(slotZRotation(int)));

    connect(configWin, SIGNAL(sigCrosshairColorChange()), this, SLOT(slotCrosshairColorChange()));
    connect(configWin, SIGNAL(sigROIColorChange()), this, SLOT(slotROIColorChange()));
}

snapshotView* MainWindow::activeView() const
{
    if (mainView && mainView->isActive)
        return mainView;
    return secondView ? secondView : mainView;
}

void MainWindow::clearDrawingTools()
{
    for (QPushButton* b : {rectangleBtn, circleBtn, lineBtn, scribbleBtn, textBtn, zoomRectBtn, roiBtn})
        if (b)
            b->setChecked(false);
    for (snapshotView* view : {mainView, secondView})
        if (view)
            view->drawMode = shapeNone;
}

void MainWindow::chooseDrawingTool(QPushButton* button, int kind, bool on)
{
    clearDrawingTools();
    if (button)
        button->setChecked(on);
    for (snapshotView* view : {mainView, secondView})
        if (view)
            view->drawMode = on ? kind : shapeNone;
}

void MainWindow::setDrawRectangle(bool on) { chooseDrawingTool(rectangleBtn, shapeRectangle, on); }
void MainWindow::setDrawCircle(bool on) { chooseDrawingTool(circleBtn, shapeCircle, on); }
void MainWindow::setDrawLine(bool on) { chooseDrawingTool(lineBtn, shapeLine, on); }
void MainWindow::setDrawScribble(bool on) { chooseDrawingTool(scribbleBtn, shapeScribble, on); }
void MainWindow::setDrawText(bool on) { chooseDrawingTool(textBtn, shapeText, on); }

void MainWindow::setDrawROI(bool on)
{
    chooseDrawingTool(roiBtn, shapeROI, on);
    if (!on && mainView)
        mainView->removeDrawItems(shapeROI);
}

void MainWindow::slotAddDrawItem(gShape kind, QGraphicsItem* item)
{
    if (currentImage)
        currentImage->addDrawItem(kind, item);
}

void MainWindow::slotRemoveDrawItem(gShape kind, QGraphicsItem* item)
{
    if (currentImage)
        currentImage->removeDrawItem(kind, item);
}

void MainWindow::slotUpdateDrawItem(gShape kind, QGraphicsItem* oldItem, QGraphicsItem* newItem)
{
    if (currentImage)
        currentImage->updateDrawItem(kind, oldItem, newItem);
}

void MainWindow::slotFitInView()
{
    if (snapshotView* view = activeView())
        view->slotFitInView(true);
}

void MainWindow::slotCenterMap()
{
    if (snapshotView* view = activeView())
        view->slotCenterMap();
}

void MainWindow::slotZoomIn()
{
    if (snapshotView* view = activeView())
        view->zoomIn();
}

void MainWindow::slotZoomOut()
{
    if (snapshotView* view = activeView())
        view->zoomOut();
}

void MainWindow::slotSetZoomRect(bool zoom)
{
    // The button is cleared and set with its signals blocked, so that this
    // slot runs once per toggle.
    {
        const QSignalBlocker blocker(zoomRectBtn);
        clearDrawingTools();
        if (zoomRectBtn)
            zoomRectBtn->setChecked(zoom);
    }
    for (snapshotView* view : {mainView, secondView})
        if (view)
            view->setZoom(zoom);
}

void MainWindow::setZoomRectangle(QString claddingId)
{
    qDebug() << "setZoomRectangle" << claddingId;
    if (!currentImage || !mainView)
        return;
    for (const ZH_Cladding* c : currentImage->claddings) {
        if (QString::fromLatin1(c->head.featureId, ZH_FEATURE_ID_LEN) != claddingId)
            continue;
        const double h = c->diameterPix * 0.5;
        mainView->zoomToRect(QRectF(c->centerX - h - 60, c->centerY - h - 10, int((h + 60) * 2),
                                    int((h + 10) * 2)),
                             false);
        return;
    }
}

void MainWindow::slotSetOverlay(bool show)
{
    qDebug() << "slotSetOverlay" << show;
    for (snapshotView* view : {mainView, secondView})
        if (view)
            view->setOverlay(show);
    if (currentImage)
        currentImage->overlayVisible = show;
}

void MainWindow::showSplitScreen(bool on)
{
    if (!secondView)
        return;
    secondView->setVisible(on);
    if (!on) {
        if (mainView)
            mainView->isActive = true;
        secondView->isActive = false;
        if (miniMapView)
            miniMapView->slotShowMiniZoom2(QRectF());
    }
}

void MainWindow::slotIsSplitScreen()
{
    if (g_instrumentClientMode || !splitScreenBtn)
        return;
    showSplitScreen(splitScreenBtn->isChecked());
}

void MainWindow::setSnapShotView()
{
    if (!mainView || !secondView)
        return;
    const bool main = sender() == mainView;
    mainView->isActive = main;
    secondView->isActive = !main;
    if (!imageList.isEmpty() && currentImage)
        currentImage->currentLayer = main ? 0 : 1;
    if (!isSecondViewSameImage() && miniMapView && currentImage) {
        miniMapView->clearAll();
        miniMapView->setImage(currentImage->layers[currentImage->currentLayer]->image->copy(), false);
        activeView()->updateMiniZoom();
    }
}

void MainWindow::slotShowMiniZoom1(QRectF rect)
{
    if (miniMapView && (isSecondViewSameImage() || (mainView && mainView->isActive)))
        miniMapView->slotShowMiniZoom1(rect);
}

void MainWindow::slotShowMiniZoom2(QRectF rect)
{
    if (miniMapView && (isSecondViewSameImage() || (secondView && secondView->isActive)))
        miniMapView->slotShowMiniZoom2(rect);
}

void MainWindow::slotShowMiniZoom(QRectF rect)
{
    qDebug() << "slotShowMiniZoom" << rect;
    qDebug() << "adjustedRect" << rect;
    if (lowMagView)
        lowMagView->slotShowMiniZoom1(rect);
}

void MainWindow::slotClickedOnImage(QPointF point)
{
    qDebug() << "slotClickedOnImage" << point;
    const bool imagePageShown = mainStack && mainStack->currentIndex() == 1;
    double d;
    if (imagePageShown) {
        const QString magnification = metaDataWin ? metaDataWin->getValue("Xmp.jyr.Magnification") : QString();
        d = magnification == QLatin1String("LOW") ? kLowMagClickSize : kHighMagClickSize;
    } else {
        const bool low = motorControlWin && motorControlWin->getMagnification() == 1;
        d = low ? kLowMagClickSize : kHighMagClickSize;
        if (decimationOn)
            d /= 2;
    }
    const QRectF rect(point.x() - d / 2 - 40, point.y() - d / 2 - 25, d + 80, d + 50);
    snapshotView* view = imagePageShown ? mainView : cameraView;
    if (view)
        view->zoomToRect(rect, false);
}

void MainWindow::slotSetCrosshair(bool on)
{
    if (!cameraView)
        return;
    if (!on) {
        cameraView->clearOverlays(true);
        return;
    }
    cameraView->setOverlayFlag(true);
    const QRectF scene = cameraView->sceneRect();
    const double w = scene.width();
    const double h = scene.height();
    const QColor colour = configWin ? configWin->getCrosshairColor() : QColor(Qt::red);
    for (const QLineF& line : {QLineF(w / 2, 0, w / 2, h), QLineF(0, h / 2, w, h / 2)}) {
        auto* item = new GraphicsLineItem(line, colour, 1);
        cameraView->addDrawItem(shapeLine, item);
    }
}

void MainWindow::slotCrosshairColorChange()
{
    if (cameraView)
        cameraView->clearOverlays(true);
    if (crosshairCheckBox && crosshairCheckBox->isChecked())
        slotSetCrosshair(true);
}

void MainWindow::slotROIColorChange()
{
    if (!configWin)
        return;
    for (snapshotView* view : {mainView, secondView, cameraView})
        if (view)
            view->setROIColor(configWin->getROIColor());
}

void MainWindow::show3DImage(bool on)
{
    if (!imageList.isEmpty() && on && currentImage && !currentImage->reliefLoaded) {
        slotShowMessageBox(tr("3D View"), tr("Please wait for 3D image to load."), 0);
        if (glWidget)
            glWidget->initVertexes();
        currentImage->reliefLoaded = true;
        slotCloseMessageBox();
    }
    if (imageStack)
        imageStack->setCurrentIndex(on ? 1 : 0);
}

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

void MainWindow::slotSetZoomSlider(int delta)
{
    if (!zoomSlider)
        return;
    zoomSlider->setValue(zoomSlider->value() + (delta > 0 ? 1 : -1));
}

void MainWindow::slotTraceAdded(int index)
{
    Q_UNUSED(index);
    if (histogramPlot)
        histogramPlot->findData();
}

void MainWindow::slotSetNMPP(float nmPerPixel)
{
    if (xmlParser)
        xmlParser->nmPerPixel = nmPerPixel;
    if (jsonParser)
        jsonParser->nmPerPixel = nmPerPixel;
}

void MainWindow::showMouseCoords(QPointF point, QRgb colour)
{
    const int lightness = colour == 0 ? 0 : QColor::fromRgb(colour).lightness();
    if (positionLabel)
        positionLabel->setText(
            tr("Position: (%1,%2,%3)").arg(int(point.x())).arg(int(point.y())).arg(lightness));
}
