#pragma once
// The motor control window: the service window in which an operator jogs
// and homes the pan (X), scan (Y) and focus (Z) axes, chooses the focus speed
// tables and sets the axial and ring lights by hand, and at the same time the
// main window's one facade of the motor worker. It owns the worker
// (MC_Thread) and its thread, keeps the stage positions and light levels of
// each magnification, switches magnification with its lighting presets and
// relays the worker's completion signals.
//
// Everything here runs on the GUI thread. Moves, homing and lights are
// queued to the worker's thread; the worker's queries run at once on the
// calling thread. The magnification lives in the worker (an atomic member
// that its thread reads); this window writes and reads it directly.
//
// The controller's address and port default to 192.168.200.200:8200;
// ZH_CONTROLLER_ADDRESS and ZH_CONTROLLER_PORT override them (tests, demo).

#include "DeviceEnums.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class MC_Thread;
class QLabel;
class QLineEdit;
class QThread;

namespace Ui {
class MotorControlWin;
}

class MotorControlWin : public QWidget
{
    Q_OBJECT

public:
    explicit MotorControlWin(QWidget* parent = nullptr);
    // Stops the worker's thread (waiting for it) and deletes the worker.
    ~MotorControlWin() override;

    Ui::MotorControlWin* ui = nullptr;
    QThread* motorThread = nullptr;
    MC_Thread* motorWorker = nullptr;
    bool connected = false;
    int focusSpeedCoarse = 0;
    int focusSpeedMedium = 0;
    int focusSpeedFine = 0;
    QString controllerAddress;
    QString controllerIdn;
    uint32_t controllerIPv4 = 0;
    int controllerPort = 0;
    int axialPower10x = 0;
    int axialPower2x = 0;
    int intensity = 0;
    float panCenterHighMag = 0.0f, scanCenterHighMag = 0.0f;
    float panCenterLowMag = 0.0f, scanCenterLowMag = 0.0f;
    float focusRef = 0.0f, focusStart = 0.0f, focusEnd = 0.0f;
    float focusPositionHighMag = 0.0f, focusPositionLowMag = 0.0f;
    // Pan high, scan high, pan low, scan low.
    std::array<float, 4> calibratedCenters{};
    // Element i: ring light channel i + 1.
    std::array<int, 8> ringLightLevels{};

    // Connection and controller information.
    // Parses controllerAddress and, when well formed, queues the worker's
    // connection; a malformed address does nothing.
    void connectController();
    // Exactly four unsigned decimal numbers below 256, separated by dots,
    // nothing after the fourth: true and *out = a + b*256 + c*65536 +
    // d*16777216; false (out untouched) otherwise.
    static bool parseIPv4Address(const char* text, uint32_t* out);
    void closeConnection();
    // Empty without a controller.
    const char* getFPGAVersion();
    // Non-null once the controller library's connection is open.
    CPangolixMotor* getMotorHandle();

    // Positions, in mm.
    float getPanPosition();
    float getScanPosition();
    float getFocusPosition();
    // direct != 0: waits until the worker has done the move.
    void setPanPosition(float position, int direct);
    void setScanPosition(float position, int direct);
    void panLeft(float step);
    void panRight(float step);
    void scanDown(float step);
    void scanUp(float step);
    void focusDown(float step);
    void focusUp(float step);
    float getPanCenter();
    float getScanCenter();
    void saveFocusPosition(float position);

    // Speeds.
    QString getPanMoveSpeedText();
    QString getScanMoveSpeedText();
    void setPanMoveSpeed(float speed);
    void setScanMoveSpeed(float speed);
    float getPanMinDistance();
    float getScanMinDistance();
    float getFocusSpeed(int table);
    float getFocusMinDistance(int table);
    int getFocusSpeedIndex();
    void setFocusSpeed(int table);
    void setCoarseSpeedText(const QString& text);
    void setMediumSpeedText(const QString& text);
    void setFineSpeedText(const QString& text);

    // Lights.
    void setAxialPower(int power);
    void setTenTimesPower(int power);
    void setRingLight(int channel, int value);
    void setCenterLight(int value);
    void setWestLight(int value);
    void setInnerLight(int value);
    void setNorthLight(int value);
    void setOuterLight(int value);
    void setEastLight(int value);
    void setSouthLight(int value);
    void setRingLightLevel(int index, int value);

    // Magnification: 0 high (10x), 1 low (2x).
    int getMagnification() const;
    void setMagnificationTab(int page);

    // Refresh of the fields from the worker.
    void showPanPosition();
    void showPanMoveSpeed();
    void showPanMinDistance();
    void showScanPosition();
    void showScanMoveSpeed();
    void showScanMinDistance();
    void showFocusPosition();
    void showFocusSpeed(int table);
    void showFocusMinDistance(int table);
    void showFocusSpeedIndex();
    void showMagnification();

    // Reads fileName in the adapters folder into the centres and focus values.
    void readAdapterSetting(const QString& fileName);

public slots:
    void slotMotorConnected(bool ok);
    void closeWindow();
    void flipMagnificationMirror(bool highMag);
    // The magnification switch with its lighting and position presets.
    void slotMagTabChanged(int page);

    void on_g_XY_LEFT_clicked();
    void on_g_XY_RIGHT_clicked();
    void on_g_XY_UP_clicked();
    void on_g_XY_DOWN_clicked();
    void on_g_Z_UP_clicked();
    void on_g_Z_DOWN_clicked();
    void on_g_X_HOME_clicked();
    void on_g_Y_HOME_clicked();
    void on_g_Z_HOME_clicked();
    void on_reconnectBtn_clicked();
    void on_coarse_init_returnPressed();
    void on_medium_init_returnPressed();
    void on_fine_init_returnPressed();
    void on_zStepsBox_valueChanged(double step);
    void on_powtxtbox_returnPressed();
    void on_powtxtbox_2_returnPressed();
    void on_intensitytxtbox_returnPressed();
    void on_centertxtbox_returnPressed();
    void on_innertxtbox_returnPressed();
    void on_outertxtbox_returnPressed();
    void on_northtxtbox_returnPressed();
    void on_easttxtbox_returnPressed();
    void on_southtxtbox_returnPressed();
    void on_westtxtbox_returnPressed();

signals:
    void sigCloseWin();
    void sigShowMessageBox(QString title, QString text, int kind, bool showBtns = true);
    void sigChangeMagnification(ZH_MotorMagnification magnification);
    void sigSetAxialPower10x(int power);
    void sigSetAxialPower2x(int power);
    void sigSetRingLight(int channel, int value);
    void sigSpeedChanged();
    void sigPanMoveComplete();
    void sigPanHomeComplete();
    void sigScanMoveComplete();
    void sigScanHomeComplete();
    void sigFocusMoveComplete();
    void sigMotorConnected(bool connected);

private:
    void setUpControls();
    bool isHighMag() const;
    float& panCenter();
    float& scanCenter();
    // Reads the focus speed fields (decimal text, truncated) and sends the
    // three together, when connected.
    void sendFocusSpeeds(const char* field);
    // The signed ring fields: 0 to 100 is taken (and remembered), anything
    // else shows the last taken value again; false when refused.
    bool takeRingField(QLineEdit* field, int& lastTaken, int& value);
    void markFocusTable(int table);

    // The last values the signed ring fields accepted.
    int centerField = 0;
    int innerField = 0;
    int outerField = 0;
};
