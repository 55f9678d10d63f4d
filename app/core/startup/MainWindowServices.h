#pragma once
// What the core calls of the main window. The main window (a widget, in a
// layer above the core) implements it; main creates it through
// StartupServices::createMainWindow and keeps it in g_mainWindow.

#include <QString>

class QObject;

class MainWindowServices {
public:
    // main deletes the main window through this pointer.
    virtual ~MainWindowServices() = default;

    // The main window as an object: the context (and thread) of the calls
    // that other threads make into it.
    virtual QObject* qObject() = 0;

    // Shows the start-up launcher: in instrument-client mode non-modally
    // (closed after 10,000 ms); in local mode modally, returning when the
    // launcher's modal run ends.
    virtual void showStartupWin() = 0;
    // The steps after the launcher (adapter, links, devices, engine worker)
    // begin: they run from the event loop while the window paints, and the
    // controls that need them stay off, with the state shown, until they
    // are done (devicesStarted; the motion controller's answer may come
    // later).
    virtual void devicesStarting() = 0;
    virtual void devicesStarted() = 0;
    // Stores and shows the computer's address on the instrument's USB network.
    virtual void setPcAddress(const QString& address) = 0;
    // Instrument-client mode: starts the REST server thread (port 8081).
    virtual void startRestServer() = 0;
    // Local mode: starts the agent tray program when needed and opens its link.
    virtual void startFerrydockLink() = 0;
    // Local mode: shows the camera wait notice and has the motor worker
    // connect the motion controller.
    virtual void connectMicroscope() = 0;
};
