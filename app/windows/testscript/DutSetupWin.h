#pragma once
// The "Test Script Setup" page: a full-size page with its title and a close
// button. Closing it announces itself first, so that whoever waits for it
// (the launcher) is shown before the page goes. GUI thread only.

#include <QWidget>

namespace Ui {
class DutSetupWin;
}

class DutSetupWin : public QWidget
{
    Q_OBJECT

public:
    explicit DutSetupWin(QWidget* parent = nullptr);
    ~DutSetupWin() override;

signals:
    void sigCloseWin();

public slots:
    void closeWindow();

private:
    Ui::DutSetupWin* m_ui;
};
