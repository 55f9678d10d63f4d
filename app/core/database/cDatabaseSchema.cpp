// Tables of the database, the rows seeded into a new one, and the steps that
// bring an older database to the current revision, in the two dialects
// (MySQL for the shared server, SQLite for the local file).
#include "cDatabase.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlDatabase>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace {

// One column: its name and its type in SQLite and in MySQL ("" = no type).
struct Column {
    // Goes into the SQL text as it stands, without quoting, so it has to be a legal identifier in
    // SQLite; for MySQL, see the null case of mysqlType.
    const char* name;
    const char* sqliteType;
    // Null means that MySQL can't take the name as it is: createRevision1Tables then puts "My"
    // before the name and uses the type INT. The later column lists have no null here, and the
    // code that reads them doesn't test for it.
    const char* mysqlType;
};

struct Table {
    // The ID column isn't listed, because createTable puts it in front of every table.
    const char* name;
    std::vector<Column> columns;
};

#define INT_COL(n) Column{n, "INTEGER", "INT"}
#define TEXT_COL(n) Column{n, "TEXT", "TEXT"}
#define REAL_COL(n) Column{n, "REAL", "REAL"}

// The tables of revision 1, in the order they are created.
const std::vector<Table>& revision1Tables()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The order matters for seeding: tblSetupCompany comes before tblSetupDUT and
    // tblSetupMTJ, whose seeded rows name company 1.
    static const std::vector<Table> tables = {
        {"tblInfo", {INT_COL("Revision"), TEXT_COL("Created"), Column{"ScriptID", "", "INT"}}},
        {"tblSetupCompany",
         {TEXT_COL("Name"), TEXT_COL("Description"), INT_COL("Type"), TEXT_COL("CompanyName"), TEXT_COL("Address"),
          TEXT_COL("City"), TEXT_COL("State"), TEXT_COL("Country"), TEXT_COL("ZipCode"), TEXT_COL("Phone")}},
        {"tblSetupTest",
         {TEXT_COL("Name"), TEXT_COL("Description"), TEXT_COL("Sources"), INT_COL("J1Channels"),
          INT_COL("J2Channels"), INT_COL("DUTType"), INT_COL("DUTFibers"), TEXT_COL("SetupSpecIDs"),
          TEXT_COL("TestSteps")}},
        {"tblSetupSpec",
         {TEXT_COL("Name"), TEXT_COL("Description"), INT_COL("Type"), TEXT_COL("MinSpec"), TEXT_COL("MaxSpec"),
          TEXT_COL("Setup")}},
        {"tblSetupDUT",
         {INT_COL("CompanyID"), TEXT_COL("Name"), TEXT_COL("Description"), TEXT_COL("PartNumber"), INT_COL("Type"),
          INT_COL("Fibers"), TEXT_COL("PortNames")}},
        {"tblSetupMTJ",
         {INT_COL("CompanyID"), TEXT_COL("Name"), TEXT_COL("Description"), TEXT_COL("PartNumber"),
          INT_COL("Fibers"), TEXT_COL("Connector"), TEXT_COL("IsFanout")}},
        // "Usage" is a reserved word of MySQL.
        {"tblUnitMTJ", {INT_COL("SetupMTJID"), TEXT_COL("SerialNumber"), Column{"Usage", "INTEGER", nullptr}}},
        {"tblUnitDUT", {INT_COL("SetupDUTID"), TEXT_COL("SerialNumber")}},
        {"tblUnitTest",
         {INT_COL("SetupTestID"), INT_COL("SetupDUTID"), INT_COL("CompanyID"), TEXT_COL("Tester"),
          TEXT_COL("Description"), TEXT_COL("UnitDUTIDs"), INT_COL("CurrentStep"), TEXT_COL("DebugMode"),
          TEXT_COL("StartDateTime"), TEXT_COL("EndDateTime")}},
        {"tblAcquisition",
         {INT_COL("UnitTestID"), INT_COL("UnitDUTID"), INT_COL("TestStep"), TEXT_COL("Wavelength"),
          INT_COL("DUTPath"), INT_COL("DUTInputPort"), INT_COL("DUTOutputPort"), INT_COL("InputMTJID"),
          INT_COL("OutputMTJID"), REAL_COL("RefPower"), REAL_COL("DUTPower"), TEXT_COL("Results"),
          TEXT_COL("DateTime")}},
        {"tblMeasurement",
         {INT_COL("AcquisitionID"), INT_COL("SetupSpecID"), REAL_COL("Result"), TEXT_COL("Passed")}},
    };
    return tables;
}

// Shared by tblPortMap and tblORLZone, which revision 3 creates with the same two columns.
const std::vector<Column> kNameDescription = {TEXT_COL("Name"), TEXT_COL("Description")};
const std::vector<Column> kTestPortMap = {INT_COL("UnitTestID"), INT_COL("UnitDUTID"), INT_COL("TestStep"),
                                          TEXT_COL("Serialized")};
// Columns of tblConnector, added by revision 13. Changing a list of an older step alters only
// databases that haven't passed that step yet.
const std::vector<Column> kConnector = {INT_COL("ConnIndex"), TEXT_COL("ConnType"), INT_COL("PortCount"),
                                        INT_COL("Gender")};

// The indexes, in the order they are made; fullText: the MySQL kind.
struct Index {
    const char* name;
    // The table must exist before revision 11 runs; those named here all come from revision 1.
    const char* table;
    // Placed between the parentheses of the index statement unchanged, so several columns are
    // written with commas, as in "AcquisitionID, SetupSpecID".
    const char* columns;
    // True for the TEXT columns: MySQL refuses an ordinary index on TEXT without a prefix length,
    // while a FULLTEXT index takes the whole column. The INT columns get the ordinary kind. SQLite
    // ignores this flag.
    bool fullText;
};
const Index kIndexes[] = {
    {"i_SetupTestName", "tblSetupTest", "Name", true},
    {"i_SetupCompanyName", "tblSetupCompany", "Name", true},
    {"i_SetupDUTName", "tblSetupDUT", "Name", true},
    {"i_SetupMTJName", "tblSetupMTJ", "Name", true},
    {"i_SetupSpecName", "tblSetupSpec", "Name", true},
    {"i_UnitTestSetupTestID", "tblUnitTest", "SetupTestID", false},
    {"i_UnitTestTester", "tblUnitTest", "Tester", true},
    {"i_UnitDUTSetupDUTID", "tblUnitDUT", "SetupDUTID", false},
    {"i_UnitMTJSetupMTJID", "tblUnitMTJ", "SetupMTJID", false},
    {"i_AcquisitionUnitTestID", "tblAcquisition", "UnitTestID, UnitDUTID, TestStep", false},
    {"i_AcquisitionWavelength", "tblAcquisition", "Wavelength", true},
    {"i_MeasurementAcquisitionID", "tblMeasurement", "AcquisitionID, SetupSpecID", false},
};

QString quoted(const QString& text)
{
    // Doubling the quote is how SQL writes one inside a literal: O'Brien becomes 'O''Brien'.
    // replace changes the string it is called on, hence the copy of the constant argument.
    return "'" + QString(text).replace("'", "''") + "'";
}

} // namespace

QStringList cDatabase::existingTables()
{
    // The false keeps Qt from opening the connection as a side effect, so it must be open already.
    // QSql::Tables leaves out views and system tables.
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).tables(QSql::Tables);
}

// Each entry of columns is a finished definition such as "SerialNumber TEXT". With ifNotExists
// false, an existing table of that name makes the statement fail; with true, the existing table
// stays as it is, even if its columns differ.
void cDatabase::createTable(const QString& table, const QStringList& columns, bool ifNotExists)
{
    QString statement = QString(ifNotExists ? "CREATE TABLE IF NOT EXISTS " : "CREATE TABLE ") + table + " (";
    // INTEGER PRIMARY KEY makes ID the row number in SQLite, which fills it by itself. MySQL needs
    // AUTO_INCREMENT for that and demands that such a column be a key, which the closing PRIMARY
    // KEY clause provides. For tblUnitDUT it gives: CREATE TABLE tblUnitDUT (ID INT NOT NULL
    // AUTO_INCREMENT, SetupDUTID INT, SerialNumber TEXT, PRIMARY KEY (ID)).
    statement += isShared() ? "ID INT NOT NULL AUTO_INCREMENT" : "ID INTEGER PRIMARY KEY";
    for (const QString& c : columns)
        statement += ", " + c;
    if (isShared())
        statement += ", PRIMARY KEY (ID)";
    statement += ")";
    execSql(statement);
}

// Makes each table and seeds it directly afterwards. A table that is skipped gets no rows either,
// so completing an older database doesn't duplicate the seeded ones.
void cDatabase::createRevision1Tables(bool onlyMissing)
{
    // An empty list when all are wanted, so the test in the loop skips nothing.
    const QStringList present = onlyMissing ? existingTables() : QStringList();
    const QString created = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
    // The two port names form one text field, parted by kFieldSeparator; code that splits
    // PortNames has to use the same separator.
    const QString portNames = QString("End A") + kFieldSeparator + "End B";
    for (const Table& t : revision1Tables()) {
        const QString table = t.name;
        if (present.contains(table, Qt::CaseSensitive))
            continue;
        QStringList columns;
        for (const Column& c : t.columns) {
            // The one null type is that of Usage in tblUnitMTJ: MySQL gets "MyUsage INT", SQLite
            // "Usage INTEGER". SQL that reads this column must choose the name by dialect too.
            const QString name = (isShared() && !c.mysqlType) ? QString("My") + c.name : QString(c.name);
            const QString type = isShared() ? (c.mysqlType ? c.mysqlType : "INT") : c.sqliteType;
            // ScriptID has an empty SQLite type and is declared by its name alone, which SQLite
            // allows; in MySQL it becomes "ScriptID INT".
            columns << (type.isEmpty() ? name : name + " " + type);
        }
        createTable(table, columns, false);
        if (table == "tblInfo") {
            // The only row of tblInfo. In the new table it gets ID 1, the row that setRevision
            // updates later. Revision 1 makes upgradeDatabase run all later steps on a new
            // database as well.
            execSql("INSERT INTO tblInfo (Revision, Created, ScriptID) VALUES (1, " + quoted(created) + ", 0)");
        } else if (table == "tblSetupCompany") {
            const QString insert = "INSERT INTO tblSetupCompany (Name, Description, Type, CompanyName, Address, "
                                   "City, State, Country, ZipCode, Phone) VALUES (";
            // Inserted first and so given ID 1; the generic patchcords of tblSetupDUT and
            // tblSetupMTJ refer to it with CompanyID 1. Swapping the two inserts would tie them to
            // the customer.
            execSql(insert + "'Unknown Supplier', 'Unknown supplier', 1, '', '', '', '', '', '', '')");
            execSql(insert + "'Unknown Customer', 'Unknown customer', 2, '', '', '', '', '', '', '')");
        } else if (table == "tblSetupDUT") {
            execSql("INSERT INTO tblSetupDUT (CompanyID, Name, Description, PartNumber, Type, Fibers, PortNames) "
                    "VALUES (1, 'Generic Patchcord', 'Generic single fiber patchcord', '', 0, 1, "
                    + quoted(portNames) + ")");
        } else if (table == "tblSetupMTJ") {
            execSql("INSERT INTO tblSetupMTJ (CompanyID, Name, Description, PartNumber, Fibers, Connector, "
                    "IsFanout) VALUES (1, 'Generic Patchcord', 'Generic single fiber patchcord', '', 1, '-', 'N')");
        }
    }
}

void cDatabase::createTables(const QString& dialect, bool onlyMissing)
{
    qDebug().noquote() << "Creating database tables for " + dialect + " database...";
    // Set in memory to match the value seeded into tblInfo; upgradeDatabase reads it again from
    // the table.
    revision = 1;
    beginTransaction();
    try {
        createRevision1Tables(onlyMissing);
    } catch (const QString&) {
        // SQLite takes the tables back, so the next opening starts afresh;
        // MySQL keeps what it made, which the next opening completes.
        rollbackTransaction();
        // Passes the same error on, so the caller learns that the tables are not complete.
        throw;
    }
    commitTransaction();
}

void cDatabase::createTablesSqlite()
{
    // No table is looked up first: a creation that failed was rolled back, so none of its tables
    // should be there.
    createTables("SQLite", false);
}

void cDatabase::createTablesMySql()
{
    // MySQL commits each table at once, whatever the transaction: tables of
    // an earlier, interrupted creation are kept and only the missing ones
    // are made.
    createTables("MySQL", true);
}

// Runs before the revision is read, because an interrupted creation may have left the database
// without tblInfo.
void cDatabase::completeTablesMySql()
{
    const QStringList present = existingTables();
    for (const Table& t : revision1Tables()) {
        if (!present.contains(t.name, Qt::CaseSensitive)) {
            // One call makes all the missing tables, so the search ends at the first gap. When
            // nothing is missing, no transaction is begun.
            createTablesMySql();
            return;
        }
    }
}

bool cDatabase::columnExists(const QString& table, const QString& column)
{
    // SHOW COLUMNS exists only in MySQL, so callers test isShared() first. LIKE treats _ and % as
    // wildcards; the column names passed here contain neither.
    QSqlQuery query = execSql("SHOW COLUMNS FROM " + table + " LIKE '" + column + "'");
    return query.next();
}

void cDatabase::addColumn(const QString& table, const QString& column, const QString& type)
{
    // DDL of MySQL is not taken back by a rollback: a step that was cut
    // short leaves what it added, and is completed at the next opening.
    if (isShared() && columnExists(table, column))
        return;
    // Rows already in the table get NULL in the new column unless type carries a DEFAULT; steps
    // that need another value call fillColumn afterwards.
    execSql("ALTER TABLE " + table + " ADD COLUMN " + column + " " + type);
}

// value is an SQL expression, not plain text: "'Y'" is a literal with its quotes, 0 a number, and
// Description copies that column row by row. Without a WHERE clause every row is overwritten, also
// when an interrupted step is repeated.
void cDatabase::fillColumn(const QString& table, const QString& column, const QString& value)
{
    execSql("UPDATE " + table + " SET " + column + " = " + value);
}

bool cDatabase::indexExists(const QString& table, const QString& index)
{
    // Compares with = and not LIKE, so the underscore in names such as i_UnitTestTester stands for
    // itself. SHOW INDEX is MySQL only.
    QSqlQuery query = execSql("SHOW INDEX FROM " + table + " WHERE KEY_NAME = '" + index + "'");
    return query.next();
}

void cDatabase::setRevision(int newRevision)
{
    // The stored number only ever rises; an equal or lower one leaves both the member and the
    // table alone.
    if (revision >= newRevision)
        return;
    revision = newRevision;
    execSql("UPDATE tblInfo SET Revision = " + QString::number(newRevision) + " WHERE ID = 1");
}

void cDatabase::upgradeToRev4()
{
    for (const char* c : {"Custom1", "Custom2", "Custom3", "Custom4", "Custom5", "ChassisSN", "ModuleSN"})
        addColumn("tblUnitTest", c, "TEXT");
    addColumn("tblSetupSpec", "TableHeader", "TEXT");
    // Existing specifications start with their description as table header, so the new column
    // isn't empty for them.
    fillColumn("tblSetupSpec", "TableHeader", "Description");
}

void cDatabase::upgradeToRev10()
{
    for (const char* t : {"tblSetupTest", "tblSetupCompany", "tblSetupDUT", "tblSetupMTJ", "tblSetupSpec"}) {
        addColumn(t, "IsActive", "TEXT");
        // Marks the setup records that already exist as active. Rows inserted later get no default
        // from the column and must bring their own value.
        fillColumn(t, "IsActive", "'Y'");
    }
}

void cDatabase::upgradeToRev11()
{
    // The MySQL branch looks each index up first, because its ALTER TABLE fails on a name already
    // in use; SQLite does the same test with IF NOT EXISTS. Either way the step can be repeated
    // after an interruption.
    for (const Index& i : kIndexes) {
        if (isShared()) {
            if (!indexExists(i.table, i.name))
                execSql(QString("ALTER TABLE ") + i.table + (i.fullText ? " ADD FULLTEXT INDEX " : " ADD INDEX ")
                        + i.name + " (" + i.columns + ")");
        } else {
            execSql(QString("CREATE INDEX IF NOT EXISTS ") + i.name + " ON " + i.table + " (" + i.columns + ")");
        }
    }
}

void cDatabase::upgradeToRev13()
{
    QStringList connector;
    for (const Column& c : kConnector)
        connector << QString(c.name) + " " + (isShared() ? c.mysqlType : c.sqliteType);
    // IF NOT EXISTS only for MySQL, where a cut-off step may have left the table behind. In SQLite
    // the rollback has removed it.
    createTable("tblConnector", connector, isShared());
    const QString intType = isShared() ? "INT" : "INTEGER";
    // TEXT ends at 65,535 bytes in MySQL and MEDIUMTEXT at about 16 million; SQLite has no such
    // difference between text types.
    const QString longText = isShared() ? "MEDIUMTEXT" : "TEXT";
    addColumn("tblSetupDUT", "ConnectorsA", intType);
    addColumn("tblSetupDUT", "ConnectorsB", intType);
    addColumn("tblSetupDUT", "ConnectorSetup", longText);
    addColumn("tblSetupDUT", "PortMap", longText);
    // The default gives existing rows 0 at once, so no fillColumn is needed.
    addColumn("tblSetupTest", "SetupDUTID", intType + " DEFAULT 0");
}

// Reads the stored revision and runs each step above it in order, inside one transaction. In
// SQLite a failure takes back all steps of this run; in MySQL the changes to tables stay, and the
// next run goes on from the last revision stored.
void cDatabase::upgradeDatabase()
{
    if (isShared())
        completeTablesMySql();

    {
        // The block destroys the query before the transaction and the ALTER statements start; a
        // SELECT still open on SQLite can keep a lock that gets in their way.
        QSqlQuery query = execSql("SELECT Revision FROM tblInfo");
        if (!query.next())
            throw tr("Error querying database revision");
        revision = query.value(0).toInt();
    }
    qDebug().noquote() << "Database revision is:" << revision;
    // 13 is the last step, so a database at 13 or above is left as it is. A new step needs this
    // limit raised along with its entry in the list, or databases at 13 would never reach it.
    if (revision > 12)
        return;

    // Without a transaction the steps still run, but the commit and the rollback below are
    // skipped.
    const bool inTransaction = beginTransaction();
    if (!inTransaction)
        qCritical().noquote() << "Could not begin DB transaction";

    auto addFilledColumn = [this](const char* table, const char* column, const char* type, const char* value) {
        addColumn(table, column, type);
        fillColumn(table, column, value);
    };
    auto columnsOf = [this](const std::vector<Column>& columns) {
        QStringList list;
        for (const Column& c : columns)
            list << QString(c.name) + " " + (isShared() ? c.mysqlType : c.sqliteType);
        return list;
    };
    // Each step runs only below its revision and ends by storing it, so the
    // later steps see the new value.
    const std::vector<std::pair<int, std::function<void()>>> steps = {
        {2, [&] { addColumn("tblSetupTest", "BiDirectional", "TEXT"); }},
        {3,
         [&] {
             createTable("tblPortMap", columnsOf(kNameDescription), isShared());
             createTable("tblORLZone", columnsOf(kNameDescription), isShared());
         }},
        {4, [&] { upgradeToRev4(); }},
        {5, [&] { createTable("tblTestPortMap", columnsOf(kTestPortMap), isShared()); }},
        {6, [&] { addFilledColumn("tblUnitTest", "AddSummary", "TEXT", "'Y'"); }},
        {7, [&] { addFilledColumn("tblSetupTest", "PDLMode", "TEXT", "'0'"); }},
        {8, [&] { addFilledColumn("tblSetupTest", "OPMDevices", "INTEGER", "0"); }},
        {9,
         [&] {
             addColumn("tblUnitTest", "TestMode", "INTEGER");
             addColumn("tblUnitTest", "CurrentDUT", "INTEGER");
             // Both columns are added before either is filled; a repeated run finds them present
             // and sets the same values again.
             fillColumn("tblUnitTest", "TestMode", "0");
             fillColumn("tblUnitTest", "CurrentDUT", "1");
         }},
        {10, [&] { upgradeToRev10(); }},
        {11, [&] { upgradeToRev11(); }},
        {12,
         [&] {
             // SQLite keeps any length in TEXT: only the revision is stored.
             if (isShared())
                 execSql("ALTER TABLE tblSetupTest MODIFY COLUMN TestSteps MEDIUMTEXT");
         }},
        {13, [&] { upgradeToRev13(); }},
    };

    try {
        for (const auto& [number, run] : steps) {
            // At revision 9, the steps 2 to 9 are passed over and 10, 11, 12 and 13 run.
            if (revision >= number)
                continue;
            qDebug().noquote() << "Updating database to Rev " + QString::number(number) + "...";
            run();
            // Stored only after the step has finished, so one that was cut short is run again from
            // its start.
            setRevision(number);
        }
    } catch (const QString&) {
        if (inTransaction && !rollbackTransaction())
            qCritical().noquote() << "Could not rollback DB transaction";
        throw;
    }
    if (inTransaction && !commitTransaction())
        qCritical().noquote() << "Could not end DB transaction";
}
