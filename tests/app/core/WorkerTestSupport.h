#pragma once
// Shared by the worker tests: the application object of a test process and
// a wait that keeps delivering the GUI thread's events.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

struct TestApplication {
    int argc = 1;
    char name[8] = "test";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
};

// Delivers the GUI thread's events until done holds (false after ms).
inline bool waitUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
