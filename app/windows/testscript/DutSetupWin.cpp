/*
 * Sets up the stay-on-top page and connects its close button to closeWindow.
 */
#include "DutSetupWin.h"

#include "Theme.h"
#include "ui_DutSetupWin.h"

#include <QPixmap>

DutSetupWin::DutSetupWin(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::DutSetupWin)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    setStyleSheet(Theme::namedDarkWindow("DutSetupWin"));
    m_ui->closeBtn->setOffImage(QPixmap(":/Cancel"));
    connect(m_ui->closeBtn, &QAbstractButton::clicked, this, &DutSetupWin::closeWindow);
}

DutSetupWin::~DutSetupWin()
{
    // Frees the form struct alone; the widgets go with the page as its children.
    delete m_ui;
}

void DutSetupWin::closeWindow()
{
    emit sigCloseWin();
    close();
}
