// Whole program starts with the recording doubles, each in a process of its
// own (startup_child) with a working directory and data root of the test's.

#include "SingleInstanceGuard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Qt fills in file, line and function only with QT_MESSAGELOGCONTEXT on, as it is by default in
// debug builds. The pattern wants the empty form "(:0, )", so a child built with locations would
// not match.
const QRegularExpression kTraceLine(
    R"(^(Debug|Info|Warning|Critical|Fatal): \d\d:\d\d:\d\d:\d\d\d .* \(:0, \)$)");

// The initial values are those of a failed run: a child that had to be killed keeps -1 and
// CrashExit, so a test that asks for a normal exit fails on it.
struct ChildRun {
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QMap<QString, QString> printed; // name=value lines of the child
    QStringList traceFiles;
    QStringList trace;              // lines of the one trace file
    QStringList calls;              // the doubles' "call ..." lines, in order

    // The trace lines that hold one of the words, in order.
    QStringList linesWith(const QStringList& words) const
    {
        QStringList out;
        for (const QString& line : trace)
            for (const QString& w : words)
                if (line.contains(w)) {
                    // Leaving the inner loop at the first hit keeps a line that holds two of the
                    // words from being listed twice.
                    out << line;
                    break;
                }
        return out;
    }
};

// The two slow steps after the launcher: each ran off the GUI thread, which
// went on processing its events (painting the window) meanwhile.
const QString kAdapterStep = "configureCameraAdapter off the GUI thread, events processed meanwhile";
// The text has to equal, word for word, what the IE_Thread double puts together from its own
// prefix and the result of slowStep().
const QString kEngineWorkerStep = "IE_Thread (main window set) off the GUI thread, events processed meanwhile";

// The calls of both modes up to the camera network adapter.
const QStringList kCommonStart = {
    "createApplication",
    "findComPorts",
    "zhDriver",
    "cDatabase (driver set)",
    "RavlinAPI (database set)",
    "RavlinThread verbose=0 (api set)",
    "MainWindow (worker set)",
    "showStartupWin (g_mainWindow)",
    "devicesStarting",
    kAdapterStep,
};

// Gives each test a fresh program folder and data root side by side, so a file written below the
// wrong one is noticed. A test may place files with writeFile() first, then calls start() and
// checks the ChildRun it returns.
class StartupRun : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString programDir; // the child's working directory
    QString dataRoot;
    QString instanceKey;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        programDir = tmp.path() + "/program";
        // The trailing slash is needed because folder names are appended directly, as in dataRoot
        // + "traces". Only the program folder is made here; the data root is left for the child to
        // create.
        dataRoot = tmp.path() + "/data/";
        ASSERT_TRUE(QDir().mkpath(programDir));
        // The process id keeps test processes that run at the same time from refusing each other's
        // children. Tests within one process share the key, which is why TearDown() clears up
        // after each of them.
        instanceKey = QString("zh-startup-test-%1").arg(QCoreApplication::applicationPid());
    }

    void TearDown() override
    {
        // A run that crashed left its block behind; a later run reuses it.
        zh::platform::SingleInstanceGuard cleanup(instanceKey.toStdString());
        cleanup.create();
    }

    void writeFile(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // Blocks until the child has ended and then gathers its results from three places: the exit
    // state from the process, the name=value lines from standard output, and the calls from the
    // trace file below the data root.
    ChildRun start(const QStringList& arguments, const QStringList& extraEnv = {})
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZH_DATA_ROOT", dataRoot);
        env.insert("ZH_TEST_INSTANCE_KEY", instanceKey);
        // The offscreen platform lets the child create its QGuiApplication on a machine without a
        // display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Each entry is split at its first "=" only, so a value may hold further "=" signs. These
        // entries go in last and can replace the ones above.
        for (const QString& kv : extraEnv)
            env.insert(kv.section('=', 0, 0), kv.section('=', 1));
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(programDir);
        // With separate channels, text on standard error cannot get into the lines parsed as
        // name=value.
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(STARTUP_CHILD, arguments);
        ChildRun run;
        if (!child.waitForFinished(60000)) {
            child.kill();
            // The second wait lets the killed process end before its QProcess is destroyed. The
            // failure is added without a fatal assertion because those cannot be used in a
            // function that returns a value.
            child.waitForFinished();
            ADD_FAILURE() << "start-up child did not end";
            return run;
        }
        run.exitCode = child.exitCode();
        run.exitStatus = child.exitStatus();
        for (const QString& line : QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n'))
            if (line.contains('='))
                run.printed[line.section('=', 0, 0)] = line.section('=', 1);
        const QDir traces(dataRoot + "traces");
        for (const QString& name : traces.entryList({"trace_*.txt"}, QDir::Files))
            run.traceFiles << traces.filePath(name);
        // With no trace file, or more than one, trace and calls stay empty;
        // expectWellFormedTrace() then reports the names it found.
        if (run.traceFiles.size() == 1) {
            QFile f(run.traceFiles.first());
            if (f.open(QIODevice::ReadOnly))
                run.trace = QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
        }
        for (const QString& line : run.trace) {
            // From "Info: 09:05:03:042 call findComPorts (:0, )" the cut six characters after the
            // match leaves "findComPorts (:0, )", and dropping the location leaves "findComPorts".
            const int at = line.indexOf(" call ");
            if (at >= 0)
                run.calls << line.mid(at + 6).section(" (:0, )", 0, 0);
        }
        return run;
    }

    void expectWellFormedTrace(const ChildRun& run)
    {
        ASSERT_EQ(run.traceFiles.size(), 1) << run.traceFiles.join(", ").toStdString();
        // The fourteen digits are the start time from year to second. A name with a "_2" suffix
        // does not match, because these runs expect no earlier file of the same second.
        EXPECT_TRUE(QRegularExpression(R"(/traces/+trace_\d{14}\.txt$)")
                        .match(run.traceFiles.first()).hasMatch())
            << run.traceFiles.first().toStdString();
        ASSERT_FALSE(run.trace.isEmpty());
        for (const QString& line : run.trace)
            EXPECT_TRUE(kTraceLine.match(line).hasMatch()) << line.toStdString();
    }

    // A run that ended by its event loop's status, with its data folders and
    // one well-formed trace file.
    void expectCompleteRun(const ChildRun& run, int status)
    {
        ASSERT_EQ(run.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, status);
        expectDataFolders();
        expectWellFormedTrace(run);
    }

    void expectDataFolders()
    {
        // The empty name checks the data root itself.
        for (const char* sub : {"", "reports", "results", "logs", "cache", "traces", "settings"})
            EXPECT_TRUE(QFileInfo(dataRoot + sub).isDir()) << sub;
    }
};

TEST_F(StartupRun, LocalModeCreatesObjectsAndTearsThemDownInOrder)
{
    // "-platform offscreen" is the toolkit's: what remains is "ZH b", local mode.
    const ChildRun run = start({"-platform", "offscreen", "ZH", "b"}, {"ZH_TEST_EXIT_STATUS=3"});
    // The 3 comes from the environment, goes through the services into MainWindow::exitStatus,
    // ends the event loop and has to come out as the exit code of the process.
    expectCompleteRun(run, 3);
    // Comparing the whole list fixes the order and also rules out any further recorded call. The
    // engine worker is recorded at the end of its slow construction, so its place shows that
    // "devicesStarted" waited for it.
    const QStringList expected = kCommonStart + QStringList{
        "setPcAddress 127.0.0.2",
        "startFerrydockLink",
        "connectMicroscope",
        kEngineWorkerStep,
        "devicesStarted",
        "~cDatabase",
        "~RavlinThread on a finished thread",
        "abandonIEThread",
        "~IE_Thread on a finished thread",
        "~MainWindow",
        "deleteDriver through g_microscope",
        "~zhDriver",
    };
    EXPECT_EQ(run.calls, expected) << run.calls.join("\n").toStdString();
    // The log lines of the exit stand between the deletions.
    const QStringList exitLines = run.linesWith({"~IE_Thread", "about to delete mainWin",
                                                 "~MainWindow", "~zhDriver", "exiting ret"});
    // The size has to be checked first because the indexing below does not check its range. Index
    // 1 is the line before the window's deletion and index 4 the last line of the exit.
    ASSERT_EQ(exitLines.size(), 5);
    EXPECT_TRUE(exitLines[1].contains(" about to delete mainWin "));
    EXPECT_TRUE(exitLines[4].contains(" exiting ret = 3 ")) << exitLines[4].toStdString();
    // The search is case-sensitive and wants blanks on both sides, so the level "Debug:" at the
    // start of other lines is not counted.
    EXPECT_EQ(run.linesWith({" debug "}).size(), 1);
    // value(0) gives an empty string when nothing matched, so the test fails here instead of
    // reading past the end of the list.
    EXPECT_TRUE(run.linesWith({" debug "}).value(0).startsWith("Debug: "));
    EXPECT_TRUE(run.linesWith({" debug "}).value(0).contains(" debug false "));
    EXPECT_EQ(run.printed.value("instrumentClientMode"), "0");
    EXPECT_EQ(run.printed.value("ieThreadSet"), "1");
}

TEST_F(StartupRun, InstrumentClientModeStartsTheRestServerAndNoEngineWorker)
{
    // Once the toolkit has taken its two arguments only the program name is left, which selects
    // instrument client mode.
    const ChildRun run = start({"-platform", "offscreen"});
    expectCompleteRun(run, 0);
    // The abandonIEThread double records nothing for a null worker, so this list does not tell
    // whether the sequence calls it in this mode.
    const QStringList expected = kCommonStart + QStringList{
        "setPcAddress 127.0.0.3",
        "startRestServer",
        "invokeDateTime on a running thread",
        "devicesStarted",
        "~cDatabase",
        "~RavlinThread on a finished thread",
        "~MainWindow",
        "deleteDriver through g_microscope",
        "~zhDriver",
    };
    EXPECT_EQ(run.calls, expected) << run.calls.join("\n").toStdString();
    // The first section cuts off the location, the second drops the level and the time, leaving
    // the message alone.
    EXPECT_EQ(run.linesWith({"exiting ret"}).value(0).section(" (", 0, 0).section(' ', 2),
              "exiting ret = 0");
    EXPECT_EQ(run.printed.value("instrumentClientMode"), "1");
    EXPECT_EQ(run.printed.value("ieThreadSet"), "0");
}

TEST_F(StartupRun, ProgramFolderIsTheWorkingDirectoryAndDataStaysUnderTheDataRoot)
{
    // The child starts in its own folder, not the test's; its languages folder
    // names a translation that is not there, and the debug switch is on.
    writeFile(programDir + "/languages/.language.txt", "xx_none");
    // This creates the traces folder before the child runs, so the child must accept a folder that
    // is already there. "debug.txt" does not match trace_*.txt and is not counted as a trace.
    writeFile(dataRoot + "traces/debug.txt", "1");
    const ChildRun run = start({"only-one-argument"});
    expectCompleteRun(run, 0);
    // The temporary folder may be reached through a symbolic link, while the child reports its
    // working directory resolved.
    const QString cwd = QFileInfo(programDir).canonicalFilePath();
    // If the two folders were the same, the checks below could not tell the child's folder from
    // the test's own.
    ASSERT_NE(cwd, QDir::currentPath());
    EXPECT_EQ(run.printed.value("programDir"), cwd);
    for (const char* name : {"config", "profiles", "duts", "adapters", "upgrades"})
        EXPECT_EQ(run.printed.value(QString(name) + "Dir"), cwd + "/" + name + "/") << name;
    EXPECT_EQ(run.printed.value("dataRoot"), dataRoot);
    for (const char* name : {"reports", "results", "logs", "cache", "traces", "settings"})
        EXPECT_EQ(run.printed.value(QString(name) + "Dir"), dataRoot + name + "/") << name;
    EXPECT_EQ(run.linesWith({"language file"}).size(), 1);
    EXPECT_TRUE(run.linesWith({"language file"}).value(0).contains(
        " Could not load xx_none language file "));
    EXPECT_TRUE(run.linesWith({" debug "}).value(0).contains(" debug true "));
    // The switch read from the file has to reach the worker's constructor, which records it as 1.
    EXPECT_TRUE(run.calls.contains("RavlinThread verbose=1 (api set)"));
    EXPECT_EQ(run.printed.value("instrumentClientMode"), "0");
}

TEST_F(StartupRun, SecondInstanceIsRefusedBeforeAnyDeviceCall)
{
    // The guard lives until the end of the test, so the block belongs to a living process for the
    // child's whole run.
    zh::platform::SingleInstanceGuard first(instanceKey.toStdString());
    ASSERT_TRUE(first.create());
    const ChildRun run = start({"ZH", "x"}, {"ZH_TEST_EXIT_STATUS=5"});
    ASSERT_EQ(run.exitStatus, QProcess::NormalExit);
    // The child was told to end its event loop with 5; the 0 shows that it returned without
    // running it.
    EXPECT_EQ(run.exitCode, 0);
    expectWellFormedTrace(run);
    // record() writes a line break as a backslash and an "n" so that each call stays on one trace
    // line, hence the doubled backslash here.
    EXPECT_EQ(run.calls, QStringList({"createApplication",
                                      "showRefusalNotice GlintraxAPEX | Cannot run multiple "
                                      "instances of GlintraxAPEX.\\nExiting Application."}));
    EXPECT_TRUE(run.linesWith({" debug ", "exiting ret"}).isEmpty());
}

TEST_F(StartupRun, CrashedRunLeavesItsFatalLineLastAndDoesNotBlockTheNextStart)
{
    // qFatal() aborts the process after the message handler has returned, so the run ends as a
    // crash and no destructor releases the block.
    const ChildRun crashed = start({"ZH", "x"}, {"ZH_TEST_FATAL_AT_LAUNCHER=1"});
    EXPECT_EQ(crashed.exitStatus, QProcess::CrashExit);
    ASSERT_EQ(crashed.traceFiles.size(), 1);
    ASSERT_FALSE(crashed.trace.isEmpty());
    EXPECT_TRUE(QRegularExpression(R"(^Fatal: \d\d:\d\d:\d\d:\d\d\d launcher failed \(:0, \)$)")
                    .match(crashed.trace.last()).hasMatch())
        << crashed.trace.last().toStdString();
    // Its single-instance block is still there ...
    struct stat st {};
    // Linux shows POSIX shared memory objects as files in /dev/shm, so a successful stat() proves
    // that the block outlived its process.
    ASSERT_EQ(stat(("/dev/shm/" + instanceKey).toLocal8Bit().constData(), &st), 0);

    // ... and the next start goes through all the same (a later second, so a
    // trace file of its own).
    QFile::remove(crashed.traceFiles.first());
    const ChildRun next = start({"ZH", "x"});
    ASSERT_EQ(next.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(next.exitCode, 0);
    // The engine worker comes late in the sequence, so finding it shows that the start got well
    // past the instance check.
    EXPECT_TRUE(next.calls.contains(kEngineWorkerStep));
    EXPECT_TRUE(next.calls.filter("showRefusalNotice").isEmpty());
}

} // namespace
