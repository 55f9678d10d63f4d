/*
 * Drives the motion controller through the shared g_driver from the thread this object lives on,
 * while other threads make the requests. A request stores its arguments in members under the mutex
 * and then posts a slot, which reads them only when it runs; a few requests carry their argument
 * inside the posted call instead. Queries run on the caller's side and leave the answer in a
 * member. Move and home slots end with a completion signal, and a move or home command that fails
 * on a silent controller reopens the connection and is sent once more. motorHandle mirrors the
 * driver's handle and must be refreshed after every open or close.
 */
#include "MC_Thread.h"

#include "EventWait.h"
#include "Globals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QThread>

namespace {

// Groups count from 1 but the arrays from 0: group 3 uses index 2, which is "SetRingLight3". The
// names are looked up at run time, so each must match its slot's spelling exactly.
constexpr int kRingGroups = 8;
constexpr const char* kRingSlots[kRingGroups] = {"SetRingLight1", "SetRingLight2", "SetRingLight3",
                                                 "SetRingLight4", "SetRingLight5", "SetRingLight6",
                                                 "SetRingLight7", "SetRingLight8"};

} // namespace

MC_Thread::MC_Thread(QObject* parent) : QObject(parent)
{
}

MC_Thread::~MC_Thread()
{
    if (isConnected()) {
        // 7 is the code logged when there is no driver object to ask; the read methods below use
        // it the same way.
        const int code = g_driver ? g_driver->closeConnection() : 7;
        qDebug() << "ZH_MotorError" << code;
    }
    // The marker is the global driver's handle: the base must not close it.
    motorHandle = nullptr;
}

// Runs the named slot on the current thread, whichever that is. A misspelt name is noticed only at
// run time, as a warning, and the call is then dropped.
void MC_Thread::callSlot(const char* slot)
{
    if (!QMetaObject::invokeMethod(this, slot, Qt::DirectConnection))
        qWarning() << "MC_Thread: cannot invoke" << slot;
}

// Only Qt::DirectConnection keeps the call on the caller's side; every other type goes through
// post(), which queues it for the worker's thread.
void MC_Thread::invoke(const char* slot, Qt::ConnectionType type)
{
    if (type == Qt::DirectConnection)
        runOnCaller([this, slot] { callSlot(slot); });
    else
        post([this, slot] { callSlot(slot); }, slot);
}

void MC_Thread::post(std::function<void()> call, const char* name)
{
    // On the worker's own thread the call runs at once, ahead of anything still queued, and is not
    // counted.
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    // Counted before posting: the worker may run the call before invokeMethod returns, and its
    // decrement must find the increment done. A failed post takes the count back below.
    ++queuedCalls;
    if (!QMetaObject::invokeMethod(
            this,
            [this, call] {
                // The count drops only after the call has returned, so runOnCaller() also sees a
                // command that is still running, not just those waiting.
                call();
                --queuedCalls;
            },
            Qt::QueuedConnection)) {
        --queuedCalls;
        qWarning() << "MC_Thread: cannot invoke" << name;
    }
}

bool MC_Thread::onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void MC_Thread::runOnCaller(const std::function<void()>& call)
{
    // A library call waits for a command still running on the worker's
    // thread (the library serialises calls on one handle): while a sequence
    // holds the GUI thread busy (a test's capture), the call then runs on a
    // thread of its own and the GUI thread waits for it, painting.
    if (queuedCalls.load() > 0 && onGuiThread() && zh::EventWait::busy() && QThread::currentThread() != thread()) {
        // The lambda holds call by reference, which relies on the wait lasting until the call is
        // done. The returned true is only a filler for the result type.
        zh::EventWait::runElsewhere<bool>([&call] {
            call();
            return true;
        });
        return;
    }
    call();
}

// Returns once the slot has run, by one of three ways: directly on the worker's thread, by a
// blocking queued call from another thread, or through EventWait from the GUI thread.
void MC_Thread::invokeAndWait(const char* slot)
{
    // A blocking wait for the own thread would never end, since that thread could not get round to
    // the queued call.
    if (QThread::currentThread() == thread()) {
        callSlot(slot);
        return;
    }
    if (!onGuiThread()) {
        if (!QMetaObject::invokeMethod(this, slot, Qt::BlockingQueuedConnection))
            qWarning() << "MC_Thread: cannot invoke" << slot;
        return;
    }
    zh::EventWait::waitFor([this, slot](std::function<void()> finish) {
        ++queuedCalls;
        const bool posted = QMetaObject::invokeMethod(
            this,
            [this, slot, finish] {
                callSlot(slot);
                // Uncounted before finish() releases the waiter, so the waiter does not go on
                // while its own finished call still counts as pending.
                --queuedCalls;
                finish();
            },
            Qt::QueuedConnection);
        if (!posted) {
            --queuedCalls;
            qWarning() << "MC_Thread: cannot invoke" << slot;
            // Nothing will run the posted lambda now, so the wait has to be ended here.
            finish();
        }
    });
}

// Address and port are read when InitializeMotor runs, so a second request made before that
// replaces the pair for both. The lock covers storing and posting; the slots themselves do not
// take it.
void MC_Thread::invokeInitializeMotor(uint32_t address, uint32_t controllerPort)
{
    QMutexLocker lock(&mutex);
    ipAddress = address;
    port = controllerPort;
    invoke("InitializeMotor");
}

void MC_Thread::invokeCloseConnection()
{
    QMutexLocker lock(&mutex);
    invoke("CloseConnection");
}

void MC_Thread::invokeGoHome(ZH_MotorIndex axis)
{
    QMutexLocker lock(&mutex);
    homeAxis = axis;
    // The axis travels with the posted call: home requests queued back to
    // back each home their own axis.
    post(
        [this, axis] {
            // GoHome() takes its axis from homeAxis, which a later request may have changed since
            // this one was posted.
            homeAxis = axis;
            GoHome();
        },
        "GoHome");
}

// The newest target wins: if moves to 10 and then 20 are both queued before the first one runs,
// both send 20. With direct set, the lock is held until the slot has finished, so requests from
// other threads wait that long.
void MC_Thread::invokeSetPanPosition(float target, bool direct)
{
    QMutexLocker lock(&mutex);
    panTarget = target;
    if (direct)
        invokeAndWait("SetPanPosition");
    else
        invoke("SetPanPosition");
}

void MC_Thread::invokeSetScanPosition(float target, bool direct)
{
    QMutexLocker lock(&mutex);
    scanTarget = target;
    if (direct)
        invokeAndWait("SetScanPosition");
    else
        invoke("SetScanPosition");
}

void MC_Thread::invokeSetFocusPosition(float target)
{
    QMutexLocker lock(&mutex);
    focusTarget = target;
    invoke("SetFocusPosition");
}

void MC_Thread::invokeSetPanMoveSpeed(float speed)
{
    QMutexLocker lock(&mutex);
    panMoveSpeed = speed;
    // Sent at once for the caller, with the speed it was given.
    runOnCaller([this, speed] { sendPanMoveSpeed(speed); });
}

void MC_Thread::invokeSetScanMoveSpeed(float speed)
{
    QMutexLocker lock(&mutex);
    scanMoveSpeed = speed;
    // The speed travels with the posted call: a speed query made before it
    // runs cannot replace what the user entered.
    post(
        [this, speed] {
            scanMoveSpeed = speed;
            sendScanMoveSpeed(speed);
        },
        "setScanMoveSpeed");
}

void MC_Thread::invokeSetFocusSpeedIndex(ZH_FocusSpeedIndex table)
{
    QMutexLocker lock(&mutex);
    focusSpeedIndex = table;
    // The table travels with the posted call, so that a query made before
    // it runs cannot change what it sends.
    post([this, table] { sendFocusSpeedIndex(table); }, "SetFocusSpeedIndex");
}

void MC_Thread::invokeSetMagnificationMirror(ZH_MotorMagnification mag)
{
    QMutexLocker lock(&mutex);
    magnification = mag;
    invoke("SetMagnificationMirror");
}

void MC_Thread::invokeSetMagnificationMotors(ZH_MotorMagnification mag, bool relative)
{
    QMutexLocker lock(&mutex);
    magnification = mag;
    relativeMove = relative;
    invoke("SetMagnificationMotors");
}

// power must not be negative: SetAxialLight converts it to unsigned, where -1 becomes 4294967295.
void MC_Thread::invokeSetAxialLight(ZH_LightAxis axis, int power)
{
    QMutexLocker lock(&mutex);
    lightAxis = axis;
    axialPower = power;
    invoke("SetAxialLight");
}

void MC_Thread::invokeSetRingLight(int group, int value)
{
    // Checked before anything is stored, because group - 1 indexes the arrays. A group outside 1
    // to 8 is ignored without a log line.
    if (group < 1 || group > kRingGroups)
        return;
    QMutexLocker lock(&mutex);
    ringGroup[group - 1] = group;
    ringValue[group - 1] = value;
    invoke(kRingSlots[group - 1]);
}

// Like the other queries down to invokeGetMotorMagnification(), this runs the slot before
// returning, so the caller can read the member right afterwards. Without a connection the position
// members keep their last value.
void MC_Thread::invokeGetPanPosition()
{
    QMutexLocker lock(&mutex);
    invoke("GetPanPosition", Qt::DirectConnection);
}

void MC_Thread::invokeGetScanPosition()
{
    QMutexLocker lock(&mutex);
    invoke("GetScanPosition", Qt::DirectConnection);
}

void MC_Thread::invokeGetFocusPosition()
{
    QMutexLocker lock(&mutex);
    invoke("GetFocusPosition", Qt::DirectConnection);
}

void MC_Thread::invokeGetPanMinDistance()
{
    QMutexLocker lock(&mutex);
    invoke("GetPanMinDistance", Qt::DirectConnection);
}

void MC_Thread::invokeGetScanMinDistance()
{
    QMutexLocker lock(&mutex);
    invoke("GetScanMinDistance", Qt::DirectConnection);
}

void MC_Thread::invokeGetPanMoveSpeed()
{
    QMutexLocker lock(&mutex);
    invoke("getPanMoveSpeed", Qt::DirectConnection);
}

void MC_Thread::invokeGetScanMoveSpeed()
{
    QMutexLocker lock(&mutex);
    invoke("getScanMoveSpeed", Qt::DirectConnection);
}

void MC_Thread::invokeGetFocusSpeedIndex()
{
    QMutexLocker lock(&mutex);
    invoke("GetFocusSpeedIndex", Qt::DirectConnection);
}

// The queried table has a member of its own, so asking about one table does not change
// focusSpeedIndex, the table in use.
void MC_Thread::invokeGetFocusSpeed(ZH_FocusSpeedIndex table)
{
    QMutexLocker lock(&mutex);
    queriedFocusTable = table;
    invoke("GetFocusSpeed", Qt::DirectConnection);
}

void MC_Thread::invokeGetFocusMinDistance(ZH_FocusSpeedIndex table)
{
    QMutexLocker lock(&mutex);
    queriedFocusTable = table;
    invoke("GetFocusMinDistance", Qt::DirectConnection);
}

void MC_Thread::invokeGetMotorMagnification()
{
    QMutexLocker lock(&mutex);
    invoke("GetMotorMagnification", Qt::DirectConnection);
}

// Opens the controller and fills the cached values once, before the signal, so that a receiver of
// sigMotorConnected finds them ready. On failure the cached values stay as they were.
void MC_Thread::InitializeMotor()
{
    const bool opened = g_driver && g_driver->initializeMotorControl(ipAddress, int(port));
    motorHandle = opened ? g_driver->motorHandle : nullptr;
    if (!opened) {
        emit sigMotorConnected(false);
        return;
    }
    // Set at the first successful open and not cleared by CloseConnection(); it is what lets
    // ReopenIfLost() act later.
    everConnected = true;
    const char* id = g_driver->getCameraID();
    cameraId = id ? QString::fromLatin1(id) : QString();
    readMagnification();
    panPosition = g_driver->getPanPosition();
    scanPosition = g_driver->getScanPosition();
    focusPosition = g_driver->getFocusPosition();
    panMinDistance = g_driver->getPanMinDistance();
    scanMinDistance = g_driver->getScanMinDistance();
    // Has to come before the next two reads, which ask for the speed and the distance of the table
    // found here.
    readFocusSpeedIndex();
    focusSpeed = g_driver->getFocusSpeed(focusSpeedIndex);
    focusMinDistance = g_driver->getFocusMinDistance(focusSpeedIndex);
    emit sigMotorConnected(isConnected());
}

// Takes -1 as no answer and tries up to kReadAttempts times; n attempts make n - 1 pauses, as none
// follows the last. If all fail, the old magnification stays. The pauses block the calling thread,
// which for a query can be the caller's own.
void MC_Thread::readMagnification()
{
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const int value = g_driver ? g_driver->getMagnificationMirror() : -1;
        if (value != -1) {
            magnification = ZH_MotorMagnification(value);
            qDebug() << "GetMotorMagnification" << value;
            return;
        }
        qDebug() << "Motor error" << (g_driver ? g_driver->getLastError() : 7);
        if (attempt + 1 < kReadAttempts)
            QThread::msleep(kReadPauseMs);
    }
    qWarning() << "GetMotorMagnification: no answer after" << kReadAttempts << "attempts, keeping"
               << int(magnification.load());
    qDebug() << "GetMotorMagnification" << int(magnification.load());
}

// Retries as readMagnification() does, and likewise keeps the old index when no answer comes.
void MC_Thread::readFocusSpeedIndex()
{
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const int value = g_driver ? g_driver->getFocusSpeedIndex() : -1;
        if (value != -1) {
            focusSpeedIndex = ZH_FocusSpeedIndex(value);
            return;
        }
        qDebug() << "getFocusSpeedIndex error" << (g_driver ? g_driver->getLastError() : 7);
        if (attempt + 1 < kReadAttempts)
            QThread::msleep(kReadPauseMs);
    }
    qWarning() << "getFocusSpeedIndex: no answer after" << kReadAttempts << "attempts, keeping"
               << int(focusSpeedIndex.load());
}

// True tells the caller to send its command again, and only after a successful reopen. A code of
// 0, a missing connection or a controller that still identifies itself gives false, so a refused
// command is not repeated.
bool MC_Thread::recoveredAfterFailure(int code)
{
    if (code == 0 || !isConnected() || !g_driver)
        return false;
    // A board that still answers refused or failed this one command.
    if (g_driver->getIDN())
        return false;
    qWarning().noquote() << QString("the motion controller at %1:%2 does not answer (%3): opening it again")
                                .arg(QString::fromStdString(dottedAddress(ipAddress)))
                                .arg(port.load())
                                .arg(code);
    return reopenController();
}

bool MC_Thread::reopenController()
{
    // The focus library's connection first: it holds the same handle. Its
    // handle belongs to the GUI thread, which runs the close and the open
    // (it waits for this worker meanwhile, or is free).
    const uint32_t address = ipAddress;
    // Local copies keep one address and port for the whole reopening, even if a new connection
    // request changes the members meanwhile.
    const int controllerPort = int(port);
    const auto onGui = [](const std::function<void()>& call) {
        QCoreApplication* app = QCoreApplication::instance();
        // Already on the GUI thread, or without an application, the call must run directly: a
        // blocking queued call to the own thread would deadlock.
        if (!app || app->thread() == QThread::currentThread())
            call();
        else
            QMetaObject::invokeMethod(app, call, Qt::BlockingQueuedConnection);
    };
    onGui([this] {
        // Only ever set here, not cleared: if the controller fails to open this time, the next
        // attempt finds focusHandle already closed but still knows that focus control has to come
        // back.
        if (g_driver->focusHandle)
            reopenFocus = true;
        g_driver->closeFocusControl();
    });
    if (g_driver->motorHandle)
        qDebug() << "ZH_MotorError" << g_driver->closeConnection();
    // The closed handle must not stay visible while the open below is under way.
    motorHandle = nullptr;
    const bool opened = g_driver->initializeMotorControl(address, controllerPort);
    motorHandle = opened ? g_driver->motorHandle : nullptr;
    // The focus library opens the controller too: only once it is there.
    if (opened && reopenFocus)
        onGui([this, address, controllerPort] {
            // The wish is cleared only when the focus library really opened; otherwise the next
            // reopening tries again.
            reopenFocus = !g_driver->initializeFocusControl(address, controllerPort);
        });
    if (!opened)
        qWarning().noquote() << QString("the motion controller at %1:%2 cannot be opened again")
                                    .arg(QString::fromStdString(dottedAddress(address)))
                                    .arg(controllerPort);
    else
        qDebug() << "the motion controller was opened again";
    return opened;
}

// The lowest byte comes first: 0x04030201 gives 1, 2, 3 and 4 joined by dots. The last part needs
// no mask, as shifting an unsigned value by 24 leaves one byte.
std::string MC_Thread::dottedAddress(uint32_t address)
{
    return std::to_string(address & 0xff) + "." + std::to_string((address >> 8) & 0xff) + "." +
           std::to_string((address >> 16) & 0xff) + "." + std::to_string(address >> 24);
}

// Returns only when the check, and the reopening if one was needed, is over.
void MC_Thread::invokeReopenIfLost()
{
    QMutexLocker lock(&mutex);
    invokeAndWait("ReopenIfLost");
}

void MC_Thread::ReopenIfLost()
{
    // Never connected: the start-up's connection report opens the rest of
    // the microscope; nothing to open again here.
    if (!g_driver || !everConnected)
        return;
    // A missing connection leads to reopening too, so a controller that could not be reopened
    // earlier gets another try.
    if (isConnected() && g_driver->getIDN())
        return;
    reopenController();
}

void MC_Thread::CloseConnection()
{
    if (!isConnected())
        return;
    qDebug() << "ZH_MotorError" << g_driver->closeConnection();
    motorHandle = nullptr;
}

void MC_Thread::GoHome()
{
    // One copy serves the command, its repeat and the signal, so all three concern the same axis
    // even if homeAxis changes during the move.
    const ZH_MotorIndex axis = homeAxis;
    if (isConnected() && recoveredAfterFailure(g_driver->goHome(axis)))
        g_driver->goHome(axis);
    // The signal is sent whatever happened, also without a connection, so it means the request is
    // over and not that the axis is home. The focus axis has no home signal here and reports a
    // completed move.
    switch (axis) {
    case ZH_MOTOR_PAN:
        emit sigPanHomeComplete();
        break;
    case ZH_MOTOR_SCAN:
        emit sigScanHomeComplete();
        break;
    case ZH_MOTOR_FOCUS:
        emit sigFocusMoveComplete();
        break;
    }
}

// Works from one copy of the target, so a repeat after reopening goes to the same place and not to
// a newer request's. The completion signal follows even when the command failed or nothing was
// connected; the scan and focus moves keep to the same pattern.
void MC_Thread::SetPanPosition()
{
    const float target = panTarget;
    qDebug() << "SetPanPosition" << target;
    if (isConnected() && recoveredAfterFailure(g_driver->setPanPosition(target)))
        g_driver->setPanPosition(target);
    emit sigPanMoveComplete();
}

void MC_Thread::SetScanPosition()
{
    const float target = scanTarget;
    qDebug() << "SetScanPosition" << target;
    if (isConnected() && recoveredAfterFailure(g_driver->setScanPosition(target)))
        g_driver->setScanPosition(target);
    emit sigScanMoveComplete();
}

void MC_Thread::SetFocusPosition()
{
    const float target = focusTarget;
    qDebug() << "SetFocusPosition" << target;
    if (isConnected() && recoveredAfterFailure(g_driver->setFocusPosition(target)))
        g_driver->setFocusPosition(target);
    emit sigFocusMoveComplete();
}

void MC_Thread::setPanMoveSpeed()
{
    sendPanMoveSpeed(panMoveSpeed);
}

// Takes the speed as an argument because getPanMoveSpeed() overwrites panMoveSpeed with the
// controller's answer.
void MC_Thread::sendPanMoveSpeed(float speed)
{
    qDebug() << "panMoveSpeed" << speed;
    if (isConnected())
        g_driver->setPanMoveSpeed(speed);
}

void MC_Thread::setScanMoveSpeed()
{
    sendScanMoveSpeed(scanMoveSpeed);
}

void MC_Thread::sendScanMoveSpeed(float speed)
{
    qDebug() << "scanMoveSpeed" << speed;
    if (isConnected())
        g_driver->setScanMoveSpeed(speed);
}

// Asks the driver without checking the connection, unlike the position queries, and stores 0 when
// there is no driver.
void MC_Thread::getPanMoveSpeed()
{
    panMoveSpeed = g_driver ? g_driver->getPanMoveSpeed() : 0.0f;
}

void MC_Thread::getScanMoveSpeed()
{
    scanMoveSpeed = g_driver ? g_driver->getScanMoveSpeed() : 0.0f;
}

void MC_Thread::SetFocusSpeedIndex()
{
    sendFocusSpeedIndex(focusSpeedIndex);
}

void MC_Thread::sendFocusSpeedIndex(ZH_FocusSpeedIndex table)
{
    if (isConnected())
        g_driver->setFocusSpeedIndex(table);
}

void MC_Thread::SetMagnificationMirror()
{
    const ZH_MotorMagnification mag = magnification;
    qDebug() << "SetMagnificationMirror" << int(mag);
    if (isConnected())
        g_driver->setMagnificationMirror(mag);
}

void MC_Thread::SetMagnificationMotors()
{
    // Both values are read when the slot runs, so the latest request decides them; the driver
    // takes the relative flag as 1 or 0.
    if (isConnected())
        g_driver->setMagnificationMotors(magnification, relativeMove ? 1 : 0);
}

void MC_Thread::SetAxialLight()
{
    qDebug() << "setAxialPWM lightaxis" << int(lightAxis.load());
    qDebug() << "axialPower" << axialPower.load();
    if (isConnected())
        g_driver->setAxialPWM(uint32_t(axialPower.load()));
}

// slot counts from 1, like the group. As every group has its own pair of entries, queued changes
// to different groups do not disturb each other; two quick changes to one group both send the
// later value.
void MC_Thread::applyRingLight(int slot)
{
    const int group = ringGroup[slot - 1];
    const int value = ringValue[slot - 1];
    qDebug() << "SetRingLight" << group << value;
    if (isConnected())
        g_driver->setRingLight(uint32_t(group), uint32_t(value));
}

void MC_Thread::SetRingLight1() { applyRingLight(1); }
void MC_Thread::SetRingLight2() { applyRingLight(2); }
void MC_Thread::SetRingLight3() { applyRingLight(3); }
void MC_Thread::SetRingLight4() { applyRingLight(4); }
void MC_Thread::SetRingLight5() { applyRingLight(5); }
void MC_Thread::SetRingLight6() { applyRingLight(6); }
void MC_Thread::SetRingLight7() { applyRingLight(7); }
void MC_Thread::SetRingLight8() { applyRingLight(8); }

void MC_Thread::GetPanPosition()
{
    if (isConnected())
        panPosition = g_driver->getPanPosition();
}

void MC_Thread::GetScanPosition()
{
    if (isConnected())
        scanPosition = g_driver->getScanPosition();
}

void MC_Thread::GetFocusPosition()
{
    if (isConnected())
        focusPosition = g_driver->getFocusPosition();
}

void MC_Thread::GetPanMinDistance()
{
    if (isConnected())
        panMinDistance = g_driver->getPanMinDistance();
}

void MC_Thread::GetScanMinDistance()
{
    if (isConnected())
        scanMinDistance = g_driver->getScanMinDistance();
}

// Updates focusSpeedIndex itself, the value SetFocusSpeedIndex() sends, and may pause between
// attempts.
void MC_Thread::GetFocusSpeedIndex()
{
    if (isConnected())
        readFocusSpeedIndex();
}

void MC_Thread::GetFocusSpeed()
{
    if (isConnected())
        focusSpeed = g_driver->getFocusSpeed(queriedFocusTable);
}

void MC_Thread::GetFocusMinDistance()
{
    if (isConnected())
        focusMinDistance = g_driver->getFocusMinDistance(queriedFocusTable);
}

// Without a connection nothing is asked, and the log shows the last known magnification.
void MC_Thread::GetMotorMagnification()
{
    if (isConnected())
        readMagnification();
    else
        qDebug() << "GetMotorMagnification" << int(magnification.load());
}
