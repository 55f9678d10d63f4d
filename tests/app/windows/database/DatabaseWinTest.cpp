// The database windows without a server: the tiles as "dbsetup.txt" leaves
// them, their entry through the keyboard and keypad, the refused connect,
// the local database, and the stored password, which is kept protected and
// never logged.

#include "DataBaseSetup.h"
#include "DatabaseWin.h"
#include "DatabaseWinTestSupport.h"
#include "Globals.h"
#include "ProcessRunner.h"
#include "SecretStore.h"
#include "cDatabase.h"
#include "wAnimatedDialog.h"
#include "wKeyboard.h"
#include "wMetroPanel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using zh::platform::ProcessRequest;
using zh::platform::ProcessResult;

namespace {

// Returns nothing because QVERIFY leaves a function with a plain return. The file is opened
// without the Text flag, so the bytes, CR LF included, arrive as given, and it is closed on
// return, before a window reads it.
void writeSetupFile(const QByteArray& content)
{
    QFile file(DataBaseSetup::setupFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The line end after the last line yields one empty piece, which is removed. Exactly one goes, so
// an empty password line survives: host, port and two empty lines split into five pieces and come
// back as four. A missing file gives an empty list.
QStringList setupFileLines()
{
    QFile file(DataBaseSetup::setupFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Listed in the order of the lines in the set-up file: host, port, user, password. The password
// tile shows dots, so its text tells the length and not the word.
QStringList tileTexts(DataBaseSetup& setup)
{
    return {tile(setup, "remoteBtn")->information(), tile(setup, "portBtn")->information(),
            tile(setup, "userNameBtn")->information(), tile(setup, "passwdBtn")->information()};
}

// Records the programs run (the ping of a connect) and lets each fail.
struct FakeRunner
{
    // The runner is set for the whole process and its lambda holds this object's address. The
    // object must therefore stay where it is while in use, and the destructor puts an empty runner
    // back before the address goes stale.
    FakeRunner()
    {
        zh::platform::setProcessRunner([this](const ProcessRequest& r) {
            calls.push_back(r);
            ProcessResult result;
            // Exited with code 1 stands for a program that did run and reported failure, so a
            // connect sees a host that does not answer the ping.
            result.status = ProcessResult::Status::Exited;
            result.exitCode = 1;
            return result;
        });
    }
    ~FakeRunner() { zh::platform::setProcessRunner({}); }
    std::vector<ProcessRequest> calls;
};

} // namespace

// The tests share g_database and the set-up file, which init() and cleanup() reset around them. A
// method ending in _data supplies the rows for the test of the same name, which then runs once per
// row.
class DatabaseWinTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartRefusesConnectUntilAllTilesFilled_data();
    void firstStartRefusesConnectUntilAllTilesFilled();
    void passwordShowsDotsAndKeyboardOpensWithItMasked();
    void entriesAreChecked_data();
    void entriesAreChecked();
    void portThatIsNoNumberConnectsAsZero();
    void localConnectShowsFileInUse();
    void plainPasswordIsRewrittenProtectedAndNeverLogged();
    void setupFileLinesReadIntoTheirTiles_data();
    void setupFileLinesReadIntoTheirTiles();
    void unreadablePasswordWordIsKept();
    void closingOnlyTheDialogWritesNothing();
    void windowsCarryTheirStyleSheets_data();
    void windowsCarryTheirStyleSheets();
};

void DatabaseWinTest::initTestCase()
{
    useOwnKeyFolder();
    QVERIFY(QDir().mkpath(g_configDir));
    // One object serves the whole run, as the windows reach the database through this global;
    // cleanup() closes it between tests instead of making a new one.
    g_database = new cDatabase;
}

void DatabaseWinTest::init()
{
    // Closing a DatabaseWin writes this file, so without the removal a test would find the tiles
    // of the one before and not those of a first start. QtTest calls init() before each data row
    // too.
    QFile::remove(DataBaseSetup::setupFilePath());
}

void DatabaseWinTest::cleanup()
{
    // A failed check returns from its test at once and may leave a database open. cleanup() runs
    // even then, so the next test starts closed.
    g_database->closeDatabase();
}

// A row names the one tile left empty while the other three are filled, so a refusal can be put
// down to that tile alone.
void DatabaseWinTest::firstStartRefusesConnectUntilAllTilesFilled_data()
{
    QTest::addColumn<QString>("emptyTile");
    QTest::newRow("host") << "remoteBtn";
    QTest::newRow("port") << "portBtn";
    QTest::newRow("user") << "userNameBtn";
    QTest::newRow("password") << "passwdBtn";
}

void DatabaseWinTest::firstStartRefusesConnectUntilAllTilesFilled()
{
    QFETCH(QString, emptyTile);
    FakeRunner runner;
    DatabaseWin win(nullptr);
    DataBaseSetup& setup = *win.setupWindow();
    // The port is preset to 3306, so leaving its tile alone would not make it empty; the port row
    // has to clear it by hand further down.
    QCOMPARE(tileTexts(setup), QStringList({"", "3306", "", ""}));

    const QStringList values = {"127.0.0.1", "3307", "operator", "pw"};
    const char* names[] = {"remoteBtn", "portBtn", "userNameBtn", "passwdBtn"};
    // The C string is compared as text because emptyTile is a QString; the tile of this row is
    // skipped.
    for (int i = 0; i < 4; ++i)
        if (emptyTile != names[i])
            QVERIFY(enterThroughTile(setup, names[i], values[i]));
    if (emptyTile == "portBtn") {
        // The keypad's C key empties the port.
        QTest::mouseClick(tile(setup, "portBtn"), Qt::LeftButton);
        button(*entryOf(), "pbClear")->click();
        QTest::keyClick(entryField(), Qt::Key_Return);
        QCOMPARE(tile(setup, "portBtn")->information(), QString());
    }

    button(setup, "sqlBtn")->click();
    // The window is not shown in this test, so isVisible() would be false for both frames.
    // isVisibleTo() asks whether a frame would appear if its window did.
    QVERIFY(part<QFrame>(&setup, "frame2")->isVisibleTo(&setup));
    QVERIFY(!part<QFrame>(&setup, "frame1")->isVisibleTo(&setup));
    QAbstractButton* connect = button(setup, "connectBtn");
    QSignalSpy selected(&setup, SIGNAL(sigDataBaseSelected(QString, QString)));
    connect->click();
    QVERIFY(!connect->isChecked());
    QCOMPARE(connect->text(), QString("Disconnected"));
    // No ping was started, so the connect was refused because of the empty tile before the host
    // was tried. The fake's failing ping could otherwise bring about the same "Disconnected".
    QVERIFY(runner.calls.empty());
    QCOMPARE(selected.count(), 0);
    QVERIFY(!g_database->isOpen());
}

void DatabaseWinTest::passwordShowsDotsAndKeyboardOpensWithItMasked()
{
    LogCapture log;
    DataBaseSetup setup(nullptr);
    QTest::mouseClick(tile(setup, "passwdBtn"), Qt::LeftButton);
    // The cast checks that the password tile opens the full keyboard rather than some other entry
    // dialog; it gives null for a different class.
    auto* keyboard = qobject_cast<wKeyboard*>(entryOf());
    QVERIFY(keyboard);
    QCOMPARE(part<QLabel>(keyboard, "lblTitle")->text(), QString("Enter Password"));
    QCOMPARE(entryField()->echoMode(), QLineEdit::Password);
    QCOMPARE(entryField()->text(), QString());
    QTest::keyClicks(entryField(), "Pa5s!");
    QTest::keyClick(entryField(), Qt::Key_Return);
    QVERIFY(!entryOf());
    // Five dots for the five characters of "Pa5s!".
    QCOMPARE(tile(setup, "passwdBtn")->information(), dots(5));

    QTest::mouseClick(tile(setup, "passwdBtn"), Qt::LeftButton);
    QCOMPARE(entryField()->echoMode(), QLineEdit::Password);
    // The field holds the real text and is masked by its echo mode alone, so the mode has to be
    // right as soon as the keyboard opens.
    QCOMPARE(entryField()->text(), QString("Pa5s!"));
    // A cancelled entry keeps the password.
    QTest::keyClicks(entryField(), "other");
    QTest::keyClick(entryField(), Qt::Key_Escape);
    QVERIFY(!entryOf());
    // The overlay must go together with the entry, on cancelling as well.
    QVERIFY(!overlayOf()->isVisible());
    QCOMPARE(tile(setup, "passwdBtn")->information(), dots(5));
    QVERIFY(!log.contains("Pa5s!"));
}

// With taken set, the entry closes and the tile shows the typed text; otherwise the entry stays
// open with the warning and the tile keeps its old text.
void DatabaseWinTest::entriesAreChecked_data()
{
    QTest::addColumn<QString>("tileName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("warning");
    QTest::newRow("host address") << "remoteBtn" << "Enter Host address" << "127.0.20.5" << true << "";
    // An empty host is accepted at entry, although it is no address; the refusal comes at connect,
    // as the test of the empty tiles shows.
    QTest::newRow("host empty") << "remoteBtn" << "Enter Host address" << "" << true << "";
    QTest::newRow("host name") << "remoteBtn" << "Enter Host address" << "dbserver" << false
                               << "Invalid IP Address.";
    // Four numbers with dots are not enough: 256 is above the 255 that a part of an IPv4 address
    // can hold.
    QTest::newRow("host part above 255") << "remoteBtn" << "Enter Host address" << "127.0.0.256" << false
                                         << "Invalid IP Address.";
    QTest::newRow("user") << "userNameBtn" << "Enter Username" << "rvq_user.2" << true << "";
    QTest::newRow("user with blank") << "userNameBtn" << "Enter Username" << "rvq user" << false
                                     << "File name can not contain the ` ! * \" / \\ and [space] characters.";
    QTest::newRow("user begins with minus") << "userNameBtn" << "Enter Username" << "-x" << false
                                            << "File name can not begin with the - or ~ character.";
    QTest::newRow("port") << "portBtn" << "Enter Port Number" << "3310" << true << "";
    // Letters in the port pass the entry unchanged. What a connect makes of "33a" is covered by
    // portThatIsNoNumberConnectsAsZero.
    QTest::newRow("port no number") << "portBtn" << "Enter Port Number" << "33a" << true << "";
}

void DatabaseWinTest::entriesAreChecked()
{
    QFETCH(QString, tileName);
    QFETCH(QString, title);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    QFETCH(QString, warning);
    DataBaseSetup setup(nullptr);
    wMetroPanel* t = tile(setup, qPrintable(tileName));
    // Kept to compare twice: the entry must open with the tile's text, and a refused entry must
    // leave that text in place.
    const QString before = t->information();

    QTest::mouseClick(t, Qt::LeftButton);
    QVERIFY(entryOf());
    QCOMPARE(part<QLabel>(entryOf(), "lblTitle")->text(), title);
    QCOMPARE(entryField()->echoMode(), QLineEdit::Normal);
    QCOMPARE(entryField()->text(), before);
    // Typing then replaces what is there; without the selection, "3310" would be added to the
    // preset 3306. In the row with an empty host nothing is typed, and the field is empty from the
    // start.
    entryField()->selectAll();
    QTest::keyClicks(entryField(), typed);
    QTest::keyClick(entryField(), Qt::Key_Return);
    if (taken) {
        QVERIFY(!entryOf());
        QCOMPARE(t->information(), typed);
    } else {
        QVERIFY(entryOf());
        auto* shown = part<QLabel>(entryOf(), "lblWarning");
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), warning);
        QCOMPARE(t->information(), before);
        // A refused entry stays open, so it is cancelled here and not left behind for the next
        // row.
        QTest::keyClick(entryField(), Qt::Key_Escape);
        QVERIFY(!entryOf());
    }
}

void DatabaseWinTest::portThatIsNoNumberConnectsAsZero()
{
    FakeRunner runner;
    LogCapture log;
    DataBaseSetup setup(nullptr);
    // The slots are called directly, as the way through the keyboard and keypad is tested
    // elsewhere and is not the matter here.
    setup.slotSetHostAddress("127.0.0.1");
    setup.slotSetPortNumber("33a");
    setup.slotSetUsername("operator");
    setup.slotSetPassword("secret-pw");
    button(setup, "sqlBtn")->click();
    QAbstractButton* connect = button(setup, "connectBtn");
    connect->click();

    QCOMPARE(runner.calls.size(), size_t(1)); // the ping, which fails
    QVERIFY(log.contains("openDatabase for remote connection"));
    // "33a" does not convert to a number and becomes 0, the figure between host and user in this
    // message. The port is not refused as an empty tile is, so the connect gets as far as the
    // ping.
    QVERIFY(log.contains("openDatabase MYSQL rvq_default 127.0.0.1 0 operator"));
    QVERIFY(!connect->isChecked());
    QCOMPARE(connect->text(), QString("Disconnected"));
    QCOMPARE(g_database->lastError, QString("Could not ping host machine"));
    // The message above names host, port and user; the password must appear neither there nor in
    // what the failed connect logs.
    QVERIFY(!log.contains("secret-pw"));
}

void DatabaseWinTest::localConnectShowsFileInUse()
{
    DatabaseWin win(nullptr);
    DataBaseSetup& setup = *win.setupWindow();
    win.showDBSetup();
    QVERIFY(setup.isVisible());
    // Window modal: the dialog blocks the window it belongs to and not the whole program.
    QCOMPARE(setup.windowModality(), Qt::WindowModal);
    QAbstractButton* local = button(setup, "localdbBtn");
    QAbstractButton* connect = button(setup, "connectBtn");
    QAbstractButton* sql = button(setup, "sqlBtn");
    QCOMPARE(combo(setup, "localdbcmbox")->currentText(), QString("Default.rvq.db"));

    local->click();
    QVERIFY(local->isChecked());
    QCOMPARE(local->text(), QString("Connected"));
    QCOMPARE(useLabel(win)->text(), QString("Using Local database: Default.rvq.db"));
    QVERIFY(g_database->isConnected());
    // The database file is made in the current folder, under the name shown in the list.
    QVERIFY(QFile::exists(QDir::currentPath() + "/Default.rvq.db"));
    // While the local database is open, the way to the shared one is locked; the second click
    // below has to free both buttons again.
    QVERIFY(!connect->isEnabled());
    QVERIFY(!sql->isEnabled());

    local->click();
    QVERIFY(!local->isChecked());
    QCOMPARE(local->text(), QString("Disconnected"));
    QCOMPARE(useLabel(win)->text(), QString("Using ... database: "));
    QVERIFY(!g_database->isOpen());
    QVERIFY(connect->isEnabled());
    QVERIFY(sql->isEnabled());
}

void DatabaseWinTest::plainPasswordIsRewrittenProtectedAndNeverLogged()
{
    const QString plain = "Plain-Pw9";
    writeSetupFile("127.0.0.1\n3306\nrvquser\n" + plain.toUtf8() + "\n");
    LogCapture log;
    // Declared outside the blocks because the log is searched for the protected word after both
    // windows are gone.
    QString word;
    {
        DatabaseWin win(nullptr);
        // "Plain-Pw9" has nine characters, hence nine dots: a password stored in plain text is
        // read as it stands.
        QCOMPARE(tileTexts(*win.setupWindow()), QStringList({"127.0.0.1", "3306", "rvquser", dots(9)}));
        // The spy is set before the click, since it records just the signals sent after it was
        // made.
        QSignalSpy closed(&win, SIGNAL(sigCloseWin()));
        win.show();
        button(win, "backBtn")->click();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!win.isVisible());

        const QStringList lines = setupFileLines();
        QCOMPARE(lines.size(), 4);
        // Host, port and user stay readable; the password line is the one that is protected.
        QCOMPARE(lines.mid(0, 3), QStringList({"127.0.0.1", "3306", "rvquser"}));
        word = lines[3];
        QVERIFY2(word.startsWith(zh::platform::SecretStore::prefix()), qPrintable(word));
        QVERIFY(!word.contains(plain));
        // reveal() may return no value. value_or turns that into an empty string, so the
        // comparison fails with a message instead of an exception ending the run.
        QCOMPARE(zh::platform::SecretStore().reveal(word.toStdString()).value_or(""), plain.toStdString());
    }
    // Read back: the same password, and the next close protects it anew.
    {
        // A second window, made after the first is destroyed, can know the password from the file
        // alone.
        DatabaseWin win(nullptr);
        DataBaseSetup& setup = *win.setupWindow();
        QCOMPARE(tile(setup, "passwdBtn")->information(), dots(9));
        QTest::mouseClick(tile(setup, "passwdBtn"), Qt::LeftButton);
        QCOMPARE(entryField()->text(), plain);
        QTest::keyClick(entryField(), Qt::Key_Escape);
        win.closeWindow();
        // value(3) gives an empty string if the line is missing, where an index would run past the
        // end of the list.
        QCOMPARE(zh::platform::SecretStore().reveal(setupFileLines().value(3).toStdString()).value_or(""),
                 plain.toStdString());
    }
    // Searched here, at the end, so that reading, writing and reading back are covered, for the
    // plain word as well as the protected one.
    QVERIFY(!log.contains(plain));
    QVERIFY(!log.contains(word));
    // Written through a temporary file: nothing else is left in the folder.
    QCOMPARE(QDir(g_configDir).entryList(QDir::Files), QStringList({"dbsetup.txt"}));
}

void DatabaseWinTest::setupFileLinesReadIntoTheirTiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("tiles");
    // The empty line must keep its place: if it were skipped, "secret" would move up into the user
    // tile and be shown in the clear.
    QTest::newRow("empty user") << QByteArray("127.1.2.3\n3306\n\nsecret\n")
                                << QStringList({"127.1.2.3", "3306", "", dots(6)});
    QTest::newRow("empty host") << QByteArray("\n3307\nuser\nsecret\n")
                                << QStringList({"", "3307", "user", dots(6)});
    // A CR left on the line would become part of the value: "secret" would then show seven dots
    // instead of six.
    QTest::newRow("line ends CR LF") << QByteArray("127.1.2.3\r\n3306\r\nuser\r\nsecret\r\n")
                                     << QStringList({"127.1.2.3", "3306", "user", dots(6)});
    // Lines that are missing leave their tiles as on a first start, so the port stays 3306 here
    // and in the empty file.
    QTest::newRow("host only") << QByteArray("127.1.2.3") << QStringList({"127.1.2.3", "3306", "", ""});
    QTest::newRow("empty file") << QByteArray() << QStringList({"", "3306", "", ""});
}

void DatabaseWinTest::setupFileLinesReadIntoTheirTiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, tiles);
    writeSetupFile(content);
    LogCapture log;
    DataBaseSetup setup(nullptr);
    QCOMPARE(tileTexts(setup), tiles);
    QVERIFY(!log.contains("secret"));
}

// A word that carries the prefix but cannot be revealed is not taken for a plain password. The
// tile stays empty, and closing writes the stored word back as it was, so that opening and closing
// the window does not destroy it.
void DatabaseWinTest::unreadablePasswordWordIsKept()
{
    const QByteArray damaged = QByteArray(zh::platform::SecretStore::prefix()) + "AAAAdamaged";
    writeSetupFile("127.1.2.3\n3306\nuser\n" + damaged + "\n");
    LogCapture log;
    DatabaseWin win(nullptr);
    QCOMPARE(tile(*win.setupWindow(), "passwdBtn")->information(), QString());
    QVERIFY(log.contains("The stored database password cannot be read"));
    win.closeWindow();
    QCOMPARE(setupFileLines(), QStringList({"127.1.2.3", "3306", "user", QString(damaged)}));

    // A new password replaces it.
    win.setupWindow()->slotSetPassword("fresh");
    // The same window is closed a second time, and closing writes the file again, now with the
    // password set in between.
    win.closeWindow();
    const QString word = setupFileLines().value(3);
    // Compared with the damaged word first, so that a password that was not replaced shows up as
    // such and not as a failed reveal.
    QVERIFY(word != QString(damaged));
    QCOMPARE(zh::platform::SecretStore().reveal(word.toStdString()).value_or(""), std::string("fresh"));
}

// The set-up file is written by closing the database window and not by closing the dialog, which
// merely keeps the entries. init() has removed the file, so its absence after the dialog closes
// proves that nothing was written.
void DatabaseWinTest::closingOnlyTheDialogWritesNothing()
{
    DatabaseWin win(nullptr);
    DataBaseSetup& setup = *win.setupWindow();
    win.showDBSetup();
    setup.slotSetHostAddress("127.9.9.9");
    button(setup, "closeBtn")->click();
    QVERIFY(!setup.isVisible());
    QVERIFY(!QFile::exists(DataBaseSetup::setupFilePath()));
    win.closeWindow();
    QCOMPARE(setupFileLines(), QStringList({"127.9.9.9", "3306", "", ""}));
}

QTEST_MAIN(DatabaseWinTest)
// The look of both windows: each page, tile, button and list with its own
// sheet (the window's own sheet reaches only the window and its labels).
void DatabaseWinTest::windowsCarryTheirStyleSheets_data()
{
    // An empty widget name stands for the window itself.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("sheet");
    const QString page = "QWidget { background-color: #424242 }";
    const QString tileSheet = "QPushButton { background-color: #426da9 }";
    const QString white = "QPushButton { background-color: white }";
    const QString list = "QComboBox { background-color: white; color: black }";
    const QString connect =
        "QPushButton { background-color: white } QPushButton::checked { background-color: #426da9; color: white }";
    QTest::newRow("database window") << "DatabaseWin" << "" << "QWidget { background-color: #303030 } QLabel { color: white }";
    QTest::newRow("set-up button") << "DatabaseWin" << "dbSetupBtn" << tileSheet;
    // The selector with the object name confines the background to the window, where a plain
    // QWidget rule would pass it on to the widgets inside.
    QTest::newRow("set-up window") << "DataBaseSetup" << ""
                                   << "QWidget#DataBaseSetup { background-color: #303030 } QLabel { color: white }";
    // The widget name doubles as the row name, so a failure names the widget at fault.
    for (const char* name : {"frame1", "frame2"})
        QTest::newRow(name) << "DataBaseSetup" << name << page;
    for (const char* name : {"remoteBtn", "portBtn", "userNameBtn", "passwdBtn"})
        QTest::newRow(name) << "DataBaseSetup" << name << tileSheet;
    for (const char* name : {"getdbBtn", "closeBtn"})
        QTest::newRow(name) << "DataBaseSetup" << name << white;
    for (const char* name : {"localdbcmbox", "dbcmbox"})
        QTest::newRow(name) << "DataBaseSetup" << name << list;
    for (const char* name : {"connectBtn", "localdbBtn"})
        QTest::newRow(name) << "DataBaseSetup" << name << connect;
}

// Compares the sheet set on the widget itself: styleSheet() does not include what is inherited
// from a parent, so a widget that merely looks right through its window's sheet fails.
void DatabaseWinTest::windowsCarryTheirStyleSheets()
{
    QFETCH(QString, window);
    QFETCH(QString, widget);
    QFETCH(QString, sheet);
    DatabaseWin win(nullptr);
    // The cast gives both branches a common type, as pointers to two different window classes do
    // not convert to each other.
    QWidget* top = window == "DatabaseWin" ? static_cast<QWidget*>(&win) : win.setupWindow();
    // The empty name needs its own branch because findChild takes it as no filter and would return
    // some child instead of the window.
    QWidget* target = widget.isEmpty() ? top : top->findChild<QWidget*>(widget);
    // A wrong widget name ends the row here, with that name in the message, before the pointer is
    // used.
    QVERIFY2(target, qPrintable(widget));
    QCOMPARE(target->styleSheet(), sheet);
}

#include "DatabaseWinTest.moc"
