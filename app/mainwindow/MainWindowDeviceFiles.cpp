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
#include "Theme.h"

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

const char* const kCustomerDutFile = "customerDUT.settings";
const char* const kSimplex = "Simplex";

void setText(QLineEdit* field, const QString& text)
{
    if (field)
        field->setText(text);
}

QString textOf(const QLineEdit* field)
{
    return field ? field->text() : QString();
}

void showIf(QWidget* widget, bool visible)
{
    if (widget)
        widget->setVisible(visible);
}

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
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
}

// The illumination set and the layout as the file modules hold them, and
// back into the window's members.
DeviceUnderTestSettings illuminationOf(const MainWindow& w)
{
    DeviceUnderTestSettings s;
    s.claddingExposureHighMag = w.claddingExposureHighMag;
    s.claddingGainHighMag = w.claddingGainHighMag;
    s.claddingIntensityHighMag = w.claddingIntensityHighMag;
    s.ferruleExposureHighMag = w.ferruleExposureHighMag;
    s.ferruleGainHighMag = w.ferruleGainHighMag;
    s.ferruleIntensityHighMag = w.ferruleIntensityHighMag;
    s.exposureLowMag = w.exposureLowMag;
    s.gainLowMag = w.gainLowMag;
    s.ringLightLevels = w.ringLightLevels;
    return s;
}

void applyIllumination(const DeviceUnderTestSettings& s, MainWindow* w)
{
    w->claddingExposureHighMag = s.claddingExposureHighMag;
    w->claddingGainHighMag = s.claddingGainHighMag;
    w->claddingIntensityHighMag = s.claddingIntensityHighMag;
    w->ferruleExposureHighMag = s.ferruleExposureHighMag;
    w->ferruleGainHighMag = s.ferruleGainHighMag;
    w->ferruleIntensityHighMag = s.ferruleIntensityHighMag;
    w->exposureLowMag = s.exposureLowMag;
    w->gainLowMag = s.gainLowMag;
    w->ringLightLevels = s.ringLightLevels;
}

MpoLayout layoutOf(const MainWindow& w)
{
    MpoLayout layout;
    layout.type = w.mpoType;
    layout.rows = w.mpoRows;
    layout.columns = w.mpoColumns;
    layout.pinDiameterUM = w.pinDiameterUM;
    layout.pinDistanceMM = w.pinDistanceMM;
    layout.fiberHSpacingUM = w.fiberHSpacingUM;
    layout.fiberVSpacingUM = w.fiberVSpacingUM;
    return layout;
}

void applyLayout(const MpoLayout& layout, MainWindow* w)
{
    w->mpoType = layout.type;
    w->mpoRows = layout.rows;
    w->mpoColumns = layout.columns;
    w->pinDiameterUM = layout.pinDiameterUM;
    w->pinDistanceMM = layout.pinDistanceMM;
    w->fiberHSpacingUM = layout.fiberHSpacingUM;
    w->fiberVSpacingUM = layout.fiberVSpacingUM;
}

} // namespace

// ---- device-under-test fields

void MainWindow::loadCustomerDut()
{
    const QString path = g_settingsDir + kCustomerDutFile;
    qDebug() << "loadCustomerDut" << path;
    CustomerDutFields fields;
    if (!fields.read(path))
        return;
    setText(customerEdit, fields.customer);
    setText(testerIdEdit, fields.testerId);
    setText(partNumberEdit, fields.partNumber);
    setText(serialNumberEdit, fields.serialNumber);
    setText(connectorFiberPortEdit, fields.connectorFiberPort);
    setText(stationEdit, fields.station);
    if (notesEdit)
        notesEdit->setPlainText(fields.notes);
}

void MainWindow::saveCustomerDut()
{
    const QString path = g_settingsDir + kCustomerDutFile;
    qDebug() << "saveCustomerDut" << path;
    CustomerDutFields fields;
    fields.customer = textOf(customerEdit);
    fields.testerId = textOf(testerIdEdit);
    fields.partNumber = textOf(partNumberEdit);
    fields.serialNumber = textOf(serialNumberEdit);
    fields.connectorFiberPort = textOf(connectorFiberPortEdit);
    fields.station = textOf(stationEdit);
    fields.notes = notesEdit ? notesEdit->toPlainText() : QString();
    QDir().mkpath(g_settingsDir);
    if (!fields.write(path))
        qWarning() << "saveCustomerDut cannot write" << path;
}

QString MainWindow::makeTestBaseName()
{
    return ::testBaseName(getPartNumber(), getSerialNumber(), QDateTime::currentDateTime());
}

void MainWindow::slotNewTest()
{
    for (QLineEdit* field : {customerEdit, testerIdEdit, partNumberEdit, serialNumberEdit,
                             connectorFiberPortEdit, stationEdit})
        if (field)
            field->clear();
    if (notesEdit)
        notesEdit->clear();
    if (resultBanner) {
        resultBanner->setText(QString());
        resultBanner->setStyleSheet(Theme::idleBanner());
    }
    if (g_instrumentClientMode) {
        closeAllImages();
    } else if (cameraTabs) {
        cameraTabs->setCurrentIndex(0);
    }
    if (printReportBtn)
        printReportBtn->hide();
}

// ---- device-under-test settings files

void MainWindow::listDutSettings()
{
    const QStringList names = zh::files::listFilesByName(g_dutsDir, {"*.json"});
    fill(dutSettingsCombo, names);
    const QString current = dutSettingsCombo ? dutSettingsCombo->currentText() : names.value(0);
    qDebug() << "readDUTSettings" << current;
    readDUTSettings(current);
}

void MainWindow::readDUTSettings(QString fileName)
{
    qDebug() << "readDUTSettings" << fileName;
    DeviceUnderTestSettings settings = illuminationOf(*this);
    if (settings.read(g_dutsDir + fileName) == DeviceUnderTestSettings::ReadResult::Unreadable)
        return;
    applyIllumination(settings, this);

    // The motor control window remembers the lights it switches to with the
    // magnification; nothing reaches the camera or the lights yet.
    if (motorControlWin) {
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
    qDebug() << "loMag ringLEDs:" << ringLightLevels[0] << ringLightLevels[2] << ringLightLevels[4]
             << ringLightLevels[6];
    qDebug() << "loMag oblique LED:" << ringLightLevels[1] << ringLightLevels[3]
             << ringLightLevels[5] << ringLightLevels[7];
}

void MainWindow::saveDutSettings()
{
    const QString path = g_dutsDir + (dutSettingsCombo ? dutSettingsCombo->currentText() : QString());
    qDebug() << "saveDutSettings" << path;
    const DeviceUnderTestSettings settings = illuminationOf(*this);
    const std::array<int, 8> levels = motorControlWin ? motorControlWin->ringLightLevels : ringLightLevels;
    if (!settings.write(path, levels))
        qWarning() << "saveDutSettings cannot write" << path;
}

// ---- stage calibration, layouts and the adapter

void MainWindow::readCalibration()
{
    qDebug() << "reading talcal.json";
    const auto result = stageCalibration.read(g_configDir + "talcal.json");
    if (result == StageCalibration::ReadResult::Read) {
        chassisSerialNumber = stageCalibration.chassisSerialNumber;
        chassisPartNumber = stageCalibration.chassisPartNumber;
        qDebug() << "serial number" << chassisSerialNumber << "part number" << chassisPartNumber;
    }
    if (motorControlWin && result != StageCalibration::ReadResult::Unreadable) {
        motorControlWin->panCenterHighMag = stageCalibration.panCenterHighMag;
        motorControlWin->scanCenterHighMag = stageCalibration.scanCenterHighMag;
        motorControlWin->panCenterLowMag = stageCalibration.panCenterLowMag;
        motorControlWin->scanCenterLowMag = stageCalibration.scanCenterLowMag;
        motorControlWin->focusPositionHighMag = stageCalibration.focusPositionHighMag;
        motorControlWin->focusPositionLowMag = stageCalibration.focusPositionLowMag;
        for (size_t i = 0; i < motorControlWin->calibratedCenters.size(); ++i)
            motorControlWin->calibratedCenters[i] = stageCalibration.calibratedCenters[i];
    }
    distance2xTo10x = stageCalibration.distance2xTo10x();
    qDebug() << "distance_2x_to_10x" << distance2xTo10x;
}

void MainWindow::listMpoLayouts()
{
    const QStringList layouts = MpoLayout::list(g_configDir);
    fill(mpoTypeCombo, layouts);
    fill(dutMpoTypeCombo, layouts);
    readMPOFiber(mpoTypeCombo ? mpoTypeCombo->currentText() : layouts.value(0));
}

void MainWindow::readMPOFiber(QString fileName)
{
    qDebug() << "reading" << fileName;
    MpoLayout layout = layoutOf(*this);
    if (layout.read(g_configDir + fileName) != MpoLayout::ReadResult::Unreadable)
        applyLayout(layout, this);
    qDebug() << "type" << mpoType << "rows" << mpoRows << "columns" << mpoColumns
             << "pinDiameterUM" << pinDiameterUM << "fiberhSpacingUM" << fiberHSpacingUM
             << "fibervSpacingUM" << fiberVSpacingUM;
    planMpoMoves();
}

void MainWindow::slotFiberTypeChanged(QString text)
{
    const bool mpo = text != kSimplex;
    qDebug() << "slotFiberTypeChanged" << text;
    fiberType = mpo ? 2 : 1;
    showIf(mpoTypeLabel, mpo);
    showIf(mpoTypeCombo, mpo);
    adapterFileName = mpo ? "MPOAdapter.json" : "SimplexAdapter.json";
    if (motorControlWin)
        motorControlWin->readAdapterSetting(adapterFileName);
    // The exposure range and field of the present magnification, not sent to
    // the camera.
    if (motorControlWin) {
        const int m = motorControlWin->getMagnification();
        setExposureRange(m);
        setExposureFields(float(m == ZH_MAGNIFICATION_LOW ? exposureLowMag : claddingExposureHighMag), false);
    }
    profileWin->setProfileIndex(mpo ? 1 : 0);
    if (!g_instrumentClientMode)
        setIndex(dutFiberCombo, mpo ? 1 : 0);
}

void MainWindow::slotDUTFiberTypeChanged(QString text)
{
    const bool mpo = text != kSimplex;
    qDebug() << "slotDUTFiberTypeChanged" << text;
    showIf(dutMpoTypeLabel, mpo);
    showIf(dutMpoTypeCombo, mpo);
    if (dutFiberCombo)
        setIndex(fiberCombo, dutFiberCombo->currentIndex());
    // The MPO settings file sorts before the Simplex one.
    setIndex(dutSettingsCombo, mpo ? 0 : 1);
}

void MainWindow::set_DUTMPOType(QString text)
{
    if (!g_instrumentClientMode && mpoTypeCombo)
        setIndex(dutMpoTypeCombo, mpoTypeCombo->currentIndex());
    readMPOFiber(text);
}

void MainWindow::set_MPOType(QString text)
{
    Q_UNUSED(text);
    if (dutMpoTypeCombo)
        setIndex(mpoTypeCombo, dutMpoTypeCombo->currentIndex());
}

void MainWindow::connectDeviceSelectors()
{
    // A selector reports its text only when its index really changes, so
    // the mirrored updates end after one pass.
    const auto onIndex = [this](QComboBox* combo, const char* slot) {
        if (combo)
            connect(combo, SIGNAL(currentIndexChanged(QString)), this, slot, Qt::UniqueConnection);
    };
    onIndex(fiberCombo, SLOT(slotFiberTypeChanged(QString)));
    onIndex(mpoTypeCombo, SLOT(set_DUTMPOType(QString)));
    if (newTestBtn)
        connect(newTestBtn, SIGNAL(clicked(bool)), this, SLOT(slotNewTest()), Qt::UniqueConnection);
    if (g_instrumentClientMode)
        return;
    onIndex(dutFiberCombo, SLOT(slotDUTFiberTypeChanged(QString)));
    onIndex(dutMpoTypeCombo, SLOT(set_MPOType(QString)));
    onIndex(dutSettingsCombo, SLOT(readDUTSettings(QString)));
}

// ---- inspection profile

void MainWindow::saveAnalysis()
{
    profileWin->saveProfile();
}
