// The files that describe the device under test and the microscope: the
// operator's device-under-test fields, the illumination settings of each
// connector kind, the stage calibration, the multi-fibre layouts, the adapter
// choice and the inspection profile; and the fibre-type and MPO-type
// selectors of the instrument and DUT panels, which keep each other in step.

#include "MainWindow.h"

#include "CustomerDutFile.h"
#include "DeviceUnderTestSettings.h"
#include "FileNames.h"
#include "Globals.h"
#include "InspectionProfile.h"
#include "MotorControlWin.h"
#include "MpoLayout.h"
#include "ProfileWin.h"
#include "TestBaseName.h"

#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// Moves settings between the files on disk, the objects dut and stageSetup, and the motor control
// window, which receives its share only when it exists. Paths are made by appending a file name to
// a folder global, so those globals must end with a separator. The lists of files are put into the
// combo boxes with signals blocked, and the entry that is then current is read by a direct call.
// After connectDeviceSelectors a change of index does the reading, and the instrument and DUT
// selectors mirror each other by index.
const char* const kCustomerDutFile = "customerDUT.settings";
const char* const kSimplex = "Simplex";

void showIf(QWidget* widget, bool visible)
{
    if (widget)
        widget->setVisible(visible);
}

// QComboBox reports a change only when the index differs from the present one, so setting the
// index it already has triggers no slot. The mirrored selectors rely on this.
void setIndex(QComboBox* combo, int index)
{
    if (combo)
        combo->setCurrentIndex(index);
}

// Replaces the items of combo without announcing each one.
void fill(QComboBox* combo, const QStringList& items)
{
    if (!combo)
        return;
    // clear() and addItems() both change the current index. Unblocked, they would run the
    // connected slots and read files in the middle of the refill, so the callers read the current
    // entry themselves afterwards.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
}

} // namespace

// ---- device-under-test fields

void MainWindow::loadCustomerDut()
{
    const QString path = g_settingsDir + kCustomerDutFile;
    qDebug() << "loadCustomerDut" << path;
    dut.loadFields(path);
}

void MainWindow::saveCustomerDut()
{
    const QString path = g_settingsDir + kCustomerDutFile;
    qDebug() << "saveCustomerDut" << path;
    // The folder may not exist yet, and writing a file does not create it. mkpath also succeeds
    // when the folder is already there.
    QDir().mkpath(g_settingsDir);
    if (!dut.saveFields(path))
        qWarning() << "saveCustomerDut cannot write" << path;
}

// The fields and the clock are read at the moment of the call, so a later call can be given other
// values.
QString MainWindow::makeTestBaseName()
{
    return ::testBaseName(getPartNumber(), getSerialNumber(), QDateTime::currentDateTime());
}

void MainWindow::slotNewTest()
{
    dut.clearFields();
    verdictBanner.clearVerdict();
    // In client mode a new test closes the open images. Otherwise they stay, and the camera panel
    // returns to its first tab.
    if (g_instrumentClientMode) {
        closeAllImages();
    } else if (instrumentControls.widgets().cameraTabs) {
        instrumentControls.widgets().cameraTabs->setCurrentIndex(0);
    }
    if (printReportBtn)
        printReportBtn->hide();
}

// ---- device-under-test settings files

void MainWindow::listDutSettings()
{
    const QStringList names = zh::files::listFilesByName(g_dutsDir, {"*.json"});
    fill(dutSettingsCombo, names);
    // Without the combo box the first file found stands in for the selection, and value(0) gives
    // an empty string when the list is empty.
    const QString current = dutSettingsCombo ? dutSettingsCombo->currentText() : names.value(0);
    qDebug() << "readDUTSettings" << current;
    readDUTSettings(current);
}

// Reads one illumination file into dut.illumination() and passes the values found on to the motor
// control window. It runs from listDutSettings and whenever the settings selector changes. An
// unreadable file ends it before the motor control window is touched.
void MainWindow::readDUTSettings(QString fileName)
{
    qDebug() << "readDUTSettings" << fileName;
    DeviceUnderTestSettings& settings = dut.illumination();
    if (settings.read(g_dutsDir + fileName) == DeviceUnderTestSettings::ReadResult::Unreadable)
        return;

    // The motor control window remembers the lights it switches to with the
    // magnification; nothing reaches the camera or the lights yet.
    if (motorControlWin) {
        // Values the file did not supply are not passed on, so the motor control window keeps its
        // own. If only ring levels 0 and 2 were read, for example, the other six stay as they are.
        if (settings.claddingRead)
            motorControlWin->axialPower10x = claddingIntensityHighMag;
        for (int i = 0; i < int(ringLightLevels.size()); ++i)
            if (settings.ringLevelRead[size_t(i)])
                motorControlWin->setRingLightLevel(i, ringLightLevels[size_t(i)]);
    }
    qDebug() << "hiMag Cladding:" << claddingExposureHighMag << claddingGainHighMag
             << claddingIntensityHighMag;
    qDebug() << "hiMag Ferrule:" << ferruleExposureHighMag << ferruleGainHighMag
             << ferruleIntensityHighMag;
    qDebug() << "loMag exposure:" << exposureLowMag << "gain:" << gainLowMag;
    // Of the eight levels, the even positions are logged as the ring LEDs and the odd ones as the
    // oblique LED.
    qDebug() << "loMag ringLEDs:" << ringLightLevels[0] << ringLightLevels[2] << ringLightLevels[4]
             << ringLightLevels[6];
    qDebug() << "loMag oblique LED:" << ringLightLevels[1] << ringLightLevels[3]
             << ringLightLevels[5] << ringLightLevels[7];
}

void MainWindow::saveDutSettings()
{
    const QString path = g_dutsDir + (dutSettingsCombo ? dutSettingsCombo->currentText() : QString());
    qDebug() << "saveDutSettings" << path;
    // The motor control window's levels take precedence when it exists. The window's own array is
    // used only without it.
    const std::array<int, 8> levels = motorControlWin ? motorControlWin->ringLightLevels : ringLightLevels;
    if (!dut.illumination().write(path, levels))
        qWarning() << "saveDutSettings cannot write" << path;
}

// ---- stage calibration, layouts and the adapter

void MainWindow::readCalibration()
{
    qDebug() << "reading talcal.json";
    const auto result = stageSetup.readCalibration(g_configDir + "talcal.json");
    if (result == StageCalibration::ReadResult::Read)
        qDebug() << "serial number" << chassisSerialNumber << "part number" << chassisPartNumber;
    const StageCalibration& stageCalibration = stageSetup.calibration();
    // Any result other than Unreadable hands the centres and focus positions over, not only Read.
    // After an unreadable file the motor control window keeps the positions it had.
    if (motorControlWin && result != StageCalibration::ReadResult::Unreadable) {
        motorControlWin->panCenterHighMag = stageCalibration.panCenterHighMag;
        motorControlWin->scanCenterHighMag = stageCalibration.scanCenterHighMag;
        motorControlWin->panCenterLowMag = stageCalibration.panCenterLowMag;
        motorControlWin->scanCenterLowMag = stageCalibration.scanCenterLowMag;
        motorControlWin->focusPositionHighMag = stageCalibration.focusPositionHighMag;
        motorControlWin->focusPositionLowMag = stageCalibration.focusPositionLowMag;
        // The loop runs over the receiving array, so the calibration must hold at least as many
        // centres.
        for (size_t i = 0; i < motorControlWin->calibratedCenters.size(); ++i)
            motorControlWin->calibratedCenters[i] = stageCalibration.calibratedCenters[i];
    }
    // Taken on every call, whatever the result, from what the calibration object then holds.
    distance2xTo10x = stageCalibration.distance2xTo10x();
    qDebug() << "distance_2x_to_10x" << distance2xTo10x;
}

// Both selectors get the same list in the same order, which is what lets them mirror each other by
// index alone. The layout is read here because filling them sent no signal.
void MainWindow::listMpoLayouts()
{
    const QStringList layouts = MpoLayout::list(g_configDir);
    fill(instrumentControls.widgets().mpoTypeCombo, layouts);
    fill(dutMpoTypeCombo, layouts);
    readMPOFiber(instrumentControls.widgets().mpoTypeCombo ? instrumentControls.widgets().mpoTypeCombo->currentText() : layouts.value(0));
}

void MainWindow::readMPOFiber(QString fileName)
{
    qDebug() << "reading" << fileName;
    dut.layout().read(g_configDir + fileName);
    qDebug() << "type" << mpoType << "rows" << mpoRows << "columns" << mpoColumns
             << "pinDiameterUM" << pinDiameterUM << "fiberhSpacingUM" << fiberHSpacingUM
             << "fibervSpacingUM" << fiberVSpacingUM;
    // Has to come after the read, so that the moves are planned with the new layout and not the
    // previous one.
    planMpoMoves();
}

// Any text other than "Simplex" counts as MPO. The choice then drives the type selector's
// visibility, the adapter, the exposure fields and the profile. Outside client mode the DUT
// selector is set to the same kind, where index 0 is Simplex and 1 is MPO.
void MainWindow::slotFiberTypeChanged(QString text)
{
    const bool mpo = text != kSimplex;
    qDebug() << "slotFiberTypeChanged" << text;
    fiberType = mpo ? 2 : 1;
    showIf(instrumentControls.widgets().mpoTypeLabel, mpo);
    showIf(instrumentControls.widgets().mpoTypeCombo, mpo);
    stageSetup.selectAdapter(mpo);
    if (motorControlWin)
        motorControlWin->readAdapterSetting(adapterFileName);
    // The exposure range and field of the present magnification, not sent to
    // the camera.
    if (motorControlWin) {
        // The magnification decides which stored exposure goes into the fields: the low one at low
        // magnification, otherwise the cladding's.
        const int m = motorControlWin->getMagnification();
        setExposureRange(m);
        setExposureFields(float(m == ZH_MAGNIFICATION_LOW ? exposureLowMag : claddingExposureHighMag), false);
    }
    profileWin->setProfileIndex(mpo ? 1 : 0);
    if (!g_instrumentClientMode)
        setIndex(dutFiberCombo, mpo ? 1 : 0);
}

// Copies its index to the instrument selector, whose own slot then does the real switching. With
// MPO chosen, that slot sets the DUT selector to 1, where it already stands, so no further signal
// follows. The settings selector counts the other way round, 0 for MPO and 1 for Simplex, and its
// change reads the illumination file.
void MainWindow::slotDUTFiberTypeChanged(QString text)
{
    const bool mpo = text != kSimplex;
    qDebug() << "slotDUTFiberTypeChanged" << text;
    showIf(dutMpoTypeLabel, mpo);
    showIf(dutMpoTypeCombo, mpo);
    if (dutFiberCombo)
        setIndex(instrumentControls.widgets().fiberCombo, dutFiberCombo->currentIndex());
    // The MPO settings file sorts before the Simplex one.
    setIndex(dutSettingsCombo, mpo ? 0 : 1);
}

// Answers the instrument panel's MPO selector: it brings the DUT selector to the same index and
// reads the layout. When the change began on the DUT side, the index is already equal and only the
// reading is left.
void MainWindow::set_DUTMPOType(QString text)
{
    if (!g_instrumentClientMode && instrumentControls.widgets().mpoTypeCombo)
        setIndex(dutMpoTypeCombo, instrumentControls.widgets().mpoTypeCombo->currentIndex());
    readMPOFiber(text);
}

// Answers the DUT panel's MPO selector and only moves the instrument one. If that changes its
// index, set_DUTMPOType runs and reads the layout, so nothing is read here.
void MainWindow::set_MPOType(QString text)
{
    Q_UNUSED(text);
    if (dutMpoTypeCombo)
        setIndex(instrumentControls.widgets().mpoTypeCombo, dutMpoTypeCombo->currentIndex());
}

// To be called once, since a second call would connect the slots again and run them twice for each
// change.
void MainWindow::connectDeviceSelectors()
{
    // A selector reports its text only when its index really changes, so
    // the mirrored updates end after one pass.
    const auto onIndex = [this](QComboBox* combo, void (MainWindow::*slot)(QString)) {
        // The signal exists with an int and with a text argument, so the overload must be named.
        // The slots take the text.
        if (combo)
            connect(combo, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this, slot);
    };
    onIndex(instrumentControls.widgets().fiberCombo, &MainWindow::slotFiberTypeChanged);
    onIndex(instrumentControls.widgets().mpoTypeCombo, &MainWindow::set_DUTMPOType);
    if (newTestBtn)
        connect(newTestBtn, &QPushButton::clicked, this, &MainWindow::slotNewTest);
    // In client mode the DUT panel's selectors stay unconnected, so they neither mirror nor read
    // files.
    if (g_instrumentClientMode)
        return;
    onIndex(dutFiberCombo, &MainWindow::slotDUTFiberTypeChanged);
    onIndex(dutMpoTypeCombo, &MainWindow::set_MPOType);
    onIndex(dutSettingsCombo, &MainWindow::readDUTSettings);
}

// ---- inspection profile

void MainWindow::saveAnalysis()
{
    // profileWin is used without a test here and in slotFiberTypeChanged, so it must exist before
    // either runs.
    profileWin->saveProfile();
}
