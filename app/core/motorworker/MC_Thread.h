#pragma once
// The motor worker: the microscope's motions and illumination on a thread of
// its own (the motor control window creates it and moves it there).
// Connecting, moves, homing and the light and magnification changes run
// queued on the worker's thread and report by signals; the queries (and the
// pan speed setter) run at once on the caller's thread. Every device call
// goes through the global driver.
//
// Its own zhDriver base never opens a library: its motor handle only marks
// the connection (the controller's handle while connected, null otherwise),
// and the destructor clears it so that the base closes nothing.
//
// Each invoke wrapper takes the mutex for its own duration, stores its
// arguments and invokes the slot of the same role; the slots never take the
// mutex. The members that wrappers write and slots read are atomic.
//
// A blocking move asked for on the GUI thread waits for the move's end
// while that thread goes on processing its events (zh::EventWait), so the
// window keeps painting; the mutex is recursive because a handler run
// meanwhile (a move's completion relayed to the window) may call a query
// wrapper on the same thread. From any other thread the move is a blocking
// queued call.
//
// A move or homing that fails while connected, on a controller that then
// does not answer its identity query either, has lost its link (a
// controller that was switched off or restarted; the library never
// reconnects by itself): the worker makes one attempt to open the
// controller again through the driver's exports, the focus library's
// connection to the same controller included (it shares the handle, which
// only the last close ends), so that the new handle repeats the board
// set-up; the command then runs once more. When the attempt fails the
// worker counts as not connected until a connection succeeds.

#include "DeviceEnums.h"
#include "zhDriver.h"

#include <QRecursiveMutex>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class MC_Thread : public QObject, public zhDriver
{
    Q_OBJECT
public:
    explicit MC_Thread(QObject* parent = nullptr);
    // Closes the controller through the global driver when connected.
    ~MC_Thread() override;

    bool isConnected() const { return motorHandle != nullptr; }

    void invokeInitializeMotor(uint32_t address, uint32_t port);
    void invokeCloseConnection();
    void invokeGoHome(ZH_MotorIndex axis);
    // direct: the caller waits until the move has finished (called from
    // another thread than the worker's).
    void invokeSetPanPosition(float target, bool direct);
    void invokeSetScanPosition(float target, bool direct);
    void invokeSetFocusPosition(float target);
    void invokeSetPanMoveSpeed(float speed);
    void invokeSetScanMoveSpeed(float speed);
    void invokeSetFocusSpeedIndex(ZH_FocusSpeedIndex table);
    void invokeSetMagnificationMirror(ZH_MotorMagnification mag);
    void invokeSetMagnificationMotors(ZH_MotorMagnification mag, bool relative);
    void invokeSetAxialLight(ZH_LightAxis axis, int power);
    // Groups 1 to 8; any other group does nothing.
    void invokeSetRingLight(int group, int value);
    // Queries: the member is read right after the call returns.
    void invokeGetPanPosition();
    void invokeGetScanPosition();
    void invokeGetFocusPosition();
    void invokeGetPanMinDistance();
    void invokeGetScanMinDistance();
    void invokeGetPanMoveSpeed();
    void invokeGetScanMoveSpeed();
    void invokeGetFocusSpeedIndex();
    void invokeGetFocusSpeed(ZH_FocusSpeedIndex table);
    void invokeGetFocusMinDistance(ZH_FocusSpeedIndex table);
    void invokeGetMotorMagnification();
    // Returns once the worker has checked the controller: one that does not
    // answer its identity query (or a worker that is not connected) gets
    // one attempt to be opened again, as after a failed move.
    void invokeReopenIfLost();

    // A read that keeps answering -1 (magnification, focus speed index) is
    // given up after this many attempts, this far apart.
    static constexpr int kReadAttempts = 20;
    static constexpr int kReadPauseMs = 50;

    QRecursiveMutex mutex;
    std::atomic<uint32_t> ipAddress{0};
    std::atomic<uint32_t> port{0};
    std::atomic<ZH_MotorMagnification> magnification{ZH_MAGNIFICATION_LOW};
    std::atomic<ZH_MotorIndex> homeAxis{ZH_MOTOR_PAN};
    std::atomic<ZH_LightAxis> lightAxis{ZH_LightAxis1};
    // Selected or last read focus table.
    std::atomic<ZH_FocusSpeedIndex> focusSpeedIndex{ZH_FOCUS_SPEED_MEDIUM};
    // The table of the last focus speed or minimum-distance query.
    std::atomic<ZH_FocusSpeedIndex> queriedFocusTable{ZH_FOCUS_SPEED_MEDIUM};
    QString cameraId = "***";
    std::atomic<float> panPosition{0.0f}, panTarget{0.0f};
    std::atomic<float> panMinDistance{0.14563f};
    std::atomic<float> scanPosition{0.0f}, scanTarget{0.0f};
    std::atomic<float> scanMinDistance{0.14563f};
    std::atomic<float> focusPosition{0.0f}, focusTarget{0.0f};
    std::atomic<float> focusMinDistance{0.14563f};
    std::atomic<float> focusSpeed{0.0f};
    std::atomic<float> panMoveSpeed{0.0f}, scanMoveSpeed{0.0f};
    std::atomic<int> axialPower{0};
    std::array<std::atomic<int>, 8> ringGroup{};
    std::array<std::atomic<int>, 8> ringValue{};
    std::atomic<bool> relativeMove{false};

public slots:
    void InitializeMotor();
    void CloseConnection();
    void GoHome();
    void SetPanPosition();
    void SetScanPosition();
    void SetFocusPosition();
    void setPanMoveSpeed();
    void setScanMoveSpeed();
    void getPanMoveSpeed();
    void getScanMoveSpeed();
    void SetFocusSpeedIndex();
    void SetMagnificationMirror();
    void SetMagnificationMotors();
    void SetAxialLight();
    void SetRingLight1();
    void SetRingLight2();
    void SetRingLight3();
    void SetRingLight4();
    void SetRingLight5();
    void SetRingLight6();
    void SetRingLight7();
    void SetRingLight8();
    void GetPanPosition();
    void GetScanPosition();
    void GetFocusPosition();
    void GetPanMinDistance();
    void GetScanMinDistance();
    void GetFocusSpeedIndex();
    void GetFocusSpeed();
    void GetFocusMinDistance();
    void GetMotorMagnification();
    void ReopenIfLost();

signals:
    void sigPanMoveComplete();
    void sigPanHomeComplete();
    void sigScanMoveComplete();
    void sigScanHomeComplete();
    void sigFocusMoveComplete();
    void sigMotorConnected(bool connected);

private:
    // Automatic: queued to the worker's thread (run at once on it); direct:
    // on the caller's thread, as runOnCaller runs it.
    void invoke(const char* slot, Qt::ConnectionType type = Qt::AutoConnection);
    void callSlot(const char* slot);
    // Queues call to the worker's thread (runs it at once there), counted
    // in queuedCalls until it has run.
    void post(std::function<void()> call, const char* name);
    // Runs a direct call for the caller; on the GUI thread, while a
    // sequence holds it busy and queued work is still pending (the library
    // call would wait for it), on a thread of its own while the GUI thread
    // waits, painting.
    void runOnCaller(const std::function<void()>& call);
    static bool onGuiThread();
    // Queued calls not yet run.
    std::atomic<int> queuedCalls{0};
    // Runs slot and returns when it has run: directly on the worker's own
    // thread, waiting while processing events on the GUI thread, as a
    // blocking queued call from any other thread.
    void invokeAndWait(const char* slot);
    void sendFocusSpeedIndex(ZH_FocusSpeedIndex table);
    void sendPanMoveSpeed(float speed);
    void sendScanMoveSpeed(float speed);
    void applyRingLight(int slot);
    // After a failed command (result code): true when the controller
    // answers again, having been opened anew if its link was lost.
    bool recoveredAfterFailure(int code);
    bool reopenController();
    static std::string dottedAddress(uint32_t address);
    // The focus library's connection was closed with the lost one and is
    // to be opened again with the controller (GUI thread only).
    bool reopenFocus = false;
    // InitializeMotor has connected once (worker's thread only).
    bool everConnected = false;
    // Reads until the answer is not -1 or the attempts are used up; then
    // the member keeps its value and one warning is logged.
    void readMagnification();
    void readFocusSpeedIndex();
};
