#pragma once
// The program's one database connection: a shared MySQL server (databases
// whose names begin with "rvq") or a local SQLite file in the program
// folder, on the toolkit's default connection. Opening creates a missing
// database and brings its tables to the current schema revision. Failures
// inside are thrown as their message text (QString); the public open calls
// catch them, keep the text in lastError and announce the change with
// sigConnectionChanged. Lives on the GUI thread only.

#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTimer>

class cDatabase : public QObject {
    Q_OBJECT
public:
    static const char* const kDefaultSharedName; // "rvq_default"
    static const char* const kDefaultLocalFile;  // "Default.rvq.db"
    static const QChar kFieldSeparator;          // U+0001
    static const int kCurrentRevision = 13;
    static const int kKeepAliveMs = 3600000;

    cDatabase();
    ~cDatabase() override;

    // Never throw.
    void openMySql(QString name, const QString& host, int port, const QString& user, const QString& password);
    void openSqlite(QString fileName);
    void closeDatabase();

    // Throw the failure text.
    void useDatabase(const QString& name);
    void createDatabase(const QString& name);
    void readDatabaseNames();
    QSqlQuery execSql(const QString& statement);

    bool pingHost(const QString& host);
    bool isOpen();
    bool isConnected();
    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();

    // Schema (cDatabaseSchema.cpp); all throw the failing statement's text.
    void createTablesMySql();
    void createTablesSqlite();
    void upgradeDatabase();
    void setRevision(int revision);
    bool indexExists(const QString& table, const QString& index);
    void upgradeToRev4();
    void upgradeToRev10();
    void upgradeToRev11();
    void upgradeToRev13();

    bool connected = false;    // a database is open and at the current revision
    int revision = 1;          // last revision read from or written to tblInfo
    int kind = -1;             // -1 none, 0 local SQLite, 1 shared MySQL
    QString databaseName;      // MySQL database or SQLite file name (no folder)
    QString lastError;         // text of the last failure
    QStringList databaseNames; // the server's "rvq" databases, sorted case-sensitively
    QTimer keepAliveTimer;     // hourly query on a ready shared database

signals:
    void sigConnectionChanged();

public slots:
    void slotKeepAlive();

private:
    bool isShared() const { return kind == 1; }
    // Schema helpers (cDatabaseSchema.cpp).
    void createTables(const QString& dialect, bool onlyMissing);
    void createRevision1Tables(bool onlyMissing);
    void completeTablesMySql();
    void createTable(const QString& table, const QStringList& columns, bool ifNotExists);
    void addColumn(const QString& table, const QString& column, const QString& type);
    void fillColumn(const QString& table, const QString& column, const QString& value);
    bool columnExists(const QString& table, const QString& column);
    QStringList existingTables();
    void reopenServerConnection();
};
