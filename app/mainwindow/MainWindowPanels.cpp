// The main window's seven docks and what they hold: the instrument panel
// (InstrumentPanel: camera and motor controls, magnification and lights,
// analysis choices), the DUT panel, the live stream panel, the image list,
// the results panel, the MiniMap and low-magnification views, and the
// hidden histogram plot (HistogramPlot).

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

namespace {

constexpr int kPanMax = 300000;
constexpr int kFocusMin = 10;
constexpr int kFocusMax = 270000;

QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* w : widgets)
        layout->addWidget(w);
    return layout;
}

talComboBox* comboBox(const QStringList& items = {})
{
    auto* combo = new talComboBox;
    combo->addItems(items);
    return combo;
}

QWidget* tableTab(QTableWidget* table)
{
    auto* tab = new QWidget;
    auto* layout = new QHBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);
    return tab;
}

} // namespace

QList<DockWidget*> MainWindow::docks() const
{
    QList<DockWidget*> all;
    for (DockWidget* dock :
         {instrumentDock, miniMapDock, imagesDock, lowMagDock, resultsDock, dutDock, streamDock})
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

    const QColor titleColour(g_colorBackground);
    auto makeDock = [&](const QString& title, const char* name, QWidget* content) {
        auto* dock = new DockWidget(title, titleColour, font(), false, this);
        dock->setObjectName(name);
        dock->setWidget(content);
        return dock;
    };
    // A dock whose view is not there shows an empty panel.
    auto viewOrEmpty = [](snapshotView* view) -> QWidget* { return view ? static_cast<QWidget*>(view) : new QWidget; };

    // The docks, added in this order.
    instrumentDock = makeDock(tr("Instrument Mode"), "instrumentMode", instrumentControls.widgets().instrumentPanel);
    miniMapDock = makeDock(tr("MiniMap"), "MiniMap", viewOrEmpty(miniMapView));
    imagesDock = makeDock(tr("Images"), "Images", imageListWidget);
    lowMagDock = makeDock(tr("Low Mag"), "LowMag", viewOrEmpty(lowMagView));
    resultsDock = makeDock(tr("Results"), "Results", resultTabs);
    dutDock = makeDock(tr("DUT Mode"), "DUTMode", dutPanel);
    streamDock = makeDock(tr("Live Stream"), "LiveStream", streamPanel);

    addDockWidget(Qt::LeftDockWidgetArea, instrumentDock);
    addDockWidget(Qt::LeftDockWidgetArea, dutDock);
    addDockWidget(Qt::RightDockWidgetArea, miniMapDock);
    addDockWidget(Qt::RightDockWidgetArea, lowMagDock);
    addDockWidget(Qt::RightDockWidgetArea, imagesDock);
    addDockWidget(Qt::BottomDockWidgetArea, streamDock);
    addDockWidget(Qt::BottomDockWidgetArea, resultsDock);
}

// The DUT panel: the selectors of the mode, the device-under-test fields,
// the test buttons and the verdict banner.
void MainWindow::createDutPanel()
{
    dutPanel = new QWidget;
    auto* dut = new QGridLayout(dutPanel);
    if (g_instrumentClientMode) {
        tipNameLabel = new QLabel;
        connectorCombo = comboBox();
        profileCombo = comboBox();
        dut->addWidget(new QLabel("Tip Name"), 0, 0);
        dut->addWidget(tipNameLabel, 0, 1);
        dut->addWidget(new QLabel("Connector"), 1, 0);
        dut->addWidget(connectorCombo, 1, 1);
        dut->addWidget(new QLabel("Profile"), 2, 0);
        dut->addWidget(profileCombo, 2, 1);
    } else {
        dutFiberCombo = comboBox({"Simplex", "MPO"});
        dutMpoTypeLabel = new QLabel(tr("MPO Type"));
        dutMpoTypeCombo = comboBox();
        dutMpoTypeCombo->hide();
        dutSettingsCombo = comboBox();
        dut->addWidget(new QLabel(tr("Fiber")), 0, 0);
        dut->addWidget(dutFiberCombo, 0, 1);
        dut->addWidget(dutMpoTypeLabel, 1, 0);
        dut->addWidget(dutMpoTypeCombo, 1, 1);
        dut->addWidget(new QLabel(tr("Device Under Test")), 2, 0);
        dut->addWidget(dutSettingsCombo, 2, 1);
    }
    struct Field {
        QString label;
        QLineEdit*& edit;
    };
    const Field fields[] = {
        {tr("Customer"), customerEdit},         {tr("Tester ID"), testerIdEdit},
        {tr("Part Number"), partNumberEdit},    {tr("Serial Number"), serialNumberEdit},
        {tr("Connector/Fiber/Port"), connectorFiberPortEdit}, {tr("Station"), stationEdit},
    };
    int gridRow = 3;
    for (const Field& field : fields) {
        field.edit = createLineEdit(QString());
        dut->addWidget(new QLabel(field.label), gridRow, 0);
        dut->addWidget(field.edit, gridRow, 1);
        ++gridRow;
    }
    notesEdit = new QTextEdit;
    dut->addWidget(new QLabel(tr("Notes")), 9, 0);
    dut->addWidget(notesEdit, 9, 1);
    if (!g_instrumentClientMode) {
        instructionsEdit = new QTextEdit;
        instructionsEdit->setReadOnly(true);
        instructionsEdit->setText("Instructions");
        dut->addWidget(instructionsEdit, 10, 0, 1, 2);
    }

    startTestBtn = new talAnimateButton;
    startTestBtn->setText(tr("Start Test"));
    startTestBtn->fontFamily = "Arial";
    startTestBtn->setMinimumSize(150, 40);
    startTestBtn->idleImage = QPixmap(":/Play");
    startTestBtn->setCheckable(true);
    startTestBtn->setChecked(false);
    startTestBtn->indicatorColor = g_instrumentClientMode ? QColor(66, 255, 66, 30) : QColor("#42FF42");
    startTestBtn->setEnabled(!g_instrumentClientMode);
    dut->addWidget(startTestBtn, 11, 0);

    const QString testButtonSheet = Theme::kTestButton;
    newTestBtn = createPushButton(QIcon(), "+  New Test", QString(), false);
    printReportBtn = createPushButton(QIcon(), "Print Report", QString(), false);
    for (QPushButton* button : {newTestBtn, printReportBtn}) {
        button->setStyleSheet(testButtonSheet);
        button->setMinimumSize(125, 40);
    }
    printReportBtn->hide();
    // The step a running test is at, beside its "Testing" indicator. It
    // stands in the room of the row's 250 x 1 spacer, sized as that spacer
    // is, shown or not: its text never widens the dock.
    auto* phaseLabel = new ElidedLabel;
    phaseLabel->setRoom(250);
    instrumentControls.widgets().testPhaseLabel = phaseLabel;
    phaseLabel->setObjectName("testPhaseLabel");
    phaseLabel->setStyleSheet(Theme::kTestPhaseLabel);
    phaseLabel->hide();
    auto* testButtons = row({newTestBtn, printReportBtn, phaseLabel});
    dut->addLayout(testButtons, 11, 1);

    resultBanner = new QLabel;
    dut->addWidget(resultBanner, 12, 0, 1, 2);
}

// The live stream panel: the stream view, the pan and focus sliders, "AF".
void MainWindow::createStreamPanel()
{
    streamPanel = new QWidget;
    auto* stream = new QVBoxLayout(streamPanel);
    if (streamJpeg)
        stream->addWidget(streamJpeg);
    panSlider = createSlider(0, kPanMax);
    panSlider->setEnabled(false);
    stream->addLayout(row({new QLabel(tr("Pan")), panSlider}));
    focusSlider = createSlider(kFocusMin, kFocusMax);
    focusSlider->setEnabled(false);
    afBtn = createPushButton(QIcon(), "AF", tr("AutoFocus"), false);
    stream->addLayout(row({new QLabel(tr("Focus")), focusSlider, afBtn}));
}

// The image list: locked (Delete removes nothing) in client mode.
void MainWindow::createImageList()
{
    imageListWidget = new talListWidget(g_instrumentClientMode);
    imageListWidget->setLayoutDirection(Qt::LeftToRight);
    imageListWidget->setViewMode(QListView::IconMode);
    imageListWidget->setAcceptDrops(false);
    imageListWidget->setDragEnabled(false);
    imageListWidget->setDragDropMode(QAbstractItemView::NoDragDrop);
    imageListWidget->setIconSize(QSize(95, 85));
    imageListWidget->setResizeMode(QListView::Adjust);
    imageListWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    imageListWidget->setSpacing(2);
}

// The results panel: fibre (client mode), zone and defect tables.
void MainWindow::createResultsPanel()
{
    resultTabs = new myTabWidget;
    if (g_instrumentClientMode) {
        zoneTableHeaders = QStringList{tr("Zone"), tr("# Defects"), tr("PASS/FAIL"), tr("# Scratches"),
                                       tr("PASS/FAIL")};
        fiberTable = createTable({"Fiber", "PASS/FAIL"});
        resultTabs->addTab(tableTab(fiberTable), tr("Connector"));
    } else {
        zoneTableHeaders = QStringList{tr("Fiber"),       tr("Zone"),      tr("# Defects"),
                                       tr("Defects"),     tr("PASS/FAIL"), tr("# Scratches"),
                                       tr("Scratches"),   tr("PASS/FAIL")};
    }
    zoneTable = createTable(zoneTableHeaders);
    resultTabs->addTab(tableTab(zoneTable), tr("Fiber"));
    defectTable = createTable(defectTableHeaders());
    resultTabs->addTab(tableTab(defectTable), tr("Details"));
}

void MainWindow::sizeDocks()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !miniMapDock)
        return;
    const int width = screen->availableGeometry().width();
    const int height = mainStack ? mainStack->height() : 0;
    resizeDocks({miniMapDock, lowMagDock}, {width / 2, width / 2}, Qt::Horizontal);
    resizeDocks({miniMapDock, lowMagDock}, {height / 2, height / 2}, Qt::Vertical);
    resizeDocks({streamDock, resultsDock}, {300, width - 300}, Qt::Horizontal);
    resizeDocks({streamDock, resultsDock}, {400, 400}, Qt::Vertical);
}

QList<QPair<DockWidget*, QAction*>> MainWindow::dockToggles() const
{
    QList<QPair<DockWidget*, QAction*>> pairs;
    const QPair<DockWidget*, QAction*> all[] = {
        {instrumentDock, viewInstrumentAct}, {miniMapDock, viewMiniMapAct}, {imagesDock, viewImagesAct},
        {lowMagDock, viewLowMagAct},         {resultsDock, viewResultsAct}, {dutDock, viewDutAct},
        {streamDock, viewStreamAct},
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
    if (g_instrumentClientMode && viewInstrumentAct)
        viewInstrumentAct->setChecked(false);
}

void MainWindow::connectPanelSignals()
{
    // A dock's closed state reaches its View toggle.
    for (const auto& [dock, toggle] : dockToggles())
        connect(dock, &DockWidget::sigClosed, toggle, &QAction::setChecked);
    // Image list.
    connect(imageListWidget, &QAbstractItemView::clicked, this, &MainWindow::setCurrentImage);
    connect(imageListWidget, &talListWidget::sigListItemsDeleted, this, &MainWindow::slotListItemsDeleted);
    // The settings window's text size and date-time format.
    if (configWin) {
        connect(configWin, &ConfigWin::sigFontSizeChanged, this, &MainWindow::slotFontSizeChanged);
        connect(configWin, &ConfigWin::sigSetDateTimeFormat, this, &MainWindow::slotSetDateTimeFormat);
    }
}
