/*
 * Shows which database is in use and owns the connection dialog: the dialog's signal feeds the
 * label, and closing this window makes the dialog write its settings.
 */
#include "DatabaseWin.h"
#include "ui_DatabaseWin.h"

#include "DataBaseSetup.h"
#include "Globals.h"
#include "Theme.h"
#include "cDatabase.h"

#include <QIcon>

DatabaseWin::DatabaseWin(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::DatabaseWin)
{
    ui->setupUi(this);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    setStyleSheet(Theme::kDarkWindow);
    ui->dbSetupBtn->setStyleSheet(Theme::kDatabaseTile);
    // Created without a parent, so Qt does not delete it; the destructor has to.
    dbSetup = new DataBaseSetup(nullptr);
    ui->dbSetupBtn->setIcon(QIcon(":/DatabaseIcon"));
    ui->backBtn->setOffImage(QPixmap(":/Cancel"));
    connect(ui->dbSetupBtn, &QAbstractButton::clicked, this, &DatabaseWin::showDBSetup);
    connect(ui->backBtn, &QAbstractButton::clicked, this, &DatabaseWin::closeWindow);
    connect(dbSetup, &DataBaseSetup::sigDataBaseSelected, this, &DatabaseWin::slotDataBaseSelected);
}

DatabaseWin::~DatabaseWin()
{
    delete dbSetup;
    delete ui;
}

void DatabaseWin::showDBSetup()
{
    // Set before show, because a change of modality on a visible window takes effect only after it
    // is hidden and shown again.
    dbSetup->setWindowModality(Qt::WindowModal);
    dbSetup->show();
}

void DatabaseWin::closeWindow()
{
    dbSetup->saveSetupFile();
    emit sigCloseWin();
    close();
}

void DatabaseWin::slotDataBaseSelected(QString kind, QString name)
{
    // With the server reached but no database in use (missing, or a switch
    // failed), the reason stands where the name would.
    if (name.isEmpty() && g_database && g_database->kind == 1 && !g_database->lastError.isEmpty())
        name = "(" + g_database->lastError + ")";
    // Both values go into one arg call, so a percent sign with a digit inside a name is not taken
    // for a placeholder.
    ui->lblDBuse->setText(tr("Using %1 database: %2").arg(kind, name));
}
