// The shared database on the MariaDB server that the test set-up started on
// a free port of 127.0.0.1. Each test uses databases of its own names, so
// that the tests can run side by side on the one server.
#include "DatabaseTestSupport.h"

#include "cDatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <map>

namespace {

const QString kHost = "127.0.0.1";

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

// The server's port, or 0 (with a test failure) when it did not start.
int serverPort()
{
    // The port is passed through a file in the directory that the environment variable names.
    QFile f(env("ZH_TEST_MARIADB_DIR") + "/port");
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "the MariaDB server of the tests is not running (no " << f.fileName().toStdString()
                      << "); its set-up test app_database_mariadb_start starts it";
        return 0;
    }
    // Trimmed because the file may end in a newline. Text that is no number gives 0 without a
    // failure here; SetUp catches that case.
    return QString::fromLatin1(f.readAll()).trimmed().toInt();
}

QString user() { return env("ZH_TEST_MARIADB_USER"); }
QString password() { return env("ZH_TEST_MARIADB_PASSWORD"); }

// A connection of the test's own beside the program's default one.
QSqlDatabase admin(const QString& database = QString())
{
    // One connection per database name. The prefix also lets the refused log-in test tell these
    // connections from the program's own.
    const QString name = "admin_" + database;
    // Reused, because addDatabase with a name already taken would replace the connection and
    // invalidate the handles that tests still hold.
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", name);
    db.setHostName(kHost);
    db.setPort(serverPort());
    db.setUserName(user());
    db.setPassword(password());
    // With an empty name the connection selects no database, which is what creating and dropping
    // databases needs.
    db.setDatabaseName(database);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    return db;
}

void recreate(const QString& database)
{
    // Dropping first removes what an earlier run left, so each test starts from an empty database.
    exec(admin(), "DROP DATABASE IF EXISTS " + database);
    exec(admin(), "CREATE DATABASE " + database);
}

QStringList column(QSqlDatabase db, const QString& statement)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(statement)) << statement.toStdString() << ": " << q.lastError().text().toStdString();
    QStringList out;
    // NULL becomes the text "NULL", so a comparison can tell it from an empty string. A failed
    // query marks the test and returns an empty list.
    while (q.next())
        out << (q.value(0).isNull() ? QString("NULL") : q.value(0).toString());
    return out;
}

// Tables, columns in order, the types that the dialect changes, and the
// indexes with their kinds and columns.
void expectCurrentSchema(const QString& database)
{
    QSqlDatabase db = admin(database);
    QStringList tables;
    for (const ExpectedTable& t : expectedSchema()) {
        tables << t.name;
        // Compared as ordered lists, so a missing, extra or misplaced column fails.
        EXPECT_EQ(column(db, "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = '" + database
                                 + "' AND TABLE_NAME = '" + t.name + "' ORDER BY ORDINAL_POSITION"),
                  expectedColumns(t.name, Dialect::MySql))
            << t.name.toStdString();
        for (const ExpectedColumn& c : t.columns) {
            const QString name = c.name == "Usage" ? QString("MyUsage") : c.name;
            // DATA_TYPE holds the bare lower-case type, such as mediumtext, in the form the model
            // stores. The one-element list also requires that exactly one such column exists.
            EXPECT_EQ(column(db, "SELECT DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = '" + database
                                     + "' AND TABLE_NAME = '" + t.name + "' AND COLUMN_NAME = '" + name + "'"),
                      QStringList{c.mysqlType})
                << t.name.toStdString() << "." << name.toStdString();
        }
    }
    // Both sides are sorted because the model lists tables in its own order. Comparing the full
    // lists also catches a table that should not be there.
    tables.sort();
    QStringList actual = column(db, "SHOW TABLES");
    actual.sort();
    EXPECT_EQ(actual, tables);
    EXPECT_EQ(column(db, "SELECT COLUMN_DEFAULT FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = '" + database
                             + "' AND TABLE_NAME = 'tblSetupTest' AND COLUMN_NAME = 'SetupDUTID'"),
              QStringList{"0"});

    std::map<QString, QString> expected, found;
    // An entry reads, for example, "tblAcquisition BTREE UnitTestID,UnitDUTID,TestStep", the same
    // form that the query result below is put into. Index names are unique in the model, so they
    // can serve as keys.
    for (const ExpectedIndex& i : expectedIndexes())
        expected[i.name] = i.table + " " + (i.fullText ? "FULLTEXT " : "BTREE ") + i.columns.join(",");
    QSqlQuery q(db);
    // STATISTICS has one row per indexed column, so the rows are folded into one per index, with
    // columns in index order. Primary keys are left out because the model does not list them.
    ASSERT_TRUE(q.exec("SELECT INDEX_NAME, TABLE_NAME, INDEX_TYPE, GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) "
                       "FROM INFORMATION_SCHEMA.STATISTICS WHERE TABLE_SCHEMA = '" + database
                       + "' AND INDEX_NAME <> 'PRIMARY' GROUP BY INDEX_NAME, TABLE_NAME, INDEX_TYPE"));
    while (q.next())
        found[q.value(0).toString()] = q.value(1).toString() + " " + q.value(2).toString() + " " + q.value(3).toString();
    EXPECT_EQ(found, expected);
}

// The log is declared before db, so it is built first and destroyed last and also catches what the
// database object logs in its constructor and destructor.
struct MariaDbDatabase : ::testing::Test {
    void SetUp() override
    {
        port = serverPort();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to open a
        // connection with port 0.
        ASSERT_NE(port, 0);
    }
    void open(const QString& name, const QString& pw = password()) { db.openMySql(name, kHost, port, user(), pw); }
    void expectPasswordNeverLogged()
    {
        // Looks only at lines since the last log.clear(), so call it before clearing if the
        // earlier lines matter.
        for (const QString& l : log.lines)
            EXPECT_FALSE(l.contains(password())) << l.toStdString();
    }
    int port = 0;
    LogCapture log;
    cDatabase db;
};

// Both ends are included: range(11, 13) gives 11, 12, 13. It is empty when from is greater than
// to.
std::vector<int> range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

} // namespace

TEST_F(MariaDbDatabase, EmptyNameCreatesTheDefaultDatabaseAtTheCurrentRevision)
{
    // Without the drop, a database left by an earlier run would be opened instead of created, and
    // the creation checks below would fail.
    exec(admin(), "DROP DATABASE IF EXISTS rvq_default");
    ConnectionCounter changes(db);
    open("");
    ASSERT_TRUE(db.isConnected()) << db.lastError.toStdString();
    EXPECT_EQ(db.kind, 1);
    EXPECT_EQ(db.databaseName, "rvq_default");
    EXPECT_EQ(db.revision, 13);
    EXPECT_EQ(db.lastError, "");
    EXPECT_TRUE(db.databaseNames.contains("rvq_default"));
    EXPECT_GE(changes.count, 2); // the close at the start, the creation
    EXPECT_TRUE(log.contains("openDatabase MYSQL rvq_default 127.0.0.1 " + QString::number(port) + " " + user()));
    EXPECT_TRUE(log.contains("SQL COMMAND: CREATE DATABASE IF NOT EXISTS rvq_default"));
    EXPECT_TRUE(log.contains("Creating database tables for MySQL database..."));
    // A new database begins with the tables of revision 1 and then runs through each upgrade step,
    // so creation and upgrade share one path to the current schema.
    EXPECT_EQ(upgradeSteps(log), range(2, 13));
    EXPECT_TRUE(log.warnings.isEmpty()) << log.warnings.join("\n").toStdString();
    expectPasswordNeverLogged();

    expectCurrentSchema("rvq_default");
    QSqlDatabase c = admin("rvq_default");
    EXPECT_EQ(column(c, "SELECT Revision FROM tblInfo"), QStringList{"13"});
    EXPECT_EQ(column(c, "SELECT CONCAT_WS('|', ID, Name, Description, Type, Phone, IsActive) FROM tblSetupCompany ORDER BY ID"),
              QStringList({"1|Unknown Supplier|Unknown supplier|1||Y", "2|Unknown Customer|Unknown customer|2||Y"}));
    // The two port names are stored in one text, separated by the character with code 1.
    EXPECT_EQ(column(c, "SELECT PortNames FROM tblSetupDUT"), QStringList{QString("End A") + QChar(1) + "End B"});
    EXPECT_EQ(column(c, "SELECT CONCAT_WS('|', CompanyID, Name, Fibers, Connector, IsFanout) FROM tblSetupMTJ"),
              QStringList{"1|Generic Patchcord|1|-|N"});
    EXPECT_EQ(column(c, "SELECT COUNT(*) FROM tblSetupSpec"), QStringList{"0"});
}

TEST_F(MariaDbDatabase, UnknownNameKeepsTheServerConnectionAndListsTheDatabases)
{
    // Made in the order b, A, so the sorted list checked below cannot come from the order of
    // creation.
    recreate("rvq_listed_b");
    buildFixture(admin("rvq_listed_b"), Dialect::MySql, 13, 13);
    recreate("rvq_listed_A");
    buildFixture(admin("rvq_listed_A"), Dialect::MySql, 13, 13);
    // Leaves the tables in place but no revision to read, so the database is listed yet fails when
    // it is chosen.
    exec(admin("rvq_listed_A"), "DELETE FROM tblInfo");
    // Its name lacks the rvq prefix that the program's SHOW DATABASES pattern asks for.
    exec(admin(), "CREATE DATABASE IF NOT EXISTS other_unlisted");
    exec(admin(), "DROP DATABASE IF EXISTS rvq_other");

    ConnectionCounter changes(db);
    open("rvq_other");
    EXPECT_EQ(db.lastError, "Unknown database");
    EXPECT_TRUE(log.warnings.contains("Unknown database"));
    // Two states are told apart here: the server connection is open, but no usable database is
    // selected, so isConnected stays false.
    EXPECT_TRUE(db.isOpen());
    EXPECT_FALSE(db.isConnected());
    EXPECT_FALSE(db.connected);
    EXPECT_EQ(db.kind, 1);
    EXPECT_EQ(changes.count, 2); // the close at the start, the fall-back
    EXPECT_EQ(QSqlDatabase::database().databaseName(), "");
    EXPECT_TRUE(db.databaseNames.contains("rvq_listed_A"));
    EXPECT_TRUE(db.databaseNames.contains("rvq_listed_b"));
    EXPECT_FALSE(db.databaseNames.contains("other_unlisted"));
    EXPECT_FALSE(db.databaseNames.contains("rvq_other"));
    EXPECT_TRUE(std::is_sorted(db.databaseNames.begin(), db.databaseNames.end())); // "A" before "b"
    EXPECT_TRUE(column(admin(), "SHOW DATABASES LIKE 'rvq_other'").isEmpty()) << "only rvq_default is created";

    // No database in use: no keep-alive.
    log.clear();
    db.slotKeepAlive();
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join("\n").toStdString();

    // A listed database can then be chosen; one that fails is reported.
    try {
        // useDatabase reports failure by throwing a QString, and lastError must hold the same
        // text. ADD_FAILURE marks the test if nothing is thrown.
        db.useDatabase("rvq_listed_A");
        ADD_FAILURE() << "no throw";
    } catch (const QString& text) {
        EXPECT_EQ(text, "Error querying database revision");
    }
    EXPECT_EQ(db.lastError, "Error querying database revision");
    EXPECT_FALSE(db.isConnected());
    // The failed choice emits the signal once as well, so a listener hears of it; the successful
    // one below brings the count to 4.
    EXPECT_EQ(changes.count, 3);

    db.useDatabase("rvq_listed_b");
    EXPECT_TRUE(db.isConnected());
    EXPECT_EQ(db.databaseName, "rvq_listed_b");
    EXPECT_EQ(changes.count, 4);
    expectPasswordNeverLogged();
}

TEST_F(MariaDbDatabase, NamesAreMatchedCaseSensitivelyAndAnUpgradeAddsOnlyMissingIndexes)
{
    recreate("rvq_rev10");
    // Three of the twelve indexes exist beforehand, although revision 10 normally has none. The
    // upgrade must add the other nine and leave these alone.
    const QStringList present{"i_SetupTestName", "i_UnitDUTSetupDUTID", "i_MeasurementAcquisitionID"};
    buildFixture(admin("rvq_rev10"), Dialect::MySql, 10, 10, &present);

    open("RVQ_REV10");
    EXPECT_EQ(db.lastError, "Unknown database");
    EXPECT_FALSE(db.isConnected());
    EXPECT_TRUE(db.databaseNames.contains("rvq_rev10"));
    // The refused opening must not have upgraded the database whose name differs only in case.
    EXPECT_EQ(column(admin("rvq_rev10"), "SELECT Revision FROM tblInfo"), QStringList{"10"});

    log.clear();
    open("rvq_rev10");
    ASSERT_TRUE(db.isConnected()) << db.lastError.toStdString();
    EXPECT_EQ(db.revision, 13);
    EXPECT_EQ(upgradeSteps(log), range(11, 13));
    QStringList added;
    // Takes index names from the logged statements: "ADD FULLTEXT INDEX i_SetupCompanyName (Name)"
    // gives i_SetupCompanyName. ALTER TABLE lines that add or modify a column do not match and are
    // passed over.
    for (const QString& l : log.starting("SQL COMMAND: ALTER TABLE"))
        if (auto m = QRegularExpression(" INDEX (\\w+) \\(").match(l); m.hasMatch())
            added << m.captured(1);
    QStringList missing;
    for (const ExpectedIndex& i : expectedIndexes())
        if (!present.contains(i.name))
            missing << i.name;
    EXPECT_EQ(added, missing);
    EXPECT_TRUE(log.contains("SQL COMMAND: ALTER TABLE tblSetupCompany ADD FULLTEXT INDEX i_SetupCompanyName (Name)"));
    EXPECT_TRUE(log.contains("SQL COMMAND: ALTER TABLE tblUnitTest ADD INDEX i_UnitTestSetupTestID (SetupTestID)"));
    EXPECT_TRUE(log.contains("SQL COMMAND: ALTER TABLE tblSetupTest MODIFY COLUMN TestSteps MEDIUMTEXT"));

    expectCurrentSchema("rvq_rev10");
    QSqlDatabase c = admin("rvq_rev10");
    EXPECT_EQ(column(c, "SELECT Revision FROM tblInfo"), QStringList{"13"});
    // This row was there before the column, so it shows that the default also reaches existing
    // rows.
    EXPECT_EQ(column(c, "SELECT SetupDUTID FROM tblSetupTest"), QStringList{"0"});
    EXPECT_EQ(column(c, "SELECT IsActive FROM tblSetupTest"), QStringList{"NULL"}) << "step 10 is not run again";
}

TEST_F(MariaDbDatabase, KeepAliveQueriesAReadySharedDatabaseOnly)
{
    recreate("rvq_keepalive");
    buildFixture(admin("rvq_keepalive"), Dialect::MySql, 13, 13);
    open("rvq_keepalive");
    ASSERT_TRUE(db.isConnected()) << db.lastError.toStdString();
    // At the current revision an opening only reads it.
    EXPECT_EQ(log.starting("SQL COMMAND: "),
              QStringList({"SQL COMMAND: SHOW DATABASES LIKE 'rvq%';", "SQL COMMAND: SELECT Revision FROM tblInfo"}));
    EXPECT_TRUE(upgradeSteps(log).empty());

    log.clear();
    db.slotKeepAlive();
    // The keep-alive sends one cheap query and logs nothing else. After closeDatabase it must stay
    // silent, as checked below.
    EXPECT_EQ(log.lines, QStringList{"SQL COMMAND: SELECT Revision FROM tblInfo"});
    EXPECT_TRUE(log.warnings.isEmpty());

    db.closeDatabase();
    log.clear();
    db.slotKeepAlive();
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join("\n").toStdString();
}

TEST_F(MariaDbDatabase, RefusedLogInClosesTheConnectionWithTheServerText)
{
    const QString wrong = "wrong-pw-8127";
    open("", wrong);
    // Only part of the text is compared, because the rest of the message comes from the server.
    EXPECT_TRUE(db.lastError.contains("Access denied")) << db.lastError.toStdString();
    EXPECT_TRUE(log.warnings.contains(db.lastError));
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.kind, -1);
    // The filtered list is as long as the full one only if every remaining connection is one of
    // the test's own, so the program's default connection must have been removed, not merely
    // closed.
    EXPECT_TRUE(QSqlDatabase::connectionNames().filter("admin").size() == QSqlDatabase::connectionNames().size());
    for (const QString& l : log.lines)
        EXPECT_FALSE(l.contains(wrong)) << l.toStdString();
}

TEST_F(MariaDbDatabase, HalfCreatedDatabaseIsCompletedAtTheNextOpening)
{
    // What a creation cut short after two tables leaves: MariaDB has
    // committed each table at once.
    recreate("rvq_half");
    QSqlDatabase c = admin("rvq_half");
    exec(c, "CREATE TABLE tblInfo (ID INT NOT NULL AUTO_INCREMENT, Revision INT, Created TEXT, ScriptID INT, "
            "PRIMARY KEY (ID))");
    // The fixed date serves as a marker: finding it again later proves that the row was kept and
    // not written anew.
    exec(c, "INSERT INTO tblInfo (Revision, Created, ScriptID) VALUES (1, '2024-05-06 07:08:09', 0)");
    exec(c, "CREATE TABLE tblSetupCompany (ID INT NOT NULL AUTO_INCREMENT, Name TEXT, Description TEXT, Type INT, "
            "CompanyName TEXT, Address TEXT, City TEXT, State TEXT, Country TEXT, ZipCode TEXT, Phone TEXT, "
            "PRIMARY KEY (ID))");
    // Just one of the two default companies. The table exists already, so the program must not
    // fill it again, and a single name is expected below.
    exec(c, "INSERT INTO tblSetupCompany (Name, Description, Type) VALUES ('Unknown Supplier', 'Unknown supplier', 1)");

    open("rvq_half");
    ASSERT_TRUE(db.isConnected()) << db.lastError.toStdString();
    EXPECT_EQ(db.revision, 13);
    // The stored revision is 1, so the missing tables of that revision are made first and then all
    // steps from 2 to 13 run.
    EXPECT_EQ(upgradeSteps(log), range(2, 13));
    expectCurrentSchema("rvq_half");
    EXPECT_EQ(column(c, "SELECT Created FROM tblInfo"), QStringList{"2024-05-06 07:08:09"});
    EXPECT_EQ(column(c, "SELECT Name FROM tblSetupCompany"), QStringList{"Unknown Supplier"}) << "kept as it was";
    // These tables were missing, so unlike tblSetupCompany they are created together with their
    // default rows.
    EXPECT_EQ(column(c, "SELECT Name FROM tblSetupDUT"), QStringList{"Generic Patchcord"});
    EXPECT_EQ(column(c, "SELECT Name FROM tblSetupMTJ"), QStringList{"Generic Patchcord"});
}

TEST_F(MariaDbDatabase, StepCutShortIsCompletedAtTheNextOpening)
{
    recreate("rvq_step13");
    QSqlDatabase c = admin("rvq_step13");
    // The revision still says 12, so step 13 runs again over the parts made below.
    buildFixture(c, Dialect::MySql, 12, 12);
    exec(c, "CREATE TABLE tblConnector (ID INT NOT NULL AUTO_INCREMENT, ConnIndex INT, ConnType TEXT, PortCount INT, "
            "Gender INT, PRIMARY KEY (ID))");
    // The first of the four columns that revision 13 adds to this table. Its position matches the
    // model, so the column order still agrees after the others are appended.
    exec(c, "ALTER TABLE tblSetupDUT ADD COLUMN ConnectorsA INT");

    open("rvq_step13");
    ASSERT_TRUE(db.isConnected()) << db.lastError.toStdString();
    EXPECT_EQ(upgradeSteps(log), std::vector<int>{13});
    // Adding an existing column is an error in SQL, so the step has to check for each part before
    // making it. ConnectorsB, which is absent, must still be added.
    EXPECT_FALSE(log.contains("ADD COLUMN ConnectorsA"));
    EXPECT_TRUE(log.contains("SQL COMMAND: ALTER TABLE tblSetupDUT ADD COLUMN ConnectorsB INT"));
    expectCurrentSchema("rvq_step13");
    EXPECT_EQ(column(c, "SELECT Revision FROM tblInfo"), QStringList{"13"});
}
