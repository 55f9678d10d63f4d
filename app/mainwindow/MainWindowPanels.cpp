// The main window's seven docks and what they hold: the instrument panel
// (camera and motor controls, magnification and lights, analysis choices),
// the DUT panel, the live stream panel, the image list, the results panel,
// the MiniMap and low-magnification views, and the hidden histogram plot.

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

constexpr int kExposureMax = 100000;
constexpr int kGainMax = 100;
constexpr int kPanMax = 300000;
constexpr int kFocusMin = 10;
constexpr int kFocusMax = 270000;
constexpr double kStepMin = 0.001;
constexpr double kStepMax = 1000.0;
const char* const kMinDistanceText = "Min Distance (mm)\n0.14563";

QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* w : widgets)
        layout->addWidget(w);
    return layout;
}

QFrame* horizontalLine()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(Theme::kPanelRule);
    return line;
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
    createInstrumentPanel();
    createHistogramPlot();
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
    instrumentDock = makeDock(tr("Instrument Mode"), "instrumentMode", instrumentPanel);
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

// The instrument panel: camera and motor, magnification and lights, analysis.
void MainWindow::createInstrumentPanel()
{
    instrumentPanel = new QWidget;
    instrumentPanel->setStyleSheet(Theme::instrumentPanel());
    auto* instrumentLayout = new QHBoxLayout(instrumentPanel);
    auto* tabs = new myTabWidget;
    tabs->setMinimumWidth(400);
    cameraTabs = tabs;

    // Camera tab.
    cameraTab = new QWidget;
    auto* camera = new QGridLayout(cameraTab);
    autoExposureBtn = createPushButton(QIcon(), tr("Auto Exposure"), QString(), true);
    camera->addWidget(autoExposureBtn, 1, 0);

    // Exposure and gain: a slider at the value's integer part beside a field
    // that takes whole numbers of the slider's range.
    const auto cameraValue = [&](QLabel*& label, const QString& text, QSlider*& slider, QLineEdit*& field,
                                 int maximum, double value, int gridRow) {
        label = new QLabel(text);
        slider = createSlider(0, maximum);
        slider->setValue(int(value));
        field = createLineEdit(QString::number(value, 'g', 6));
        field->setValidator(new QIntValidator(0, maximum, field));
        camera->addWidget(label, gridRow, 0);
        camera->addLayout(row({slider, field}), gridRow, 1);
    };
    cameraValue(exposureLabel, QString::fromLatin1("Exposure (\xB5s)"), exposureSlider, exposureEdit, kExposureMax,
                currentExposure, 2);
    cameraValue(gainLabel, tr("Gain (db)"), gainSlider, gainEdit, kGainMax, currentGain, 3);

    decimationCheckBox = createCheckBox(tr("Image Decimated"), false);
    decimationCheckBox->hide();
    crosshairCheckBox = createCheckBox(tr("Crosshair"), false);
    camera->addWidget(decimationCheckBox, 4, 0);
    camera->addWidget(crosshairCheckBox, 4, 1);

    captureAnalyzeBtn = createPushButton(QIcon(), tr("Analyze"), QString(), false);
    camera->addWidget(captureAnalyzeBtn, 6, 0);
    autoFocusBtn = createPushButton(QIcon(), tr("AutoFocus"), QString(), false);
    focusAnalyzeBtn = createPushButton(QIcon(), tr("AutoFocus/Analyze"), QString(), false);
    focusAnalyzeBtn->hide();
    camera->addWidget(autoFocusBtn, 7, 0);
    camera->addWidget(focusAnalyzeBtn, 7, 1);

    motorControlHeading = new QPushButton(tr("Motor Control"));
    motorControlHeading->setFlat(true);
    motorControlHeading->setEnabled(false);
    motorControlHeading->setStyleSheet(Theme::kMotorControlHeading);
    keepTextWhole(motorControlHeading);
    camera->addWidget(motorControlHeading, 10, 0, 1, 2);

    // One block per axis: position and arrows, step and minimum distance,
    // speed; the focus speed sits beside its class selector.
    struct Axis {
        QLabel*& position;
        const char* positionText;
        talButton*& first;
        const char* firstImage;
        talButton*& second;
        const char* secondImage;
        talButton*& home;
        QDoubleSpinBox*& step;
        QLineEdit*& speed;
        QString speedText;
    };
    const QString panSpeed = motorControlWin ? motorControlWin->getPanMoveSpeedText() : QString();
    const QString scanSpeed = motorControlWin ? motorControlWin->getScanMoveSpeedText() : QString();
    Axis axes[] = {
        {panPositionLabel, "X = 0.000", panLeftBtn, ":/LeftArrow", panRightBtn, ":/RightArrow", panHomeBtn,
         panStepBox, panSpeedEdit, panSpeed},
        {scanPositionLabel, "Y = 0.000", scanUpBtn, ":/UpArrow", scanDownBtn, ":/DownArrow", scanHomeBtn,
         scanStepBox, scanSpeedEdit, scanSpeed},
        {focusPositionLabel, "Z = 0.000", focusUpBtn, ":/UpArrow", focusDownBtn, ":/DownArrow", focusHomeBtn,
         focusStepBox, focusSpeedEdit, QString()},
    };
    int gridRow = 11;
    for (Axis& axis : axes) {
        axis.position = new QLabel(axis.positionText);
        axis.first = createImageButton(QPixmap(axis.firstImage));
        axis.second = createImageButton(QPixmap(axis.secondImage));
        axis.home = createImageButton(QPixmap(":/QuenvoHome"));
        camera->addWidget(axis.position, gridRow, 0);
        camera->addLayout(row({axis.first, axis.second, axis.home}), gridRow, 1);

        axis.step = createStepSpinBox(kStepMin, kStepMax);
        auto* minDistance = new QLabel(kMinDistanceText);
        minDistance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        minDistanceLabels << minDistance;
        camera->addLayout(row({new QLabel(tr("Step Size")), axis.step}), gridRow + 1, 0);
        camera->addWidget(minDistance, gridRow + 1, 1);

        axis.speed = createLineEdit(axis.speedText);
        if (&axis.speed != &focusSpeedEdit) {
            camera->addLayout(row({new QLabel(tr("Speed (RPM) ")), axis.speed}), gridRow + 2, 0);
            camera->addWidget(horizontalLine(), gridRow + 3, 0, 1, 2);
        }
        gridRow += 4;
    }
    // Focus speed classes: the speed text of each class is a property named
    // after it (the controller's speeds replace them when it connects).
    focusSpeedCombo = comboBox({"Coarse", "Medium", "Fine"});
    focusSpeedCombo->setMinimumHeight(30);
    focusSpeedCombo->setProperty("Coarse", 1000);
    focusSpeedCombo->setProperty("Medium", 100);
    focusSpeedCombo->setProperty("Fine", 10);
    focusSpeedCombo->setCurrentIndex(1);
    focusSpeedEdit->setText(focusSpeedCombo->property("Medium").toString());
    camera->addWidget(new QLabel(tr("Speed (RPM) ")), 21, 0);
    camera->addLayout(row({focusSpeedCombo, focusSpeedEdit}), 21, 1);

    flipMirrorBtn = createPushButton(QIcon(), tr("Flip Mirror - 10x"), QString(), true);
    flipMirrorBtn->setChecked(true);
    camera->addWidget(flipMirrorBtn, 22, 0);
    camera->addItem(new QSpacerItem(1, 25, QSizePolicy::Preferred, QSizePolicy::Expanding), 23, 0);

    auto* cameraScroll = new QScrollArea;
    cameraScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cameraScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cameraScroll->setWidgetResizable(true);
    cameraScroll->setWidget(cameraTab);
    tabs->addTab(cameraScroll, tr("Camera"));

    // Magnification tab.
    magnificationTab = new QWidget;
    auto* magnificationLayout = new QVBoxLayout(magnificationTab);
    magnificationSwitch = new talFlatButton;
    magnificationSwitch->setCheckable(true);
    magnificationSwitch->setDualText(true);
    magnificationSwitch->setText("10x");
    magnificationSwitch->setOnText("2x");
    magnificationSwitch->setFixedSize(200, 30);
    magnificationSwitch->setFont(g_font12);
    magnificationSwitch->setTextOnly(false);
    magnificationSwitch->setFocusPolicy(Qt::NoFocus);
    magnificationLayout->addWidget(magnificationSwitch);
    auto* lights = new QGridLayout;
    magnificationLayout->addLayout(lights);

    QPushButton* axialButton = createPushButton(QIcon(), tr("Axial Light"), QString(), true);
    axialLightBtn = axialButton;
    lights->addWidget(axialButton, 0, 0, 1, 2);
    axialPowerEdit = createLineEdit("0");
    lights->addWidget(new QLabel(tr("Power")), 1, 0);
    lights->addWidget(axialPowerEdit, 1, 1);
    lights->addWidget(new QLabel("% "), 1, 2);
    lights->addItem(new QSpacerItem(25, 1, QSizePolicy::Expanding, QSizePolicy::Preferred), 1, 3);
    ringLightBtn = createPushButton(QIcon(), tr("Ring Light"), QString(), true);
    lights->addWidget(ringLightBtn, 5, 0, 1, 2);

    struct Led {
        talLabel*& icon;
        QLineEdit*& field;
        const char* image;
        int gridRow;
    };
    const Led leds[] = {
        {centerLedIcon, centerLedEdit, ":/CenterLED", 2}, {innerLedIcon, innerLedEdit, ":/InnerLED", 3},
        {outerLedIcon, outerLedEdit, ":/OuterLED", 4},    {northLedIcon, northLedEdit, ":/NorthLED", 6},
        {eastLedIcon, eastLedEdit, ":/EastLED", 7},       {southLedIcon, southLedEdit, ":/SouthLED", 8},
        {westLedIcon, westLedEdit, ":/WestLED", 9},
    };
    for (const Led& led : leds) {
        led.icon = createIconLabel(QPixmap(led.image));
        led.field = createLineEdit("0");
        lights->addWidget(led.icon, led.gridRow, 0);
        lights->addWidget(led.field, led.gridRow, 1);
        lights->addWidget(new QLabel("%"), led.gridRow, 2);
    }
    lights->addItem(new QSpacerItem(1, 25, QSizePolicy::Preferred, QSizePolicy::Expanding), 10, 0);
    tabs->addTab(magnificationTab, tr("Magnification"));

    // Analysis tab.
    analysisTab = new QWidget;
    auto* analysis = new QGridLayout(analysisTab);
    fiberLabel = new QLabel(tr("Fiber"));
    fiberCombo = comboBox({"Simplex", "MPO"});
    analysis->addWidget(fiberLabel, 0, 0);
    analysis->addWidget(fiberCombo, 0, 1);
    mpoTypeLabel = new QLabel(tr("MPO Type"));
    mpoTypeCombo = comboBox();
    mpoTypeCombo->hide();
    analyzeBtn = createPushButton(QIcon(), tr("Analyze"), QString(), true);
    analyzeBtn->setEnabled(false);
    analysis->addWidget(mpoTypeLabel, 1, 0);
    analysis->addWidget(mpoTypeCombo, 1, 1);
    analysis->addWidget(analyzeBtn, 1, 2);
    metaDataBtn = createPushButton(QIcon(), tr("MetaData"), QString(), false);
    metaDataBtn->setEnabled(false);
    analysis->addWidget(metaDataBtn, 2, 2);
    profilesBtn = createPushButton(QIcon(), tr("Profiles"), QString(), false);
    analysis->addWidget(profilesBtn, 4, 2);
    analysis->addItem(new QSpacerItem(1, 100, QSizePolicy::Preferred, QSizePolicy::Expanding), 5, 0);
    tabs->addTab(analysisTab, tr("Analysis"));
    instrumentLayout->addWidget(tabs);
}

// The histogram plot over the window's trace set, in no dock.
void MainWindow::createHistogramPlot()
{
    histogramTraces = new cTraces(this);
    histogramHolder = std::make_unique<QWidget>();
    histogramHolder->setStyleSheet(Theme::histogramHolder());
    auto* holderLayout = new QVBoxLayout(histogramHolder.get());
    histogramPlot = new talFastPlot(histogramTraces, false);
    holderLayout->addWidget(histogramPlot);
    connect(histogramTraces, &cTraces::sigTraceAdded, this, &MainWindow::slotTraceAdded);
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
    testPhaseLabel = phaseLabel;
    testPhaseLabel->setObjectName("testPhaseLabel");
    testPhaseLabel->setStyleSheet(Theme::kTestPhaseLabel);
    testPhaseLabel->hide();
    auto* testButtons = row({newTestBtn, printReportBtn, testPhaseLabel});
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
    // Instrument panel.
    connect(cameraTabs, &QTabWidget::currentChanged, this, &MainWindow::slotCurrentMainChanged);
    connect(crosshairCheckBox, &QAbstractButton::toggled, this, &MainWindow::slotSetCrosshair);
    connect(profilesBtn, &QAbstractButton::clicked, profileWin, &QWidget::show);
    connect(metaDataBtn, &QAbstractButton::clicked, metaDataWin, &QWidget::show);
    // Image list.
    connect(imageListWidget, &QAbstractItemView::clicked, this, &MainWindow::setCurrentImage);
    connect(imageListWidget, &talListWidget::sigListItemsDeleted, this, &MainWindow::slotListItemsDeleted);
    // The settings window's text size and date-time format.
    if (configWin) {
        connect(configWin, &ConfigWin::sigFontSizeChanged, this, &MainWindow::slotFontSizeChanged);
        connect(configWin, &ConfigWin::sigSetDateTimeFormat, this, &MainWindow::slotSetDateTimeFormat);
    }
}
