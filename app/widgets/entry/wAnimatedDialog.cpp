#include "wAnimatedDialog.h"

#include <QPalette>

wAnimatedDialog::wAnimatedDialog(QWidget* parent)
    : QWidget(parent)
{
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setBrush(group, QPalette::Window, QBrush(QColor(66, 66, 66, 192)));
    setPalette(pal);
    setAutoFillBackground(true);
}

void wAnimatedDialog::setAnimation(QRect startGeometry, QRect endGeometry, int durationMs)
{
    m_startGeometry = startGeometry;
    m_endGeometry = endGeometry;
    m_duration = durationMs;
    setGeometry(startGeometry);
}

void wAnimatedDialog::openDialog()
{
    removeWidget();
    show();
    setGeometry(m_endGeometry);
    m_open = true;
    emit sigDialogOpened();
}

void wAnimatedDialog::closeDialog()
{
    hide();
    m_open = false;
    emit sigDialogClosed();
}

void wAnimatedDialog::slotDialogOpened()
{
    m_open = true;
    emit sigDialogOpened();
}

void wAnimatedDialog::slotDialogClosed()
{
    closeDialog();
}

void wAnimatedDialog::addWidget(int x, int y, QWidget* widget)
{
    removeWidget();
    m_entryWidget = widget;
    if (!widget)
        return;
    widget->setParent(this);
    widget->move(x, y);
    widget->show();
    widget->setFocus(Qt::OtherFocusReason);
}

void wAnimatedDialog::removeWidget()
{
    if (!m_entryWidget)
        return;
    // The entry widget is usually removed while its own sigClose() is being
    // emitted (the owner reacts to the close it caused), so it is hidden at
    // once and deleted when control is back in the event loop.
    QWidget* widget = m_entryWidget;
    m_entryWidget = nullptr;
    widget->hide();
    widget->deleteLater();
}

void wAnimatedDialog::setEasingCurveOpen(QEasingCurve curve) { m_openCurve = curve; }
void wAnimatedDialog::setEasingCurveClose(QEasingCurve curve) { m_closeCurve = curve; }
