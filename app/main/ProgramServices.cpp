#include "ProgramServices.h"

#include "IE_Thread.h"
#include "MainWindowServices.h"
#include "zhDriver.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

namespace {

// Stand-in for MainWindow (to be replaced by the main window): an empty
// window with the program's title, shown at once in place of the launcher.
class StandInMainWindow : public QMainWindow, public MainWindowServices {
public:
    StandInMainWindow() { setWindowTitle("GlintraxAPEX"); }
    QObject* qObject() override { return this; }
    void showStartupWin() override { showMaximized(); }
    void setPcAddress(const QString& address) override { pcAddress_ = address; }
    void startRestServer() override {}
    void startFerrydockLink() override {}
    void connectMicroscope() override {}

private:
    QString pcAddress_;
};

} // namespace

std::unique_ptr<QCoreApplication> ProgramServices::createApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

void ProgramServices::showRefusalNotice(const QString& title, const QString& text)
{
    // Stand-in for talMessageBox (to be replaced by it): the same title, text
    // and single OK button, modal, without parent.
    QMessageBox notice(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    notice.exec();
}

void ProgramServices::findComPorts()
{
    // Stand-in for the serial switch command (to be replaced): no switch is sent.
}

QString ProgramServices::configureCameraAdapter()
{
    // Stand-in for the camera network adapter set-up (to be replaced): no
    // adapter is configured, so there is no address to show.
    return {};
}

zh::startup::CreatedDriver ProgramServices::createDriver()
{
    auto* driver = new zhDriver;
    return {driver, driver};
}

void ProgramServices::deleteDriver(Microscope* microscope)
{
    delete microscope;
}

zh::startup::Created<cDatabase> ProgramServices::createDatabase()
{
    // Stand-in for cDatabase (to be replaced): no database object yet.
    return {};
}

zh::startup::Created<RavlinAPI> ProgramServices::createRavlinAPI()
{
    // Stand-in for RavlinAPI (to be replaced): no API object yet.
    return {};
}

zh::startup::Created<RavlinThread> ProgramServices::createRavlinThread(bool verbose)
{
    // Stand-in for RavlinThread (to be replaced): no worker yet; its thread
    // still runs, empty.
    Q_UNUSED(verbose);
    return {};
}

void ProgramServices::invokeDateTime(RavlinThread* worker)
{
    // Stand-in (to be replaced by worker->invokeDateTime()): there is no worker.
    Q_UNUSED(worker);
}

MainWindowServices* ProgramServices::createMainWindow()
{
    return new StandInMainWindow;
}

zh::startup::Created<IE_Thread> ProgramServices::createIEThread()
{
    auto* worker = new IE_Thread;
    return {worker, worker};
}

void ProgramServices::abandonIEThread(IE_Thread* worker)
{
    worker->abandon();
}
