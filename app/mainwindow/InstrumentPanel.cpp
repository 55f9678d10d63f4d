/*
 * Creates the tabbed panel with the camera, magnification and analysis controls and ties them to
 * the main window's slots. build makes the widgets, partly through the window's own factory
 * methods, and stores their pointers in one struct; connectSignals reads that struct afterwards,
 * so it has to run second. The starting exposure, gain and motor speeds are read from the window
 * during build and must be set by then. The connections are plain ones, so a second connectSignals
 * would make each slot run twice per signal.
 */
#include "InstrumentPanel.h"

#include "MainWindow.h"
#include "MetaDataWin.h"
#include "MotorControlWin.h"
#include "ProfileWin.h"
#include "TextFit.h"
#include "Globals.h"
#include "Theme.h"
#include "myTabWidget.h"
#include "talButton.h"
#include "talCheckBox.h"
#include "talComboBox.h"
#include "talFlatButton.h"
#include "talLabel.h"
#include "talSlider.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// This limit and the next go both to a slider and to the validator of the field beside it, so that
// a number the field accepts also fits the slider.
constexpr int kExposureMax = 100000;
constexpr int kGainMax = 100;
// The limits handed to the step size box of every axis.
constexpr double kStepMin = 0.001;
constexpr double kStepMax = 1000.0;
const char* const kMinDistanceText = "Min Distance (mm)\n0.14563";

// Lines the widgets up from left to right. The layout has no parent yet: the caller must add it to
// another layout, which takes it over and gives the widgets their parent.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* w : widgets)
        layout->addWidget(w);
    return layout;
}

// Returned without a parent; the layout it is added to makes it a child of the page.
QFrame* horizontalLine()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(Theme::kPanelRule);
    return line;
}

// Called without items it gives an empty combo box, as used for the MPO types.
talComboBox* comboBox(const QStringList& items = {})
{
    auto* combo = new talComboBox;
    combo->addItems(items);
    return combo;
}

} // namespace

void InstrumentPanel::build(MainWindow& window)
{
    Widgets& u = m_widgets;
    // Created without a parent, and nothing here deletes it, so whoever places the panel takes it
    // over. The pages and controls become its descendants as the layouts and tabs take them in.
    u.instrumentPanel = new QWidget;
    u.instrumentPanel->setStyleSheet(Theme::instrumentPanel());
    auto* instrumentLayout = new QHBoxLayout(u.instrumentPanel);
    auto* tabs = new myTabWidget;
    tabs->setMinimumWidth(400);
    u.cameraTabs = tabs;

    // Camera tab.
    u.cameraTab = new QWidget;
    auto* camera = new QGridLayout(u.cameraTab);
    u.autoExposureBtn = window.createPushButton(QIcon(), MainWindow::tr("Auto Exposure"), QString(), true);
    camera->addWidget(u.autoExposureBtn, 1, 0);

    // Exposure and gain: a slider at the value's integer part beside a field
    // that takes whole numbers of the slider's range.
    const auto cameraValue = [&](QLabel*& label, const QString& text, QSlider*& slider, QLineEdit*& field,
                                 int maximum, double value, int gridRow) {
        // The widget parameters are references to the struct's pointers, so these assignments fill
        // the struct itself.
        label = new QLabel(text);
        slider = window.createSlider(0, maximum);
        // The conversion cuts the fraction off: a value of 1234.5 puts the slider at 1234 while
        // the field shows 1234.5.
        slider->setValue(int(value));
        // Six significant digits are just enough to write the largest exposure as 100000; one
        // digit more and the 'g' format would switch to an exponent, as in 1e+06.
        field = window.createLineEdit(QString::number(value, 'g', 6));
        // The field is the validator's parent, so the validator is deleted with it.
        field->setValidator(new QIntValidator(0, maximum, field));
        camera->addWidget(label, gridRow, 0);
        camera->addLayout(row({slider, field}), gridRow, 1);
    };
    // The escape is the micro sign in Latin-1, hence fromLatin1: as UTF-8 this single byte would
    // not be valid. It ends after B5 because the following "s" is no hex digit.
    cameraValue(u.exposureLabel, QString::fromLatin1("Exposure (\xB5s)"), u.exposureSlider, u.exposureEdit,
                kExposureMax, window.currentExposure, 2);
    cameraValue(u.gainLabel, MainWindow::tr("Gain (db)"), u.gainSlider, u.gainEdit, kGainMax, window.currentGain, 3);

    u.decimationCheckBox = window.createCheckBox(MainWindow::tr("Image Decimated"), false);
    // Hidden explicitly, so showing the panel later does not bring it up. It still has its grid
    // cell and its connection, and a call to show() is enough to use it.
    u.decimationCheckBox->hide();
    u.crosshairCheckBox = window.createCheckBox(MainWindow::tr("Crosshair"), false);
    camera->addWidget(u.decimationCheckBox, 4, 0);
    camera->addWidget(u.crosshairCheckBox, 4, 1);

    u.captureAnalyzeBtn = window.createPushButton(QIcon(), MainWindow::tr("Analyze"), QString(), false);
    camera->addWidget(u.captureAnalyzeBtn, 6, 0);
    u.autoFocusBtn = window.createPushButton(QIcon(), MainWindow::tr("AutoFocus"), QString(), false);
    u.focusAnalyzeBtn = window.createPushButton(QIcon(), MainWindow::tr("AutoFocus/Analyze"), QString(), false);
    u.focusAnalyzeBtn->hide();
    camera->addWidget(u.autoFocusBtn, 7, 0);
    camera->addWidget(u.focusAnalyzeBtn, 7, 1);

    u.motorControlHeading = new QPushButton(MainWindow::tr("Motor Control"));
    u.motorControlHeading->setFlat(true);
    // A flat, disabled button serves as the heading, so it takes no clicks and needs no
    // connection.
    u.motorControlHeading->setEnabled(false);
    u.motorControlHeading->setStyleSheet(Theme::kMotorControlHeading);
    keepTextWhole(u.motorControlHeading);
    camera->addWidget(u.motorControlHeading, 10, 0, 1, 2);

    // One block per axis: position and arrows, step and minimum distance,
    // speed; the focus speed sits beside its class selector.
    struct Axis {
        // The members are references to the struct's pointers, so the loop below fills the struct
        // through this table. Strings and images sit in the same row as the controls they belong
        // to.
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
    // Without a motor window the speed fields start empty, so that window has to be created before
    // build if its speeds are to appear.
    MotorControlWin* motor = window.motorControlWin;
    const QString panSpeed = motor ? motor->getPanMoveSpeedText() : QString();
    const QString scanSpeed = motor ? motor->getScanMoveSpeedText() : QString();
    Axis axes[] = {
        {u.panPositionLabel, "X = 0.000", u.panLeftBtn, ":/LeftArrow", u.panRightBtn, ":/RightArrow", u.panHomeBtn,
         u.panStepBox, u.panSpeedEdit, panSpeed},
        {u.scanPositionLabel, "Y = 0.000", u.scanUpBtn, ":/UpArrow", u.scanDownBtn, ":/DownArrow", u.scanHomeBtn,
         u.scanStepBox, u.scanSpeedEdit, scanSpeed},
        {u.focusPositionLabel, "Z = 0.000", u.focusUpBtn, ":/UpArrow", u.focusDownBtn, ":/DownArrow",
         u.focusHomeBtn, u.focusStepBox, u.focusSpeedEdit, QString()},
    };
    // Each axis takes four grid rows, so the blocks start at 11 (pan), 15 (scan) and 19 (focus).
    // The focus block fills 19 and 20 only; its speed row and the controls after it use the fixed
    // rows 21 to 23 further down, which must move along if this start or the step of 4 changes.
    int gridRow = 11;
    for (Axis& axis : axes) {
        axis.position = new QLabel(axis.positionText);
        axis.first = window.createImageButton(QPixmap(axis.firstImage));
        axis.second = window.createImageButton(QPixmap(axis.secondImage));
        axis.home = window.createImageButton(QPixmap(":/QuenvoHome"));
        camera->addWidget(axis.position, gridRow, 0);
        camera->addLayout(row({axis.first, axis.second, axis.home}), gridRow, 1);

        axis.step = window.createStepSpinBox(kStepMin, kStepMax);
        auto* minDistance = new QLabel(kMinDistanceText);
        minDistance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Collected in the order pan, scan, focus. All three labels start with the same text, so
        // the list is the way to reach them afterwards.
        u.minDistanceLabels << minDistance;
        camera->addLayout(row({new QLabel(MainWindow::tr("Step Size")), axis.step}), gridRow + 1, 0);
        camera->addWidget(minDistance, gridRow + 1, 1);

        axis.speed = window.createLineEdit(axis.speedText);
        // Compares the addresses of the pointers and not the widgets: axis.speed refers to
        // u.focusSpeedEdit itself in the last block only. That field is created here but left
        // without a layout until the class selector exists.
        if (&axis.speed != &u.focusSpeedEdit) {
            camera->addLayout(row({new QLabel(MainWindow::tr("Speed (RPM) ")), axis.speed}), gridRow + 2, 0);
            camera->addWidget(horizontalLine(), gridRow + 3, 0, 1, 2);
        }
        gridRow += 4;
    }
    // Focus speed classes: the speed text of each class is a property named
    // after it (the controller's speeds replace them when it connects).
    u.focusSpeedCombo = comboBox({"Coarse", "Medium", "Fine"});
    u.focusSpeedCombo->setMinimumHeight(30);
    // The property names must equal the entries of the combo box letter for letter, which is why
    // the entries are not translated: the current text serves as the key to its speed.
    u.focusSpeedCombo->setProperty("Coarse", 1000);
    u.focusSpeedCombo->setProperty("Medium", 100);
    u.focusSpeedCombo->setProperty("Fine", 10);
    u.focusSpeedCombo->setCurrentIndex(1);
    // Index 1 is "Medium", so the field starts at "100". It is set by hand because the slot that
    // follows the selector is not connected until connectSignals.
    u.focusSpeedEdit->setText(u.focusSpeedCombo->property("Medium").toString());
    camera->addWidget(new QLabel(MainWindow::tr("Speed (RPM) ")), 21, 0);
    camera->addLayout(row({u.focusSpeedCombo, u.focusSpeedEdit}), 21, 1);

    u.flipMirrorBtn = window.createPushButton(QIcon(), MainWindow::tr("Flip Mirror - 10x"), QString(), true);
    // Set while no connection exists yet, so this first check does not reach the mirror slot.
    u.flipMirrorBtn->setChecked(true);
    camera->addWidget(u.flipMirrorBtn, 22, 0);
    // Takes up the spare height, so the rows above stay together at the top.
    camera->addItem(new QSpacerItem(1, 25, QSizePolicy::Preferred, QSizePolicy::Expanding), 23, 0);

    auto* cameraScroll = new QScrollArea;
    cameraScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cameraScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cameraScroll->setWidgetResizable(true);
    // The scroll area takes over the camera page, and the tab holds the scroll area. Looking up
    // u.cameraTab among the pages of the tab widget therefore finds nothing.
    cameraScroll->setWidget(u.cameraTab);
    tabs->addTab(cameraScroll, MainWindow::tr("Camera"));

    // Magnification tab.
    u.magnificationTab = new QWidget;
    auto* magnificationLayout = new QVBoxLayout(u.magnificationTab);
    u.magnificationSwitch = new talFlatButton;
    u.magnificationSwitch->setCheckable(true);
    u.magnificationSwitch->setDualText(true);
    u.magnificationSwitch->setText("10x");
    u.magnificationSwitch->setOnText("2x");
    u.magnificationSwitch->setFixedSize(200, 30);
    u.magnificationSwitch->setFont(g_font12);
    u.magnificationSwitch->setTextOnly(false);
    // Keeps keyboard focus away from the switch, so Tab and the space bar do not reach it.
    u.magnificationSwitch->setFocusPolicy(Qt::NoFocus);
    magnificationLayout->addWidget(u.magnificationSwitch);
    auto* lights = new QGridLayout;
    magnificationLayout->addLayout(lights);

    QPushButton* axialButton = window.createPushButton(QIcon(), MainWindow::tr("Axial Light"), QString(), true);
    u.axialLightBtn = axialButton;
    lights->addWidget(axialButton, 0, 0, 1, 2);
    u.axialPowerEdit = window.createLineEdit("0");
    lights->addWidget(new QLabel(MainWindow::tr("Power")), 1, 0);
    lights->addWidget(u.axialPowerEdit, 1, 1);
    lights->addWidget(new QLabel("% "), 1, 2);
    // The stretch in the fourth column keeps the names, fields and percent signs together on the
    // left.
    lights->addItem(new QSpacerItem(25, 1, QSizePolicy::Expanding, QSizePolicy::Preferred), 1, 3);
    // Placed in row 5, the gap that the table below leaves between the outer light in row 4 and
    // the north light in row 6.
    u.ringLightBtn = window.createPushButton(QIcon(), MainWindow::tr("Ring Light"), QString(), true);
    lights->addWidget(u.ringLightBtn, 5, 0, 1, 2);

    struct Led {
        talLabel*& icon;
        QLineEdit*& field;
        const char* image;
        int gridRow;
    };
    // The table is const, but its members are references: the pointers they refer to can still be
    // assigned, and the loop does so. A new light needs a free row here, and the spacer in row 10
    // must stay below the last one.
    const Led leds[] = {
        {u.centerLedIcon, u.centerLedEdit, ":/CenterLED", 2}, {u.innerLedIcon, u.innerLedEdit, ":/InnerLED", 3},
        {u.outerLedIcon, u.outerLedEdit, ":/OuterLED", 4},    {u.northLedIcon, u.northLedEdit, ":/NorthLED", 6},
        {u.eastLedIcon, u.eastLedEdit, ":/EastLED", 7},       {u.southLedIcon, u.southLedEdit, ":/SouthLED", 8},
        {u.westLedIcon, u.westLedEdit, ":/WestLED", 9},
    };
    for (const Led& led : leds) {
        led.icon = window.createIconLabel(QPixmap(led.image));
        led.field = window.createLineEdit("0");
        lights->addWidget(led.icon, led.gridRow, 0);
        lights->addWidget(led.field, led.gridRow, 1);
        lights->addWidget(new QLabel("%"), led.gridRow, 2);
    }
    lights->addItem(new QSpacerItem(1, 25, QSizePolicy::Preferred, QSizePolicy::Expanding), 10, 0);
    tabs->addTab(u.magnificationTab, MainWindow::tr("Magnification"));

    // Analysis tab.
    u.analysisTab = new QWidget;
    auto* analysis = new QGridLayout(u.analysisTab);
    u.fiberLabel = new QLabel(MainWindow::tr("Fiber"));
    // "Simplex" is current from the start, as the first entry added to an empty combo box is
    // selected.
    u.fiberCombo = comboBox({"Simplex", "MPO"});
    analysis->addWidget(u.fiberLabel, 0, 0);
    analysis->addWidget(u.fiberCombo, 0, 1);
    u.mpoTypeLabel = new QLabel(MainWindow::tr("MPO Type"));
    // Starts empty and hidden, matching the "Simplex" choice above; build itself puts no types in
    // it.
    u.mpoTypeCombo = comboBox();
    u.mpoTypeCombo->hide();
    u.analyzeBtn = window.createPushButton(QIcon(), MainWindow::tr("Analyze"), QString(), true);
    // Starts disabled, as does the metadata button below, and build does not enable either of
    // them.
    u.analyzeBtn->setEnabled(false);
    analysis->addWidget(u.mpoTypeLabel, 1, 0);
    analysis->addWidget(u.mpoTypeCombo, 1, 1);
    analysis->addWidget(u.analyzeBtn, 1, 2);
    u.metaDataBtn = window.createPushButton(QIcon(), MainWindow::tr("MetaData"), QString(), false);
    u.metaDataBtn->setEnabled(false);
    analysis->addWidget(u.metaDataBtn, 2, 2);
    u.profilesBtn = window.createPushButton(QIcon(), MainWindow::tr("Profiles"), QString(), false);
    analysis->addWidget(u.profilesBtn, 4, 2);
    analysis->addItem(new QSpacerItem(1, 100, QSizePolicy::Preferred, QSizePolicy::Expanding), 5, 0);
    tabs->addTab(u.analysisTab, MainWindow::tr("Analysis"));
    // Adding the tabs to the layout makes them a child of the panel widget.
    instrumentLayout->addWidget(tabs);
}

// Const because it reads the stored pointers and leaves the struct alone. Running after build also
// means that the values set there, and the first tab becoming current, trigger no slot.
void InstrumentPanel::connectSignals(MainWindow& window) const
{
    MainWindow* w = &window;
    // One generic helper for all kinds of sender. A control that is null is passed over silently,
    // so a missing one shows up as a button without effect and not as a message.
    auto link = [w](auto* sender, auto signal, auto slot) {
        if (sender)
            QObject::connect(sender, signal, w, slot);
    };
    const Widgets& u = m_widgets;
    link(u.cameraTabs, &QTabWidget::currentChanged, &MainWindow::slotCurrentMainChanged);
    // The camera tab.
    link(u.crosshairCheckBox, &QAbstractButton::toggled, &MainWindow::slotSetCrosshair);
    link(u.autoExposureBtn, &QAbstractButton::clicked, &MainWindow::slotSetAutoExposure);
    // The slider reports changes made by code too, so a slot that sets the slider itself is called
    // again if the value really changes.
    link(u.exposureSlider, &QAbstractSlider::valueChanged, &MainWindow::slotSetExposureValue);
    // A field with a validator emits returnPressed only for input the validator accepts, so here
    // for whole numbers from 0 to 100000. The gain field works the same way up to 100.
    link(u.exposureEdit, &QLineEdit::returnPressed, &MainWindow::slotExposureValue);
    link(u.gainSlider, &QAbstractSlider::valueChanged, &MainWindow::slotSetGainValue);
    link(u.gainEdit, &QLineEdit::returnPressed, &MainWindow::slotGainValue);
    link(u.autoFocusBtn, &QAbstractButton::clicked, &MainWindow::slotAutoFocus);
    link(u.focusAnalyzeBtn, &QAbstractButton::clicked, &MainWindow::slotFocusAndAnalysis);
    link(u.decimationCheckBox, &QAbstractButton::toggled, &MainWindow::slotSetDecimation);
    link(u.captureAnalyzeBtn, &QAbstractButton::clicked, &MainWindow::slotCaptureAnalyzeImage);
    // toggled also follows a setChecked from code, whereas clicked, used for most buttons here,
    // does not.
    link(u.flipMirrorBtn, &QAbstractButton::toggled, &MainWindow::slotFlipMagnificationMirror);
    // The slots name the axes by letter: pan is X, scan is Y and focus is Z, as in the position
    // labels.
    link(u.panLeftBtn, &QAbstractButton::clicked, &MainWindow::slot_X_LEFT_clicked);
    link(u.panRightBtn, &QAbstractButton::clicked, &MainWindow::slot_X_RIGHT_clicked);
    link(u.panHomeBtn, &QAbstractButton::clicked, &MainWindow::slot_X_Home_clicked);
    link(u.scanUpBtn, &QAbstractButton::clicked, &MainWindow::slot_Y_UP_clicked);
    link(u.scanDownBtn, &QAbstractButton::clicked, &MainWindow::slot_Y_DOWN_clicked);
    link(u.scanHomeBtn, &QAbstractButton::clicked, &MainWindow::slot_Y_Home_clicked);
    link(u.focusUpBtn, &QAbstractButton::clicked, &MainWindow::slot_Z_UP_clicked);
    link(u.focusDownBtn, &QAbstractButton::clicked, &MainWindow::slot_Z_DOWN_clicked);
    link(u.focusHomeBtn, &QAbstractButton::clicked, &MainWindow::slot_Z_Home_clicked);
    link(u.panSpeedEdit, &QLineEdit::returnPressed, &MainWindow::slotSetPanSpeed);
    link(u.scanSpeedEdit, &QLineEdit::returnPressed, &MainWindow::slotSetScanSpeed);
    // Hands over the new text, which is the name of the property holding the speed of that class.
    link(u.focusSpeedCombo, &QComboBox::currentTextChanged, &MainWindow::slotFocusSpeedChanged);
    link(u.focusSpeedEdit, &QLineEdit::returnPressed, &MainWindow::slotSpeedTextChanged);
    // The magnification tab.
    link(u.magnificationSwitch, &QAbstractButton::clicked, &MainWindow::slotMagnificationTabChanged);
    link(u.axialPowerEdit, &QLineEdit::returnPressed, &MainWindow::slotTenTimesPower);
    link(u.axialLightBtn, &QAbstractButton::clicked, &MainWindow::slotSetAxialLight);
    link(u.ringLightBtn, &QAbstractButton::clicked, &MainWindow::slotSetObliqueLight);
    link(u.centerLedEdit, &QLineEdit::returnPressed, &MainWindow::slotUpdateCenterLight);
    link(u.innerLedEdit, &QLineEdit::returnPressed, &MainWindow::slotUpdateInnerLight);
    link(u.outerLedEdit, &QLineEdit::returnPressed, &MainWindow::slotUpdateOuterLight);
    link(u.northLedEdit, &QLineEdit::returnPressed, &MainWindow::slotUpdateNorthLight);
    link(u.eastLedEdit, &QLineEdit::returnPressed, &MainWindow::slotUpdateEastLight);
    link(u.southLedEdit, &QLineEdit::returnPressed, &MainWindow::slotUpdateSouthLight);
    link(u.westLedEdit, &QLineEdit::returnPressed, &MainWindow::slotUpdateWestLight);
    // Each light has two ways in: Return in its field and a click on its icon, which is a label
    // with a click signal of its own.
    link(u.centerLedIcon, &talLabel::sigLabelClicked, &MainWindow::slotCenterLabelClicked);
    link(u.innerLedIcon, &talLabel::sigLabelClicked, &MainWindow::slotInnerLabelClicked);
    link(u.outerLedIcon, &talLabel::sigLabelClicked, &MainWindow::slotOuterLabelClicked);
    link(u.northLedIcon, &talLabel::sigLabelClicked, &MainWindow::slotNorthLabelClicked);
    link(u.eastLedIcon, &talLabel::sigLabelClicked, &MainWindow::slotEastLabelClicked);
    link(u.southLedIcon, &talLabel::sigLabelClicked, &MainWindow::slotSouthLabelClicked);
    link(u.westLedIcon, &talLabel::sigLabelClicked, &MainWindow::slotWestLabelClicked);
    // The analysis tab (its fibre-type selectors: connectDeviceSelectors).
    link(u.analyzeBtn, &QAbstractButton::clicked, &MainWindow::slotAnalyzeImage);
    // Connected straight to the window's show and not to a slot of the main window. The profile
    // window must exist by now, or the button stays without effect; the same goes for the metadata
    // window below.
    if (u.profilesBtn && w->profileWin)
        QObject::connect(u.profilesBtn, &QAbstractButton::clicked, w->profileWin, &QWidget::show);
    if (u.metaDataBtn && w->metaDataWin)
        QObject::connect(u.metaDataBtn, &QAbstractButton::clicked, w->metaDataWin, &QWidget::show);
}
