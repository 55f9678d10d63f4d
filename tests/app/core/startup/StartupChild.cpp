// A program start with the recording doubles: runs the start-up sequence on
// its own command line, as the program's main does, and after it has
// returned prints the folders it was given. Started by the start-up tests
// in a working directory and data root of their choice.
//
// ZH_TEST_INSTANCE_KEY   name of the single-instance block (each test its own)
// ZH_TEST_EXIT_STATUS    status with which the event loop ends (default 0)
// ZH_TEST_FATAL_AT_LAUNCHER  when set, a fatal message while the launcher shows

#include "Globals.h"
#include "Startup.h"
#include "StartupDoubles.h"

#include <QtGlobal>

#include <cstdio>

int main(int argc, char** argv)
{
    zh::startup::doubles::RecordingStartupServices services;
    services.exitStatus = qEnvironmentVariableIntValue("ZH_TEST_EXIT_STATUS");
    if (qEnvironmentVariableIsSet("ZH_TEST_FATAL_AT_LAUNCHER"))
        MainWindow::onShowStartupWin = [] { qFatal("launcher failed"); };
    const int status = zh::startup::runMain(argc, argv, services,
                                            qEnvironmentVariable("ZH_TEST_INSTANCE_KEY").toStdString());
    const std::pair<const char*, const QString*> folders[] = {
        {"programDir", &g_programDir}, {"configDir", &g_configDir},
        {"profilesDir", &g_profilesDir}, {"dutsDir", &g_dutsDir},
        {"adaptersDir", &g_adaptersDir}, {"upgradesDir", &g_upgradesDir},
        {"dataRoot", &g_dataRoot}, {"reportsDir", &g_reportsDir},
        {"resultsDir", &g_resultsDir}, {"logsDir", &g_logsDir}, {"cacheDir", &g_cacheDir},
        {"tracesDir", &g_tracesDir}, {"settingsDir", &g_settingsDir}};
    for (const auto& [name, value] : folders)
        std::printf("%s=%s\n", name, value->toLocal8Bit().constData());
    std::printf("ieThreadSet=%d\n", g_ieThread ? 1 : 0);
    std::printf("instrumentClientMode=%d\n", g_instrumentClientMode ? 1 : 0);
    return status;
}
