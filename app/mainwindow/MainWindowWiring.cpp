// The one wiring step of the main window: every panel, window, view, worker
// and remote link tied to the window's slots, grouped by sender, in the order
// the connections are made. Every connection has the automatic type, so the
// signals of the workers on other threads arrive queued on the GUI thread.
// The connections of each concern's own controls come from that concern's
// connect function, called from here.

#include "MainWindow.h"

#include "ConfigWin.h"
#include "DatabaseWin.h"
#include "DockWidget.h"
#include "DutSetupWin.h"
#include "Globals.h"
#include "MetaDataWin.h"
#include "ProfileWin.h"
#include "ReportsWin.h"
#include "StartupWin.h"
#include "MyGLWidget.h"
#include "cDatabase.h"
#include "cReports.h"
#include "talCheckBox.h"
#include "talSlider.h"
#include "snapshotView.h"
#include "talListWidget.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {
// Automatic type; a pair that is already connected is not connected twice.
constexpr auto kOnce = Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection);

void wire(const QObject* sender, const char* signal, const QObject* receiver, const char* slot)
{
    if (sender && receiver)
        QObject::connect(sender, signal, receiver, slot, kOnce);
}

struct Receiver {
    const QObject* object;
    const char* slot;
};

// One signal to several receivers that must run in the given order: any
// earlier connection of these pairs is made again behind the others.
void wireInOrder(const QObject* sender, const char* signal, std::initializer_list<Receiver> receivers)
{
    if (!sender)
        return;
    for (const Receiver& r : receivers)
        if (r.object)
            QObject::disconnect(sender, signal, r.object, r.slot);
    for (const Receiver& r : receivers)
        wire(sender, signal, r.object, r.slot);
}
} // namespace

void MainWindow::connectDockToggles()
{
    const QList<DockWidget*> docks = {instrumentDock, miniMapDock, imagesDock, lowMagDock,
                                      resultsDock,    dutDock,     streamDock};
    const QList<QAction*> actions = {viewInstrumentAct, viewMiniMapAct, viewImagesAct, viewLowMagAct,
                                     viewResultsAct,    viewDutAct,     viewStreamAct};
    for (int i = 0; i < docks.size(); ++i)
        wire(docks[i], SIGNAL(sigClosed(bool)), actions[i], SLOT(setChecked(bool)));

    wire(viewInstrumentAct, SIGNAL(toggled(bool)), this, SLOT(toggleInstrumentWin(bool)));
    wire(viewMiniMapAct, SIGNAL(toggled(bool)), this, SLOT(toggleMiniMapWin(bool)));
    wire(viewLowMagAct, SIGNAL(toggled(bool)), this, SLOT(toggleFullWin(bool)));
    wire(viewImagesAct, SIGNAL(toggled(bool)), this, SLOT(toggleImagesWin(bool)));
    wire(viewResultsAct, SIGNAL(toggled(bool)), this, SLOT(toggleResultWin(bool)));
    wire(viewDutAct, SIGNAL(toggled(bool)), this, SLOT(toggleDUTWin(bool)));
    wire(viewStreamAct, SIGNAL(toggled(bool)), this, SLOT(toggleStreamWin(bool)));
}

void MainWindow::connectSignals()
{
    const bool client = g_instrumentClientMode;

    // What each concern connects for its own controls comes first; the rows
    // below then add what is still missing without doubling anything.
    connectDeviceSelectors();
    connectOwnedObjects();
    connectViewToolSignals();
    connectPanelSignals();

    // Docks and the View menu; the builders' rows whose slots are here.
    connectDockToggles();
    wire(fullScreenAct, SIGNAL(triggered(bool)), this, SLOT(toggleFullScreen(bool)));
    wire(instrumentToolBtn, SIGNAL(clicked(bool)), this, SLOT(slotSetInstrumentMode()));
    if (!client)
        wire(dutToolBtn, SIGNAL(clicked(bool)), this, SLOT(slotSetDUTMode()));
    wire(settingsToolBtn, SIGNAL(toggled(bool)), this, SLOT(slotShowSettings(bool)));

    // View tool row under the image views.
    wire(fitViewBtn, SIGNAL(clicked(bool)), this, SLOT(slotFitInView()));
    wire(centerBtn, SIGNAL(clicked(bool)), this, SLOT(slotCenterMap()));
    wire(zoomInBtn, SIGNAL(clicked(bool)), this, SLOT(slotZoomIn()));
    wire(zoomOutBtn, SIGNAL(clicked(bool)), this, SLOT(slotZoomOut()));
    wire(zoomRectBtn, SIGNAL(toggled(bool)), this, SLOT(slotSetZoomRect(bool)));
    wire(overlayCheckBox, SIGNAL(toggled(bool)), this, SLOT(slotSetOverlay(bool)));
    wire(rectangleBtn, SIGNAL(clicked(bool)), this, SLOT(setDrawRectangle(bool)));
    wire(circleBtn, SIGNAL(clicked(bool)), this, SLOT(setDrawCircle(bool)));
    wire(lineBtn, SIGNAL(clicked(bool)), this, SLOT(setDrawLine(bool)));
    wire(scribbleBtn, SIGNAL(clicked(bool)), this, SLOT(setDrawScribble(bool)));
    wire(textBtn, SIGNAL(clicked(bool)), this, SLOT(setDrawText(bool)));
    wire(roiBtn, SIGNAL(clicked(bool)), this, SLOT(setDrawROI(bool)));
    if (!client)
        wire(splitScreenBtn, SIGNAL(toggled(bool)), this, SLOT(showSplitScreen(bool)));

    // The mode-dependent controls of the view tool row.
    if (client) {
        wire(viewSaveAsBtn, SIGNAL(clicked(bool)), this, SLOT(saveAsImage()));
        wire(fullScreenBtn, SIGNAL(clicked(bool)), this, SLOT(toggleFullScreen(bool)));
    }

    // 3D page: the sliders drive the relief view.
    wire(xRotationSlider, SIGNAL(valueChanged(int)), glWidget, SLOT(setXRotation(int)));
    wire(yRotationSlider, SIGNAL(valueChanged(int)), glWidget, SLOT(setYRotation(int)));
    wire(zRotationSlider, SIGNAL(valueChanged(int)), glWidget, SLOT(setZRotation(int)));
    wire(zoomSlider, SIGNAL(valueChanged(int)), glWidget, SLOT(slotSetZoom(int)));
    wire(heightSlider, SIGNAL(valueChanged(int)), glWidget, SLOT(setHeightAdjust(int)));

    // Image views. The camera view's mini-zoom rectangle reaches the MiniMap
    // view before the window.
    wireInOrder(cameraView, SIGNAL(sigMiniZoom1(QRectF)),
                {{miniMapView, SLOT(slotShowMiniZoom1(QRectF))}, {this, SLOT(slotShowMiniZoom(QRectF))}});
    wire(mainView, SIGNAL(sigWidgetFocus()), this, SLOT(setSnapShotView()));
    wire(mainView, SIGNAL(sigMiniZoom1(QRectF)), this, SLOT(slotShowMiniZoom1(QRectF)));
    wire(mainView, SIGNAL(sigAddDrawItem(gShape,QGraphicsItem*)), this, SLOT(slotAddDrawItem(gShape,QGraphicsItem*)));
    wire(mainView, SIGNAL(sigRemoveDrawItem(gShape,QGraphicsItem*)), this,
         SLOT(slotRemoveDrawItem(gShape,QGraphicsItem*)));
    wire(mainView, SIGNAL(sigUpdateDrawItem(gShape,QGraphicsItem*,QGraphicsItem*)), this,
         SLOT(slotUpdateDrawItem(gShape,QGraphicsItem*,QGraphicsItem*)));
    wire(mainView, SIGNAL(sigDrawOverlay(bool)), overlayCheckBox, SLOT(setChecked(bool)));
    wire(mainView, SIGNAL(sigSetImage(QImage,QString)), this, SLOT(openThisImage(QImage,QString)));
    wire(mainView, SIGNAL(sigNewImage(QImage)), this, SLOT(slotAddNewImage(QImage)));
    wire(secondView, SIGNAL(sigWidgetFocus()), this, SLOT(setSnapShotView()));
    wire(secondView, SIGNAL(sigMiniZoom2(QRectF)), this, SLOT(slotShowMiniZoom2(QRectF)));
    wire(secondView, SIGNAL(sigAddDrawItem(gShape,QGraphicsItem*)), this,
         SLOT(slotAddDrawItem(gShape,QGraphicsItem*)));
    wire(secondView, SIGNAL(sigRemoveDrawItem(gShape,QGraphicsItem*)), this,
         SLOT(slotRemoveDrawItem(gShape,QGraphicsItem*)));
    wire(secondView, SIGNAL(sigUpdateDrawItem(gShape,QGraphicsItem*,QGraphicsItem*)), this,
         SLOT(slotUpdateDrawItem(gShape,QGraphicsItem*,QGraphicsItem*)));
    wire(miniMapView, SIGNAL(sigClickedOnImage(QPointF)), this, SLOT(slotClickedOnImage(QPointF)));
    wire(secondView, SIGNAL(sigSetImage(QImage,QString)), this, SLOT(setBackgroundImage(QImage,QString)));
    wire(secondView, SIGNAL(sigNewImage(QImage)), this, SLOT(slotAddNewImage(QImage)));
    wire(miniMapView, SIGNAL(sigMoveMiniRect1(QPointF)), mainView, SLOT(slotSetCenterFromMini(QPointF)));
    wire(miniMapView, SIGNAL(sigMoveMiniRect2(QPointF)), secondView, SLOT(slotSetCenterFromMini(QPointF)));

    // Image list.
    wire(imageListWidget, SIGNAL(clicked(QModelIndex)), this, SLOT(setCurrentImage(QModelIndex)));
    wire(imageListWidget, SIGNAL(sigListItemsDeleted(QList<int>)), this, SLOT(slotListItemsDeleted(QList<int>)));

    // Instrument panel tabs and the 3D relief view.
    wire(cameraTabs, SIGNAL(currentChanged(int)), this, SLOT(slotCurrentMainChanged(int)));
    wire(glWidget, SIGNAL(sigWheelEvent(int)), this, SLOT(slotSetZoomSlider(int)));
    wire(glWidget, SIGNAL(xRotationChanged(int)), this, SLOT(slotXRotation(int)));
    wire(glWidget, SIGNAL(yRotationChanged(int)), this, SLOT(slotYRotation(int)));
    wire(glWidget, SIGNAL(zRotationChanged(int)), this, SLOT(slotZRotation(int)));

    // Start-up launcher; its motor control tile reaches nothing here.
    wire(startupWin, SIGNAL(sigInstrumentWin()), this, SLOT(slotSetInstrumentMode()));
    wire(startupWin, SIGNAL(sigDutSetupWin()), this, SLOT(slotSetDUTMode()));
    wire(startupWin, SIGNAL(sigConfigWin()), configWin, SLOT(show()));
    wire(startupWin, SIGNAL(sigDatabaseWin()), databaseWin, SLOT(show()));
    wire(startupWin, SIGNAL(sigProfileWin()), profileWin, SLOT(show()));
    wire(startupWin, SIGNAL(sigCloseWin()), this, SLOT(slotCloseSplashScreen()));

    // Settings window.
    wire(configWin, SIGNAL(sigTemplateChanged(QString)), reportWorker, SLOT(slotTemplateChanged(QString)));
    wire(configWin, SIGNAL(sigLanguageChanged(QString)), this, SLOT(slotLanguageChanged(QString)));
    wire(configWin, SIGNAL(sigCrosshairColorChange()), this, SLOT(slotCrosshairColorChange()));
    wire(configWin, SIGNAL(sigROIColorChange()), this, SLOT(slotROIColorChange()));

    // Database object.
    wire(g_database, SIGNAL(sigConnectionChanged()), this, SLOT(slotDatabaseChanged()));

    // Closing the test-script, database or reports window brings the
    // launcher back; closing the settings window does not.
    wire(dutSetupWin, SIGNAL(sigCloseWin()), startupWin, SLOT(show()));
    wire(configWin, SIGNAL(sigCloseWin()), this, SLOT(slotCloseConfigWin()));
    wire(databaseWin, SIGNAL(sigCloseWin()), startupWin, SLOT(show()));
    wire(reportsWin, SIGNAL(sigCloseWin()), startupWin, SLOT(show()));
}
