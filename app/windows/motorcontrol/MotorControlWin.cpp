/*
 * Drives the pan, scan and focus motors, the lights and the magnification mirror from a form,
 * through a worker object that lives on its own thread. The form's handlers and outside callers
 * meet in the same methods, which pass requests to the worker; the getters ask the worker and then
 * read the field it fills. The worker's magnification is shared state: it selects the stored
 * centres in use, and slotMagTabChanged sets it before it restores lights and positions. Moves are
 * ignored until connectController has led to slotMotorConnected(true).
 */
#include "MotorControlWin.h"
#include "ui_MotorControlWin.h"

#include "AdapterSettings.h"
#include "Globals.h"
#include "MC_Thread.h"
#include "Theme.h"
#include "zhDriver.h"

#include <QDebug>
#include <QIntValidator>
#include <QPixmap>
#include <QThread>

namespace {

// This address and the port below hold unless ZH_CONTROLLER_ADDRESS or ZH_CONTROLLER_PORT is set
// in the environment.
const char* const kDefaultControllerAddress = "192.168.200.200";
constexpr int kDefaultControllerPort = 8200;
// This and the next two are the highest values taken from the number fields. A value beyond its
// limit is refused and the last accepted one shown again; nothing is clamped.
constexpr int kMaxAxialPower = 100;
constexpr int kMaxIntensity = 80;
constexpr int kMaxRingLevel = 100;
constexpr int kHighMagAxialPower = 80;
constexpr float kPresetPanMoveSpeed = 1000.0f;
constexpr int kRingChannels = 8;

// Ring light channels.
constexpr int kCenter = 1, kWest = 2, kInner = 3, kNorth = 4, kOuterA = 5, kEast = 6, kOuterB = 7, kSouth = 8;

// Six significant digits without trailing zeros: 1234.567 gives "1234.57" and 0.5 gives "0.5".
// From a million on, the exponent form appears, as in "1e+06".
QString number(float value)
{
    return QString::number(double(value), 'g', 6);
}

// The spin box's text as a decimal number (0 when it is none).
float stepOf(const QDoubleSpinBox* box)
{
    bool ok = false;
    // The box writes its number in its own locale, so "0,5" may be the text for one half. Only
    // when that reading fails is the text tried with a decimal point.
    const float value = box->locale().toFloat(box->cleanText(), &ok);
    return ok ? value : box->cleanText().toFloat();
}

// A speed field's decimal text, truncated.
int speedOf(const QLineEdit* field)
{
    // "12.7" gives 12; text that is no number gives 0.
    return int(field->text().toFloat());
}

void setOffImage(talButton* button, const char* picture)
{
    button->setOffImage(QPixmap(QString::fromLatin1(picture)));
}

} // namespace

MotorControlWin::MotorControlWin(QWidget* parent) : QWidget(parent), ui(new Ui::MotorControlWin)
{
    ui->setupUi(this);
    motorThread = new QThread;

    setWindowFlags(Qt::SubWindow | Qt::WindowStaysOnTopHint);
    setStyleSheet(Theme::kMotorControlWindow);
    ui->magTabWid->setStyleSheet(Theme::kMotorControlTabs);
    ui->closeBtn->setStyleSheet(Theme::kMotorControlClose);

    setUpControls();

    // The worker gets no parent, because moveToThread refuses an object that has one. The
    // destructor therefore has to delete it.
    motorWorker = new MC_Thread;
    motorWorker->moveToThread(motorThread);
    motorThread->start(QThread::InheritPriority);

    focusSpeedCoarse = speedOf(ui->coarse_init);
    focusSpeedMedium = speedOf(ui->medium_init);
    focusSpeedFine = speedOf(ui->fine_init);
    connected = false;
    controllerAddress = QString::fromLatin1(kDefaultControllerAddress);
    controllerIdn.clear();
    controllerPort = kDefaultControllerPort;
    // The address is taken as it stands and parsed only in connectController, while the port is
    // checked at once.
    if (qEnvironmentVariableIsSet("ZH_CONTROLLER_ADDRESS"))
        controllerAddress = qEnvironmentVariable("ZH_CONTROLLER_ADDRESS");
    if (qEnvironmentVariableIsSet("ZH_CONTROLLER_PORT")) {
        bool ok = false;
        const int port = qEnvironmentVariable("ZH_CONTROLLER_PORT").toInt(&ok);
        // Ports 1 to 65535 pass; "70000", "0" or "abc" leave the default in place.
        if (ok && port > 0 && port < 65536)
            controllerPort = port;
        else
            qWarning() << "ZH_CONTROLLER_PORT is no TCP port, keeping" << controllerPort;
    }
    axialPower10x = 0;
    axialPower2x = 0;
    intensity = 0;

    // Asks the worker for the index, so it cannot run before motorWorker exists.
    showFocusSpeedIndex();

    connect(ui->closeBtn, &QAbstractButton::clicked, this, &MotorControlWin::closeWindow);
    // Connected only now, so that no tab change during the set-up above can reach
    // slotMagTabChanged while the worker is missing.
    connect(ui->magTabWid, &QTabWidget::currentChanged, this, &MotorControlWin::slotMagTabChanged);
    connect(motorWorker, &MC_Thread::sigPanMoveComplete, this, &MotorControlWin::sigPanMoveComplete);
    connect(motorWorker, &MC_Thread::sigPanHomeComplete, this, &MotorControlWin::sigPanHomeComplete);
    connect(motorWorker, &MC_Thread::sigScanMoveComplete, this, &MotorControlWin::sigScanMoveComplete);
    connect(motorWorker, &MC_Thread::sigScanHomeComplete, this, &MotorControlWin::sigScanHomeComplete);
    connect(motorWorker, &MC_Thread::sigFocusMoveComplete, this, &MotorControlWin::sigFocusMoveComplete);
    // This window stays on the GUI thread, so a signal the worker emits on its own thread is
    // queued and the slot runs here.
    connect(motorWorker, &MC_Thread::sigMotorConnected, this, &MotorControlWin::slotMotorConnected);
}

MotorControlWin::~MotorControlWin()
{
    // The pages go with the widget's children, after this part is gone.
    disconnect(ui->magTabWid, nullptr, this, nullptr);
    // The thread's event loop has to end before the worker is deleted; otherwise a call could
    // still be running in it. The thread object goes last, after it has finished.
    motorThread->quit();
    motorThread->wait();
    delete motorWorker;
    delete ui;
    delete motorThread;
}

void MotorControlWin::setUpControls()
{
    ui->lblIntensity->hide();
    ui->intensitytxtbox->hide();
    ui->lblIntPercent->hide();

    setOffImage(ui->closeBtn, ":/Cancel");
    const std::pair<talButton*, const char*> jogs[] = {
        {ui->g_XY_LEFT, ":/ArrowLeft"}, {ui->g_XY_RIGHT, ":/ArrowRight"}, {ui->g_X_HOME, ":/HomeIcon"},
        {ui->g_XY_UP, ":/ArrowUp"},     {ui->g_XY_DOWN, ":/ArrowDown"},   {ui->g_Y_HOME, ":/HomeIcon"},
        {ui->g_Z_UP, ":/ArrowUp"},      {ui->g_Z_DOWN, ":/ArrowDown"},    {ui->g_Z_HOME, ":/HomeIcon"}};
    for (const auto& jog : jogs) {
        setOffImage(jog.first, jog.second);
        // A click on a jog button then leaves the keyboard focus in the field being edited.
        jog.first->setFocusPolicy(Qt::NoFocus);
    }

    // The property records which focus label is marked. on_zStepsBox_valueChanged reads it to
    // avoid sending the same index again, and markFocusTable keeps it up to date.
    for (QLabel* label : {ui->lblCoarse, ui->lblMedium, ui->lblFine})
        label->setProperty("selected", false);

    // Lets only whole numbers be typed but sets no narrower range; the handlers check that. The
    // field is the parent and deletes its validator.
    ui->powtxtbox->setValidator(new QIntValidator(ui->powtxtbox));
    ui->intensitytxtbox->setValidator(new QIntValidator(ui->intensitytxtbox));

    const std::pair<QLabel*, const char*> rings[] = {
        {ui->lblCenter, ":/CenterLED"}, {ui->lblInner, ":/InnerLED"}, {ui->lblOuter, ":/OuterLED"},
        {ui->lblNorth, ":/NorthLED"},   {ui->lblEast, ":/EastLED"},   {ui->lblSouth, ":/SouthLED"},
        {ui->lblWest, ":/WestLED"}};
    for (const auto& ring : rings) {
        ring.first->setPixmap(QPixmap(QString::fromLatin1(ring.second)));
        ring.first->setScaledContents(true);
    }
}

// Any value other than the low one counts as high, and the same two-way choice selects the stored
// centres and focus position.
bool MotorControlWin::isHighMag() const
{
    return motorWorker->magnification.load() != ZH_MAGNIFICATION_LOW;
}

// Returns a reference, so callers can assign the stored centre through it. It is bound to the
// magnification of the moment and has to be fetched anew after a switch.
float& MotorControlWin::panCenter()
{
    return isHighMag() ? panCenterHighMag : panCenterLowMag;
}

float& MotorControlWin::scanCenter()
{
    return isHighMag() ? scanCenterHighMag : scanCenterLowMag;
}

// Connection and controller information.

void MotorControlWin::connectController()
{
    uint32_t address = 0;
    // An address that does not parse ends the attempt here: nothing goes to the worker and no
    // signal follows.
    if (!parseIPv4Address(controllerAddress.toLatin1().constData(), &address))
        return;
    controllerIPv4 = address;
    qDebug() << "address" << controllerAddress;
    qDebug() << "port" << controllerPort;
    motorWorker->invokeInitializeMotor(controllerIPv4, uint32_t(controllerPort));
}

bool MotorControlWin::parseIPv4Address(const char* text, uint32_t* out)
{
    if (!text || !out)
        return false;
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const char* p = text;
    uint32_t packed = 0;
    for (int field = 0; field < 4; ++field) {
        // On a text that ends too early this reads the closing zero and returns at once, so p is
        // not followed past the end.
        if (field > 0 && *p++ != '.')
            return false;
        // A field may stand after white space and carry a plus sign, as in
        // a scanf conversion; it needs at least one digit.
        while (isSpace(*p))
            ++p;
        if (*p == '+')
            ++p;
        if (*p < '0' || *p > '9')
            return false;
        uint32_t value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            value = value * 10 + uint32_t(*p - '0');
            // Checked after each digit, so a long run of digits stops at the first value above 255
            // and cannot overflow.
            if (value > 255)
                return false;
        }
        packed |= value << (8 * field);
    }
    // White space may follow the last field, but anything else, such as a fifth field, makes the
    // address invalid.
    while (isSpace(*p))
        ++p;
    if (*p != '\0')
        return false;
    *out = packed;
    return true;
}

void MotorControlWin::slotMotorConnected(bool ok)
{
    // Set before the signal below, so that receivers calling back into this window already pass
    // the connected checks.
    connected = ok;
    if (ok) {
        const char* idn = g_microscope ? g_microscope->getIDN() : nullptr;
        // fromLatin1 makes a copy, so the text no longer depends on the driver's buffer. A failed
        // connection leaves the earlier text in place.
        controllerIdn = idn ? QString::fromLatin1(idn) : QString();
        qDebug() << "idn" << controllerIdn;
    }
    emit sigMotorConnected(ok);
}

void MotorControlWin::closeConnection()
{
    motorWorker->invokeCloseConnection();
}

// Gives an empty text instead of null when there is no microscope or no version, so callers can
// use the result directly.
const char* MotorControlWin::getFPGAVersion()
{
    const char* version = g_microscope ? g_microscope->getFPGAVersion() : nullptr;
    return version ? version : "";
}

CPangolixMotor* MotorControlWin::getMotorHandle()
{
    return g_microscope ? g_microscope->motorHandle : nullptr;
}

void MotorControlWin::closeWindow()
{
    emit sigCloseWin();
    close();
}

// Positions.

float MotorControlWin::getPanPosition()
{
    // The worker leaves its answer in panPosition, so the read has to come after the call. The
    // other getters follow the same pattern of asking first and reading the field second.
    motorWorker->invokeGetPanPosition();
    return motorWorker->panPosition;
}

float MotorControlWin::getScanPosition()
{
    motorWorker->invokeGetScanPosition();
    return motorWorker->scanPosition;
}

float MotorControlWin::getFocusPosition()
{
    motorWorker->invokeGetFocusPosition();
    return motorWorker->focusPosition;
}

// Any direct value other than 0 is passed on as true. Without a connection neither the motor nor
// the stored centre changes.
void MotorControlWin::setPanPosition(float position, int direct)
{
    if (!connected)
        return;
    motorWorker->invokeSetPanPosition(position, direct != 0);
    // Stores the commanded target and not a measured position, as the centre for the current
    // magnification. slotMagTabChanged moves back to it when that magnification is chosen again.
    panCenter() = position;
}

void MotorControlWin::setScanPosition(float position, int direct)
{
    if (!connected)
        return;
    motorWorker->invokeSetScanPosition(position, direct != 0);
    scanCenter() = position;
}

void MotorControlWin::panLeft(float step)
{
    if (step == 0.0f || !connected)
        return;
    // The target is absolute: from position 12 a step of 0.5 to the left sends 11.5. The other jog
    // methods compute theirs in the same way, adding for right and up.
    const float target = getPanPosition() - step;
    qDebug() << "panLeft" << target;
    motorWorker->invokeSetPanPosition(target, false);
    panCenter() = target;
}

void MotorControlWin::panRight(float step)
{
    if (step == 0.0f || !connected)
        return;
    const float target = getPanPosition() + step;
    qDebug() << "panRight" << target;
    motorWorker->invokeSetPanPosition(target, false);
    panCenter() = target;
}

void MotorControlWin::scanDown(float step)
{
    if (step == 0.0f || !connected)
        return;
    const float target = getScanPosition() - step;
    qDebug() << "scanDown" << target;
    motorWorker->invokeSetScanPosition(target, false);
    scanCenter() = target;
}

void MotorControlWin::scanUp(float step)
{
    if (step == 0.0f || !connected)
        return;
    const float target = getScanPosition() + step;
    qDebug() << "scanUp" << target;
    motorWorker->invokeSetScanPosition(target, false);
    scanCenter() = target;
}

// Unlike the pan and scan jogs, the focus jogs store no position for the magnification;
// saveFocusPosition does that separately. A step of 0 is not filtered out and sends the present
// position.
void MotorControlWin::focusDown(float step)
{
    if (!connected)
        return;
    const float target = getFocusPosition() - step;
    qDebug() << "focusDown" << target;
    motorWorker->invokeSetFocusPosition(target);
}

void MotorControlWin::focusUp(float step)
{
    if (!connected)
        return;
    const float target = getFocusPosition() + step;
    qDebug() << "focusUp" << target;
    motorWorker->invokeSetFocusPosition(target);
}

float MotorControlWin::getPanCenter()
{
    // Gives 0 while disconnected, even when a centre has been stored or read from an adapter file.
    if (!connected)
        return 0.0f;
    qDebug() << "getPanCenter() magnification" << getMagnification();
    return panCenter();
}

float MotorControlWin::getScanCenter()
{
    if (!connected)
        return 0.0f;
    qDebug() << "getScanCenter() magnification" << getMagnification();
    return scanCenter();
}

// Keeps the value for the current magnification only and moves nothing; slotMagTabChanged sends it
// on the next switch back to that magnification.
void MotorControlWin::saveFocusPosition(float position)
{
    qDebug() << "focusPosition" << position << "magnification" << getMagnification();
    (isHighMag() ? focusPositionHighMag : focusPositionLowMag) = position;
}

// Speeds.

QString MotorControlWin::getPanMoveSpeedText()
{
    motorWorker->invokeGetPanMoveSpeed();
    return number(motorWorker->panMoveSpeed);
}

QString MotorControlWin::getScanMoveSpeedText()
{
    motorWorker->invokeGetScanMoveSpeed();
    return number(motorWorker->scanMoveSpeed);
}

void MotorControlWin::setPanMoveSpeed(float speed)
{
    // Without a connection the speed is dropped and sigSpeedChanged is not emitted either.
    if (!connected)
        return;
    motorWorker->invokeSetPanMoveSpeed(speed);
    emit sigSpeedChanged();
}

void MotorControlWin::setScanMoveSpeed(float speed)
{
    if (!connected)
        return;
    motorWorker->invokeSetScanMoveSpeed(speed);
    emit sigSpeedChanged();
}

float MotorControlWin::getPanMinDistance()
{
    motorWorker->invokeGetPanMinDistance();
    return motorWorker->panMinDistance;
}

float MotorControlWin::getScanMinDistance()
{
    motorWorker->invokeGetScanMinDistance();
    return motorWorker->scanMinDistance;
}

float MotorControlWin::getFocusSpeed(int table)
{
    // The index is cast without a range check. In this class 0 is coarse, 1 medium and 2 fine.
    motorWorker->invokeGetFocusSpeed(ZH_FocusSpeedIndex(table));
    return motorWorker->focusSpeed;
}

float MotorControlWin::getFocusMinDistance(int table)
{
    motorWorker->invokeGetFocusMinDistance(ZH_FocusSpeedIndex(table));
    return motorWorker->focusMinDistance;
}

int MotorControlWin::getFocusSpeedIndex()
{
    motorWorker->invokeGetFocusSpeedIndex();
    return int(motorWorker->focusSpeedIndex.load());
}

void MotorControlWin::setFocusSpeed(int table)
{
    qDebug() << "setFocusSpeed" << table;
    motorWorker->invokeSetFocusSpeedIndex(ZH_FocusSpeedIndex(table));
}

void MotorControlWin::setCoarseSpeedText(const QString& text)
{
    // setText does not trigger returnPressed, so this changes only what is shown. The number
    // reaches the driver when Return is pressed in any of the three speed fields.
    ui->coarse_init->setText(text);
}

void MotorControlWin::setMediumSpeedText(const QString& text)
{
    ui->medium_init->setText(text);
}

void MotorControlWin::setFineSpeedText(const QString& text)
{
    ui->fine_init->setText(text);
}

// Lights.

void MotorControlWin::setAxialPower(int power)
{
    // Goes through the field and its handler, so a value set by the program passes the same range
    // check and updates the same label as a typed one.
    ui->powtxtbox->setText(QString::number(power));
    on_powtxtbox_returnPressed();
}

void MotorControlWin::setTenTimesPower(int power)
{
    // The cast turns a negative number into a very large one, so one comparison refuses both ends:
    // -1 becomes 4294967295, which is above 100. The field then shows the last accepted value
    // again.
    if (unsigned(power) > unsigned(kMaxAxialPower)) {
        ui->powtxtbox->setText(QString::number(axialPower10x));
        return;
    }
    if (connected)
        motorWorker->invokeSetAxialLight(ZH_LightAxis1, power);
    // At low magnification the power is still sent and announced, but the remembered
    // high-magnification value stays untouched.
    if (isHighMag())
        axialPower10x = power;
    emit sigSetAxialPower10x(power);
}

// Channels count from 1. Unlike the setters named after one light, this one also announces the
// change by sigSetRingLight.
void MotorControlWin::setRingLight(int channel, int value)
{
    motorWorker->invokeSetRingLight(channel, value);
    emit sigSetRingLight(channel, value);
}

void MotorControlWin::setCenterLight(int value)
{
    qDebug() << "ring Light center" << value;
    qDebug() << "motorMagnification" << getMagnification();
    motorWorker->invokeSetRingLight(kCenter, value);
}

void MotorControlWin::setWestLight(int value)
{
    qDebug() << "ring Light west" << value;
    motorWorker->invokeSetRingLight(kWest, value);
}

void MotorControlWin::setInnerLight(int value)
{
    qDebug() << "ring Light inner" << value;
    qDebug() << "motorMagnification" << getMagnification();
    motorWorker->invokeSetRingLight(kInner, value);
}

void MotorControlWin::setNorthLight(int value)
{
    qDebug() << "ring Light north" << value;
    motorWorker->invokeSetRingLight(kNorth, value);
}

void MotorControlWin::setOuterLight(int value)
{
    qDebug() << "ring Light outer" << value;
    qDebug() << "motorMagnification" << getMagnification();
    // The outer ring is made of two channels, which have to get the same value to light evenly.
    motorWorker->invokeSetRingLight(kOuterA, value);
    motorWorker->invokeSetRingLight(kOuterB, value);
}

void MotorControlWin::setEastLight(int value)
{
    qDebug() << "ring Light east" << value;
    motorWorker->invokeSetRingLight(kEast, value);
}

void MotorControlWin::setSouthLight(int value)
{
    qDebug() << "ring Light south" << value;
    motorWorker->invokeSetRingLight(kSouth, value);
}

// The index counts from 0, so index 0 belongs to channel 1; the warning prints the channel number.
// The level is only stored here and takes effect when slotMagTabChanged next switches to low
// magnification.
void MotorControlWin::setRingLightLevel(int index, int value)
{
    if (index < 0 || index >= int(ringLightLevels.size())) {
        qWarning() << "setRingLightLevel: no ring light channel" << index + 1;
        return;
    }
    ringLightLevels[size_t(index)] = value;
}

// Magnification.

int MotorControlWin::getMagnification() const
{
    return int(motorWorker->magnification.load());
}

// Asks for the mirror alone; lights, positions and the chosen tab are not touched from here.
void MotorControlWin::flipMagnificationMirror(bool highMag)
{
    motorWorker->invokeSetMagnificationMirror(highMag ? ZH_MAGNIFICATION_HIGH : ZH_MAGNIFICATION_LOW);
}

void MotorControlWin::setMagnificationTab(int page)
{
    qDebug() << "setMagnificationTab" << page;
    // The tab widget reports only a real change, so asking for the page already shown does not run
    // slotMagTabChanged.
    ui->magTabWid->setCurrentIndex(page);
}

void MotorControlWin::slotMagTabChanged(int page)
{
    qDebug() << "slotMagTabChanged" << page;
    qDebug() << "Last Pan position" << getPanPosition();
    qDebug() << "Last Scan position" << getScanPosition();
    qDebug() << "Last Focus position" << getFocusPosition();

    // Page 0 is high magnification and any other page low.
    const ZH_MotorMagnification mag = page != 0 ? ZH_MAGNIFICATION_LOW : ZH_MAGNIFICATION_HIGH;
    // Has to be set before the steps below, because setTenTimesPower, panCenter and scanCenter all
    // choose by it.
    motorWorker->magnification = mag;

    if (connected) {
        motorWorker->invokeSetMagnificationMirror(mag);
        if (mag == ZH_MAGNIFICATION_LOW) {
            qDebug() << "set lighting for LoMag";
            setAxialPower(0);
            // Low magnification uses only the odd channels: centre 1, inner 3 and the two outer
            // ones 5 and 7. Their levels stand at the indexes 0, 2, 4 and 6. The even channels are
            // not sent anything here.
            for (int channel = 1; channel <= kRingChannels; channel += 2)
                setRingLight(channel, ringLightLevels[size_t(channel - 1)]);
        } else {
            qDebug() << "set lighting for HiMag";
            setAxialPower(kHighMagAxialPower);
            // High magnification is lit through the axis, so all eight ring channels are turned
            // off.
            for (int channel = 1; channel <= kRingChannels; ++channel)
                setRingLight(channel, 0);
        }
        motorWorker->invokeSetPanMoveSpeed(kPresetPanMoveSpeed);
        emit sigSpeedChanged();

        // These now read the values of the new magnification. If pan was sent to 12 at high
        // magnification, panCenterHighMag holds 12; a change to low sends panCenterLowMag instead,
        // and the change back sends 12 again.
        const float pan = panCenter();
        const float scan = scanCenter();
        const float focus = mag == ZH_MAGNIFICATION_LOW ? focusPositionLowMag : focusPositionHighMag;
        qDebug() << "set Pan Pos" << pan;
        qDebug() << "set Scan Pos" << scan;
        qDebug() << "set Focus Pos" << focus;
        motorWorker->invokeSetPanPosition(pan, false);
        motorWorker->invokeSetScanPosition(scan, false);
        motorWorker->invokeSetFocusPosition(focus);
    }
    // Emitted without a connection too, and after the requests above, so receivers find the new
    // magnification already in force.
    emit sigChangeMagnification(mag);
}

// Refresh of the fields.

void MotorControlWin::showPanPosition()
{
    ui->lblXPos->setText(tr("X = %1").arg(number(getPanPosition())));
}

void MotorControlWin::showScanPosition()
{
    ui->lblYPos->setText(tr("Y = %1").arg(number(getScanPosition())));
}

void MotorControlWin::showFocusPosition()
{
    ui->lblZPos->setText(tr("Z = %1").arg(number(getFocusPosition())));
}

void MotorControlWin::showPanMoveSpeed()
{
    // Without a connection the field keeps its text, so a typed or preset speed is not
    // overwritten.
    if (connected)
        ui->x_init->setText(getPanMoveSpeedText());
}

void MotorControlWin::showScanMoveSpeed()
{
    if (connected)
        ui->y_init->setText(getScanMoveSpeedText());
}

void MotorControlWin::showPanMinDistance()
{
    ui->x_min->setText(number(getPanMinDistance()));
}

void MotorControlWin::showScanMinDistance()
{
    ui->y_min->setText(number(getScanMinDistance()));
}

void MotorControlWin::showFocusSpeed(int table)
{
    QLineEdit* const fields[] = {ui->coarse_init, ui->medium_init, ui->fine_init};
    // The index selects from the three fields above, so anything outside 0 to 2 has to stop here.
    if (table < 0 || table > 2)
        return;
    fields[table]->setText(number(getFocusSpeed(table)));
}

void MotorControlWin::showFocusMinDistance(int table)
{
    QLabel* const fields[] = {ui->coarsemin, ui->mediummin, ui->finemin};
    if (table < 0 || table > 2)
        return;
    fields[table]->setText(number(getFocusMinDistance(table)));
}

void MotorControlWin::showFocusSpeedIndex()
{
    markFocusTable(getFocusSpeedIndex());
}

void MotorControlWin::markFocusTable(int table)
{
    QLabel* const labels[] = {ui->lblCoarse, ui->lblMedium, ui->lblFine};
    // An index other than 0 or 1 marks the fine label, so exactly one label is marked after each
    // call.
    const int marked = table == 0 || table == 1 ? table : 2;
    for (int i = 0; i < 3; ++i) {
        const bool on = i == marked;
        labels[i]->setStyleSheet(Theme::lightLabel(on));
        labels[i]->setProperty("selected", on);
    }
}

void MotorControlWin::showMagnification()
{
    qDebug() << "motorMagnification" << getMagnification();
    // The magnification's number serves directly as the page index, so it has to agree with the
    // page order slotMagTabChanged assumes. If the page changes, that slot runs as well.
    ui->magTabWid->setCurrentIndex(getMagnification());
}

// Adapter settings.

void MotorControlWin::readAdapterSetting(const QString& fileName)
{
    qDebug() << "readAdapterSetting" << fileName;
    AdapterSettings adapter;
    // The reader starts with the present values, so a setting it does not change comes back as it
    // was.
    adapter.focusRef = focusRef;
    adapter.focusStart = focusStart;
    adapter.focusEnd = focusEnd;
    adapter.panCenterHighMag = panCenterHighMag;
    adapter.scanCenterHighMag = scanCenterHighMag;
    adapter.panCenterLowMag = panCenterLowMag;
    adapter.scanCenterLowMag = scanCenterLowMag;
    // Leaves before anything is copied back, so an unreadable file changes no member. The folder
    // and name are joined without a separator, so the folder text has to end with one.
    if (adapter.read(g_adaptersDir + fileName) == AdapterSettings::ReadResult::Unreadable)
        return;
    focusRef = adapter.focusRef;
    focusStart = adapter.focusStart;
    focusEnd = adapter.focusEnd;
    panCenterHighMag = adapter.panCenterHighMag;
    scanCenterHighMag = adapter.scanCenterHighMag;
    panCenterLowMag = adapter.panCenterLowMag;
    scanCenterLowMag = adapter.scanCenterLowMag;
}

// The form's controls.

void MotorControlWin::on_g_XY_LEFT_clicked()
{
    // setupUi connects handlers of the form on_widget_signal by their names, so renaming a button
    // or its handler breaks the link without an error from the compiler. The label is refreshed as
    // soon as the move has been requested.
    panLeft(stepOf(ui->xStepsBox));
    showPanPosition();
}

void MotorControlWin::on_g_XY_RIGHT_clicked()
{
    panRight(stepOf(ui->xStepsBox));
    showPanPosition();
}

void MotorControlWin::on_g_XY_UP_clicked()
{
    scanUp(stepOf(ui->yStepsBox));
    showScanPosition();
}

void MotorControlWin::on_g_XY_DOWN_clicked()
{
    scanDown(stepOf(ui->yStepsBox));
    showScanPosition();
}

void MotorControlWin::on_g_Z_UP_clicked()
{
    focusUp(stepOf(ui->zStepsBox));
    showFocusPosition();
}

void MotorControlWin::on_g_Z_DOWN_clicked()
{
    focusDown(stepOf(ui->zStepsBox));
    showFocusPosition();
}

void MotorControlWin::on_g_X_HOME_clicked()
{
    // Homing changes no stored centre, so the next magnification switch back still goes to the
    // last commanded position.
    motorWorker->invokeGoHome(ZH_MOTOR_PAN);
}

void MotorControlWin::on_g_Y_HOME_clicked()
{
    motorWorker->invokeGoHome(ZH_MOTOR_SCAN);
}

void MotorControlWin::on_g_Z_HOME_clicked()
{
    motorWorker->invokeGoHome(ZH_MOTOR_FOCUS);
}

void MotorControlWin::on_reconnectBtn_clicked()
{
}

void MotorControlWin::sendFocusSpeeds(const char* field)
{
    if (!connected)
        return;
    // The driver takes the three speeds in one call, so all fields are read whichever one was
    // confirmed. The field name passed in serves only the log.
    focusSpeedCoarse = speedOf(ui->coarse_init);
    focusSpeedMedium = speedOf(ui->medium_init);
    focusSpeedFine = speedOf(ui->fine_init);
    qDebug() << field << focusSpeedCoarse << focusSpeedMedium << focusSpeedFine;
    if (g_driver)
        g_driver->setFocusMoveSpeeds(float(focusSpeedCoarse), float(focusSpeedMedium), float(focusSpeedFine));
}

void MotorControlWin::on_coarse_init_returnPressed()
{
    sendFocusSpeeds("motorFocusSpeeds.coarse");
}

void MotorControlWin::on_medium_init_returnPressed()
{
    sendFocusSpeeds("motorFocusSpeeds.medium");
}

void MotorControlWin::on_fine_init_returnPressed()
{
    sendFocusSpeeds("motorFocusSpeeds.fine");
}

void MotorControlWin::on_zStepsBox_valueChanged(double step)
{
    if (connected) {
        int table = -1;
        if (step >= 0.2)
            table = 0;
        else if (step >= 0.02)
            table = 1;
        else if (step >= 0.002)
            table = 2;
        QLabel* const labels[] = {ui->lblCoarse, ui->lblMedium, ui->lblFine};
        // The index is tested first because -1 must not reach the array. A label already marked
        // means this speed is in use, so turning the box within one range sends nothing.
        if (table >= 0 && !labels[table]->property("selected").toBool()) {
            qDebug() << "setFocusSpeedIndex" << table;
            if (g_driver)
                g_driver->setFocusSpeedIndex(ZH_FocusSpeedIndex(table));
        }
    }
    // Asks for the index again and does not assume the request worked, so the label marked is the
    // one the worker reports.
    showFocusSpeedIndex();
}

void MotorControlWin::on_powtxtbox_returnPressed()
{
    // Text that is no number counts as 0. If the power is refused, setTenTimesPower puts the last
    // accepted value back into the field.
    setTenTimesPower(ui->powtxtbox->text().toInt());
    ui->lblOff->setText(axialPower10x != 0 ? tr("ON") : tr("OFF"));
}

void MotorControlWin::on_powtxtbox_2_returnPressed()
{
    const int value = ui->powtxtbox_2->text().toInt();
    // The same unsigned comparison as in setTenTimesPower refuses negative numbers together with
    // those above the limit.
    if (unsigned(value) > unsigned(kMaxAxialPower)) {
        ui->powtxtbox_2->setText(QString::number(axialPower2x));
        return;
    }
    motorWorker->invokeSetAxialLight(ZH_LightAxis1, value);
    axialPower2x = value;
    emit sigSetAxialPower2x(value);
}

void MotorControlWin::on_intensitytxtbox_returnPressed()
{
    const int value = ui->intensitytxtbox->text().toInt();
    if (unsigned(value) > unsigned(kMaxIntensity)) {
        ui->intensitytxtbox->setText(QString::number(intensity));
        return;
    }
    // The value is only remembered, to be shown again after a refused entry; no light is set from
    // here.
    intensity = value;
}

// Takes a number from 0 to 100 and remembers it in lastTaken. After 40 was accepted, entering 150
// shows 40 again and returns false. value holds the refused number then, so callers may use it
// only after true.
bool MotorControlWin::takeRingField(QLineEdit* field, int& lastTaken, int& value)
{
    value = field->text().toInt();
    if (unsigned(value) > unsigned(kMaxRingLevel)) {
        field->setText(QString::number(lastTaken));
        return false;
    }
    lastTaken = value;
    return true;
}

void MotorControlWin::on_centertxtbox_returnPressed()
{
    int value = 0;
    if (takeRingField(ui->centertxtbox, centerField, value))
        setCenterLight(value);
}

void MotorControlWin::on_innertxtbox_returnPressed()
{
    int value = 0;
    if (takeRingField(ui->innertxtbox, innerField, value))
        setInnerLight(value);
}

void MotorControlWin::on_outertxtbox_returnPressed()
{
    int value = 0;
    if (takeRingField(ui->outertxtbox, outerField, value))
        setOuterLight(value);
}

namespace {

// A ring field's text as an unsigned number (0 when it is none).
int unsignedLevel(const QLineEdit* field)
{
    // toUInt fails on a minus sign, so "-5" gives 0 like any other text that is no number.
    return int(field->text().toUInt());
}

} // namespace

void MotorControlWin::on_northtxtbox_returnPressed()
{
    setNorthLight(unsignedLevel(ui->northtxtbox));
}

void MotorControlWin::on_easttxtbox_returnPressed()
{
    setEastLight(unsignedLevel(ui->easttxtbox));
}

void MotorControlWin::on_southtxtbox_returnPressed()
{
    setSouthLight(unsignedLevel(ui->southtxtbox));
}

void MotorControlWin::on_westtxtbox_returnPressed()
{
    setWestLight(unsignedLevel(ui->westtxtbox));
}
