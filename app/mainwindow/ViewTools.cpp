/*
 * Carries out the main window's view tools: zooming, drawing, overlays, split screen, mini map
 * rectangles, crosshair and the 3D page. connectSignals() ties buttons, views and sliders to the
 * window's slots, while the other methods do the work on the window's views and current image. The
 * shared state is the window's: isActive on the two image views picks the one that zooming acts
 * on, drawMode holds the chosen shape, and currentImage receives the drawn items. Widgets may be
 * absent depending on the mode, so pointers are tested before use.
 */
#include "ViewTools.h"

#include "ConfigWin.h"
#include "Globals.h"
#include "GraphicsLineItem.h"
#include "ImageLayer.h"
#include "MainWindow.h"
#include "MetaDataWin.h"
#include "MotorControlWin.h"
#include "MyGLWidget.h"
#include "snapshotView.h"
#include "talCheckBox.h"
#include "talImage.h"
#include "talMessageBox.h"
#include "talSlider.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>

namespace {

// The side of the square a click zooms to, in pixels of each magnification.
constexpr double kLowMagClickSize = 55.55555555555556;
// Five times the low magnification side.
constexpr double kHighMagClickSize = 277.77777777777777;

} // namespace

// Call it once, after the widgets and views exist: an absent widget is skipped for good, and a
// second call would connect the slots twice.
void ViewTools::connectSignals()
{
    MainWindow* w = &m_window;
    // Two signals are in use on purpose. clicked comes only from a press, so setChecked() in
    // clearDrawingTools() does not call the drawing slots; toggled comes with any change of state,
    // also one made by code.
    const auto click = [w](QPushButton* button, void (MainWindow::*slot)()) {
        if (button)
            QObject::connect(button, &QPushButton::clicked, w, slot);
    };
    // As above, but the slot also gets the button's checked state.
    const auto clickOn = [w](QPushButton* button, void (MainWindow::*slot)(bool)) {
        if (button)
            QObject::connect(button, &QPushButton::clicked, w, slot);
    };
    const auto toggle = [w](QAbstractButton* button, void (MainWindow::*slot)(bool)) {
        if (button)
            QObject::connect(button, &QAbstractButton::toggled, w, slot);
    };

    // The view tool row.
    click(button(Fit), &MainWindow::slotFitInView);
    click(button(Center), &MainWindow::slotCenterMap);
    click(button(ZoomIn), &MainWindow::slotZoomIn);
    click(button(ZoomOut), &MainWindow::slotZoomOut);
    toggle(button(ZoomRect), &MainWindow::slotSetZoomRect);
    toggle(w->centralArea.widgets().overlayCheckBox, &MainWindow::slotSetOverlay);
    clickOn(button(Rectangle), &MainWindow::setDrawRectangle);
    clickOn(button(Circle), &MainWindow::setDrawCircle);
    clickOn(button(Line), &MainWindow::setDrawLine);
    clickOn(button(Scribble), &MainWindow::setDrawScribble);
    clickOn(button(Text), &MainWindow::setDrawText);
    clickOn(button(Roi), &MainWindow::setDrawROI);
    toggle(w->centralArea.widgets().splitScreenBtn, &MainWindow::showSplitScreen);  // local mode only

    // The camera view's rectangle reaches the MiniMap view before the window.
    snapshotView* const camera = w->cameraView;
    // Qt runs the slots of a signal in the order of connection, so the mini map's connection has
    // to stay above the window's.
    snapshotView* const miniMap = w->miniMapView;
    if (camera && miniMap)
        QObject::connect(camera, &snapshotView::sigMiniZoom1, miniMap, &snapshotView::slotShowMiniZoom1);
    if (camera)
        QObject::connect(camera, &snapshotView::sigMiniZoom1, w, &MainWindow::slotShowMiniZoom);
    for (snapshotView* view : {w->mainView, w->secondView}) {
        if (!view)
            continue;
        QObject::connect(view, &snapshotView::sigWidgetFocus, w, &MainWindow::setSnapShotView);
        QObject::connect(view, &snapshotView::sigAddDrawItem, w, &MainWindow::slotAddDrawItem);
        QObject::connect(view, &snapshotView::sigRemoveDrawItem, w, &MainWindow::slotRemoveDrawItem);
        QObject::connect(view, &snapshotView::sigUpdateDrawItem, w, &MainWindow::slotUpdateDrawItem);
    }
    if (w->mainView)
        QObject::connect(w->mainView, &snapshotView::sigMiniZoom1, w, &MainWindow::slotShowMiniZoom1);
    if (w->secondView)
        QObject::connect(w->secondView, &snapshotView::sigMiniZoom2, w, &MainWindow::slotShowMiniZoom2);
    if (miniMap) {
        QObject::connect(miniMap, &snapshotView::sigClickedOnImage, w, &MainWindow::slotClickedOnImage);
        if (w->mainView)
            QObject::connect(miniMap, &snapshotView::sigMoveMiniRect1, w->mainView, &snapshotView::slotSetCenterFromMini);
        if (w->secondView)
            QObject::connect(miniMap, &snapshotView::sigMoveMiniRect2, w->secondView,
                             &snapshotView::slotSetCenterFromMini);
    }

    // The 3D page: the sliders turn, zoom and raise the relief; the relief's
    // own turns and wheel steps move the sliders.
    if (MyGLWidget* relief = w->centralArea.widgets().glWidget) {
        // The link runs both ways but comes to rest, because a slider emits valueChanged only when
        // its value really changes.
        const auto slide = [relief](QAbstractSlider* slider, void (MyGLWidget::*slot)(int)) {
            if (slider)
                QObject::connect(slider, &QAbstractSlider::valueChanged, relief, slot);
        };
        slide(w->centralArea.widgets().xRotationSlider, &MyGLWidget::setXRotation);
        slide(w->centralArea.widgets().yRotationSlider, &MyGLWidget::setYRotation);
        slide(w->centralArea.widgets().zRotationSlider, &MyGLWidget::setZRotation);
        slide(w->centralArea.widgets().zoomSlider, &MyGLWidget::slotSetZoom);
        slide(w->centralArea.widgets().heightSlider, &MyGLWidget::setHeightAdjust);
        QObject::connect(relief, &MyGLWidget::sigWheelEvent, w, &MainWindow::slotSetZoomSlider);
        QObject::connect(relief, &MyGLWidget::xRotationChanged, w, &MainWindow::slotXRotation);
        QObject::connect(relief, &MyGLWidget::yRotationChanged, w, &MainWindow::slotYRotation);
        QObject::connect(relief, &MyGLWidget::zRotationChanged, w, &MainWindow::slotZRotation);
    }

    if (ConfigWin* settings = w->configWin) {
        QObject::connect(settings, &ConfigWin::sigCrosshairColorChange, w, &MainWindow::slotCrosshairColorChange);
        QObject::connect(settings, &ConfigWin::sigROIColorChange, w, &MainWindow::slotROIColorChange);
    }
}

// The main view when it is active, otherwise the second view. Without a second view the main view
// is returned even if it is not marked active, and the result is null when neither exists.
snapshotView* ViewTools::activeView() const
{
    const MainWindow& w = m_window;
    if (w.mainView && w.mainView->isActive)
        return w.mainView;
    return w.secondView ? w.secondView : w.mainView;
}

// Unchecks the seven tool buttons and leaves both image views without a shape. Unchecking a
// checked ZoomRect emits toggled, so its slot runs inside this call unless the caller blocks the
// signal.
void ViewTools::clearDrawingTools()
{
    for (Button b : {Rectangle, Circle, Line, Scribble, Text, ZoomRect, Roi})
        if (QPushButton* tool = button(b))
            tool->setChecked(false);
    for (snapshotView* view : {m_window.mainView, m_window.secondView})
        if (view)
            view->drawMode = shapeNone;
}

// Makes the tools exclusive: all are cleared first, then the chosen one gets its state. The order
// matters, since clearing may run the ZoomRect slot and would wipe a shape that had been set
// before it. With on false no tool remains chosen.
void ViewTools::chooseDrawingTool(QPushButton* tool, int kind, bool on)
{
    clearDrawingTools();
    if (tool)
        tool->setChecked(on);
    for (snapshotView* view : {m_window.mainView, m_window.secondView})
        if (view)
            view->drawMode = on ? kind : shapeNone;
}

void ViewTools::setDrawROI(bool on)
{
    chooseDrawingTool(button(Roi), shapeROI, on);
    // Switching the tool off by its own button also removes the regions drawn in the main view.
    // Choosing another tool only unchecks this button and leaves them.
    if (!on && m_window.mainView)
        m_window.mainView->removeDrawItems(shapeROI);
}

// Records a drawn item with the image being shown; without a current image the call does nothing.
// The same holds for removing and updating.
void ViewTools::addDrawItem(gShape kind, QGraphicsItem* item)
{
    if (m_window.currentImage)
        m_window.currentImage->addDrawItem(kind, item);
}

void ViewTools::removeDrawItem(gShape kind, QGraphicsItem* item)
{
    if (m_window.currentImage)
        m_window.currentImage->removeDrawItem(kind, item);
}

void ViewTools::updateDrawItem(gShape kind, QGraphicsItem* oldItem, QGraphicsItem* newItem)
{
    if (m_window.currentImage)
        m_window.currentImage->updateDrawItem(kind, oldItem, newItem);
}

// This and the next three act on activeView() only, so in a split screen the other view keeps its
// zoom and position.
void ViewTools::fitInView()
{
    if (snapshotView* view = activeView())
        view->slotFitInView(true);
}

void ViewTools::centerMap()
{
    if (snapshotView* view = activeView())
        view->slotCenterMap();
}

void ViewTools::zoomIn()
{
    if (snapshotView* view = activeView())
        view->zoomIn();
}

void ViewTools::zoomOut()
{
    if (snapshotView* view = activeView())
        view->zoomOut();
}

void ViewTools::setZoomRect(bool zoom)
{
    // The button is cleared and set with its signals blocked, so that this
    // runs once per toggle.
    QPushButton* zoomRect = button(ZoomRect);
    {
        // A null button is allowed here. Only ZoomRect needs blocking, as the other tools listen
        // to clicked, which setChecked() does not emit. The button is set after the clearing
        // because that unchecks it too.
        const QSignalBlocker blocker(zoomRect);
        clearDrawingTools();
        if (zoomRect)
            zoomRect->setChecked(zoom);
    }
    for (snapshotView* view : {m_window.mainView, m_window.secondView})
        if (view)
            view->setZoom(zoom);
}

// Zooms the main view to the first cladding of the current image with this id. When no id matches,
// the view stays as it is.
void ViewTools::zoomToCladding(const QString& claddingId)
{
    qDebug() << "setZoomRectangle" << claddingId;
    const talImage* image = m_window.currentImage;
    snapshotView* view = m_window.mainView;
    if (!image || !view)
        return;
    for (const ZH_Cladding* c : image->claddings) {
        // The id is read with its fixed length and needs no terminator; all ZH_FEATURE_ID_LEN
        // characters take part in the comparison.
        if (QString::fromLatin1(c->head.featureId, ZH_FEATURE_ID_LEN) != claddingId)
            continue;
        // Half the diameter, plus 60 pixels of room at the sides and 10 above and below. A
        // cladding 400 wide at (1000, 800) gives h = 200 and a rectangle from (740, 590), 520 wide
        // and 420 high, which ends at (1260, 1010) and so keeps the cladding in the middle.
        const double h = c->diameterPix * 0.5;
        view->zoomToRect(QRectF(c->centerX - h - 60, c->centerY - h - 10, int((h + 60) * 2), int((h + 10) * 2)),
                         false);
        return;
    }
}

void ViewTools::setOverlay(bool show)
{
    qDebug() << "slotSetOverlay" << show;
    for (snapshotView* view : {m_window.mainView, m_window.secondView})
        if (view)
            view->setOverlay(show);
    // The choice is noted on the image as well as applied to the views.
    if (m_window.currentImage)
        m_window.currentImage->overlayVisible = show;
}

// Shows or hides the second view; without one nothing happens. Showing it does not change which
// view is active.
void ViewTools::showSplitScreen(bool on)
{
    snapshotView* second = m_window.secondView;
    if (!second)
        return;
    second->setVisible(on);
    if (!on) {
        // The main view has to take over here, otherwise activeView() would go on returning the
        // hidden view and the zoom buttons would act on it unseen.
        if (m_window.mainView)
            m_window.mainView->isActive = true;
        second->isActive = false;
        if (m_window.miniMapView)
            m_window.miniMapView->slotShowMiniZoom2(QRectF());
    }
}

// Brings the second view in line with the button's present state; in client mode, or without the
// button, it is left alone.
void ViewTools::applySplitScreenButton()
{
    if (g_instrumentClientMode || !m_window.centralArea.widgets().splitScreenBtn)
        return;
    showSplitScreen(m_window.centralArea.widgets().splitScreenBtn->isChecked());
}

// Makes the focused view the active one. Anything other than the main view counts as the second
// view, so callers should pass one of the two. Both must exist, as there is nothing to switch
// between otherwise.
void ViewTools::activate(const QObject* focused)
{
    MainWindow& w = m_window;
    if (!w.mainView || !w.secondView)
        return;
    const bool main = focused == w.mainView;
    w.mainView->isActive = main;
    w.secondView->isActive = !main;
    // Layer 0 belongs to the main view and layer 1 to the second. It is set before the mini map is
    // refilled below, which reads currentLayer.
    if (!w.imageList.isEmpty() && w.currentImage)
        w.currentImage->currentLayer = main ? 0 : 1;
    // When the views show different pictures the mini map follows the active one: it is emptied,
    // given a copy of that layer, and then the active view sends its zoom rectangle for the new
    // picture.
    if (!w.isSecondViewSameImage() && w.miniMapView && w.currentImage) {
        w.miniMapView->clearAll();
        w.miniMapView->setImage(w.currentImage->layers[w.currentImage->currentLayer]->image->copy(), false);
        activeView()->updateMiniZoom();
    }
}

// With different pictures the mini map holds only the active view's, so a rectangle from the
// inactive view would mark the wrong picture and is dropped. With the same picture both views may
// show theirs.
void ViewTools::showMiniZoom1(QRectF rect)
{
    const MainWindow& w = m_window;
    if (w.miniMapView && (w.isSecondViewSameImage() || (w.mainView && w.mainView->isActive)))
        w.miniMapView->slotShowMiniZoom1(rect);
}

void ViewTools::showMiniZoom2(QRectF rect)
{
    const MainWindow& w = m_window;
    if (w.miniMapView && (w.isSecondViewSameImage() || (w.secondView && w.secondView->isActive)))
        w.miniMapView->slotShowMiniZoom2(rect);
}

void ViewTools::showMiniZoomOnLowMag(QRectF rect)
{
    qDebug() << "slotShowMiniZoom" << rect;
    qDebug() << "adjustedRect" << rect;
    if (m_window.lowMagView)
        m_window.lowMagView->slotShowMiniZoom1(rect);
}

// Zooms to an area around the clicked point, in the main view while page 1 of the main stack is
// shown and in the camera view otherwise.
void ViewTools::zoomAtClick(QPointF point)
{
    const MainWindow& w = m_window;
    qDebug() << "slotClickedOnImage" << point;
    const bool imagePageShown =
        w.centralArea.widgets().mainStack && w.centralArea.widgets().mainStack->currentIndex() == 1;
    double d;
    if (imagePageShown) {
        // A saved image tells its own magnification; a missing value or anything but "LOW" counts
        // as high.
        const QString magnification = w.metaDataWin ? w.metaDataWin->getValue("Xmp.jyr.Magnification") : QString();
        d = magnification == QLatin1String("LOW") ? kLowMagClickSize : kHighMagClickSize;
    } else {
        // The live camera depends on the motor control instead, and without that window the high
        // value is used.
        const bool low = w.motorControlWin && w.motorControlWin->getMagnification() == 1;
        d = low ? kLowMagClickSize : kHighMagClickSize;
        // Decimation halves the side, so a high magnification click covers 138.89 pixels instead
        // of 277.78.
        if (w.decimationOn)
            d /= 2;
    }
    // Room of 40 is added left and right and 25 above and below, with the click in the middle.
    // With d = 138.89 a click at (500, 400) gives a rectangle from about (390.56, 305.56), 218.89
    // wide and 188.89 high.
    const QRectF rect(point.x() - d / 2 - 40, point.y() - d / 2 - 25, d + 80, d + 50);
    snapshotView* view = imagePageShown ? w.mainView : w.cameraView;
    if (view)
        view->zoomToRect(rect, false);
}

// Switching on adds two lines without removing earlier ones, so a caller that redraws the
// crosshair has to clear the camera's overlays first, as crosshairColourChanged() does.
void ViewTools::setCrosshair(bool on)
{
    snapshotView* camera = m_window.cameraView;
    if (!camera)
        return;
    if (!on) {
        camera->clearOverlays(true);
        return;
    }
    camera->setOverlayFlag(true);
    const QRectF scene = camera->sceneRect();
    const double width = scene.width();
    const double height = scene.height();
    const QColor colour = m_window.configWin ? m_window.configWin->getCrosshairColor() : QColor(Qt::red);
    // Only the scene's size is used, with its origin taken as (0, 0). A scene of 640 by 480 gets a
    // vertical line at x = 320 and a horizontal one at y = 240.
    for (const QLineF& line : {QLineF(width / 2, 0, width / 2, height), QLineF(0, height / 2, width, height / 2)}) {
        auto* item = new GraphicsLineItem(line, colour, 1);
        camera->addDrawItem(shapeLine, item);
    }
}

// The lines keep the colour they were made with, so they are cleared and drawn again, the latter
// only while the check box is set.
void ViewTools::crosshairColourChanged()
{
    if (m_window.cameraView)
        m_window.cameraView->clearOverlays(true);
    if (m_window.instrumentControls.widgets().crosshairCheckBox && m_window.instrumentControls.widgets().crosshairCheckBox->isChecked())
        setCrosshair(true);
}

// Unlike the drawing tools this reaches the camera view too. Without the settings window the views
// keep their colour.
void ViewTools::roiColourChanged()
{
    const ConfigWin* settings = m_window.configWin;
    if (!settings)
        return;
    for (snapshotView* view : {m_window.mainView, m_window.secondView, m_window.cameraView})
        if (view)
            view->setROIColor(settings->getROIColor());
}

// Switches between the image (page 0) and the relief (page 1). The relief is built on the first
// switch to 3D for an image; reliefLoaded lets later switches skip the wait.
void ViewTools::show3D(bool on)
{
    MainWindow& w = m_window;
    if (!w.imageList.isEmpty() && on && w.currentImage && !w.currentImage->reliefLoaded) {
        // A wait without buttons: nothing can be chosen while the build holds
        // this thread (for seconds on a large image).
        w.slotShowMessageBox(MainWindow::tr("3D View"), MainWindow::tr("Please wait for 3D image to load."),
                             talMessageBox::buttonsNone, false);
        // The box has to be on screen before the build starts, because this thread paints nothing
        // while initVertexes() runs.
        w.waitUntilMessageBoxShows();
        if (w.centralArea.widgets().glWidget)
            w.centralArea.widgets().glWidget->initVertexes();
        w.currentImage->reliefLoaded = true;
        w.slotCloseMessageBox();
    }
    if (w.centralArea.widgets().imageStack)
        w.centralArea.widgets().imageStack->setCurrentIndex(on ? 1 : 0);
}

// Moves one step per wheel event whatever its size: a delta of 120 or 240 both add 1. The relief
// itself is zoomed by the slider's valueChanged, connected in connectSignals().
void ViewTools::stepZoomSlider(int delta)
{
    talSlider* slider = m_window.centralArea.widgets().zoomSlider;
    if (!slider)
        return;
    slider->setValue(slider->value() + (delta > 0 ? 1 : -1));
}

void ViewTools::showMouseCoords(QPointF point, QRgb colour)
{
    // Lightness is the mean of the largest and smallest colour component, so (200, 100, 50) shows
    // as 125. The coordinates below lose their fraction: 12.9 is shown as 12.
    const int lightness = colour == 0 ? 0 : QColor::fromRgb(colour).lightness();
    if (m_window.statusItems.widgets().positionLabel)
        m_window.statusItems.widgets().positionLabel->setText(
            MainWindow::tr("Position: (%1,%2,%3)").arg(int(point.x())).arg(int(point.y())).arg(lightness));
}
