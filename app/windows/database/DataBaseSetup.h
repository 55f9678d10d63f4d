#pragma once
// The database connection dialog: a local SQLite file or a shared MySQL
// server, chosen by the switch at the top. The server's host address, port,
// user name and password are typed on the on-screen keyboard and keypad;
// they are kept in "dbsetup.txt" in the configuration folder between runs
// (the password protected for the user, never in clear). Connecting opens
// the database through g_database; once the server answers, its databases
// are listed to switch between. What is in use is announced by
// sigDataBaseSelected.

#include <QString>
#include <QWidget>

class wAnimatedDialog;

namespace Ui {
class DataBaseSetup;
}

class DataBaseSetup : public QWidget
{
    Q_OBJECT

public:
    explicit DataBaseSetup(QWidget* parent = nullptr);
    ~DataBaseSetup() override;

    // status "Connected" or "Disconnected".
    void showConnectStatus(const QString& status);
    void showLocalStatus(const QString& status);
    // Writes "dbsetup.txt" (through a temporary file).
    void saveSetupFile();

    // The file in the configuration folder.
    static QString setupFilePath();

    static const char* const kSetupFileName; // "dbsetup.txt"
    static const char* const kSelectItem;    // "<select database>"

signals:
    // kind "Shared", "Local" or "..." (nothing in use, name empty).
    void sigDataBaseSelected(QString kind, QString name);

public slots:
    void initAnimatedDialog();
    void slotShowFrame(bool checked);
    void slotRemoteBtn();
    void slotPortBtn();
    void slotUsernameBtn();
    void slotPasswordBtn();
    void slotGetDatabaseNames();
    void selectSharedDatabase();
    void slotDatabaseConnect(bool checked);
    void slotLocalDBConnect(bool checked);
    void slotDialogOpened();
    void slotDialogClosed();
    void slotSetHostAddress(QString text);
    void slotSetPortNumber(QString text);
    void slotSetUsername(QString text);
    void slotSetPassword(QString text);

private:
    enum EntryMode { entryNone = 0, entryHost = 1, entryPort = 2, entryUser = 3, entryPassword = 4 };

    void openEntry(EntryMode mode);
    void readSetupFile();
    void setPassword(const QString& password);

    wAnimatedDialog* overlay = nullptr;
    Ui::DataBaseSetup* ui;
    int entryMode = entryNone;
    QString sharedDatabaseName;
    QString dbPassword;
    // The protected word read from the file when it could not be opened
    // (another user's key, a damaged word): written back unchanged until a
    // new password is entered, so that it is not lost.
    QString unreadPasswordWord;
};
