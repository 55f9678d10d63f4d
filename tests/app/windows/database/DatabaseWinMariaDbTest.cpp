// The shared page against the MariaDB server of the test set-up: connecting,
// the list of the server's databases, switching, and a database that the
// server no longer has, which leaves the server connection open for a choice
// but is never shown as in use.

#include "DataBaseSetup.h"
#include "DatabaseWin.h"
#include "DatabaseWinTestSupport.h"
#include "Globals.h"
#include "cDatabase.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Numeric, since the MySQL client on Unix takes the name "localhost" as a request for its local
// socket and then ignores the port.
const QString kHost = "127.0.0.1";

// Text such as "3310" with a line end is trimmed and gives 3310. A file that cannot be opened and
// text that is no number both give 0, which initTestCase takes as no server running.
int serverPort()
{
    QFile f(qEnvironmentVariable("ZH_TEST_MARIADB_DIR") + "/port");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(f.readAll()).trimmed().toInt();
}

// A connection of the test's own beside the program's default one.
QSqlDatabase admin()
{
    // Made once and then reused, because addDatabase with a name already taken removes the earlier
    // connection.
    if (QSqlDatabase::contains("admin"))
        return QSqlDatabase::database("admin");
    QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "admin");
    db.setHostName(kHost);
    db.setPort(serverPort());
    db.setUserName(qEnvironmentVariable("ZH_TEST_MARIADB_USER"));
    db.setPassword(qEnvironmentVariable("ZH_TEST_MARIADB_PASSWORD"));
    // A failed open is not reported here: the returned handle keeps the error, and initTestCase
    // checks isOpen() and shows it.
    db.open();
    return db;
}

// Runs a statement past the program's own connection, so that a database can vanish without the
// page being told. The server's message goes to the log because the caller gets just true or
// false.
bool exec(const QString& statement)
{
    QSqlQuery q(admin());
    if (q.exec(statement))
        return true;
    qWarning("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
    return false;
}

QStringList items(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// One test method holds the whole sequence, as its steps start from the connection and the choice
// that the steps before them left.
class DatabaseWinMariaDbTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sharedDatabaseInUseFollowsTheConnection();
};

void DatabaseWinMariaDbTest::initTestCase()
{
    QVERIFY2(serverPort() > 0, "the MariaDB server of the tests is not running; its set-up test "
                               "app_windows_database_mariadb_start starts it");
    QVERIFY2(admin().isOpen(), qPrintable(admin().lastError().text()));
    useOwnKeyFolder();
    QVERIFY(QDir().mkpath(g_configDir));
    g_database = new cDatabase;
    // Leftovers of a broken run go first, or CREATE DATABASE would fail on them. "rvq_default" is
    // dropped but not made again below, so the first connect has to create it.
    for (const char* name : {"rvq_default", "rvq_win_b", "rvq_win_c", "rvq_win_gone"})
        QVERIFY(exec(QString("DROP DATABASE IF EXISTS ") + name));
    for (const char* name : {"rvq_win_b", "rvq_win_c", "rvq_win_gone"})
        QVERIFY(exec(QString("CREATE DATABASE ") + name));
}

void DatabaseWinMariaDbTest::cleanupTestCase()
{
    delete g_database;
    g_database = nullptr;
}

void DatabaseWinMariaDbTest::sharedDatabaseInUseFollowsTheConnection()
{
    const QString password = qEnvironmentVariable("ZH_TEST_MARIADB_PASSWORD");
    // Declared before the window, so that the password check at the end also covers messages from
    // the window's construction.
    LogCapture log;
    DatabaseWin win(nullptr);
    DataBaseSetup& setup = *win.setupWindow();
    QAbstractButton* connect = button(setup, "connectBtn");
    QAbstractButton* local = button(setup, "localdbBtn");
    QAbstractButton* sql = button(setup, "sqlBtn");
    QComboBox* list = combo(setup, "dbcmbox");
    QSignalSpy selected(&setup, SIGNAL(sigDataBaseSelected(QString, QString)));
    // Gives an empty list as long as no signal has come, so a comparison fails with a readable
    // message instead of last() being called on an empty list.
    auto lastSelected = [&selected] {
        const QList<QVariant> args = selected.isEmpty() ? QList<QVariant>() : selected.last();
        return args.size() == 2 ? QStringList({args[0].toString(), args[1].toString()}) : QStringList();
    };

    sql->click();
    QVERIFY(enterThroughTile(setup, "remoteBtn", kHost));
    QVERIFY(enterThroughTile(setup, "portBtn", QString::number(serverPort())));
    QVERIFY(enterThroughTile(setup, "userNameBtn", qEnvironmentVariable("ZH_TEST_MARIADB_USER")));
    QVERIFY(enterThroughTile(setup, "passwdBtn", password));

    // No database chosen yet: "rvq_default", created.
    connect->click();
    QVERIFY(connect->isChecked());
    QCOMPARE(connect->text(), QString("Connected"));
    QVERIFY(g_database->isConnected());
    QCOMPARE(useLabel(win)->text(), QString("Using Shared database: rvq_default"));
    QCOMPARE(lastSelected(), QStringList({"Shared", "rvq_default"}));
    // The whole list is compared, so a system schema such as information_schema showing up in it
    // would fail the test too.
    QCOMPARE(items(list), QStringList({"<select database>", "rvq_default", "rvq_win_b", "rvq_win_c", "rvq_win_gone"}));
    QCOMPARE(list->currentText(), QString("rvq_default"));
    QVERIFY(list->isEnabled());
    QVERIFY(!local->isEnabled());
    QVERIFY(!sql->isEnabled());

    // "<select database>" switches nothing.
    const int before = selected.count();
    list->setCurrentIndex(0);
    QCOMPARE(selected.count(), before);
    QCOMPARE(g_database->databaseName, QString("rvq_default"));

    list->setCurrentText("rvq_win_gone");
    QCOMPARE(useLabel(win)->text(), QString("Using Shared database: rvq_win_gone"));
    QVERIFY(g_database->isConnected());
    QCOMPARE(g_database->databaseName, QString("rvq_win_gone"));

    // Disconnects while "rvq_win_gone" is the chosen database; the next connect tries that name
    // again, after it has been dropped.
    connect->click();
    QVERIFY(!connect->isChecked());
    QCOMPARE(connect->text(), QString("Disconnected"));
    QCOMPARE(useLabel(win)->text(), QString("Using ... database: "));
    QVERIFY(!list->isEnabled());
    QVERIFY(local->isEnabled());

    // The chosen database is gone by the next connect: the server stays
    // connected to choose another, but no database is in use.
    QVERIFY(exec("DROP DATABASE rvq_win_gone"));
    connect->click();
    QCOMPARE(g_database->lastError, QString("Unknown database"));
    // isOpen() tells of the server connection and isConnected() of a database in use on it. This
    // is the state in which the two differ, so both are checked.
    QVERIFY(g_database->isOpen());
    QVERIFY(!g_database->isConnected());
    QVERIFY(connect->isChecked());
    QVERIFY(list->isEnabled());
    QVERIFY(!local->isEnabled());
    QVERIFY(!sql->isEnabled());
    QCOMPARE(items(list), QStringList({"<select database>", "rvq_default", "rvq_win_b", "rvq_win_c"}));
    // With the placeholder current, the choice that follows is a change of index; QComboBox sends
    // no change signal for an entry that is already current.
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(lastSelected(), QStringList({"...", ""}));
    QCOMPARE(useLabel(win)->text(), QString("Using ... database: (Unknown database)"));

    // Choosing a listed one puts it in use.
    list->setCurrentText("rvq_win_b");
    QVERIFY(g_database->isConnected());
    QCOMPARE(lastSelected(), QStringList({"Shared", "rvq_win_b"}));
    QCOMPARE(useLabel(win)->text(), QString("Using Shared database: rvq_win_b"));

    // A switch that fails leaves none in use.
    QVERIFY(exec("DROP DATABASE rvq_win_c"));
    list->setCurrentText("rvq_win_c");
    QVERIFY(!g_database->isConnected());
    QVERIFY(connect->isChecked());
    QCOMPARE(lastSelected(), QStringList({"...", ""}));
    // Just the start is compared, which leaves the wording of the reason in the brackets open.
    QVERIFY(useLabel(win)->text().startsWith("Using ... database: ("));
    QVERIFY(!log.warnings.isEmpty());

    // Another listed one can still be chosen.
    list->setCurrentText("rvq_win_b");
    QVERIFY(g_database->isConnected());
    QCOMPARE(useLabel(win)->text(), QString("Using Shared database: rvq_win_b"));

    // Disconnecting by hand closes the server connection as well, unlike the failed switch above,
    // which left the button checked.
    connect->click();
    QVERIFY(!g_database->isOpen());
    win.closeWindow();
    // Checked after the window has closed, so that messages written while closing are covered.
    QVERIFY(!log.contains(password));
}

// The class is declared in this source file, so the moc output has to be included here for its
// meta-object to be built.
QTEST_MAIN(DatabaseWinMariaDbTest)
#include "DatabaseWinMariaDbTest.moc"
