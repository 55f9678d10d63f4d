#pragma once
// What the database tests share: the log lines of the program, the schema as
// the tests expect it (every table and column of the current revision with
// the revision that adds it), and fixture databases at a given revision
// built from that expectation, in both dialects.

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QtMessageHandler>

#include <ostream>
#include <vector>

// Readable values in the test messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

class cDatabase;

// Collects every log line while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines;        // all messages, in order
    QStringList warnings;     // warning and critical messages
    QStringList starting(const QString& prefix) const;
    bool contains(const QString& text) const; // any line holds the text
    void clear();

private:
    QtMessageHandler previous_;
};

enum class Dialect { Sqlite, MySql };

struct ExpectedColumn {
    QString name;
    QString sqliteType;
    QString mysqlType; // as INFORMATION_SCHEMA.COLUMNS.DATA_TYPE names it
    int rev;
};
struct ExpectedTable {
    QString name;
    int rev;
    std::vector<ExpectedColumn> columns; // without ID
};
const std::vector<ExpectedTable>& expectedSchema();
// Names of the columns of a table at the current revision, ID first.
QStringList expectedColumns(const QString& table, Dialect dialect);

struct ExpectedIndex {
    QString name;
    QString table;
    QStringList columns;
    bool fullText;
};
const std::vector<ExpectedIndex>& expectedIndexes();

// Builds the tables of revision `rev` (indexes from 11) into an empty
// database, with one row in tblInfo holding `storedRevision` and one sample
// row in each set-up table and in tblUnitTest. From revision 11 on all
// indexes are made; with `indexes` given, only those (at any revision).
void buildFixture(QSqlDatabase db, Dialect dialect, int rev, int storedRevision,
                  const QStringList* indexes = nullptr);

// Runs a statement on a connection; fails the test with the driver text.
void exec(QSqlDatabase db, const QString& statement);
// The first column of the first row, or an invalid value.
QVariant scalar(QSqlDatabase db, const QString& statement);

// The lines "Updating database to Rev N..." logged, as their numbers.
std::vector<int> upgradeSteps(const LogCapture& log);

// Counts the emissions of sigConnectionChanged.
struct ConnectionCounter : QObject {
    explicit ConnectionCounter(cDatabase& db);
    int count = 0;
};
