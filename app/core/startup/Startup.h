#pragma once
// The program's start-up and shutdown: the steps of main, in their order,
// over the factories of StartupServices.

#include "SingleInstanceGuard.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class QThread;
class QTranslator;

namespace zh::startup {

class StartupServices;

// The name of the program in the refusal notice and its title.
inline constexpr const char* kProgramTitle = "GlintraxAPEX";

// The operating mode from the arguments left after the toolkit's own options
// (program name first): local mode (false) with exactly one argument, or when
// the first argument is exactly "ZH"; instrument-client mode (true) otherwise,
// also with no argument.
bool isInstrumentClientMode(const QStringList& arguments);

// Creates the data root and its folders reports, results, logs, cache,
// traces and settings with all missing parents; a folder that cannot be made
// is passed over.
void createDataFolders();

// Loads the translation named by "<programDir>/languages/.language.txt" (its
// whole content, unchanged) from the languages folder and installs it in the
// application; "mainwindow_en" or a missing file leave the program
// untranslated, a name that does not load is logged. True when installed.
bool loadTranslation(QTranslator& translator, const QString& programDir);

// The debug switch: on when the first byte of "<tracesDir>debug.txt", read as
// a decimal number, is 1. Off when the file is missing or empty.
bool readDebugSwitch(const QString& tracesDir);

// Ends a worker thread at exit whose work may wait for the GUI thread: asks
// the thread to quit, calls abandon (again every few milliseconds) and keeps
// delivering the GUI thread's posted events until the thread has ended.
void stopWorkerThread(QThread& thread, const std::function<void()>& abandon);

// main: prepares the folders and the trace log, creates the application,
// fixes the mode, refuses a second instance (status 0), creates the global
// objects and worker threads, runs the event loop and tears everything down.
// Returns the event loop's status. instanceKey names the single-instance block.
int runMain(int& argc, char** argv, StartupServices& services,
            const std::string& instanceKey = zh::platform::kSingleInstanceKey);

} // namespace zh::startup
