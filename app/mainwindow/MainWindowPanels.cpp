// The main window's seven docks and what they hold: the instrument panel
// (InstrumentPanel: camera and motor controls, magnification and lights,
// analysis choices), the DUT panel, the live stream panel, the image list,
// the results panel, the MiniMap and low-magnification views, and the
// hidden histogram plot (HistogramPlot).
// The docks themselves (DockPanels), the stream panel (LiveStreamPanel),
// the image list (ImageListPanel) and the results panel (ResultsPanel) are
// built by their parts.

#include "MainWindow.h"

#include "ConfigWin.h"
#include "DockWidget.h"
#include "ElidedLabel.h"
#include "TextFit.h"
#include "Globals.h"
#include "MetaDataWin.h"
#include "MotorControlWin.h"
#include "ProfileWin.h"
#include "StreamJpeg.h"
#include "cTraces.h"
#include "myTabWidget.h"
#include "snapshotView.h"
#include "talAnimateButton.h"
#include "talButton.h"
#include "talCheckBox.h"
#include "talComboBox.h"
#include "talFastPlot.h"
#include "talFlatButton.h"
#include "talLabel.h"
#include "talListWidget.h"
#include "talSlider.h"
#include "Theme.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

QList<DockWidget*> MainWindow::docks() const
{
    QList<DockWidget*> all;
    for (DockWidget* dock : {dockSet.widgets().instrumentDock, dockSet.widgets().miniMapDock,
                             dockSet.widgets().imagesDock, dockSet.widgets().lowMagDock, dockSet.widgets().resultsDock,
                             dockSet.widgets().dutDock, dockSet.widgets().streamDock})
        if (dock)
            all << dock;
    return all;
}

QStringList MainWindow::defectTableHeaders() const
{
    return {tr("Type"),         tr("Area (um)"),       tr("Diameter (um)"),
            tr("CenterX (um)"), tr("CenterY (um)"),    tr("Min Radius (um)"),
            tr("Max Radius (um)"), tr("Width (um)"),   tr("Length (um)"),
            tr("IntersectsCore")};
}

void MainWindow::createDockWidgets()
{
    instrumentControls.build(*this);
    histogram.build(*this);
    histogram.connectSignals(*this);
    createDutPanel();
    createStreamPanel();
    createImageList();
    createResultsPanel();

    // A dock whose view is not there shows an empty panel.
    auto viewOrEmpty = [](snapshotView* view) -> QWidget* { return view ? static_cast<QWidget*>(view) : new QWidget; };
    DockPanels::Contents contents;
    contents.instrument = instrumentControls.widgets().instrumentPanel;
    contents.miniMap = viewOrEmpty(miniMapView);
    contents.images = imagesPanel.widgets().imageListWidget;
    contents.lowMag = viewOrEmpty(lowMagView);
    contents.results = resultsPanel.widgets().resultTabs;
    contents.dut = dut.widgets().dutScroll;
    contents.stream = liveStream.widgets().streamPanel;
    dockSet.build(*this, QColor(g_colorBackground), contents);
}

// The DUT panel: the selectors of the mode, the device-under-test fields,
// the test buttons and the verdict banner.
void MainWindow::createDutPanel()
{
    // The step a running test is at, beside its "Testing" indicator. It
    // stands in the room of the row's 250 x 1 spacer, sized as that spacer
    // is, shown or not: its text never widens the dock.
    auto* phaseLabel = new ElidedLabel;
    phaseLabel->setRoom(250);
    instrumentControls.widgets().testPhaseLabel = phaseLabel;
    phaseLabel->setObjectName("testPhaseLabel");
    phaseLabel->setStyleSheet(Theme::kTestPhaseLabel);
    phaseLabel->hide();
    verdictBanner.label() = new QLabel;
    dut.build(*this, g_instrumentClientMode, phaseLabel, verdictBanner.label());
}

// The live stream panel: the stream view, the pan and focus sliders, "AF".
void MainWindow::createStreamPanel() { liveStream.build(*this, streamJpeg); }

// The image list: locked (Delete removes nothing) in client mode.
void MainWindow::createImageList() { imagesPanel.build(g_instrumentClientMode); }

// The results panel: fibre (client mode), zone and defect tables.
void MainWindow::createResultsPanel()
{
    if (g_instrumentClientMode) {
        zoneTableHeaders =
            QStringList{tr("Zone"), tr("# Defects"), tr("PASS/FAIL"), tr("# Scratches"), tr("PASS/FAIL")};
    } else {
        zoneTableHeaders = QStringList{tr("Fiber"),       tr("Zone"),      tr("# Defects"),
                                       tr("Defects"),     tr("PASS/FAIL"), tr("# Scratches"),
                                       tr("Scratches"),   tr("PASS/FAIL")};
    }
    resultsPanel.build(*this, g_instrumentClientMode, zoneTableHeaders, defectTableHeaders());
}

void MainWindow::sizeDocks()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !dockSet.widgets().miniMapDock)
        return;
    const int width = screen->availableGeometry().width();
    const int height = centralArea.widgets().mainStack ? centralArea.widgets().mainStack->height() : 0;
    resizeDocks({dockSet.widgets().miniMapDock, dockSet.widgets().lowMagDock}, {width / 2, width / 2}, Qt::Horizontal);
    resizeDocks({dockSet.widgets().miniMapDock, dockSet.widgets().lowMagDock}, {height / 2, height / 2}, Qt::Vertical);
    resizeDocks({dockSet.widgets().streamDock, dockSet.widgets().resultsDock}, {300, width - 300}, Qt::Horizontal);
    resizeDocks({dockSet.widgets().streamDock, dockSet.widgets().resultsDock}, {400, 400}, Qt::Vertical);
}

QList<QPair<DockWidget*, QAction*>> MainWindow::dockToggles() const
{
    QList<QPair<DockWidget*, QAction*>> pairs;
    const QPair<DockWidget*, QAction*> all[] = {
        {dockSet.widgets().instrumentDock, menus.widgets().viewInstrumentAct},
        {dockSet.widgets().miniMapDock, menus.widgets().viewMiniMapAct},
        {dockSet.widgets().imagesDock, menus.widgets().viewImagesAct},
        {dockSet.widgets().lowMagDock, menus.widgets().viewLowMagAct},
        {dockSet.widgets().resultsDock, menus.widgets().viewResultsAct},
        {dockSet.widgets().dutDock, menus.widgets().viewDutAct},
        {dockSet.widgets().streamDock, menus.widgets().viewStreamAct},
    };
    for (const auto& pair : all)
        if (pair.first && pair.second)
            pairs << pair;
    return pairs;
}

void MainWindow::uncheckHiddenDockToggles()
{
    for (const auto& [dock, toggle] : dockToggles())
        if (!dock->isVisibleTo(this))
            toggle->setChecked(false);
    if (g_instrumentClientMode && menus.widgets().viewInstrumentAct)
        menus.widgets().viewInstrumentAct->setChecked(false);
}

void MainWindow::connectPanelSignals()
{
    // A dock's closed state reaches its View toggle.
    for (const auto& [dock, toggle] : dockToggles())
        connect(dock, &DockWidget::sigClosed, toggle, &QAction::setChecked);
    // Image list.
    connect(imagesPanel.widgets().imageListWidget, &QAbstractItemView::clicked, this, &MainWindow::setCurrentImage);
    connect(imagesPanel.widgets().imageListWidget, &talListWidget::sigListItemsDeleted, this,
            &MainWindow::slotListItemsDeleted);
    // The settings window's text size and date-time format.
    if (configWin) {
        connect(configWin, &ConfigWin::sigFontSizeChanged, this, &MainWindow::slotFontSizeChanged);
        connect(configWin, &ConfigWin::sigSetDateTimeFormat, this, &MainWindow::slotSetDateTimeFormat);
    }
}
