#pragma once
// The objects and calls that the start-up sequence reaches outside its own
// module, as factories. The program implements them with the real classes
// (app/main); the tests with recording doubles. The sequence itself only
// decides when each is called and keeps the pointers in the globals.

#include <QString>

#include <memory>

class QCoreApplication;
class QObject;
class MainWindowServices;
class zhDriver;
class Microscope;
class cDatabase;
class RavlinAPI;
class RavlinThread;
class IE_Thread;

namespace zh::startup {

// An object made by a factory: the pointer kept in its global, and the same
// object as a QObject, so that the sequence can move it to its thread and
// delete it without knowing its class. Both null when nothing was made.
template <class T>
struct Created {
    T* pointer = nullptr;
    QObject* object = nullptr;
};

// The driver: one object seen as zhDriver (g_driver) and as Microscope
// (g_microscope).
struct CreatedDriver {
    zhDriver* driver = nullptr;
    Microscope* microscope = nullptr;
};

class StartupServices {
public:
    virtual ~StartupServices() = default;

    // The application object from the command line; it removes the toolkit's
    // own options from argc and argv. Must outlive everything created below.
    virtual std::unique_ptr<QCoreApplication> createApplication(int& argc, char** argv) = 0;

    // A second instance is refused: shows the notice (title, text, the single
    // OK button, not busy) modally, without parent, and returns when it is
    // dismissed.
    virtual void showRefusalNotice(const QString& title, const QString& text) = 0;

    // Sends the serial switch command ("findComPorts"); the result is not used.
    virtual void findComPorts() = 0;
    // Gives the camera network adapter its static address for the mode
    // ("configureCameraAdapter") and returns the computer's address. Runs on
    // a thread of its own (its search waits between tries); a notice it
    // shows is shown on the GUI thread.
    virtual QString configureCameraAdapter() = 0;

    virtual CreatedDriver createDriver() = 0;
    // Deletes the driver through its Microscope base (closes open handles).
    virtual void deleteDriver(Microscope* microscope) = 0;

    virtual Created<cDatabase> createDatabase() = 0;
    // Without parent; never deleted.
    virtual Created<RavlinAPI> createRavlinAPI() = 0;
    // The companion-instrument worker; verbose logs its requests.
    virtual Created<RavlinThread> createRavlinThread(bool verbose) = 0;
    // RavlinThread::invokeDateTime: posts the date and time to the instrument.
    virtual void invokeDateTime(RavlinThread* worker) = 0;
    // Without parent; deleted through MainWindowServices.
    virtual MainWindowServices* createMainWindow() = 0;
    // The image-engine worker (its constructor opens the analyser). Called
    // on a thread of its own; the caller moves the worker to its thread.
    virtual Created<IE_Thread> createIEThread() = 0;
    // At exit, while main waits for the worker's thread (called repeatedly):
    // the worker frees its records instead of handing them over and the
    // running engine call is cancelled.
    virtual void abandonIEThread(IE_Thread* worker) = 0;
};

} // namespace zh::startup
