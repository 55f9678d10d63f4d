/*
 * Opens, switches, creates and closes the program's database on Qt's default connection. Both open
 * calls first drop the old connection, then connect, create missing tables where needed and
 * upgrade the schema; only after that does connected become true. Inner steps throw QString texts,
 * which the open calls turn into lastError. A QSqlDatabase handle must be gone before
 * closeDatabase removes the connection, which explains the extra scopes and the handles reset by
 * hand.
 */
#include "cDatabase.h"

#include "Globals.h"
#include "InstallationSettings.h"
#include "Ping.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

#include <algorithm>

const char* const cDatabase::kDefaultSharedName = "rvq_default";
const char* const cDatabase::kDefaultLocalFile = "Default.rvq.db";
const QChar cDatabase::kFieldSeparator = QChar(0x0001);

namespace {

QSqlDatabase defaultConnection(bool open = false)
{
    // With open false, looking up the connection does not reopen a closed one as a side effect.
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), open);
}

// The database name of an identifier the server may be told to create.
bool isPlainDatabaseName(const QString& name)
{
    // 64 characters is MySQL's limit for a database name. "rvq_line2" passes; "rvq-line2" fails
    // because of the hyphen.
    if (name.isEmpty() || name.size() > 64)
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

} // namespace

cDatabase::cDatabase()
{
    // Puts the state fields at their "none" values and removes a default connection that may
    // already exist.
    closeDatabase();
    keepAliveTimer.setInterval(kKeepAliveMs);
    connect(&keepAliveTimer, &QTimer::timeout, this, &cDatabase::slotKeepAlive);
    keepAliveTimer.start();
}

cDatabase::~cDatabase()
{
    closeDatabase();
}

QSqlQuery cDatabase::execSql(const QString& statement)
{
    qDebug().noquote() << "SQL COMMAND: " + statement;
    QSqlQuery query(defaultConnection());
    // Thrown as a QString value, which is the type the catch blocks of the open calls expect.
    if (!query.exec(statement))
        throw query.lastError().text();
    return query;
}

void cDatabase::openMySql(QString name, const QString& host, int port, const QString& user,
                          const QString& password)
{
    if (name.isEmpty())
        name = kDefaultSharedName;
    // The password is never logged.
    qDebug().noquote() << "openDatabase MYSQL" << name << host << port << user;
    // Done before the host is checked, so a refused or silent host leaves the program with no
    // database, not with the previous one.
    closeDatabase();

    if (!zh::platform::isValidHostAddress(host.toStdString())) {
        lastError = tr("Invalid host address");
        qWarning().noquote() << lastError;
        return;
    }
    if (!pingHost(host)) {
        lastError = tr("Could not ping host machine");
        qWarning().noquote() << lastError;
        return;
    }

    // Set after closeDatabase, which resets it to -1.
    kind = 1;
    databaseName = name;
    QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL");
    db.setHostName(host);
    db.setPort(port);
    db.setUserName(user);
    db.setPassword(password);
    // No database is named yet: the connection is to the server alone, so its databases can be
    // listed and the default one created.
    db.setDatabaseName(QString());
    if (!db.open()) {
        lastError = db.lastError().text();
        qWarning().noquote() << lastError;
        // Releases the handle, since closeDatabase removes the connection and Qt requires that no
        // handle to it is left. The error text has to be taken before this.
        db = QSqlDatabase();
        closeDatabase();
        return;
    }
    db = QSqlDatabase();

    try {
        readDatabaseNames();
        // A listed name is opened. An unlisted one is created only if it is the default: a missing
        // "rvq_default" is made, a missing "rvq_lab" is an error.
        if (databaseNames.contains(name, Qt::CaseSensitive))
            useDatabase(name);
        else if (name != kDefaultSharedName)
            throw tr("Unknown database");
        else
            createDatabase(name);
        lastError.clear();
    } catch (const QString& text) {
        lastError = text;
        qWarning().noquote() << lastError;
        // Goes back to a connection without a database, so the server can still be queried while
        // connected stays false.
        reopenServerConnection();
        emit sigConnectionChanged();
    }
}

// A changed database name takes effect only on opening, hence the close first. The result of open
// is not reported; isOpen tells it.
void cDatabase::reopenServerConnection()
{
    QSqlDatabase db = defaultConnection();
    db.close();
    db.setDatabaseName(QString());
    db.open();
}

void cDatabase::openSqlite(QString fileName)
{
    if (fileName.isEmpty())
        fileName = kDefaultLocalFile;
    const QString path = QDir::currentPath() + "/" + fileName;
    qDebug().noquote() << "openDatabase SQLITE" << path;
    closeDatabase();
    kind = 0;
    databaseName = fileName;

    try {
        {
            // The inner scope destroys the handle, also when the throw leaves it, before the catch
            // block calls closeDatabase.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
            db.setUserName("rvq");
            db.setPassword(QString::fromStdString(zh::platform::localDatabasePassword(g_configDir.toStdString())));
            db.setConnectOptions(QString());
            db.setDatabaseName(path);
            if (!db.open())
                throw db.lastError().text();
        }
        // A file without tblInfo is new, or was left by a creation that
        // failed and was rolled back: it gets its tables now.
        if (!existingTables().contains("tblInfo"))
            createTablesSqlite();
        // Runs for new and existing files alike, so both reach the current revision before
        // connected is set.
        upgradeDatabase();
        lastError.clear();
        connected = true;
        emit sigConnectionChanged();
    } catch (const QString& text) {
        lastError = text;
        qWarning().noquote() << lastError;
        // A local failure closes everything, as there is no server connection to fall back to.
        // lastError survives, because closeDatabase does not touch it.
        closeDatabase();
    }
}

// May be called with nothing open; it still resets the state and emits the signal.
void cDatabase::closeDatabase()
{
    kind = -1;
    revision = 1;
    databaseName.clear();
    connected = false;
    QString connectionName;
    {
        QSqlDatabase db = defaultConnection();
        if (db.isValid()) {
            // The name is copied out because the handle must be destroyed before removeDatabase is
            // called.
            connectionName = db.connectionName();
            db.close();
        }
    }
    if (!connectionName.isEmpty())
        QSqlDatabase::removeDatabase(connectionName);
    emit sigConnectionChanged();
}

// Switches the existing server connection to another database and upgrades it. databaseName keeps
// the new name even on failure, so connected is what tells whether it can be used.
void cDatabase::useDatabase(const QString& name)
{
    connected = false;
    databaseName = name;
    try {
        {
            QSqlDatabase db = defaultConnection();
            db.close();
            db.setDatabaseName(name);
            if (!db.open())
                throw db.lastError().text();
        }
        upgradeDatabase();
        connected = true;
        emit sigConnectionChanged();
    } catch (const QString& text) {
        lastError = text;
        emit sigConnectionChanged();
        // Passed on so that openMySql can restore the server connection. It signals again itself,
        // so one failed open is announced more than once.
        throw;
    }
}

void cDatabase::createDatabase(const QString& name)
{
    connected = false;
    databaseName = name;
    // The name goes into the statement itself: only a plain identifier.
    if (!isPlainDatabaseName(name))
        throw tr("Invalid database name");
    // Needs the server connection opened without a database name; the reconnect below then selects
    // the new database, so that the tables are created in it.
    execSql("CREATE DATABASE IF NOT EXISTS " + name);
    {
        QSqlDatabase db = defaultConnection();
        db.close();
        db.setDatabaseName(name);
        if (!db.open()) {
            lastError = db.lastError().text();
            throw lastError;
        }
    }
    createTablesMySql();
    upgradeDatabase();
    // Read again so that the list includes the database just created.
    readDatabaseNames();
    connected = true;
    emit sigConnectionChanged();
}

void cDatabase::readDatabaseNames()
{
    // Cleared before the query, so a failure leaves an empty list and not an outdated one.
    databaseNames.clear();
    QSqlQuery query = execSql("SHOW DATABASES LIKE 'rvq%';");
    while (query.next())
        databaseNames.append(query.value(0).toString());
    databaseNames.sort(Qt::CaseSensitive);
}

bool cDatabase::pingHost(const QString& host)
{
    const std::string h = host.toStdString();
    // Checked here too, because callers other than openMySql can reach this public method.
    if (!zh::platform::isValidHostAddress(h)) {
        // Not shown in the log: it may hold anything.
        qWarning().noquote() << "ping refused: invalid host address";
        return false;
    }
    qDebug().noquote() << "pinging host:" << host;
    if (zh::platform::pingHost(h) == zh::platform::PingResult::Answered) {
        qDebug().noquote() << "ping OK";
        return true;
    }
    qDebug().noquote() << "ping FAIL";
    return false;
}

bool cDatabase::isOpen()
{
    // Passing true makes Qt try to open a closed connection, so this query can reconnect and may
    // take time.
    QSqlDatabase db = defaultConnection(true);
    return db.isValid() && db.isOpen();
}

bool cDatabase::isConnected()
{
    // isOpen alone is also true for a server connection without a database; connected adds that
    // the schema is current.
    return isOpen() && connected;
}

// The transaction calls report failure by returning false, not by throwing as execSql does.
bool cDatabase::beginTransaction()
{
    return defaultConnection().transaction();
}

bool cDatabase::commitTransaction()
{
    return defaultConnection().commit();
}

bool cDatabase::rollbackTransaction()
{
    return defaultConnection().rollback();
}

void cDatabase::slotKeepAlive()
{
    // Only a ready shared database is queried, since a MySQL server drops connections that stay
    // idle too long.
    if (kind != 1 || !isOpen() || !connected)
        return;
    const QString statement = "SELECT Revision FROM tblInfo";
    qDebug().noquote() << "SQL COMMAND: " + statement;
    // Does not use execSql, because its exception would escape from a slot into the event loop. A
    // failure is only logged and leaves lastError and connected unchanged.
    QSqlQuery query(defaultConnection());
    if (!query.exec(statement))
        qWarning().noquote() << query.lastError().text();
}
