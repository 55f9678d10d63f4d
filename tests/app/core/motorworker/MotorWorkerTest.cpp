// The motor worker over the recording stand-in of the motion controller
// library: where each wrapper's slot runs and what it stores and sends, the
// ring-light groups, completion without a controller, the bounded reads and
// the queued focus table and scan speed.
#include "MotorWorkerFixture.h"
#include "StandinLog.h"

#include <QMutex>

namespace {

using Calls = std::vector<std::string>;

// Guards g_warnings: a message handler runs on the thread that logs, here the GUI thread or the
// worker's.
QMutex g_logLock;
QStringList g_warnings;

// While installed, this replaces Qt's normal output. Messages of other types are discarded.
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    QMutexLocker lock(&g_logLock);
    if (type == QtWarningMsg)
        g_warnings << text;
}

// The stand-in's calls without the connection's own.
Calls deviceCalls()
{
    // Taking the calls also empties the record. A bare deviceCalls() therefore serves to discard
    // what happened so far, such as the reads made while connecting.
    return standin::takeCalls();
}

} // namespace

// Each row runs with the worker's thread blocked. What has happened when the wrapper returns then
// tells whether the slot ran directly on the caller's thread or was queued for the worker.
TEST_F(MotorWorkerTest, EachWrapperRunsItsSlotWhereItShouldAndStoresItsArguments)
{
    // The whole number answers the index queries, the fraction the positions, distances and
    // speeds. The checks after connecting show that these values are read as part of the
    // connection.
    standin::setAnswers(0, 2.5f, "***");
    ASSERT_TRUE(connectWorker(0x0100007Fu, 4001));
    ASSERT_EQ(emitted, QStringList{"connected"});
    EXPECT_TRUE(worker->isConnected());
    EXPECT_EQ(worker->motorHandle, driver.motorHandle) << "the marker is the driver's handle";
    EXPECT_EQ(worker->cameraId, "***");
    EXPECT_EQ(worker->panMinDistance.load(), 2.5f);
    EXPECT_EQ(int(worker->focusSpeedIndex.load()), 0);
    deviceCalls();

    // "sent" is the device call the row must cause and "direct" tells when it happens. "stored"
    // must already hold when the wrapper returns, for queued rows too. A null "signal" means that
    // none is waited for.
    struct Row {
        const char* name;
        std::function<void()> invoke;
        Calls sent;
        bool direct;
        std::function<bool()> stored;
        const char* signal;
    };
    // A local copy of the pointer, because a lambda cannot capture a data member by name.
    MC_Thread* w = worker;
    // The rows share one worker, so their order matters. GetFocusSpeedIndex and
    // GetMotorMagnification must read back HIGH after earlier rows had set LOW, and
    // CloseConnection comes last because the rows before it need the connection. Ring group 3 is
    // stored at index 2, and the axial light goes out on channel 1 although axis 2 is stored.
    const Row rows[] = {
        {"GoHome", [w] { w->invokeGoHome(ZH_MOTOR_SCAN); }, {"goHome(motor, 1)"}, false,
         [w] { return w->homeAxis == ZH_MOTOR_SCAN; }, "sigScanHomeComplete"},
        {"SetPanPosition", [w] { w->invokeSetPanPosition(1.5f, false); }, {"setPanPosition(motor, 1.5)"}, false,
         [w] { return w->panTarget == 1.5f; }, "sigPanMoveComplete"},
        {"SetScanPosition", [w] { w->invokeSetScanPosition(2.25f, false); }, {"setScanPosition(motor, 2.25)"},
         false, [w] { return w->scanTarget == 2.25f; }, "sigScanMoveComplete"},
        {"SetFocusPosition", [w] { w->invokeSetFocusPosition(0.75f); }, {"setFocusPosition(motor, 0.75)"}, false,
         [w] { return w->focusTarget == 0.75f; }, "sigFocusMoveComplete"},
        {"setPanMoveSpeed", [w] { w->invokeSetPanMoveSpeed(3.0f); }, {"setPanMoveSpeed(motor, 3)"}, true,
         [w] { return w->panMoveSpeed == 3.0f; }, nullptr},
        {"setScanMoveSpeed", [w] { w->invokeSetScanMoveSpeed(4.0f); }, {"setScanMoveSpeed(motor, 4)"}, false,
         [w] { return w->scanMoveSpeed == 4.0f; }, nullptr},
        {"SetFocusSpeedIndex", [w] { w->invokeSetFocusSpeedIndex(ZH_FOCUS_SPEED_LOW); },
         {"setFocusSpeedIndex(motor, 2)"}, false, [w] { return w->focusSpeedIndex == ZH_FOCUS_SPEED_LOW; },
         nullptr},
        {"SetMagnificationMirror", [w] { w->invokeSetMagnificationMirror(ZH_MAGNIFICATION_HIGH); },
         {"setMagnificationMirror(motor, 0)"}, false, [w] { return w->magnification == ZH_MAGNIFICATION_HIGH; },
         nullptr},
        {"SetMagnificationMotors", [w] { w->invokeSetMagnificationMotors(ZH_MAGNIFICATION_LOW, true); },
         {"setMagnificationMotors(motor, 1, true)"}, false,
         [w] { return w->magnification == ZH_MAGNIFICATION_LOW && w->relativeMove; }, nullptr},
        {"SetAxialLight", [w] { w->invokeSetAxialLight(ZH_LightAxis2, 40); }, {"setAxialPWM(motor, 1, 40)"}, false,
         [w] { return w->lightAxis == ZH_LightAxis2 && w->axialPower == 40; }, nullptr},
        {"SetRingLight3", [w] { w->invokeSetRingLight(3, 50); }, {"setRingLight(motor, 3, 50)"}, false,
         [w] { return w->ringGroup[2] == 3 && w->ringValue[2] == 50; }, nullptr},
        {"SetRingLight8", [w] { w->invokeSetRingLight(8, 7); }, {"setRingLight(motor, 8, 7)"}, false,
         [w] { return w->ringGroup[7] == 8 && w->ringValue[7] == 7; }, nullptr},
        {"GetPanPosition", [w] { w->invokeGetPanPosition(); }, {"getPanPosition(motor)"}, true,
         [w] { return w->panPosition == 2.5f; }, nullptr},
        {"GetScanPosition", [w] { w->invokeGetScanPosition(); }, {"getScanPosition(motor)"}, true,
         [w] { return w->scanPosition == 2.5f; }, nullptr},
        {"GetFocusPosition", [w] { w->invokeGetFocusPosition(); }, {"getFocusPosition(motor)"}, true,
         [w] { return w->focusPosition == 2.5f; }, nullptr},
        {"GetPanMinDistance", [w] { w->invokeGetPanMinDistance(); }, {"getPanMinDistance(motor)"}, true,
         [w] { return w->panMinDistance == 2.5f; }, nullptr},
        {"GetScanMinDistance", [w] { w->invokeGetScanMinDistance(); }, {"getScanMinDistance(motor)"}, true,
         [w] { return w->scanMinDistance == 2.5f; }, nullptr},
        {"getPanMoveSpeed", [w] { w->invokeGetPanMoveSpeed(); }, {"getPanMoveSpeed(motor)"}, true,
         [w] { return w->panMoveSpeed == 2.5f; }, nullptr},
        {"getScanMoveSpeed", [w] { w->invokeGetScanMoveSpeed(); }, {"getScanMoveSpeed(motor)"}, true,
         [w] { return w->scanMoveSpeed == 2.5f; }, nullptr},
        {"GetFocusSpeedIndex", [w] { w->invokeGetFocusSpeedIndex(); }, {"getFocusSpeedIndex(motor)"}, true,
         [w] { return w->focusSpeedIndex == ZH_FOCUS_SPEED_HIGH; }, nullptr},
        {"GetFocusSpeed", [w] { w->invokeGetFocusSpeed(ZH_FOCUS_SPEED_MEDIUM); }, {"getFocusSpeed(motor, 1)"}, true,
         [w] { return w->focusSpeed == 2.5f && w->queriedFocusTable == ZH_FOCUS_SPEED_MEDIUM; }, nullptr},
        {"GetFocusMinDistance", [w] { w->invokeGetFocusMinDistance(ZH_FOCUS_SPEED_LOW); },
         {"getFocusMinDistance(motor, 2)"}, true,
         [w] { return w->focusMinDistance == 2.5f && w->queriedFocusTable == ZH_FOCUS_SPEED_LOW; }, nullptr},
        {"GetMotorMagnification", [w] { w->invokeGetMotorMagnification(); }, {"getMagnificationMirror(motor)"},
         true, [w] { return w->magnification == ZH_MAGNIFICATION_HIGH; }, nullptr},
        {"CloseConnection", [w] { w->invokeCloseConnection(); }, {"closeConnection(motor)"}, false,
         [w] { return true; }, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        emitted.clear();
        // With the worker's thread held, a queued slot cannot have run when
        // the wrapper returns; a direct one has, on this thread.
        hold();
        row.invoke();
        EXPECT_TRUE(row.stored()) << "stored by the wrapper";
        // A queued slot must not have sent anything yet, so the expected list is empty for it.
        EXPECT_EQ(deviceCalls(), row.direct ? row.sent : Calls{});
        // Must come before drain(), which waits for the worker's thread and would never return
        // while that thread is held.
        release();
        drain();
        if (!row.direct) {
            EXPECT_EQ(deviceCalls(), row.sent);
        }
        // The signal is delivered through the GUI thread's event loop, so it may arrive some time
        // after the device call.
        if (row.signal) {
            EXPECT_TRUE(waitUntil([&] { return emitted.contains(row.signal); }));
        }
    }
    // The last row closed the connection.
    EXPECT_FALSE(worker->isConnected());
}

TEST_F(MotorWorkerTest, RingLightGroupsOutsideOneToEightDoNothing)
{
    standin::setAnswers(0, 0.0f, "***");
    ASSERT_TRUE(connectWorker(0x0100007Fu, 4001));
    deviceCalls();
    // Just below the range, just above it, and negative. Groups are stored at index group - 1, so
    // 0 and 9 would fall outside the eight entries.
    for (int group : {0, 9, -1}) {
        worker->invokeSetRingLight(group, 50);
        drain();
        EXPECT_TRUE(deviceCalls().empty()) << group;
    }
    // The wrapper must refuse the group before it stores anything, so the arrays keep their zeros.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(worker->ringGroup[size_t(i)], 0);
        EXPECT_EQ(worker->ringValue[size_t(i)], 0);
    }
}

// Callers wait for the completion signals, so a move or homing that cannot be carried out must
// still report its end, or they would wait without one.
TEST_F(MotorWorkerTest, WithoutAControllerMovesAndHomingStillReportCompletion)
{
    EXPECT_EQ(worker->panPosition.load(), 0.0f);
    worker->invokeGetPanPosition();
    EXPECT_EQ(worker->panPosition.load(), 0.0f) << "nothing read before a connection";
    worker->invokeSetPanPosition(1.5f, false);
    worker->invokeGoHome(ZH_MOTOR_FOCUS);
    worker->invokeSetScanPosition(2.0f, true); // blocking: completion is posted before it returns
    worker->invokeSetAxialLight(ZH_LightAxis2, 40);
    drain();
    ASSERT_TRUE(waitUntil([this] { return emitted.size() == 3; }));
    // The signals arrive in the order of the requests. Homing the focus axis reports through
    // sigFocusMoveComplete, the same signal a focus move uses.
    EXPECT_EQ(emitted, (QStringList{"sigPanMoveComplete", "sigFocusMoveComplete", "sigScanMoveComplete"}));
    EXPECT_TRUE(deviceCalls().empty()) << "no command without a controller";
    // The target is stored by the wrapper even though no command could be sent.
    EXPECT_EQ(worker->panTarget.load(), 1.5f);
}

// homeAxis is one shared field that each request overwrites. A slot that read it late could home
// the focus axis three times, so each queued call has to carry its own axis.
TEST_F(MotorWorkerTest, HomeRequestsQueuedBackToBackEachHomeTheirAxis)
{
    worker->invokeGoHome(ZH_MOTOR_PAN);
    worker->invokeGoHome(ZH_MOTOR_SCAN);
    worker->invokeGoHome(ZH_MOTOR_FOCUS);
    drain();
    ASSERT_TRUE(waitUntil([this] { return emitted.size() == 3; }));
    EXPECT_EQ(emitted, (QStringList{"sigPanHomeComplete", "sigScanHomeComplete", "sigFocusMoveComplete"}));
}

TEST_F(MotorWorkerTest, ConnectionFailureIsReportedAndLeavesTheWorkerUnconnected)
{
    standin::setOpenFails(true);
    // True here means only that an answer came; connectWorker waits for either outcome. Which one
    // it was is checked in "emitted".
    ASSERT_TRUE(connectWorker(0x0100007Fu, 4001));
    standin::setOpenFails(false);
    EXPECT_EQ(emitted, QStringList{"not connected"});
    EXPECT_FALSE(worker->isConnected());
    EXPECT_EQ(worker->cameraId, "***");
}

// An answer of -1 counts as not ready and is asked for again, up to kReadAttempts times. After
// that the read gives up, logs one warning and keeps the earlier value, on either thread.
TEST_F(MotorWorkerTest, ReadsThatKeepAnsweringMinusOneStopAfterTheBound)
{
    qInstallMessageHandler(collectWarnings);
    // Starts with valid answers of 1, so that there is a known previous value to be kept.
    standin::setAnswers(1, 0.5f, "***");
    ASSERT_TRUE(connectWorker(0x0100007Fu, 4001));
    EXPECT_EQ(int(worker->magnification.load()), 1);
    deviceCalls();

    // The controller answers -1 from now on, on this (GUI) thread...
    standin::setAnswers(-1, 0.5f, "***");
    QElapsedTimer clock;
    clock.start();
    worker->invokeGetMotorMagnification();
    // A bound on time as well, because this read runs on the GUI thread and blocks it meanwhile.
    EXPECT_LT(clock.elapsed(), 5000);
    Calls calls = deviceCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "getMagnificationMirror(motor)"), MC_Thread::kReadAttempts);
    EXPECT_EQ(int(worker->magnification.load()), 1) << "the previous value is kept";
    worker->invokeGetFocusSpeedIndex();
    calls = deviceCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "getFocusSpeedIndex(motor)"), MC_Thread::kReadAttempts);
    EXPECT_EQ(int(worker->focusSpeedIndex.load()), 1);

    // ... and on the worker's, at a new connection.
    emitted.clear();
    // "emitted" had to be emptied first, or the old "connected" would end the wait at once. The
    // new connection still succeeds although the index reads give no value.
    ASSERT_TRUE(connectWorker(0x0100007Fu, 4001));
    EXPECT_EQ(emitted, QStringList{"connected"});
    calls = deviceCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "getMagnificationMirror(motor)"), MC_Thread::kReadAttempts);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "getFocusSpeedIndex(motor)"), MC_Thread::kReadAttempts);
    // Null restores Qt's own handler. It is done before the lock is taken, since collectWarnings
    // locks the same mutex and a warning logged on this thread would then block it for good.
    qInstallMessageHandler(nullptr);
    QMutexLocker lock(&g_logLock);
    // Two per query, one from the direct call and one from the new connection: a warning is logged
    // for each series of attempts, not for each attempt.
    EXPECT_EQ(g_warnings.filter("GetMotorMagnification").size(), 2) << g_warnings.join("\n").toStdString();
    EXPECT_EQ(g_warnings.filter("getFocusSpeedIndex").size(), 2);
}

TEST_F(MotorWorkerTest, AQueuedTableChangeSendsTheTableItWasAskedFor)
{
    standin::setAnswers(0, 1.0f, "***");
    ASSERT_TRUE(connectWorker(0x0100007Fu, 4001));
    deviceCalls();
    // With the thread held, both changes stay queued while the two queries in between run at once
    // on this thread.
    hold();
    worker->invokeSetFocusSpeedIndex(ZH_FOCUS_SPEED_LOW);
    worker->invokeGetFocusSpeed(ZH_FOCUS_SPEED_HIGH);
    worker->invokeGetFocusMinDistance(ZH_FOCUS_SPEED_MEDIUM);
    worker->invokeSetFocusSpeedIndex(ZH_FOCUS_SPEED_HIGH);
    release();
    drain();
    // The queries come first, then the changes in the order they were made. A slot that read
    // focusSpeedIndex when it ran would send 0 twice, as the second request had already
    // overwritten the LOW of the first.
    EXPECT_EQ(deviceCalls(), (Calls{"getFocusSpeed(motor, 0)", "getFocusMinDistance(motor, 1)",
                                    "setFocusSpeedIndex(motor, 2)", "setFocusSpeedIndex(motor, 0)"}));
    EXPECT_EQ(worker->focusSpeedIndex.load(), ZH_FOCUS_SPEED_HIGH);
}

TEST_F(MotorWorkerTest, AQueuedScanSpeedSendsTheSpeedItWasAskedForAfterAQuery)
{
    // The query runs at once on the caller's thread and stores the board's
    // answer while the change still waits for the worker.
    standin::setAnswers(0, 300.0f, "***");
    ASSERT_TRUE(connectWorker(0x0100007Fu, 4001));
    deviceCalls();
    hold();
    worker->invokeSetScanMoveSpeed(1862.0f);
    worker->invokeGetScanMoveSpeed();
    // The query has replaced the requested 1862 with the board's 300, so the shared field no
    // longer holds what the queued change must send.
    EXPECT_EQ(worker->scanMoveSpeed.load(), 300.0f);
    release();
    drain();
    EXPECT_EQ(deviceCalls(), (Calls{"getScanMoveSpeed(motor)", "setScanMoveSpeed(motor, 1862)"}));
    // The slot stores the speed it sent, otherwise the field would stay at the 300 of the query.
    EXPECT_EQ(worker->scanMoveSpeed.load(), 1862.0f);
}

TEST_F(MotorWorkerTest, DestructorClosesTheControllerOnceThroughTheDriver)
{
    standin::setAnswers(0, 0.0f, "***");
    ASSERT_TRUE(connectWorker(0x0100007Fu, 4001));
    // The worker belongs to this thread, so the thread has to end before the worker may be deleted
    // from here.
    thread.quit();
    thread.wait();
    deviceCalls();
    delete worker;
    // TearDown deletes the worker as well; on a null pointer that does nothing.
    worker = nullptr;
    EXPECT_EQ(deviceCalls(), Calls{"closeConnection(motor)"});
    // The handle belongs to the driver and is cleared with the close, so no one else can use or
    // close it again.
    EXPECT_EQ(driver.motorHandle, nullptr);
}
