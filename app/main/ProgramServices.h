/*
 * Implements the start-up interface without data members of its own, so what one call creates must
 * be passed back in by the caller for a later one, as with deleteDriver(), invokeDateTime() and
 * abandonIEThread(). main() keeps the single instance on its stack for the whole of runMain().
 */
#pragma once
// The objects of the program's start-up, for the start-up sequence of the
// core.

#include "StartupServices.h"

class ProgramServices : public zh::startup::StartupServices {
public:
    std::unique_ptr<QCoreApplication> createApplication(int& argc, char** argv) override;
    void showRefusalNotice(const QString& title, const QString& text) override;
    void findComPorts() override;
    QString configureCameraAdapter() override;
    zh::startup::CreatedDriver createDriver() override;
    void deleteDriver(Microscope* microscope) override;
    zh::startup::Created<cDatabase> createDatabase() override;
    zh::startup::Created<RavlinAPI> createRavlinAPI() override;
    zh::startup::Created<RavlinThread> createRavlinThread(bool verbose) override;
    void invokeDateTime(RavlinThread* worker) override;
    MainWindowServices* createMainWindow() override;
    zh::startup::Created<IE_Thread> createIEThread() override;
    void abandonIEThread(IE_Thread* worker) override;
};
