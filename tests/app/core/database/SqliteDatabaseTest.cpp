// The local database: a SQLite file in the working directory (each test case
// has its own).
#include "DatabaseTestSupport.h"

#include "cDatabase.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <numeric>

namespace {

// Exercises the local SQLite database end to end: creating it, upgrading it from older revisions,
// refusing or undoing a failed opening, and closing it. A typical test builds a file through a
// FileConnection, lets cDatabase open that same file while a LogCapture records the log, closes
// it, and reads the result back through a new FileConnection. The two sides meet only in the file,
// so each closes its connection before the other depends on what is stored. File names are
// relative to the working directory, and what one opening leaves there is found by the next one in
// the same test.
const QString kFixtureFile = "fixture.rvq.db";

// A second connection to a file, for building fixtures and reading results.
class FileConnection {
public:
    // The Qt connection name is fixed, so only one FileConnection may live at a time; the tests
    // put them in inner blocks for that reason. SQLite creates the file if it does not exist yet.
    explicit FileConnection(const QString& file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(QDir::currentPath() + "/" + file);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~FileConnection()
    {
        // The handle is a temporary that is gone at the end of this statement. Qt wants no
        // QSqlDatabase copy left when removeDatabase runs, which is also why the class keeps no
        // handle as a member.
        QSqlDatabase::database("check", false).close();
        QSqlDatabase::removeDatabase("check");
    }
    // Looks the connection up by name on each call; false keeps Qt from reopening it if it is
    // closed. The returned copy must not outlive the FileConnection.
    QSqlDatabase db() const { return QSqlDatabase::database("check", false); }
};

QStringList names(QSqlDatabase db, const QString& type)
{
    QSqlQuery q(db);
    // The name filter drops SQLite's own entries, such as sqlite_sequence. A query that fails
    // gives an empty list besides the test failure.
    EXPECT_TRUE(q.exec("SELECT name FROM sqlite_master WHERE type = '" + type
                       + "' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Returns (name, type) pairs in the order of the table's columns: table_info gives the position in
// column 0, the name in 1 and the type in 2. A missing table is no SQL error but gives an empty
// list, so it shows up in the caller's comparison.
std::vector<std::pair<QString, QString>> columnsOf(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec("PRAGMA table_info(" + table + ")"));
    std::vector<std::pair<QString, QString>> out;
    while (q.next())
        out.emplace_back(q.value(1).toString(), q.value(2).toString());
    return out;
}

// Every table of the current revision with its columns in order and types.
void expectCurrentSchema(QSqlDatabase db)
{
    QStringList tables;
    for (const ExpectedTable& t : expectedSchema()) {
        tables << t.name;
        auto actual = columnsOf(db, t.name);
        // The expectation lists the columns without ID, so ID goes in front here. The vectors are
        // compared element by element, so a column in the wrong place fails as a missing one does.
        std::vector<std::pair<QString, QString>> expected{{"ID", "INTEGER"}};
        // SetupDUTID of tblSetupTest is expected as INTEGER whatever type the shared expectation
        // gives for it.
        for (const ExpectedColumn& c : t.columns)
            expected.emplace_back(c.name, c.name == "SetupDUTID" && t.name == "tblSetupTest" ? "INTEGER" : c.sqliteType);
        EXPECT_EQ(actual, expected) << t.name.toStdString();
    }
    tables.sort();
    EXPECT_EQ(names(db, "table"), tables);
    // The comparison above only shows that file and expectation agree; the fixed count also
    // catches a table missing from both.
    EXPECT_EQ(tables.size(), 15);
    QStringList indexes;
    for (const ExpectedIndex& i : expectedIndexes())
        indexes << i.name;
    indexes.sort();
    EXPECT_EQ(names(db, "index"), indexes);
    // Indexes that SQLite makes itself have NULL in the sql column, so LIKE does not count them.
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql LIKE '%UNIQUE%'").toInt(), 0);
    // The names compared above say nothing about an index's columns or their order, so one index
    // is checked by its whole statement.
    EXPECT_EQ(scalar(db, "SELECT sql FROM sqlite_master WHERE name = 'i_AcquisitionUnitTestID'").toString(),
              "CREATE INDEX i_AcquisitionUnitTestID ON tblAcquisition (UnitTestID, UnitDUTID, TestStep)");
}

// Both ends are included: range(2, 13) holds the twelve numbers 2 to 13.
std::vector<int> range(int from, int to)
{
    std::vector<int> v(to - from + 1);
    std::iota(v.begin(), v.end(), from);
    return v;
}

// A fixture file at a revision, changed by one statement when given.
void makeFixture(int rev, int stored, const QString& change = QString())
{
    // The connection lives until the end of this function, so the file is closed again before a
    // test opens it with cDatabase.
    FileConnection c(kFixtureFile);
    buildFixture(c.db(), Dialect::Sqlite, rev, stored);
    if (!change.isEmpty())
        exec(c.db(), change);
}

// A failed opening is logged and leaves nothing open.
void expectClosedWithWarning(cDatabase& db, const LogCapture& log)
{
    EXPECT_FALSE(db.lastError.isEmpty());
    // QStringList::contains compares whole entries, so the error text must be a warning line of
    // its own, not a part of a longer one.
    EXPECT_TRUE(log.warnings.contains(db.lastError)) << db.lastError.toStdString();
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(db.isConnected());
    // Kind -1 and revision 1 are also the values of a cDatabase that has never opened anything.
    EXPECT_EQ(db.kind, -1);
    EXPECT_EQ(db.databaseName, "");
    EXPECT_EQ(db.revision, 1);
}

// Reads the single row of a result as text, with the word NULL for a null value so that it differs
// from an empty string. No row gives an empty list; a second row fails the test.
QStringList rowOf(QSqlDatabase db, const QString& statement)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(statement)) << statement.toStdString();
    QStringList out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out << (q.value(i).isNull() ? QString("NULL") : q.value(i).toString());
    EXPECT_FALSE(q.next()) << "more than one row: " << statement.toStdString();
    return out;
}

} // namespace

TEST(SqliteDatabase, NewFileHasTheCurrentSchemaAndTheSeededRows)
{
    LogCapture log;
    cDatabase db;
    ConnectionCounter changes(db);
    // The creation time is stored in whole seconds: a row written at 12:00:00.9 reads as 12:00:00,
    // before the test's own clock. The second taken off here and the one below allow for that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // An empty name stands for Default.rvq.db in the working directory.
    db.openSqlite("");

    EXPECT_TRUE(db.isConnected()) << db.lastError.toStdString();
    EXPECT_EQ(db.kind, 0);
    EXPECT_EQ(db.databaseName, "Default.rvq.db");
    EXPECT_EQ(db.revision, 13);
    EXPECT_EQ(db.lastError, "");
    EXPECT_GE(changes.count, 1);
    EXPECT_TRUE(QFile::exists("Default.rvq.db"));
    EXPECT_TRUE(log.contains("openDatabase SQLITE " + QDir::currentPath() + "/Default.rvq.db"));
    EXPECT_TRUE(log.contains("Creating database tables for SQLite database..."));
    // A new file runs through the same steps as an old one: its tables are created first, then
    // steps 2 to 13 follow.
    EXPECT_EQ(upgradeSteps(log), range(2, 13));
    EXPECT_TRUE(log.warnings.isEmpty()) << log.warnings.join("\n").toStdString();
    db.closeDatabase();
    // Closing must also remove the connection from Qt's list, not just close the file.
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());

    FileConnection c("Default.rvq.db");
    expectCurrentSchema(c.db());
    const QStringList info = rowOf(c.db(), "SELECT ID, Revision, Created, ScriptID FROM tblInfo");
    ASSERT_EQ(info.size(), 4);
    EXPECT_EQ(info[0], "1");
    EXPECT_EQ(info[1], "13");
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(info[2]).hasMatch()) << info[2].toStdString();
    const QDateTime created = QDateTime::fromString(info[2], "yyyy-MM-dd hh:mm:ss");
    EXPECT_GE(created, before.addSecs(-1));
    EXPECT_LE(created, QDateTime::currentDateTime().addSecs(1));
    EXPECT_EQ(info[3], "0");

    EXPECT_EQ(rowOf(c.db(), "SELECT * FROM tblSetupCompany WHERE ID = 1"),
              QStringList({"1", "Unknown Supplier", "Unknown supplier", "1", "", "", "", "", "", "", "", "Y"}));
    EXPECT_EQ(rowOf(c.db(), "SELECT * FROM tblSetupCompany WHERE ID = 2"),
              QStringList({"2", "Unknown Customer", "Unknown customer", "2", "", "", "", "", "", "", "", "Y"}));
    // The names of the two ends share one field, separated by the character with code 1. The last
    // four columns are not filled by the seeding and stay NULL.
    EXPECT_EQ(rowOf(c.db(), "SELECT * FROM tblSetupDUT"),
              QStringList({"1", "1", "Generic Patchcord", "Generic single fiber patchcord", "", "0", "1",
                           QString("End A") + QChar(1) + "End B", "Y", "NULL", "NULL", "NULL", "NULL"}));
    EXPECT_EQ(rowOf(c.db(), "SELECT * FROM tblSetupMTJ"),
              QStringList({"1", "1", "Generic Patchcord", "Generic single fiber patchcord", "", "1", "-", "N", "Y"}));
    for (const ExpectedTable& t : expectedSchema()) {
        // Two companies and one row each in tblInfo, tblSetupDUT and tblSetupMTJ; every other
        // table must be empty.
        const int rows = t.name == "tblSetupCompany" ? 2 : (t.name == "tblInfo" || t.name == "tblSetupDUT" || t.name == "tblSetupMTJ") ? 1 : 0;
        EXPECT_EQ(scalar(c.db(), "SELECT COUNT(*) FROM " + t.name).toInt(), rows) << t.name.toStdString();
    }
}

struct RevisionCase {
    int rev;            // of the fixture's tables
    int stored;         // in its tblInfo
    // Step numbers expected in the log, in order; empty when the stored revision is already 13 or
    // higher.
    std::vector<int> steps;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the same namespace as
// RevisionCase.
void PrintTo(const RevisionCase& c, std::ostream* os)
{
    *os << "revision " << c.rev << ", stored " << c.stored;
}

class SqliteRevision : public ::testing::TestWithParam<RevisionCase> {};

TEST_P(SqliteRevision, OpeningRunsOnlyTheStepsAboveTheStoredRevision)
{
    const RevisionCase& rc = GetParam();
    makeFixture(rc.rev, rc.stored);
    LogCapture log;
    cDatabase db;
    db.openSqlite(kFixtureFile);
    ASSERT_TRUE(db.isConnected()) << db.lastError.toStdString();
    EXPECT_EQ(db.databaseName, kFixtureFile);
    // A stored revision above 13 is kept: 14 stays 14 and is not set back.
    EXPECT_EQ(db.revision, std::max(rc.stored, 13));
    EXPECT_EQ(upgradeSteps(log), rc.steps);
    EXPECT_FALSE(log.contains("Creating database tables"));
    EXPECT_TRUE(log.contains("Database revision is: " + QString::number(rc.stored)));

    // Step 12 has no statement in SQLite: it only stores its number.
    const int at12 = log.lines.indexOf("Updating database to Rev 12...");
    // The index is -1 in the cases that start at 13 or above, where step 12 does not run.
    if (at12 >= 0) {
        // Ends the test before the two lines after the match are read past the end of the log.
        ASSERT_GT(log.lines.size(), at12 + 2);
        EXPECT_EQ(log.lines[at12 + 1], "SQL COMMAND: UPDATE tblInfo SET Revision = 12 WHERE ID = 1");
        EXPECT_EQ(log.lines[at12 + 2], "Updating database to Rev 13...");
    }
    // With no step to run, the query for the revision is the only statement logged.
    if (rc.steps.empty()) {
        EXPECT_EQ(log.starting("SQL COMMAND: "), QStringList({"SQL COMMAND: SELECT Revision FROM tblInfo"}));
    }
    db.closeDatabase();

    FileConnection c(kFixtureFile);
    EXPECT_EQ(scalar(c.db(), "SELECT Revision FROM tblInfo").toInt(), std::max(rc.stored, 13));
    expectCurrentSchema(c.db());
    // Columns added by a step are filled in the rows that were there.
    auto value = [&](const QString& sql) { return rowOf(c.db(), sql).value(0); };
    // The step fills the column only in rows it finds: the fixture at revision 1 gets the text,
    // while those from 9 on already have the column, with NULL in their sample row.
    EXPECT_EQ(value("SELECT TableHeader FROM tblSetupSpec"), rc.rev < 4 ? "Spec header" : "NULL");
    const QString active = rc.rev < 10 ? "Y" : "NULL";
    // rowOf accepts only one row, so companies whose names begin with Unknown are left out.
    // IsActive follows the same pattern as above: Y for the fixtures at 1 and 9, NULL from 10 on.
    for (const char* t : {"tblSetupTest", "tblSetupCompany", "tblSetupDUT", "tblSetupMTJ", "tblSetupSpec"})
        EXPECT_EQ(value(QString("SELECT IsActive FROM ") + t + " WHERE Name NOT LIKE 'Unknown%'"), active) << t;
    if (rc.rev < 9) {
        EXPECT_EQ(rowOf(c.db(), "SELECT AddSummary, TestMode, CurrentDUT FROM tblUnitTest"),
                  QStringList({"Y", "0", "1"}));
        EXPECT_EQ(rowOf(c.db(), "SELECT PDLMode, OPMDevices FROM tblSetupTest"), QStringList({"0", "0"}));
    }
    EXPECT_EQ(value("SELECT SetupDUTID FROM tblSetupTest"), "0");
}

// The cases start at the first revision, around the one that brings the indexes (11), at the
// current one, and with a stored number above the tables' revision.
INSTANTIATE_TEST_SUITE_P(Fixtures, SqliteRevision,
                         ::testing::Values(RevisionCase{1, 1, range(2, 13)}, RevisionCase{9, 9, range(10, 13)},
                                           RevisionCase{10, 10, range(11, 13)}, RevisionCase{11, 11, {12, 13}},
                                           RevisionCase{13, 13, {}}, RevisionCase{13, 14, {}}),
                         [](const auto& info) {
                             // The name needs both numbers, since two cases share revision 13 and
                             // GoogleTest requires unique names.
                             return "Rev" + std::to_string(info.param.rev) + "Stored" + std::to_string(info.param.stored);
                         });

TEST(SqliteDatabase, InfoTableWithoutRowIsRefused)
{
    // The tables are all there and only the revision is unknown, so the opening must fail and not
    // take the file for a new one.
    makeFixture(13, 13, "DELETE FROM tblInfo");
    LogCapture log;
    cDatabase db;
    db.openSqlite(kFixtureFile);
    EXPECT_EQ(db.lastError, "Error querying database revision");
    expectClosedWithWarning(db, log);
}

TEST(SqliteDatabase, FailingStepIsRolledBackAndReported)
{
    // Step 2 adds this column itself, so its statement fails on the duplicate.
    makeFixture(1, 1, "ALTER TABLE tblSetupTest ADD COLUMN BiDirectional TEXT");
    LogCapture log;
    cDatabase db;
    db.openSqlite(kFixtureFile);
    EXPECT_TRUE(db.lastError.contains("duplicate column name: BiDirectional")) << db.lastError.toStdString();
    // Step 2 is announced before it fails, and no later step is tried.
    EXPECT_EQ(upgradeSteps(log), std::vector<int>{2});
    expectClosedWithWarning(db, log);

    FileConnection c(kFixtureFile);
    // Neither a new revision number nor a new table may stay in the file after the rollback.
    EXPECT_EQ(scalar(c.db(), "SELECT Revision FROM tblInfo").toInt(), 1);
    EXPECT_FALSE(names(c.db(), "table").contains("tblPortMap"));
}

TEST(SqliteDatabase, FileWithoutTablesGetsThemAtOpening)
{
    for (bool zeroBytes : {true, false}) {
        SCOPED_TRACE(zeroBytes ? "empty file" : "file whose tables were removed");
        // The first round leaves a complete database behind, so the second has to start without
        // it.
        QFile::remove(kFixtureFile);
        if (zeroBytes) {
            QFile f(kFixtureFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            FileConnection c(kFixtureFile);
            // SQLite writes nothing for a connection that is merely opened; creating and dropping
            // a table gives a valid database file that is not zero bytes long but has no tables.
            exec(c.db(), "CREATE TABLE scratch (x INTEGER)");
            exec(c.db(), "DROP TABLE scratch");
        }
        LogCapture log;
        cDatabase db;
        db.openSqlite(kFixtureFile);
        ASSERT_TRUE(db.isConnected()) << db.lastError.toStdString();
        EXPECT_EQ(db.revision, 13);
        EXPECT_TRUE(log.contains("Creating database tables for SQLite database..."));
        db.closeDatabase();
        FileConnection c(kFixtureFile);
        expectCurrentSchema(c.db());
    }
}

TEST(SqliteDatabase, FailedCreationIsTakenBackAndRepairedAtTheNextOpening)
{
    {
        // A table in the way of the creation.
        FileConnection c(kFixtureFile);
        // The file has no tblInfo, so the opening goes on to create the tables and stops at this
        // name.
        exec(c.db(), "CREATE TABLE tblMeasurement (x INTEGER)");
    }
    {
        cDatabase db;
        db.openSqlite(kFixtureFile);
        EXPECT_TRUE(db.lastError.contains("table tblMeasurement already exists")) << db.lastError.toStdString();
        EXPECT_FALSE(db.isOpen());
    }
    {
        FileConnection c(kFixtureFile);
        // Only the table that was in the way is left, so those created before the failure were
        // taken back.
        EXPECT_EQ(names(c.db(), "table"), QStringList({"tblMeasurement"}));
        exec(c.db(), "DROP TABLE tblMeasurement");
    }
    cDatabase db;
    db.openSqlite(kFixtureFile);
    EXPECT_TRUE(db.isConnected()) << db.lastError.toStdString();
    EXPECT_EQ(db.revision, 13);
    EXPECT_EQ(db.lastError, "");
}

TEST(SqliteDatabase, FileThatCannotBeOpenedLeavesNothingOpen)
{
    // A directory of that name cannot be opened as a database file, whatever rights the test runs
    // with.
    ASSERT_TRUE(QDir().mkdir("Default.rvq.db"));
    LogCapture log;
    cDatabase db;
    db.openSqlite("Default.rvq.db");
    expectClosedWithWarning(db, log);
}

TEST(SqliteDatabase, LocalPasswordComesFromTheInstallation)
{
    // The round without the password file must come first, because the file stays in the working
    // directory once written.
    for (bool given : {false, true}) {
        if (given) {
            ASSERT_TRUE(QDir().mkpath("config"));
            QFile f("config/localdb.txt");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The line break at the end must not become part of the password that is compared
            // below.
            f.write("installed-pw\n");
        }
        LogCapture log;
        cDatabase db;
        db.openSqlite("");
        ASSERT_TRUE(db.isConnected()) << db.lastError.toStdString();
        // cDatabase works on Qt's default connection, so its settings can be read here. This copy
        // is declared after db and is therefore destroyed before it.
        QSqlDatabase c = QSqlDatabase::database();
        EXPECT_EQ(c.userName(), "rvq");
        EXPECT_EQ(c.password(), given ? "installed-pw" : "");
        EXPECT_FALSE(log.contains("installed-pw"));
    }
}

TEST(SqliteDatabase, CloseAnnouncesAndKeepAliveStaysSilentForTheLocalFile)
{
    cDatabase db;
    // One hour in milliseconds; the timer runs from construction, before any database is open.
    EXPECT_EQ(db.keepAliveTimer.interval(), 3600000);
    EXPECT_TRUE(db.keepAliveTimer.isActive());
    EXPECT_EQ(db.kind, -1);
    EXPECT_EQ(db.revision, 1);

    ConnectionCounter changes(db);
    LogCapture log;
    db.closeDatabase();
    // Closing is announced even when nothing was open.
    EXPECT_EQ(changes.count, 1);
    db.slotKeepAlive();
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join("\n").toStdString();

    db.openSqlite("");
    ASSERT_TRUE(db.isConnected());
    // The opening has logged its own lines, which must not count against the silence checked next.
    log.clear();
    db.slotKeepAlive();
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join("\n").toStdString();

    db.closeDatabase();
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.databaseName, "");
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
}

TEST(SqliteDatabase, ExecSqlLogsAndThrowsTheDriverText)
{
    cDatabase db;
    db.openSqlite("");
    ASSERT_TRUE(db.isConnected());
    // Capturing starts after the opening, so the line found below comes from the execSql call.
    LogCapture log;
    QSqlQuery q = db.execSql("SELECT Name FROM tblSetupCompany ORDER BY ID");
    EXPECT_TRUE(log.contains("SQL COMMAND: SELECT Name FROM tblSetupCompany ORDER BY ID"));
    ASSERT_TRUE(q.next()); // positioned before the first row
    EXPECT_EQ(q.value(0).toString(), "Unknown Supplier");
    try {
        db.execSql("SELECT x FROM tblMissing");
        ADD_FAILURE() << "no throw";
    } catch (const QString& text) {
        EXPECT_TRUE(text.contains("no such table: tblMissing")) << text.toStdString();
    }
    // A failing statement is reported by the exception alone and does not close the database.
    EXPECT_TRUE(db.isConnected());
}
