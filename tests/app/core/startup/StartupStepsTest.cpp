/*
 * Checks four steps of the start-up one by one, without running the whole sequence: the choice of
 * mode, the translation, the debug switch and the data folders. The first three go through tables,
 * and a row that needs files gets a temporary folder of its own, so rows do not influence each
 * other. Log output is caught by a process-wide message handler that fills a static list, so only
 * one capture may live at a time. The folder step takes its place from the environment, which has
 * to be set before the test program starts.
 */
#include "Startup.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTranslator>

using namespace zh::startup;

TEST(ModeFlag, FromTheArgumentsLeftAfterTheToolkitsOptions)
{
    // The program name alone means client mode, and exactly one further argument means local mode
    // whatever it says. With more, only "ZH" in first place gives local mode: "zh" fails by its
    // case and {"a", "ZH"} by its position.
    const struct {
        QStringList arguments;
        bool instrumentClient;
    } cases[] = {
        {{"prog"}, true},
        {{"prog", "anything"}, false},
        {{"prog", "zh"}, false},
        {{"prog", "ZH", "a"}, false},
        {{"prog", "zh", "a"}, true},
        {{"prog", "a", "b"}, true},
        {{"prog", "a", "ZH"}, true},
        {{"prog", "ZH", "a", "b"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isInstrumentClientMode(c.arguments), c.instrumentClient)
            << c.arguments.join(' ').toStdString();
}

namespace {
// Captures what is logged while it lives.
struct LogCapture {
    // The list is static because Qt takes a plain function pointer as handler, so the lambda
    // cannot capture an instance.
    static QStringList lines;
    LogCapture()
    {
        lines.clear();
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            lines << text;
        });
    }
    // Passing nullptr brings back Qt's own handler.
    ~LogCapture() { qInstallMessageHandler(nullptr); }
};
QStringList LogCapture::lines;

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

TEST(Translation, LanguageFileTable)
{
    int argc = 1;
    char name[] = "prog";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // The content is used as it stands, so a line end becomes part of the name and the load fails.
    // "mainwindow_en" is the one name that installs nothing and logs nothing.
    const struct {
        const char* content; // nullptr: no ".language.txt"
        bool installed;
        QString logged;
    } cases[] = {
        {nullptr, false, {}},
        {"mainwindow_en", false, {}},
        {"mainwindow_en\n", false, "Could not load mainwindow_en\n language file"},
        {"mainwindow_xx", false, "Could not load mainwindow_xx language file"},
        {"mainwindow_de", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(missing)");
        QTemporaryDir program;
        // Every row has the German file in place, so a row without a translation comes from its
        // language name and not from an empty folder.
        writeFile(program.path() + "/languages/mainwindow_de.qm", [] {
            QFile qm(TEST_TRANSLATION);
            return qm.open(QIODevice::ReadOnly) ? qm.readAll() : QByteArray();
        }());
        if (c.content)
            writeFile(program.path() + "/languages/.language.txt", c.content);
        // The translator's destructor takes it out of the application again, so the next row
        // starts untranslated.
        QTranslator translator;
        LogCapture log;
        EXPECT_EQ(loadTranslation(translator, program.path()), c.installed);
        EXPECT_EQ(LogCapture::lines, c.logged.isEmpty() ? QStringList() : QStringList{c.logged});
        EXPECT_EQ(QCoreApplication::translate("StartupTest", "Start Test"),
                  c.installed ? "Test starten" : "Start Test");
    }
}

TEST(DebugSwitch, FirstByteTable)
{
    // "10" and "12345" are on by their first byte and " 1" is off by its leading blank. An empty
    // and a missing file both mean off.
    const struct {
        const char* content; // nullptr: no "debug.txt"
        bool on;
    } cases[] = {
        {"1", true}, {"10", true}, {"1\n", true}, {"12345", true}, {" 1", false},
        {"", false}, {nullptr, false}, {"0", false}, {"2", false}, {"x1", false},
    };
    for (const auto& c : cases) {
        QTemporaryDir traces;
        if (c.content)
            writeFile(traces.path() + "/debug.txt", c.content);
        // The folder is handed over with its trailing slash, in the form of the folder globals.
        EXPECT_EQ(readDebugSwitch(traces.path() + "/"), c.on) << (c.content ? c.content : "(missing)");
    }
}

TEST(DataFolders, DataRootAndItsSixFoldersAreMadeWithTheirParents)
{
    // ZH_DATA_ROOT points below the test's working directory, at a folder
    // whose parent does not exist yet.
    createDataFolders();
    createDataFolders(); // existing folders are fine
    for (const char* sub : {"", "reports", "results", "logs", "cache", "traces", "settings"})
        EXPECT_TRUE(QFileInfo(QDir::currentPath() + "/nested/root/" + sub).isDir()) << sub;
}
