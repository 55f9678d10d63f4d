#pragma once
// The engine worker on its own thread, against the recording main window on
// the test's (GUI) thread and the driver over whatever engine the test's
// RUNPATH finds.

#include "../WorkerTestSupport.h"
#include "Globals.h"
#include "IE_Thread.h"
#include "RecordingMainWindow.h"
#include "Startup.h"
#include "zhDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>

// Texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(", ").toStdString() << ']';
}

class EngineWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_driver = &driver;
        g_mainWindow = &window;
        worker = new IE_Thread;
        worker->moveToThread(&thread);
        thread.start();
    }

    void TearDown() override
    {
        stopWorker();
        delete worker;
        g_mainWindow = nullptr;
        g_driver = nullptr;
    }

    // As main ends the worker at exit.
    void stopWorker()
    {
        if (thread.isRunning())
            zh::startup::stopWorkerThread(thread, [this] { worker->abandon(); });
    }

    // Asks for an analysis and waits until it has ended.
    bool analyse(ZH_FiberType type, ZH_MotorMagnification mag)
    {
        worker->invokeAnalyzeImage(type, mag);
        return waitUntil([this] { return window.log.contains("timer") || window.log.contains("complete false"); });
    }

    // A grey picture with a different value in every row and column.
    static QImage picture(int width, int height, int seed = 0)
    {
        QImage image(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.scanLine(y)[x] = uint8_t((x * 7 + y * 13 + seed) & 0xff);
        return image;
    }

    TestApplication application;
    QCoreApplication& app = application.app;
    RecordingMainWindow window;
    zhDriver driver;
    QThread thread;
    IE_Thread* worker = nullptr;
};
