/*
 * Diverts Qt's log output into lists that tests can search, and holds a hand-written model of the
 * database schema. The model drives both directions: buildFixture turns it into CREATE statements
 * for an older or current revision, and the tests compare what the program made against the same
 * tables and indexes. A column or index added to the model therefore changes the fixtures and the
 * expectations together. Log capture goes through one global pointer, so a single LogCapture may
 * live at a time.
 */
#include "DatabaseTestSupport.h"

#include "cDatabase.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Qt's message handler is a plain function without user data, so the active capture has to be
// reached through a global.
LogCapture* g_capture = nullptr;

void capture(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Null while the constructor has installed the handler but not yet set the pointer, and again
    // during destruction; such messages are dropped.
    if (!g_capture)
        return;
    g_capture->lines << text;
    // Warnings go into both lists, so lines keeps the complete order while warnings can be checked
    // for being empty.
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        g_capture->warnings << text;
}

ExpectedColumn I(const char* n, int rev = 1) { return {n, "INTEGER", "int", rev}; }
ExpectedColumn T(const char* n, int rev = 1) { return {n, "TEXT", "text", rev}; }
ExpectedColumn R(const char* n, int rev = 1) { return {n, "REAL", "double", rev}; }

} // namespace

LogCapture::LogCapture() : previous_(qInstallMessageHandler(capture)) { g_capture = this; }

LogCapture::~LogCapture()
{
    // Cleared before the old handler returns, so a message in between is not written into an
    // object that is being destroyed.
    g_capture = nullptr;
    qInstallMessageHandler(previous_);
}

QStringList LogCapture::starting(const QString& prefix) const
{
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(prefix))
            out << l;
    return out;
}

bool LogCapture::contains(const QString& text) const
{
    for (const QString& l : lines)
        if (l.contains(text))
            return true;
    return false;
}

void LogCapture::clear()
{
    lines.clear();
    warnings.clear();
}

const std::vector<ExpectedTable>& expectedSchema()
{
    // Column order matters: the MariaDB tests compare it with the order in the server. Columns of
    // later revisions stand at the end of their table in ascending revision, because ALTER TABLE
    // ADD COLUMN appends.
    static const std::vector<ExpectedTable> schema = {
        {"tblInfo", 1, {I("Revision"), T("Created"), {"ScriptID", "", "int", 1}}},
        {"tblSetupCompany",
         1,
         {T("Name"), T("Description"), I("Type"), T("CompanyName"), T("Address"), T("City"), T("State"),
          T("Country"), T("ZipCode"), T("Phone"), T("IsActive", 10)}},
        {"tblSetupTest",
         1,
         {T("Name"), T("Description"), T("Sources"), I("J1Channels"), I("J2Channels"), I("DUTType"),
          I("DUTFibers"), T("SetupSpecIDs"), {"TestSteps", "TEXT", "mediumtext", 1}, T("BiDirectional", 2),
          T("PDLMode", 7), I("OPMDevices", 8), T("IsActive", 10), {"SetupDUTID", "INTEGER", "int", 13}}},
        {"tblSetupSpec",
         1,
         {T("Name"), T("Description"), I("Type"), T("MinSpec"), T("MaxSpec"), T("Setup"), T("TableHeader", 4),
          T("IsActive", 10)}},
        {"tblSetupDUT",
         1,
         {I("CompanyID"), T("Name"), T("Description"), T("PartNumber"), I("Type"), I("Fibers"), T("PortNames"),
          T("IsActive", 10), I("ConnectorsA", 13), I("ConnectorsB", 13),
          {"ConnectorSetup", "TEXT", "mediumtext", 13}, {"PortMap", "TEXT", "mediumtext", 13}}},
        {"tblSetupMTJ",
         1,
         {I("CompanyID"), T("Name"), T("Description"), T("PartNumber"), I("Fibers"), T("Connector"),
          T("IsFanout"), T("IsActive", 10)}},
        {"tblUnitMTJ", 1, {I("SetupMTJID"), T("SerialNumber"), I("Usage")}},
        {"tblUnitDUT", 1, {I("SetupDUTID"), T("SerialNumber")}},
        {"tblUnitTest",
         1,
         {I("SetupTestID"), I("SetupDUTID"), I("CompanyID"), T("Tester"), T("Description"), T("UnitDUTIDs"),
          I("CurrentStep"), T("DebugMode"), T("StartDateTime"), T("EndDateTime"), T("Custom1", 4),
          T("Custom2", 4), T("Custom3", 4), T("Custom4", 4), T("Custom5", 4), T("ChassisSN", 4),
          T("ModuleSN", 4), T("AddSummary", 6), I("TestMode", 9), I("CurrentDUT", 9)}},
        {"tblAcquisition",
         1,
         {I("UnitTestID"), I("UnitDUTID"), I("TestStep"), T("Wavelength"), I("DUTPath"), I("DUTInputPort"),
          I("DUTOutputPort"), I("InputMTJID"), I("OutputMTJID"), R("RefPower"), R("DUTPower"), T("Results"),
          T("DateTime")}},
        {"tblMeasurement", 1, {I("AcquisitionID"), I("SetupSpecID"), R("Result"), T("Passed")}},
        {"tblPortMap", 3, {T("Name"), T("Description")}},
        {"tblORLZone", 3, {T("Name"), T("Description")}},
        {"tblTestPortMap", 5, {I("UnitTestID"), I("UnitDUTID"), I("TestStep"), T("Serialized")}},
        {"tblConnector", 13, {I("ConnIndex"), T("ConnType"), I("PortCount"), I("Gender")}},
    };
    return schema;
}

QStringList expectedColumns(const QString& table, Dialect dialect)
{
    for (const ExpectedTable& t : expectedSchema()) {
        if (t.name != table)
            continue;
        QStringList names{"ID"};
        // The one column whose name differs by dialect; buildFixture makes the same swap.
        for (const ExpectedColumn& c : t.columns)
            names << ((dialect == Dialect::MySql && c.name == "Usage") ? QString("MyUsage") : c.name);
        return names;
    }
    // An unknown table gives an empty list, without even ID.
    return {};
}

const std::vector<ExpectedIndex>& expectedIndexes()
{
    // The order counts too: the upgrade test expects missing indexes to be added in this sequence.
    // Full-text entries are those on TEXT columns, which MySQL cannot put in an ordinary index
    // without a prefix length; the others cover integer columns.
    static const std::vector<ExpectedIndex> indexes = {
        {"i_SetupTestName", "tblSetupTest", {"Name"}, true},
        {"i_SetupCompanyName", "tblSetupCompany", {"Name"}, true},
        {"i_SetupDUTName", "tblSetupDUT", {"Name"}, true},
        {"i_SetupMTJName", "tblSetupMTJ", {"Name"}, true},
        {"i_SetupSpecName", "tblSetupSpec", {"Name"}, true},
        {"i_UnitTestSetupTestID", "tblUnitTest", {"SetupTestID"}, false},
        {"i_UnitTestTester", "tblUnitTest", {"Tester"}, true},
        {"i_UnitDUTSetupDUTID", "tblUnitDUT", {"SetupDUTID"}, false},
        {"i_UnitMTJSetupMTJID", "tblUnitMTJ", {"SetupMTJID"}, false},
        {"i_AcquisitionUnitTestID", "tblAcquisition", {"UnitTestID", "UnitDUTID", "TestStep"}, false},
        {"i_AcquisitionWavelength", "tblAcquisition", {"Wavelength"}, true},
        {"i_MeasurementAcquisitionID", "tblMeasurement", {"AcquisitionID", "SetupSpecID"}, false},
    };
    return indexes;
}

void exec(QSqlDatabase db, const QString& statement)
{
    QSqlQuery q(db);
    // ASSERT leaves only this function, so a caller carries on with the failure recorded.
    ASSERT_TRUE(q.exec(statement)) << statement.toStdString() << ": " << q.lastError().text().toStdString();
}

QVariant scalar(QSqlDatabase db, const QString& statement)
{
    QSqlQuery q(db);
    if (!q.exec(statement)) {
        // ASSERT cannot be used in a function that returns a value. A query without rows also
        // gives an invalid value, but no failure.
        ADD_FAILURE() << statement.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

// The rev argument decides which tables and columns exist, while storedRevision is merely written
// to tblInfo, so the two may differ on purpose.
void buildFixture(QSqlDatabase db, Dialect dialect, int rev, int storedRevision, const QStringList* indexes)
{
    const bool my = dialect == Dialect::MySql;
    for (const ExpectedTable& t : expectedSchema()) {
        if (t.rev > rev)
            continue;
        QStringList cols{my ? "ID INT NOT NULL AUTO_INCREMENT" : "ID INTEGER PRIMARY KEY"};
        for (const ExpectedColumn& c : t.columns) {
            if (c.rev > rev)
                continue;
            QString name = (my && c.name == "Usage") ? QString("MyUsage") : c.name;
            QString type = c.sqliteType;
            if (my) {
                type = c.mysqlType.toUpper();
                // A fixture of revision 10 gets TEXT here and one of revision 12 gets MEDIUMTEXT,
                // which leaves the upgrade a type to change.
                if (c.name == "TestSteps" && rev < 12)
                    type = "TEXT";
            }
            // The table is checked as well, because tblUnitDUT and tblUnitTest have a column of
            // this name without a default.
            if (c.name == "SetupDUTID" && t.name == "tblSetupTest")
                type += " DEFAULT 0";
            cols << (type.isEmpty() ? name : name + " " + type);
        }
        // MySQL demands a key on an AUTO_INCREMENT column; in SQLite the INTEGER PRIMARY KEY above
        // already numbers the rows.
        if (my)
            cols << "PRIMARY KEY (ID)";
        exec(db, "CREATE TABLE " + t.name + " (" + cols.join(", ") + ")");
    }
    exec(db, QString("INSERT INTO tblInfo (Revision, Created, ScriptID) VALUES (%1, '2020-01-02 03:04:05', 0)")
                 .arg(storedRevision));
    // The sample rows name only columns of revision 1, so these inserts work at every revision.
    // Columns left out, such as IsActive, stay NULL, which lets a test see whether an upgrade step
    // touched them.
    exec(db, "INSERT INTO tblSetupCompany (Name, Description, Type) VALUES ('Acme', 'A supplier', 1)");
    exec(db, "INSERT INTO tblSetupTest (Name, Description) VALUES ('test', 'A test')");
    exec(db, "INSERT INTO tblSetupSpec (Name, Description) VALUES ('spec', 'Spec header')");
    exec(db, "INSERT INTO tblSetupDUT (Name, CompanyID) VALUES ('dut', 1)");
    exec(db, "INSERT INTO tblSetupMTJ (Name, CompanyID) VALUES ('mtj', 1)");
    exec(db, "INSERT INTO tblUnitTest (Tester, SetupTestID) VALUES ('operator', 1)");
    // A null list means no indexes before revision 11 and all of them from then on. A given list
    // wins at any revision, and an empty one makes none.
    if (rev < 11 && !indexes)
        return;
    for (const ExpectedIndex& i : expectedIndexes()) {
        if (indexes && !indexes->contains(i.name))
            continue;
        if (my)
            exec(db, "ALTER TABLE " + i.table + (i.fullText ? " ADD FULLTEXT INDEX " : " ADD INDEX ") + i.name + " ("
                         + i.columns.join(", ") + ")");
        else
            exec(db, "CREATE INDEX " + i.name + " ON " + i.table + " (" + i.columns.join(", ") + ")");
    }
}

std::vector<int> upgradeSteps(const LogCapture& log)
{
    // Anchored at both ends, so only the whole line counts: "Updating database to Rev 12..."
    // yields 12. Order and repeats are kept, which shows a step that ran twice.
    static const QRegularExpression re("^Updating database to Rev (\\d+)\\.\\.\\.$");
    std::vector<int> steps;
    for (const QString& l : log.lines) {
        auto m = re.match(l);
        if (m.hasMatch())
            steps.push_back(m.captured(1).toInt());
    }
    return steps;
}

ConnectionCounter::ConnectionCounter(cDatabase& db)
{
    // Passing this as context ends the connection with the counter. Only emissions after
    // construction count, so create it before the action under test.
    QObject::connect(&db, &cDatabase::sigConnectionChanged, this, [this] { ++count; });
}
