#pragma once
// Recording doubles of the objects that main creates, under the names of the
// real classes. This library is linked only into start-up tests, never with
// the real classes. Every call and deletion is appended to the call log and
// also logged ("call ..."), so that it stands in the trace file in order with
// the start-up's own lines.

#include "MainWindowServices.h"
#include "StartupServices.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace zh::startup::doubles {

constexpr int kSlowStepMs = 300;

void record(const QString& call);
QStringList calls();
void clearCalls();

} // namespace zh::startup::doubles

class Microscope {
public:
    virtual ~Microscope();
};

class zhDriver : public Microscope {
public:
    zhDriver();
    ~zhDriver() override;
};

class cDatabase : public QObject {
    Q_OBJECT
public:
    cDatabase();
    ~cDatabase() override;
};

class RavlinAPI : public QObject {
    Q_OBJECT
public:
    RavlinAPI();
    ~RavlinAPI() override;
};

class RavlinThread : public QObject {
    Q_OBJECT
public:
    explicit RavlinThread(bool verbose);
    ~RavlinThread() override;
    void invokeDateTime();
    const bool verbose;
};

class IE_Thread : public QObject {
    Q_OBJECT
public:
    IE_Thread();
    ~IE_Thread() override;
};

class MainWindow : public QObject, public MainWindowServices {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;
    QObject* qObject() override { return this; }
    void showStartupWin() override;
    void setPcAddress(const QString& address) override;
    void startRestServer() override;
    void startFerrydockLink() override;
    void connectMicroscope() override;
    void devicesStarting() override;
    // Ends the event loop with exitStatus (the operator leaves once the
    // program is up).
    void devicesStarted() override;

    static int exitStatus;
    // Run inside showStartupWin, after it was recorded (the launcher is where
    // an operator would act).
    static std::function<void()> onShowStartupWin;
};

namespace zh::startup::doubles {

// Services that make the doubles above. The application is a QGuiApplication,
// so that the toolkit's own options are taken from the command line; its
// event loop ends with exitStatus once the devices have started. The
// adapter set-up and the engine worker's construction each take a while
// (kSlowStepMs) and record whether they ran on the GUI thread and whether
// that thread went on processing its events meanwhile.
class RecordingStartupServices : public StartupServices {
public:
    int exitStatus = 0;

    std::unique_ptr<QCoreApplication> createApplication(int& argc, char** argv) override;
    void showRefusalNotice(const QString& title, const QString& text) override;
    void findComPorts() override;
    QString configureCameraAdapter() override;
    CreatedDriver createDriver() override;
    void deleteDriver(Microscope* microscope) override;
    Created<cDatabase> createDatabase() override;
    Created<RavlinAPI> createRavlinAPI() override;
    Created<RavlinThread> createRavlinThread(bool verbose) override;
    void invokeDateTime(RavlinThread* worker) override;
    MainWindowServices* createMainWindow() override;
    Created<IE_Thread> createIEThread() override;
    void abandonIEThread(IE_Thread* worker) override;
};

} // namespace zh::startup::doubles
