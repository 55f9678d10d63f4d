// What the Qt-based simulator programs share: running the event loop until
// SIGINT or SIGTERM.
#pragma once
#include "SimProgram.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <thread>

namespace zh::sim {

// Runs app's event loop until one of the signals arrives (the signals were
// blocked by termination before any thread started).
inline int execUntilTerminated(QCoreApplication& app, const TerminationSignals& termination)
{
    std::thread waiter([&] {
        termination.wait();
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    const int rc = app.exec();
    waiter.detach();
    return rc;
}

} // namespace zh::sim
