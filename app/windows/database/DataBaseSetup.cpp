/*
 * Lets the user choose between a local SQLite file and a shared MySQL server, and opens or closes
 * the connection through g_database. Host, port and user are held in the texts of their tiles, the
 * password in dbPassword; the constructor fills them from the setup file. A tap on a tile goes
 * through openEntry() to the overlay, where slotDialogOpened() hosts the matching keyboard or
 * keypad together with the slot that stores its text. Once a connection is made or closed, a
 * status method locks or frees the other controls and emits sigDataBaseSelected.
 */
#include "DataBaseSetup.h"
#include "ui_DataBaseSetup.h"

#include "EntryProtocol.h"
#include "Globals.h"
#include "WholeFile.h"
#include "SecretStore.h"
#include "Theme.h"
#include "cDatabase.h"
#include "wAnimatedDialog.h"
#include "wKeyboard.h"
#include "wKeypad.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <optional>

const char* const DataBaseSetup::kSetupFileName = "dbsetup.txt";
const char* const DataBaseSetup::kSelectItem = "<select database>";

namespace {

const char* const kConnected = "Connected";
const char* const kDisconnected = "Disconnected";
const char* const kDefaultPort = "3306";

// The password tile shows one dot per character, never the password.
QString maskOf(const QString& password)
{
    // Counted in code points: a character that takes two QChars, such as an emoji, still gets one
    // dot.
    return QString(password.toUcs4().size(), QChar(0x25CF));
}

// A busy cursor while the connection work blocks the window.
struct BusyCursor
{
    // Qt keeps override cursors on a stack, so each set needs one restore; the destructor gives it
    // on every way out of the scope. A copy would restore twice, hence no copying.
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

DataBaseSetup::DataBaseSetup(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::DataBaseSetup)
{
    ui->setupUi(this);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    setStyleSheet(Theme::namedDarkWindow("DataBaseSetup"));
    for (QWidget* page : {ui->frame1, ui->frame2})
        page->setStyleSheet(Theme::kDatabasePage);
    for (QWidget* tile : {ui->remoteBtn, ui->portBtn, ui->userNameBtn, ui->passwdBtn})
        tile->setStyleSheet(Theme::kDatabaseTile);
    for (QWidget* button : {static_cast<QWidget*>(ui->getdbBtn), static_cast<QWidget*>(ui->closeBtn)})
        button->setStyleSheet(Theme::kWhiteButton);
    for (QWidget* list : {ui->localdbcmbox, ui->dbcmbox})
        list->setStyleSheet(Theme::kWhiteComboBox);
    for (QWidget* button : {ui->connectBtn, ui->localdbBtn})
        button->setStyleSheet(Theme::kDatabaseConnectButton);
    ui->closeBtn->setOffImage(QPixmap(":/Cancel"));
    ui->remoteBtn->setTitle("Host Address");
    ui->portBtn->setTitle("Port Number");
    // Set before readSetupFile(), which replaces it if the file has a second line.
    ui->portBtn->setInformation(kDefaultPort);
    ui->userNameBtn->setTitle("Username");
    ui->passwdBtn->setTitle("Password");
    ui->localdbcmbox->addItem(cDatabase::kDefaultLocalFile);
    ui->sqlBtn->setText("Local (SQLite)");
    ui->sqlBtn->setOnText("Shared (MySQL)");
    ui->sqlBtn->setTextOnly(false);
    ui->sqlBtn->setFocusPolicy(Qt::NoFocus);

    initAnimatedDialog();

    sharedDatabaseName = cDatabase::kDefaultSharedName;
    dbPassword.clear();
    ui->connectBtn->setEnabled(true);
    ui->getdbBtn->hide();

    readSetupFile();

    connect(ui->sqlBtn, &QAbstractButton::clicked, this, &DataBaseSetup::slotShowFrame);
    connect(ui->remoteBtn, &QAbstractButton::clicked, this, &DataBaseSetup::slotRemoteBtn);
    connect(ui->userNameBtn, &QAbstractButton::clicked, this, &DataBaseSetup::slotUsernameBtn);
    connect(ui->portBtn, &QAbstractButton::clicked, this, &DataBaseSetup::slotPortBtn);
    connect(ui->passwdBtn, &QAbstractButton::clicked, this, &DataBaseSetup::slotPasswordBtn);
    // setChecked() does not emit clicked(), so the connect slots can push their button back out
    // without calling themselves again.
    connect(ui->connectBtn, &QAbstractButton::clicked, this, &DataBaseSetup::slotDatabaseConnect);
    connect(ui->localdbBtn, &QAbstractButton::clicked, this, &DataBaseSetup::slotLocalDBConnect);
    connect(ui->closeBtn, &QAbstractButton::clicked, this, &DataBaseSetup::close);
}

DataBaseSetup::~DataBaseSetup()
{
    // The overlay is a window of its own (this window has no parent); it
    // goes with the window rather than staying behind hidden.
    delete overlay;
    delete ui;
}

QString DataBaseSetup::setupFilePath()
{
    // No separator is added, so g_configDir has to end with one.
    return g_configDir + kSetupFileName;
}

void DataBaseSetup::initAnimatedDialog()
{
    if (overlay)
        return;
    overlay = EntryProtocol::createOverlay(parentWidget(), this);
    entryMode = entryNone;
}

// Four lines: host, port, user and the password word. Each line is one
// value, so an empty host or user leaves the others in their places.
void DataBaseSetup::readSetupFile()
{
    QFile file(setupFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // A line the file does not have reads as empty, and trimming also drops a carriage return.
    auto line = [&lines](int i) { return i < lines.size() ? lines[i].trimmed() : QString(); };
    ui->remoteBtn->setInformation(line(0));
    // split() gives at least one element, so an empty file counts as one line and the default port
    // stays. A second line that is present but empty does clear it.
    if (lines.size() > 1)
        ui->portBtn->setInformation(line(1));
    ui->userNameBtn->setInformation(line(2));

    const QString word = line(3);
    std::string error;
    const std::optional<std::string> password = zh::platform::SecretStore().reveal(word.toStdString(), &error);
    if (password) {
        setPassword(QString::fromStdString(*password));
    } else {
        qWarning().noquote() << "The stored database password cannot be read:" << QString::fromStdString(error);
        // Kept so that saveSetupFile() can write the same word back: a password that cannot be
        // read now is not lost by saving the other fields.
        unreadPasswordWord = word;
        setPassword(QString());
    }
}

void DataBaseSetup::saveSetupFile()
{
    // Three cases: a password in memory is protected anew, without one the unread word goes back
    // as it was, and with neither the fourth line is empty.
    QString passwordWord = unreadPasswordWord;
    if (!dbPassword.isEmpty()) {
        std::string error;
        const std::optional<std::string> word = zh::platform::SecretStore().protect(dbPassword.toStdString(), &error);
        if (!word) {
            // Never in clear: the file keeps what it held.
            qWarning().noquote() << "dbsetup.txt is not written, the password cannot be protected:"
                                 << QString::fromStdString(error);
            return;
        }
        passwordWord = QString::fromStdString(*word);
    }

    // The order has to match the line numbers readSetupFile() asks for.
    const QString text = ui->remoteBtn->information() + '\n' + ui->portBtn->information() + '\n'
                         + ui->userNameBtn->information() + '\n' + passwordWord + '\n';
    zh::files::writeFileWhole(setupFilePath(), text.toUtf8());
}

// Sets the password and its tile together. It leaves unreadPasswordWord alone, so readSetupFile()
// can call it with an empty text after keeping that word.
void DataBaseSetup::setPassword(const QString& password)
{
    dbPassword = password;
    ui->passwdBtn->setInformation(maskOf(password));
}

void DataBaseSetup::slotShowFrame(bool checked)
{
    ui->sqlBtn->setChecked(checked);
    ui->frame1->setVisible(!checked);
    ui->frame2->setVisible(checked);
}

void DataBaseSetup::openEntry(EntryMode mode)
{
    // Set before the overlay opens, because slotDialogOpened() picks the editor by it.
    entryMode = mode;
    EntryProtocol::openOverlay(overlay, this);
}

void DataBaseSetup::slotRemoteBtn()
{
    openEntry(entryHost);
}

void DataBaseSetup::slotPortBtn()
{
    openEntry(entryPort);
}

void DataBaseSetup::slotUsernameBtn()
{
    openEntry(entryUser);
}

void DataBaseSetup::slotPasswordBtn()
{
    openEntry(entryPassword);
}

// Makes the editor for entryMode and pairs it with the slot that takes its text. A new mode needs
// a case that sets both entry and setter; entryNone falls to the default and hosts nothing.
void DataBaseSetup::slotDialogOpened()
{
    EntryProtocol::showOverlay(overlay);
    wEntryWidget* entry = nullptr;
    void (DataBaseSetup::*setter)(QString) = nullptr;
    switch (entryMode) {
    case entryHost: {
        auto* keyboard = new wKeyboard(tr("Enter Host address"), ui->remoteBtn->information());
        keyboard->setValidationMode(wKeyboard::validateIPAddress);
        entry = keyboard;
        setter = &DataBaseSetup::slotSetHostAddress;
        break;
    }
    case entryPort:
        entry = new wKeypad(tr("Enter Port Number"), ui->portBtn->information());
        setter = &DataBaseSetup::slotSetPortNumber;
        break;
    case entryUser: {
        auto* keyboard = new wKeyboard(tr("Enter Username"), ui->userNameBtn->information());
        keyboard->setValidationMode(wKeyboard::validateFileName);
        entry = keyboard;
        setter = &DataBaseSetup::slotSetUsername;
        break;
    }
    case entryPassword: {
        // The real password goes in, not the tile's text, which is just dots.
        auto* keyboard = new wKeyboard(tr("Enter Password"), dbPassword);
        keyboard->setPasswordMode();
        entry = keyboard;
        setter = &DataBaseSetup::slotSetPassword;
        break;
    }
    default:
        return;
    }
    overlay->setFocus(Qt::OtherFocusReason);
    EntryProtocol::hostEntry(overlay, entry, this, setter);
}

void DataBaseSetup::slotDialogClosed()
{
    EntryProtocol::closeOverlay(overlay, this);
    entryMode = entryNone;
}

void DataBaseSetup::slotSetHostAddress(QString text)
{
    ui->remoteBtn->setInformation(text);
}

void DataBaseSetup::slotSetPortNumber(QString text)
{
    ui->portBtn->setInformation(text);
}

void DataBaseSetup::slotSetUsername(QString text)
{
    ui->userNameBtn->setInformation(text);
}

void DataBaseSetup::slotSetPassword(QString text)
{
    // A password typed in replaces the unread one even when it is empty; otherwise the next save
    // would write the old word back.
    unreadPasswordWord.clear();
    setPassword(text);
}

void DataBaseSetup::slotDatabaseConnect(bool checked)
{
    const QString host = ui->remoteBtn->information();
    const QString port = ui->portBtn->information();
    const QString user = ui->userNameBtn->information();
    // The click has already checked the button, so a refusal has to uncheck it. Disconnecting
    // needs no fields.
    if (checked && (host.isEmpty() || port.isEmpty() || user.isEmpty() || dbPassword.isEmpty())) {
        ui->connectBtn->setChecked(false);
        return;
    }

    BusyCursor busy;
    if (checked) {
        if (!g_database->isConnected()) {
            // The list's first item only asks for a choice.
            QString name = ui->dbcmbox->currentIndex() > 0 ? ui->dbcmbox->currentText() : QString();
            if (name.isEmpty())
                name = sharedDatabaseName;
            qDebug("openDatabase for remote connection");
            g_database->openMySql(name, host, port.toInt(nullptr, 10), user, dbPassword);
        }
        if (g_database->isOpen()) {
            showConnectStatus(kConnected);
            slotGetDatabaseNames();
        } else {
            ui->connectBtn->setChecked(false);
        }
    } else {
        g_database->closeDatabase();
        showConnectStatus(kDisconnected);
    }
}

void DataBaseSetup::slotLocalDBConnect(bool checked)
{
    BusyCursor busy;
    if (checked) {
        // A connection already in use is not opened again. A failed open pushes the button back
        // out and emits nothing.
        if (!g_database->isConnected())
            g_database->openSqlite(ui->localdbcmbox->currentText());
        if (g_database->isOpen())
            showLocalStatus(kConnected);
        else
            ui->localdbBtn->setChecked(false);
    } else {
        g_database->closeDatabase();
        showLocalStatus(kDisconnected);
    }
}

void DataBaseSetup::showConnectStatus(const QString& status)
{
    ui->connectBtn->setText(status);
    // The server connection may be open without a database in use (the
    // asked-for one is missing, or a switch failed): the page stays
    // connected, so that another database can be chosen, but none is shown
    // as in use.
    const bool connected = status == kConnected;
    qDebug() << "showConnectStatus() connected" << connected;
    // While connected, neither the local button nor the page switch can be used, so this
    // connection must be closed before the other kind is opened.
    ui->localdbBtn->setEnabled(!connected);
    ui->sqlBtn->setEnabled(!connected);
    ui->dbcmbox->setEnabled(connected);
    if (connected && g_database->isConnected())
        emit sigDataBaseSelected("Shared", sharedDatabaseName);
    else
        emit sigDataBaseSelected("...", QString());
}

void DataBaseSetup::showLocalStatus(const QString& status)
{
    ui->localdbBtn->setText(status);
    const bool connected = status == kConnected;
    qDebug() << "showLocalStatus() connected" << connected;
    ui->connectBtn->setEnabled(!connected);
    ui->sqlBtn->setEnabled(!connected);
    if (connected)
        emit sigDataBaseSelected("Local", ui->localdbcmbox->currentText());
    else
        emit sigDataBaseSelected("...", QString());
}

void DataBaseSetup::slotGetDatabaseNames()
{
    const QStringList names = g_database->databaseNames;
    // Clearing and filling the list changes its index, and so does setCurrentIndex(). With the
    // slot still connected a refill could call useDatabase(), so it is connected again once the
    // index is set.
    disconnect(ui->dbcmbox, nullptr, this, nullptr);
    ui->dbcmbox->clear();
    ui->dbcmbox->addItem(kSelectItem);
    ui->dbcmbox->addItems(names);
    const int index = ui->dbcmbox->findText(sharedDatabaseName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findText() gives -1 for a missing name, and 0 is the prompt; in both cases the prompt stays.
    // With names a and b and sharedDatabaseName b, the index is 2.
    if (index > 0)
        ui->dbcmbox->setCurrentIndex(index);
    connect(ui->dbcmbox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DataBaseSetup::selectSharedDatabase);
}

void DataBaseSetup::selectSharedDatabase()
{
    // Index 0 is the prompt and -1 means no selection; neither names a database.
    if (ui->dbcmbox->currentIndex() <= 0)
        return;
    // Stored before the switch, so the name stays the choice even if the switch fails, and a later
    // connect asks for it.
    sharedDatabaseName = ui->dbcmbox->currentText();
    try {
        g_database->useDatabase(sharedDatabaseName);
    } catch (const QString& text) {
        qWarning().noquote() << text;
    }
    // Reached after a failed switch too; showConnectStatus() then asks g_database whether a
    // database is in use before naming one.
    ui->connectBtn->setChecked(true);
    showConnectStatus(kConnected);
}
