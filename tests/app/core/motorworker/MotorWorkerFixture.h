#pragma once
// The motor worker on its own thread with the global driver, and the GUI
// thread's event delivery while a test waits.

#include "../WorkerTestSupport.h"
#include "Globals.h"
#include "MC_Thread.h"
#include "zhDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

class MotorWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_driver = &driver;
        g_microscope = &driver;
        worker = new MC_Thread;
        worker->moveToThread(&thread);
        thread.start();
        QObject::connect(worker, &MC_Thread::sigPanMoveComplete, &app, [this] { emitted << "sigPanMoveComplete"; });
        QObject::connect(worker, &MC_Thread::sigPanHomeComplete, &app, [this] { emitted << "sigPanHomeComplete"; });
        QObject::connect(worker, &MC_Thread::sigScanMoveComplete, &app, [this] { emitted << "sigScanMoveComplete"; });
        QObject::connect(worker, &MC_Thread::sigScanHomeComplete, &app, [this] { emitted << "sigScanHomeComplete"; });
        QObject::connect(worker, &MC_Thread::sigFocusMoveComplete, &app,
                         [this] { emitted << "sigFocusMoveComplete"; });
        QObject::connect(worker, &MC_Thread::sigMotorConnected, &app,
                         [this](bool on) { emitted << (on ? "connected" : "not connected"); });
    }

    void TearDown() override
    {
        thread.quit();
        thread.wait();
        delete worker;
        g_driver = nullptr;
        g_microscope = nullptr;
    }

    // Waits until the worker's thread has run everything queued so far.
    void drain()
    {
        QMetaObject::invokeMethod(worker, [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
    }

    // Holds the worker's thread until release().
    void hold()
    {
        QMetaObject::invokeMethod(worker, [this] { gate.acquire(); }, Qt::QueuedConnection);
    }
    void release() { gate.release(); }

    bool connectWorker(uint32_t address, uint32_t port)
    {
        worker->invokeInitializeMotor(address, port);
        return waitUntil([this] { return emitted.contains("connected") || emitted.contains("not connected"); },
                         30000);
    }

    TestApplication application;
    QCoreApplication& app = application.app;
    zhDriver driver;
    QThread thread;
    MC_Thread* worker = nullptr;
    QSemaphore gate;
    // The worker's signals as the GUI thread received them.
    QStringList emitted;
};
