#pragma once
// "Database Record Management": shows which database is in use and opens
// the connection dialog. Closing it stores the dialog's server settings.

#include <QWidget>

class DataBaseSetup;

namespace Ui {
class DatabaseWin;
}

class DatabaseWin : public QWidget
{
    Q_OBJECT

public:
    explicit DatabaseWin(QWidget* parent = nullptr);
    ~DatabaseWin() override;

    DataBaseSetup* setupWindow() const { return dbSetup; }

signals:
    void sigCloseWin();

public slots:
    void showDBSetup();
    void closeWindow();
    void slotDataBaseSelected(QString kind, QString name);

private:
    Ui::DatabaseWin* ui;
    DataBaseSetup* dbSetup = nullptr;
};
