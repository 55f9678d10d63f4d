#pragma once
// Process-wide defaults of the program: folders, fonts, colours, version,
// defect names, the operating mode and the few long-lived objects.
// The values are fixed before main runs; the object pointers and the mode
// flag are written only by main during start-up and read without locking.

#include <QFile>
#include <QFont>
#include <QString>
#include <QStringList>

class zhDriver;
class Microscope;
class cDatabase;
class RavlinAPI;
class RavlinThread;
class MainWindowServices;
class IE_Thread;

// Defect names, indexed by the engine's particle type and scratch polarity
// codes; exactly 10 entries each, so that code 9 (not set) names "Unknown".
extern const QStringList g_particleTypeNames;
extern const QStringList g_scratchPolarityNames;

extern const QString g_softwareVersion;
extern const QString g_platformUserDir;
extern const QString g_platformConfigDir;

// Program folder (the working directory at start, no trailing slash) and the
// folders of the installation below it.
extern const QString g_programDir;
extern const QString g_configDir;
extern const QString g_profilesDir;
extern const QString g_dutsDir;
extern const QString g_adaptersDir;
extern const QString g_upgradesDir;

// Data root (ends in "/") and the data folders below it.
extern const QString g_dataRoot;
extern const QString g_reportsDir;
extern const QString g_resultsDir;
extern const QString g_logsDir;
extern const QString g_cacheDir;
extern const QString g_tracesDir;
extern const QString g_settingsDir;

extern const QFont g_font10;
extern const QFont g_font12;
extern const QFont g_font14;
extern const QFont g_font18;
extern const QFont g_font24;

extern const QString g_colorBackground;
extern const QString g_colorPanel;
extern const QString g_colorGrey;
extern const QString g_colorAccent;

extern QFile g_traceFile;

extern bool g_instrumentClientMode;
extern zhDriver* g_driver;
extern Microscope* g_microscope;
extern cDatabase* g_database;
extern RavlinAPI* g_ravlinAPI;
extern RavlinThread* g_ravlinThread;
// The main window, seen through what the core calls of it (the main window
// layer sits above the core).
extern MainWindowServices* g_mainWindow;
extern IE_Thread* g_ieThread;
