/*
 * Supplies the start-up sequence with the program's concrete objects: the Qt application, the
 * driver, the database, the threads and the main window. The create methods hand out objects made
 * with new and keep no pointer, so their lifetime is the caller's concern. The adapter search is
 * the one path that can cross threads: its notices are passed back to the GUI thread through
 * showRefusalNotice().
 */
#include "ProgramServices.h"

#include "IE_Thread.h"
#include "MainWindow.h"
#include "MainWindowServices.h"
#include "RavlinAPI.h"
#include "RavlinThread.h"
#include "SerialSwitch.h"
#include "cDatabase.h"
#include "talMessageBox.h"
#include "zhDriver.h"

#include <QApplication>
#include <QThread>

// QApplication rather than the returned base type, because message boxes and the main window are
// widgets. Qt keeps the reference to argc, so argc and argv must stay valid as long as the
// application does.
std::unique_ptr<QCoreApplication> ProgramServices::createApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

void ProgramServices::showRefusalNotice(const QString& title, const QString& text)
{
    // The program's message box without parent, OK closing it, run modally.
    talMessageBox notice;
    QObject::connect(&notice, &talMessageBox::sigAccepted, &notice, &QDialog::close);
    notice.showMessage(title, text, talMessageBox::buttonsOk, false);
    // exec() returns once the box is closed, so the box can live on the stack, and a search
    // waiting in configureCameraAdapter() resumes after that.
    notice.exec();
}

void ProgramServices::findComPorts()
{
    ::findComPorts();
}

QString ProgramServices::configureCameraAdapter()
{
    // The search runs off the GUI thread; its notice is shown there, and
    // the search goes on once the operator has dismissed it.
    setAdapterNoticeHandler([this](const QString& title, const QString& text) {
        QCoreApplication* app = QCoreApplication::instance();
        // A blocking queued call to the caller's own thread would deadlock, so a notice raised on
        // the GUI thread is shown directly.
        if (!app || QThread::currentThread() == app->thread())
            showRefusalNotice(title, text);
        else
            QMetaObject::invokeMethod(
                app, [this, title, text] { showRefusalNotice(title, text); }, Qt::BlockingQueuedConnection);
    });
    return ::configureCameraAdapter();
}

zh::startup::CreatedDriver ProgramServices::createDriver()
{
    auto* driver = new zhDriver;
    return {driver, driver};
}

void ProgramServices::deleteDriver(Microscope* microscope)
{
    // Deleting null does nothing, so a driver that was never made may be passed.
    delete microscope;
}

zh::startup::Created<cDatabase> ProgramServices::createDatabase()
{
    auto* database = new cDatabase;
    return {database, database};
}

zh::startup::Created<RavlinAPI> ProgramServices::createRavlinAPI()
{
    auto* api = new RavlinAPI(nullptr);
    return {api, api};
}

zh::startup::Created<RavlinThread> ProgramServices::createRavlinThread(bool verbose)
{
    // The main window gives it the settings window's instrument address.
    auto* client = new RavlinThread(verbose);
    return {client, client};
}

void ProgramServices::invokeDateTime(RavlinThread* worker)
{
    if (worker)
        worker->invokeDateTime();
}

MainWindowServices* ProgramServices::createMainWindow()
{
    return new MainWindow;
}

zh::startup::Created<IE_Thread> ProgramServices::createIEThread()
{
    auto* worker = new IE_Thread;
    return {worker, worker};
}

void ProgramServices::abandonIEThread(IE_Thread* worker)
{
    // The worker must not be null here, whereas invokeDateTime() accepts null.
    worker->abandon();
}
