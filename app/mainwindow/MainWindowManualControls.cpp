// The manual microscope controls of the instrument panel: jogging and
// homing the three axes, move speeds and the focus speed class, the
// magnification and its mirror, the axial and ring lights, and the camera's
// exposure, gain and decimation with the bookkeeping the test sequence and
// the agent link share. Motion and lights go through the motor control
// window, the camera through the driver.

#include "MainWindow.h"

#include "AgentLink.h"
#include "Globals.h"
#include "JsonParser.h"
#include "MotorControlWin.h"
#include "MyGLWidget.h"
#include "Theme.h"
#include "XmlParser.h"
#include "snapshotView.h"
#include "talLabel.h"
#include "talSlider.h"
#include "talFlatButton.h"
#include "talButton.h"
#include "talCheckBox.h"
#include "zhDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cstring>

namespace {

// slotSetPanSpeed and slotSetScanSpeed test these limits with both ends included. The lower ends,
// 16 and 19, are also the texts that adjustPanSpeedForStep and adjustScanSpeedForStep pass as the
// lowest notch. Change them together: if the minimum rose above that text, the setter would refuse
// the last notch and put the former speed back into the field.
constexpr float kPanSpeedMin = 16, kPanSpeedMax = 1520;
constexpr float kScanSpeedMin = 19, kScanSpeedMax = 1862;
// One range serves the three focus classes alike; slotSpeedTextChanged tests it whichever class is
// selected.
constexpr float kFocusSpeedMin = 20, kFocusSpeedMax = 1909;

// The position in this array is the class index used by the combo box and by the motor control
// window's focus calls. The same words name the dynamic properties of the combo box in which the
// speed text of a class is kept, so slotSpeedTextChanged and slotFocusSpeedChanged must use
// identical spelling.
const char* const kFocusClasses[] = {"Coarse", "Medium", "Fine"};

// Six significant digits, not six decimals: 1234.5678 becomes "1234.57". From a million on the
// text turns to exponent form, which the exposure limits, at most 200000, do not reach.
QString number6(double value) { return QString::number(value, 'g', 6); }

// The minimum distance shown on the last line of a "Min Distance (mm)" label.
float minDistanceOf(const QLabel* label)
{
    // "Min Distance (mm)\n0.05" gives 0.05. A last line that is no number gives 0, as does a null
    // label, and 0 ends the speed-lowering loops for a step of zero or more.
    return label ? label->text().split('\n').last().toFloat() : 0.0f;
}

// The counterpart of minDistanceOf: the label is also the place from which the lowering loops read
// the distance back, so the number has to stand alone on the last line.
void showMinDistance(QLabel* label, float distance)
{
    if (label)
        label->setText(MainWindow::tr("Min Distance (mm)") + "\n" + number6(distance));
}

void showPosition(QLabel* label, const char* axis, float position)
{
    if (label)
        label->setText(QString("%1 = %2").arg(axis).arg(number6(position)));
}

// Text that is not a whole number, such as an empty field or "12.5", counts as 0, the same as a
// null field.
int fieldValue(const QLineEdit* field) { return field ? field->text().toInt() : 0; }

void showValue(QLineEdit* field, int value)
{
    if (field)
        field->setText(QString::number(value));
}

// A slider moved to a value without its own handler running.
void setSliderQuietly(QSlider* slider, int value)
{
    if (!slider)
        return;
    // Holds back the slider's signals until the function returns, so a caller that applies the
    // value itself does not have it applied a second time by a connected handler.
    const QSignalBlocker blocker(slider);
    slider->setSliderPosition(value);
    slider->setValue(value);
}

// Unlike setSliderQuietly this lets the slider's signals out, so connected handlers run. Qt emits
// the value change only when the value really differs, and clamps the value to the slider's range
// first.
void setSlider(QSlider* slider, int value)
{
    if (!slider)
        return;
    slider->setSliderPosition(value);
    slider->setValue(value);
}


// One row of the light panel: its field, its LED label, the motor control
// window's setter and the index (or indexes) of its saved level.
struct RingLightRow {
    // Members are named by pointer, so the table can be constant and the widget is looked up at
    // the time of use. The widget found may be null; showValue, fieldValue and the functions that
    // read a field directly check for that.
    QLineEdit* InstrumentPanel::Widgets::*field;
    talLabel* InstrumentPanel::Widgets::*led;
    void (MotorControlWin::*setter)(int);
    // Counts from 0, one below the channel number: North has index 3 and is channel 4.
    int index;
    // Outer alone uses it: its level is kept at index 4 and at index 6, which are channels 5 and
    // 7.
    int secondIndex;  // -1: none
};

// The enumerators are the indexes into kRingRows, and also the positions in the lists given to
// showRingRows. The three orders must stay the same, or a field would drive another light.
enum RingRow { Center, West, Inner, North, Outer, East, South };
const RingLightRow kRingRows[] = {
    {&InstrumentPanel::Widgets::centerLedEdit, &InstrumentPanel::Widgets::centerLedIcon, &MotorControlWin::setCenterLight, 0, -1},
    {&InstrumentPanel::Widgets::westLedEdit, &InstrumentPanel::Widgets::westLedIcon, &MotorControlWin::setWestLight, 1, -1},
    {&InstrumentPanel::Widgets::innerLedEdit, &InstrumentPanel::Widgets::innerLedIcon, &MotorControlWin::setInnerLight, 2, -1},
    {&InstrumentPanel::Widgets::northLedEdit, &InstrumentPanel::Widgets::northLedIcon, &MotorControlWin::setNorthLight, 3, -1},
    {&InstrumentPanel::Widgets::outerLedEdit, &InstrumentPanel::Widgets::outerLedIcon, &MotorControlWin::setOuterLight, 4, 6},
    {&InstrumentPanel::Widgets::eastLedEdit, &InstrumentPanel::Widgets::eastLedIcon, &MotorControlWin::setEastLight, 5, -1},
    {&InstrumentPanel::Widgets::southLedEdit, &InstrumentPanel::Widgets::southLedIcon, &MotorControlWin::setSouthLight, 7, -1},
};
} // namespace

// 0 stands for high magnification and 1 for low, as homeCompleted and the exposure bookkeeping use
// it. Without a motor control window the answer is 0, so exposure and gain are then kept as
// high-magnification values.
int MainWindow::magnification() const
{
    return motorControlWin ? motorControlWin->getMagnification() : 0;
}

// The lowering loops ask this in each round, so without a motor handle they change no speed.
bool MainWindow::motorConnected() const
{
    return motorControlWin && motorControlWin->getMotorHandle();
}

// ---- jogging and homing

void MainWindow::slot_X_LEFT_clicked()
{
    if (!instrumentControls.widgets().panStepBox || !motorControlWin)
        return;
    const float step = float(instrumentControls.widgets().panStepBox->value());
    // The speed is settled before the move starts, as the smallest possible move goes with the
    // speed. A speed lowered here is not raised again after the move.
    adjustPanSpeedForStep(step);
    motorControlWin->panLeft(step);
}

void MainWindow::slot_X_RIGHT_clicked()
{
    if (!instrumentControls.widgets().panStepBox || !motorControlWin)
        return;
    const float step = float(instrumentControls.widgets().panStepBox->value());
    adjustPanSpeedForStep(step);
    motorControlWin->panRight(step);
}

void MainWindow::slot_Y_DOWN_clicked()
{
    if (!instrumentControls.widgets().scanStepBox || !motorControlWin)
        return;
    // The same order as for pan: first the speed that allows the step, then the move, both with
    // the value of the step box.
    adjustScanSpeedForStep(float(instrumentControls.widgets().scanStepBox->value()));
    motorControlWin->scanDown(float(instrumentControls.widgets().scanStepBox->value()));
}

void MainWindow::slot_Y_UP_clicked()
{
    if (!instrumentControls.widgets().scanStepBox || !motorControlWin)
        return;
    adjustScanSpeedForStep(float(instrumentControls.widgets().scanStepBox->value()));
    motorControlWin->scanUp(float(instrumentControls.widgets().scanStepBox->value()));
}

void MainWindow::slot_Z_DOWN_clicked()
{
    if (!instrumentControls.widgets().focusStepBox || !motorControlWin)
        return;
    // For focus the speed is changed by class, not by notches of a number, so this goes through
    // the combo box rather than lowerSpeedForStep.
    adjustFocusSpeedForStep(float(instrumentControls.widgets().focusStepBox->value()));
    motorControlWin->focusDown(float(instrumentControls.widgets().focusStepBox->value()));
    // Shows the position as it is when focusDown returns; moveCompleted writes the same label
    // again when the end of the move is reported.
    showPosition(instrumentControls.widgets().focusPositionLabel, "Z", motorControlWin->getFocusPosition());
}

void MainWindow::slot_Z_UP_clicked()
{
    if (!instrumentControls.widgets().focusStepBox || !motorControlWin)
        return;
    adjustFocusSpeedForStep(float(instrumentControls.widgets().focusStepBox->value()));
    motorControlWin->focusUp(float(instrumentControls.widgets().focusStepBox->value()));
    showPosition(instrumentControls.widgets().focusPositionLabel, "Z", motorControlWin->getFocusPosition());
}

void MainWindow::slot_X_Home_clicked()
{
    if (motorControlWin)
        motorControlWin->on_g_X_HOME_clicked();
}

void MainWindow::slot_Y_Home_clicked()
{
    if (motorControlWin)
        motorControlWin->on_g_Y_HOME_clicked();
}

void MainWindow::slot_Z_Home_clicked()
{
    if (motorControlWin)
        motorControlWin->on_g_Z_HOME_clicked();
}

// ---- keeping a step above the axis's smallest move

void MainWindow::adjustFocusSpeedForStep(float step)
{
    if (!instrumentControls.widgets().focusSpeedCombo || !motorControlWin)
        return;
    // The loop calls slotFocusSpeedChanged itself, so the combo box is cut off from it meanwhile.
    // From here on the function must not return early: the loop is left by its condition or by
    // break, and both lead to the reconnection at the end.
    disconnect(instrumentControls.widgets().focusSpeedCombo, &QComboBox::currentTextChanged, this, &MainWindow::slotFocusSpeedChanged);
    float distance = minDistanceOf(minDistanceLabel(2));
    // Say the step is 0.01 and the classes allow 0.05, 0.02 and 0.004: Coarse gives way to Medium,
    // Medium to Fine, and then 0.004 is no longer above 0.01 and the loop ends.
    while (motorConnected() && distance > step) {
        qDebug() << "stepSize" << step << "focusMin" << distance;
        const QString current = instrumentControls.widgets().focusSpeedCombo->currentText();
        // There is no finer class. If even this one is too coarse for the step, the caller still
        // sends the step unchanged.
        if (current == "Fine")
            break;
        // The slot selects the class in the combo box and writes its smallest move to the label,
        // so the next two reads, of the label and of the current text, see the new class.
        slotFocusSpeedChanged(current == "Coarse" ? "Medium" : "Fine");
        distance = minDistanceOf(minDistanceLabel(2));
    }
    // A unique connection, so that running this repeatedly cannot stack up connections and make
    // one change of the combo box run the slot several times.
    connect(instrumentControls.widgets().focusSpeedCombo, &QComboBox::currentTextChanged, this, &MainWindow::slotFocusSpeedChanged,
            Qt::UniqueConnection);
}

// Lowers an axis's speed field a notch at a time (above 300 to 300, above
// 100 to 100, else to the lowest speed) until the step is at least the
// axis's smallest move or the lowest speed has been applied.
void MainWindow::lowerSpeedForStep(float step, QLineEdit* field, QLabel* minLabel, const char* lowest,
                                   void (MainWindow::*apply)(), bool log)
{
    if (!field)
        return;
    float distance = minDistanceOf(minLabel);
    // From 1520 the notches are 300, 100 and then the lowest speed, and the loop stops at the
    // first one whose smallest move is no larger than the step. A step equal to the smallest move
    // is accepted.
    while (motorConnected() && step < distance) {
        if (log)
            qDebug() << "stepSize" << step << "panMin" << distance;
        // Text that is no number reads as 0 and therefore goes straight to the lowest speed.
        const float speed = field->text().toFloat();
        // The comparisons are strict so that the loop moves on: a speed of exactly 300 goes to
        // 100, and exactly 100 goes to the lowest.
        const char* next = speed > 300 ? "300" : speed > 100 ? "100" : lowest;
        // The field must be written before the call that follows: the setter takes no argument and
        // reads the speed from this field.
        field->setText(next);
        (this->*apply)();
        // Without this end a step smaller than the axis can ever do would keep the loop applying
        // the lowest speed again and again.
        if (std::strcmp(next, lowest) == 0)
            break;
        distance = minDistanceOf(minLabel);
    }
}

void MainWindow::adjustPanSpeedForStep(float step)
{
    lowerSpeedForStep(step, instrumentControls.widgets().panSpeedEdit, minDistanceLabel(0), "16", &MainWindow::slotSetPanSpeed, true);
}

void MainWindow::adjustScanSpeedForStep(float step)
{
    lowerSpeedForStep(step, instrumentControls.widgets().scanSpeedEdit, minDistanceLabel(1), "19", &MainWindow::slotSetScanSpeed, false);
}

// ---- speeds

void MainWindow::slotSetPanSpeed()
{
    if (!instrumentControls.widgets().panSpeedEdit || !motorControlWin)
        return;
    const float speed = instrumentControls.widgets().panSpeedEdit->text().toFloat();
    // A pan speed of 1600 is refused, as is unreadable text, which reads as 0. The field then goes
    // back to the speed the motor control window reports, so it does not go on showing a refused
    // entry.
    if (speed >= kPanSpeedMin && speed <= kPanSpeedMax)
        motorControlWin->setPanMoveSpeed(speed);
    else
        instrumentControls.widgets().panSpeedEdit->setText(motorControlWin->getPanMoveSpeedText());
}

void MainWindow::slotSetScanSpeed()
{
    if (!instrumentControls.widgets().scanSpeedEdit || !motorControlWin)
        return;
    const float speed = instrumentControls.widgets().scanSpeedEdit->text().toFloat();
    // The same rule with the scan limits, which differ: 17 is a valid pan speed but is refused
    // here.
    if (speed >= kScanSpeedMin && speed <= kScanSpeedMax)
        motorControlWin->setScanMoveSpeed(speed);
    else
        instrumentControls.widgets().scanSpeedEdit->setText(motorControlWin->getScanMoveSpeedText());
}

void MainWindow::slotFocusSpeedChanged(QString text)
{
    qDebug() << "slotFocusSpeedChanged" << text;
    if (!instrumentControls.widgets().focusSpeedCombo)
        return;
    // The class name is the name of the property holding its speed text, so a speed edited for a
    // class comes back when that class is chosen again. A property that was not set leaves the
    // field empty.
    if (instrumentControls.widgets().focusSpeedEdit)
        instrumentControls.widgets().focusSpeedEdit->setText(instrumentControls.widgets().focusSpeedCombo->property(text.toLatin1().constData()).toString());
    // Whatever is neither "Coarse" nor "Medium" counts as Fine.
    const int index = text == "Coarse" ? 0 : text == "Medium" ? 1 : 2;
    {
        // The slot is also called directly, when the combo box still shows the former class.
        // Setting the index would then signal the change and enter this slot again.
        const QSignalBlocker blocker(instrumentControls.widgets().focusSpeedCombo);
        instrumentControls.widgets().focusSpeedCombo->setCurrentIndex(index);
    }
    if (!motorControlWin)
        return;
    // Without a motor control window the fields above have changed already; the speed and the
    // label of the smallest move are left alone. That label is what adjustFocusSpeedForStep reads
    // after calling this slot.
    motorControlWin->setFocusSpeed(index);
    showMinDistance(minDistanceLabel(2), motorControlWin->getFocusMinDistance(index));
}

void MainWindow::slotSpeedTextChanged()
{
    if (!instrumentControls.widgets().focusSpeedEdit || !instrumentControls.widgets().focusSpeedCombo || !motorControlWin)
        return;
    const float speed = instrumentControls.widgets().focusSpeedEdit->text().toFloat();
    qDebug() << "slotSpeedTextChanged" << speed;
    // A combo box with no selection reports -1; it is taken as 0, Coarse, so the index is valid
    // for kFocusClasses.
    const int index = qBound(0, instrumentControls.widgets().focusSpeedCombo->currentIndex(), 2);
    // 20 and 1909 are still accepted. Outside them, or with unreadable text, the field returns to
    // the speed the motor control window holds for this class, and the stored property stays as it
    // was.
    if (speed < kFocusSpeedMin || speed > kFocusSpeedMax) {
        instrumentControls.widgets().focusSpeedEdit->setText(number6(motorControlWin->getFocusSpeed(index)));
        return;
    }
    const QString text = instrumentControls.widgets().focusSpeedEdit->text();
    qDebug() << "speed" << kFocusClasses[index] << text;
    switch (index) {
    case 0:
        // In each of the three cases the text is handed over before the window's handler for its
        // field is called, so the handler finds the new speed there.
        motorControlWin->setCoarseSpeedText(text);
        motorControlWin->on_coarse_init_returnPressed();
        break;
    case 1:
        motorControlWin->setMediumSpeedText(text);
        motorControlWin->on_medium_init_returnPressed();
        break;
    default:
        motorControlWin->setFineSpeedText(text);
        motorControlWin->on_fine_init_returnPressed();
        break;
    }
    // Kept only after the range test, so slotFocusSpeedChanged brings back accepted speeds.
    instrumentControls.widgets().focusSpeedCombo->setProperty(kFocusClasses[index], text);
    qDebug() << "retrieveFocusDistance" << index;
    showMinDistance(minDistanceLabel(2), motorControlWin->getFocusMinDistance(index));
}

// ---- readouts and completions

void MainWindow::setMotorControlFields()
{
    // Reads from the motor control window and writes to the panel; no move or speed is commanded
    // here.
    if (!motorControlWin)
        return;
    showPosition(instrumentControls.widgets().panPositionLabel, "X", motorControlWin->getPanPosition());
    showPosition(instrumentControls.widgets().scanPositionLabel, "Y", motorControlWin->getScanPosition());
    showPosition(instrumentControls.widgets().focusPositionLabel, "Z", motorControlWin->getFocusPosition());
    if (instrumentControls.widgets().panSpeedEdit)
        instrumentControls.widgets().panSpeedEdit->setText(motorControlWin->getPanMoveSpeedText());
    if (instrumentControls.widgets().scanSpeedEdit)
        instrumentControls.widgets().scanSpeedEdit->setText(motorControlWin->getScanMoveSpeedText());
    showMinDistance(minDistanceLabel(0), motorControlWin->getPanMinDistance());
    showMinDistance(minDistanceLabel(1), motorControlWin->getScanMinDistance());
    const int index = motorControlWin->getFocusSpeedIndex();
    // An index outside the three classes ends the refresh early: the positions and the pan and
    // scan readouts are already up to date, while the focus class, its speed and its smallest move
    // keep what they showed.
    if (index < 0 || index > 2)
        return;
    showMinDistance(minDistanceLabel(2), motorControlWin->getFocusMinDistance(index));
    if (instrumentControls.widgets().focusSpeedCombo) {
        // Without the blocker, showing the class would count as choosing it and run
        // slotFocusSpeedChanged, which sends the speed class to the motor control window.
        const QSignalBlocker blocker(instrumentControls.widgets().focusSpeedCombo);
        instrumentControls.widgets().focusSpeedCombo->setCurrentIndex(index);
    }
    if (instrumentControls.widgets().focusSpeedEdit)
        instrumentControls.widgets().focusSpeedEdit->setText(number6(motorControlWin->getFocusSpeed(index)));
}

// A move of an axis ended: its label shows where it stands; a new
// low-magnification overview is due.
void MainWindow::moveCompleted(QLabel* label, const char* axis, float (MotorControlWin::*position)())
{
    if (!motorControlWin)
        return;
    showPosition(label, axis, (motorControlWin->*position)());
    // A move at high magnification leaves the flag as it was.
    if (magnification() == 1)
        lowMagImageTaken = false;
}

// A homing ended: where the axis stands becomes its centre at the present
// magnification.
void MainWindow::homeCompleted(QLabel* label, const char* axis, float (MotorControlWin::*position)(),
                               float MotorControlWin::*highCentre, float MotorControlWin::*lowCentre)
{
    if (!motorControlWin)
        return;
    // Read once, so that the stored centre and the label agree. A pan axis standing at 12.5 at low
    // magnification sets panCenterLowMag to 12.5 and leaves panCenterHighMag untouched.
    const float at = (motorControlWin->*position)();
    motorControlWin->*(magnification() == 0 ? highCentre : lowCentre) = at;
    showPosition(label, axis, at);
}

void MainWindow::slotPanMoveComplete()
{
    moveCompleted(instrumentControls.widgets().panPositionLabel, "X", &MotorControlWin::getPanPosition);
}

void MainWindow::slotScanMoveComplete()
{
    moveCompleted(instrumentControls.widgets().scanPositionLabel, "Y", &MotorControlWin::getScanPosition);
}

void MainWindow::slotFocusMoveComplete()
{
    moveCompleted(instrumentControls.widgets().focusPositionLabel, "Z", &MotorControlWin::getFocusPosition);
}

void MainWindow::slotPanHomeComplete()
{
    homeCompleted(instrumentControls.widgets().panPositionLabel, "X", &MotorControlWin::getPanPosition, &MotorControlWin::panCenterHighMag,
                  &MotorControlWin::panCenterLowMag);
}

void MainWindow::slotScanHomeComplete()
{
    homeCompleted(instrumentControls.widgets().scanPositionLabel, "Y", &MotorControlWin::getScanPosition, &MotorControlWin::scanCenterHighMag,
                  &MotorControlWin::scanCenterLowMag);
}

// ---- magnification and mirror

void MainWindow::slotMagnificationTabChanged(bool checked)
{
    qDebug() << "slotMagnificationTabChanged" << checked;
    if (!motorControlWin)
        return;
    // Qt stacks override cursors, so each one set needs its own restore. The early return
    // therefore stands before this line.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Here checked means low magnification, tab 1; for the mirror button below checked means 10x,
    // the high one.
    motorControlWin->setMagnificationTab(checked ? 1 : 0);
    QApplication::restoreOverrideCursor();
}

void MainWindow::slotChangeMagnification(ZH_MotorMagnification m)
{
    qDebug() << "slotChangeMagnification" << int(m);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const bool low = m == ZH_MAGNIFICATION_LOW;
    if (instrumentControls.widgets().magnificationSwitch) {
        // The switch only follows a change that has taken place; if it signalled, it would ask for
        // the change again.
        const QSignalBlocker blocker(instrumentControls.widgets().magnificationSwitch);
        instrumentControls.widgets().magnificationSwitch->setChecked(low);
    }
    // The range has to come before the values, as a slider clamps to its range. Going to low
    // magnification with 60000 while the limit was still 4000 would leave the slider at 4000.
    setExposureRange(int(m));
    if (low) {
        // setCameraExposure and setCameraGain choose the saved variable by magnification(), not by
        // m. The motor control window must therefore already report the new magnification when
        // this slot runs, or the low value would be stored over a high-magnification one.
        setExposureFields(float(exposureLowMag), true);
        setGainFields(float(gainLowMag), true);
    } else {
        setExposureFields(float(claddingExposureHighMag), true);
        setGainFields(float(claddingGainHighMag), true);
    }
    // The scale in nanometres per pixel: 2250 is five times 450, as 10x is five times 2x. Both
    // parsers get it, so results read through either use the present magnification.
    const float scale = low ? 2250.0f : 450.0f;
    if (xmlParser)
        xmlParser->nmPerPixel = scale;
    if (jsonParser)
        jsonParser->nmPerPixel = scale;
    if (cameraView)
        cameraView->fitPending = true;
    setMotorControlFields();
    if (instrumentControls.widgets().flipMirrorBtn) {
        // Blocked so that showing the mirror's position does not flip it again.
        const QSignalBlocker blocker(instrumentControls.widgets().flipMirrorBtn);
        instrumentControls.widgets().flipMirrorBtn->setChecked(!low);
        instrumentControls.widgets().flipMirrorBtn->setText(tr("Flip Mirror - %1").arg(low ? "2x" : "10x"));
    }
    QApplication::restoreOverrideCursor();
}

void MainWindow::slotFlipMagnificationMirror(bool checked)
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The button's checked state is passed on as it is, with checked for 10x, in agreement with
    // slotChangeMagnification, which checks the button when the magnification is not low.
    if (motorControlWin)
        motorControlWin->flipMagnificationMirror(checked);
    if (instrumentControls.widgets().flipMirrorBtn)
        instrumentControls.widgets().flipMirrorBtn->setText(tr("Flip Mirror - %1").arg(checked ? "10x" : "2x"));
    QApplication::restoreOverrideCursor();
}

// ---- exposure and gain

void MainWindow::setExposureRange(int m)
{
    const bool single = fiberType == 1;
    // Fiber type 1 is limited to 4000 at high and 100000 at low magnification, other types to 5000
    // and 200000.
    const int limit = m == 0 ? (single ? 4000 : 5000) : (single ? 100000 : 200000);
    if (instrumentControls.widgets().exposureSlider) {
        // A narrower range can pull the slider's value down, for example from 60000 to 4000.
        // Blocked, that clamped value does not reach the handlers as if it had been chosen by
        // hand.
        const QSignalBlocker blocker(instrumentControls.widgets().exposureSlider);
        instrumentControls.widgets().exposureSlider->setRange(0, limit);
    }
    if (instrumentControls.widgets().exposureEdit) {
        // setValidator does not delete the validator it replaces. Its parent is the field, so
        // without this the old ones would pile up there with each change of range.
        delete instrumentControls.widgets().exposureEdit->validator();
        // The validator limits what is typed; text set by the program is not held to it.
        instrumentControls.widgets().exposureEdit->setValidator(new QIntValidator(0, limit, instrumentControls.widgets().exposureEdit));
    }
}

void MainWindow::setExposureFields(float exposure, bool applyToCamera)
{
    qDebug() << "setExposureFields" << exposure;
    // Quiet, because setCameraExposure below applies the value. Slider and field show the whole
    // part, so 1234.7 appears as 1234, while the camera is given the unrounded value.
    setSliderQuietly(instrumentControls.widgets().exposureSlider, int(exposure));
    showValue(instrumentControls.widgets().exposureEdit, int(exposure));
    setCameraExposure(exposure, applyToCamera);
}

void MainWindow::setGainFields(float gain, bool applyToCamera)
{
    qDebug() << "setGainFields" << gain;
    // The slider takes whole steps while the field keeps the decimals: a gain of 2.5 puts the
    // slider at 2 and "2.5" in the field.
    setSliderQuietly(instrumentControls.widgets().gainSlider, int(gain));
    if (instrumentControls.widgets().gainEdit)
        instrumentControls.widgets().gainEdit->setText(number6(gain));
    setCameraGain(gain, applyToCamera);
}

void MainWindow::setCameraExposure(float exposure, bool applyToCamera)
{
    qDebug() << "setCameraExposure" << exposure;
    // The camera is one of several receivers: with applyToCamera false or the camera closed, the
    // value is still saved below and sent to the agent link.
    if (applyToCamera && cameraOpen && g_microscope)
        g_microscope->setExposureTime(exposure);
    const int value = int(exposure);
    // Low magnification goes before the snapshot role: there is one low exposure whatever image is
    // being taken. At high magnification role 1 is the ferrule image, and other roles count as
    // cladding.
    if (magnification() == 1)
        exposureLowMag = value;
    else if (snapshotRole == 1)
        ferruleExposureHighMag = value;
    else
        claddingExposureHighMag = value;
    // The acquisition values the image metadata records.
    instrumentControls.cameraValues().exposureHighMag = claddingExposureHighMag;
    instrumentControls.cameraValues().secondExposure = ferruleExposureHighMag;
    // Sent on whether or not the camera took it, so the other side follows the panel.
    if (agentLink && agentLink->agentLinkUp())
        agentLink->putExposure(exposure);
}

void MainWindow::setCameraGain(float gain, bool applyToCamera)
{
    qDebug() << "setCameraGain" << gain;
    // Gain goes through the driver object and exposure through the microscope object, so the two
    // pointers are checked separately.
    if (applyToCamera && cameraOpen && g_driver)
        g_driver->setGainDb(gain);
    const int value = int(gain);
    // During the ferrule image of a two-exposure pair the gain belongs to
    // that image, as the exposure does, so the cladding gain stays.
    if (magnification() == 1)
        gainLowMag = value;
    else if (snapshotRole == 1)
        ferruleGainHighMag = value;
    else
        claddingGainHighMag = value;
    instrumentControls.cameraValues().gainHighMag = claddingGainHighMag;
    instrumentControls.cameraValues().secondGain = ferruleGainHighMag;
    if (agentLink && agentLink->agentLinkUp())
        agentLink->putGain(gain);
}

void MainWindow::slotSetExposureValue(int value)
{
    currentExposure = value;
    if (instrumentControls.widgets().exposureEdit)
        instrumentControls.widgets().exposureEdit->setText(number6(value));
    // The slider is the origin of the value here, so just the field is brought into line before it
    // is applied.
    setCameraExposure(float(value), true);
}

void MainWindow::slotSetGainValue(int value)
{
    currentGain = value;
    if (instrumentControls.widgets().gainEdit)
        instrumentControls.widgets().gainEdit->setText(number6(value));
    setCameraGain(float(value), true);
}

void MainWindow::slotExposureValue()
{
    if (!instrumentControls.widgets().exposureEdit)
        return;
    currentExposure = instrumentControls.widgets().exposureEdit->text().toDouble();
    // With the link up the slider moves quietly, so the call below is the single one that applies
    // and reports the value. Without it the slider's handlers may run as well.
    if (agentLink && agentLink->agentLinkUp())
        setSliderQuietly(instrumentControls.widgets().exposureSlider, int(currentExposure));
    else
        setSlider(instrumentControls.widgets().exposureSlider, int(currentExposure));
    // Needed in both cases: a slider already standing at the value emits nothing, so the slider
    // alone would not bring the typed exposure to the camera.
    setCameraExposure(float(currentExposure), true);
}

void MainWindow::slotGainValue()
{
    if (!instrumentControls.widgets().gainEdit)
        return;
    // Decimals are kept here, while the slider below gets the whole part. An empty field reads as
    // 0.
    currentGain = instrumentControls.widgets().gainEdit->text().toDouble();
    if (agentLink && agentLink->agentLinkUp())
        setSliderQuietly(instrumentControls.widgets().gainSlider, int(currentGain));
    else
        setSlider(instrumentControls.widgets().gainSlider, int(currentGain));
    setCameraGain(float(currentGain), true);
}

void MainWindow::slotResetCameraSettings()
{
    currentExposure = claddingExposureHighMag;
    currentGain = claddingGainHighMag;
    // The sliders are moved with their signals on purpose: this slot has no camera call of its
    // own, so the values go on through whatever is connected to the sliders.
    setSlider(instrumentControls.widgets().exposureSlider, int(currentExposure));
    setSlider(instrumentControls.widgets().gainSlider, int(currentGain));
    if (instrumentControls.widgets().exposureEdit)
        instrumentControls.widgets().exposureEdit->setText(number6(currentExposure));
    if (instrumentControls.widgets().gainEdit)
        instrumentControls.widgets().gainEdit->setText(number6(currentGain));
}

void MainWindow::slotResetSettings()
{
    for (talSlider* slider : {xRotationSlider, yRotationSlider, zRotationSlider})
        if (slider)
            slider->setValue(0);
    for (talSlider* slider : {zoomSlider, heightSlider})
        if (slider)
            slider->setSliderPosition(0);
    if (glWidget)
        glWidget->resetView();
}

// ---- lights

void MainWindow::showRingRows(const int (&sources)[7])
{
    // sources: per ring row the saved level's index, -1 for 0.
    for (int row = 0; row < 7; ++row) {
        // The position in the list is the row and the number there is the level's index, and the
        // two differ: South is row 6 but takes level 7, because level 6 is the second one of
        // Outer.
        const int source = sources[row];
        // Without a motor control window there are no saved levels to read, so the rows show 0.
        const int level = source < 0 || !motorControlWin ? 0 : motorControlWin->ringLightLevels[size_t(source)];
        showValue(instrumentControls.widgets().*kRingRows[row].field, level);
    }
    // The fields are filled first because applyRingFields takes its values from them. Neither
    // function writes the saved levels, so a light that is off in one mode returns at its old
    // level in the other.
    applyRingFields();
}

void MainWindow::slotSetAxialLight()
{
    if (instrumentControls.widgets().axialLightBtn) {
        instrumentControls.widgets().axialLightBtn->setChecked(true);
        instrumentControls.widgets().axialLightBtn->setStyleSheet(Theme::kAxialLightOn);
    }
    if (instrumentControls.widgets().ringLightBtn) {
        instrumentControls.widgets().ringLightBtn->setChecked(false);
        instrumentControls.widgets().ringLightBtn->setStyleSheet(Theme::kAxialLightOff);
    }
    // Center, Inner and Outer at their saved levels, the other four off.
    showRingRows({0, -1, 2, -1, 4, -1, -1});
}

void MainWindow::slotSetObliqueLight()
{
    if (instrumentControls.widgets().ringLightBtn) {
        instrumentControls.widgets().ringLightBtn->setChecked(true);
        instrumentControls.widgets().ringLightBtn->setStyleSheet(Theme::kRingLightOn);
    }
    if (instrumentControls.widgets().axialLightBtn) {
        instrumentControls.widgets().axialLightBtn->setChecked(false);
        instrumentControls.widgets().axialLightBtn->setStyleSheet(Theme::kRingLightOff);
    }
    // North, East, South and West at the saved levels of channels 4, 6, 8
    // and 2; Center, Inner and Outer off.
    showRingRows({-1, 1, -1, 3, -1, 5, 7});
}

void MainWindow::applyRingFields()
{
    if (!motorControlWin)
        return;
    // Rows at 0 are sent too; that is what puts out the lights of the previous mode. A null field
    // counts as 0.
    for (int row : {Center, Inner, Outer, North, East, South, West})
        (motorControlWin->*kRingRows[row].setter)(fieldValue(instrumentControls.widgets().*kRingRows[row].field));
}

void MainWindow::updateRingLight(int row)
{
    const RingLightRow& r = kRingRows[row];
    QLineEdit* field = instrumentControls.widgets().*r.field;
    if (!field || !motorControlWin)
        return;
    const int value = field->text().toInt();
    (motorControlWin->*r.setter)(value);
    // An edited value becomes the saved level, which showRingRows uses the next time the light
    // mode is chosen. An entry of 0 or an unreadable one is saved as 0.
    motorControlWin->setRingLightLevel(r.index, value);
    // Keeps the two Outer levels equal: 30 entered for Outer is stored at index 4 and at index 6.
    if (r.secondIndex >= 0)
        motorControlWin->setRingLightLevel(r.secondIndex, value);
}

void MainWindow::ringLabelClicked(int row)
{
    const RingLightRow& r = kRingRows[row];
    QLineEdit* field = instrumentControls.widgets().*r.field;
    if (!field)
        return;
    // Works as a toggle on the field's content: a field showing 30 goes to 0, and one showing 0
    // takes the saved level, staying dark if that is 0 as well. The click does not change the
    // saved level.
    const int value = field->text().toInt() != 0 ? 0 : ringLightLevels[size_t(r.index)];
    showValue(field, value);
    if (motorControlWin)
        (motorControlWin->*r.setter)(value);
}

void MainWindow::slotUpdateCenterLight() { updateRingLight(Center); }
void MainWindow::slotUpdateWestLight() { updateRingLight(West); }
void MainWindow::slotUpdateInnerLight() { updateRingLight(Inner); }
void MainWindow::slotUpdateNorthLight() { updateRingLight(North); }
void MainWindow::slotUpdateOuterLight() { updateRingLight(Outer); }
void MainWindow::slotUpdateEastLight() { updateRingLight(East); }
void MainWindow::slotUpdateSouthLight() { updateRingLight(South); }
void MainWindow::slotCenterLabelClicked() { ringLabelClicked(Center); }
void MainWindow::slotWestLabelClicked() { ringLabelClicked(West); }
void MainWindow::slotInnerLabelClicked() { ringLabelClicked(Inner); }
void MainWindow::slotNorthLabelClicked() { ringLabelClicked(North); }
void MainWindow::slotOuterLabelClicked() { ringLabelClicked(Outer); }
void MainWindow::slotEastLabelClicked() { ringLabelClicked(East); }
void MainWindow::slotSouthLabelClicked() { ringLabelClicked(South); }

void MainWindow::slotSetRingLight(int channel, int value)
{
    // Channels 1 to 8; 5 and 7 both show in Outer.
    static const int rowOfChannel[] = {Center, West, Inner, North, Outer, East, Outer, South};
    // Guards the table lookup below, which subtracts 1 from the channel.
    if (channel < 1 || channel > 8)
        return;
    // Channel 7 looks up entry 6, Outer, as channel 5 does with entry 4; the later report of the
    // two is what the field shows. The light itself is not touched.
    showValue(instrumentControls.widgets().*kRingRows[rowOfChannel[channel - 1]].field, value);
}

void MainWindow::slotTenTimesPower()
{
    const int power = fieldValue(instrumentControls.widgets().axialPowerEdit);
    if (motorControlWin)
        motorControlWin->setTenTimesPower(power);
    // One 10x power serves both images of the two-exposure pair, and it is remembered even without
    // a motor control window.
    claddingIntensityHighMag = power;
    ferruleIntensityHighMag = power;
}

void MainWindow::slotSetAxialPower10x(int power) { showValue(instrumentControls.widgets().axialPowerEdit, power); }

// ---- decimation and the rest

void MainWindow::slotSetDecimation(bool on)
{
    // Remembered also while the camera is closed; the steps below need an open one.
    decimationOn = on;
    if (!cameraOpen)
        return;
    // The stream is halted around the change because applyImageDecimation replaces the frame
    // buffer and its dimensions; frames must not arrive in a buffer that is being freed.
    stopStreaming();
    applyImageDecimation(on);
    startStreaming();
    if (cameraView) {
        cameraView->fitPending = true;
        cameraView->keepView = false;
    }
    // A low-magnification overview taken with the former decimation no longer counts. At high
    // magnification the flag is left as it is.
    if (magnification() == 1)
        lowMagImageTaken = false;
}

void MainWindow::applyImageDecimation(bool on)
{
    if (g_driver)
        g_driver->setImageDecimation(on);
    // After the driver has changed the decimation, as the frame size is asked of the microscope
    // anew. It also runs without a driver.
    setFrameSize();
}

void MainWindow::setFrameSize()
{
    // A null microscope or a negative size gives 0, which keeps the conversion to size_t below
    // from turning into a huge number.
    frameWidth = g_microscope ? qMax(0, g_microscope->getImageWidth()) : 0;
    frameHeight = g_microscope ? qMax(0, g_microscope->getImageHeight()) : 0;
    // The old buffer ends here, so pointers taken from frameBuffer earlier are no longer valid. On
    // the first call it must be null or come from new[].
    delete[] frameBuffer;
    // Both factors are widened before multiplying, so a large frame cannot overflow int.
    const size_t size = size_t(frameWidth) * size_t(frameHeight);
    // At least one byte is allocated, so frameBuffer points to real memory even with a frame size
    // of 0.
    frameBuffer = new unsigned char[size > 0 ? size : 1];
    // Gives the buffer a uniform content, so nothing uninitialised is read before the first frame
    // arrives.
    std::memset(frameBuffer, 48, size > 0 ? size : 1);
}

void MainWindow::showRefreshRate(QString text)
{
    if (fpsLabel)
        fpsLabel->setText(tr("FPS: %1").arg(text));
}

void MainWindow::slotShowMotorControlWin()
{
    if (!motorControlWin)
        return;
    // The readouts are refreshed before the window is shown, so it opens with present values.
    motorControlWin->showPanPosition();
    motorControlWin->showPanMoveSpeed();
    motorControlWin->showPanMinDistance();
    motorControlWin->showScanPosition();
    motorControlWin->showScanMoveSpeed();
    motorControlWin->showScanMinDistance();
    motorControlWin->showFocusPosition();
    // The three focus classes, in the order Coarse, Medium, Fine.
    for (int table = 0; table < 3; ++table) {
        motorControlWin->showFocusSpeed(table);
        motorControlWin->showFocusMinDistance(table);
    }
    motorControlWin->showFocusSpeedIndex();
    motorControlWin->show();
}
