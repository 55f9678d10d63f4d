/*
 * Holds the process-wide constants (defect names, folders, fonts, colours) and the start-up state
 * of the shared objects. The folders grow from three roots: the platform root, the working
 * directory and the data root. The object pointers start as null and the mode flag as false, so
 * code that runs before main has set a pointer must not follow it.
 */
#include "Globals.h"

#include "DataRoot.h"

#include <QDir>

// The definitions below are initialised in the order in which they stand:
// every path is built from a value defined above it.

const QStringList g_particleTypeNames = {
    "Dirt", "Chip", "Residue", "Artifact", "", "", "", "", "", "Unknown"};
// The position is the code: 2 names "Artifact" here but "Residue" in the list above, so a code
// must be looked up in its own list. Codes 3 to 8 give an empty text.
const QStringList g_scratchPolarityNames = {
    "Light", "Dark", "Artifact", "", "", "", "", "", "", "Unknown"};

const QString g_softwareVersion = "1.3.3";
const QString g_platformUserDir = QString::fromStdString(zh::platform::platformRoot())
                                  + "/morvane/storage/user/User/GlintraxAPEX/";
const QString g_platformConfigDir =
    QString::fromStdString(zh::platform::platformRoot()) + "/morvane/storage/config/";

// Taken once, so a later change of the working directory does not move the folders built from it.
const QString g_programDir = QDir::currentPath();
const QString g_configDir = g_programDir + "/config/";
const QString g_profilesDir = g_programDir + "/profiles/";
const QString g_dutsDir = g_programDir + "/duts/";
const QString g_adaptersDir = g_programDir + "/adapters/";
const QString g_upgradesDir = g_programDir + "/upgrades/";

// Ends in "/", so the names appended below start without one, unlike those appended to
// g_programDir.
const QString g_dataRoot = QString::fromStdString(zh::platform::dataRoot());
const QString g_reportsDir = g_dataRoot + "reports/";
const QString g_resultsDir = g_dataRoot + "results/";
const QString g_logsDir = g_dataRoot + "logs/";
const QString g_cacheDir = g_dataRoot + "cache/";
const QString g_tracesDir = g_dataRoot + "traces/";
const QString g_settingsDir = g_dataRoot + "settings/";

const QFont g_font10("Arial", 10);
const QFont g_font12("Arial", 12);
const QFont g_font14("Arial", 14);
const QFont g_font18("Arial", 18);
const QFont g_font24("Arial", 24);

const QString g_colorBackground = "#242424";
const QString g_colorPanel = "#424242";
const QString g_colorGrey = "#8C8C8C";
const QString g_colorAccent = "#491e88";

QFile g_traceFile;

bool g_instrumentClientMode = false;
zhDriver* g_driver = nullptr;
Microscope* g_microscope = nullptr;
cDatabase* g_database = nullptr;
RavlinAPI* g_ravlinAPI = nullptr;
RavlinThread* g_ravlinThread = nullptr;
MainWindowServices* g_mainWindow = nullptr;
IE_Thread* g_ieThread = nullptr;
