#pragma once
// The dark translucent overlay that covers the screen while a value is
// typed on screen. It hosts one entry widget (an on-screen keyboard or
// keypad), which it owns. Opening and closing are immediate: the duration
// and easing curves are kept but nothing animates.

#include <QEasingCurve>
#include <QPointer>
#include <QRect>
#include <QWidget>

class wAnimatedDialog : public QWidget
{
    Q_OBJECT

public:
    explicit wAnimatedDialog(QWidget* parent = nullptr);

    // Stores both geometries and the duration and moves the overlay to the
    // start geometry at once, shown or not.
    void setAnimation(QRect startGeometry, QRect endGeometry, int durationMs);

    bool isOpen() const { return m_open; }
    int duration() const { return m_duration; }
    QRect startGeometry() const { return m_startGeometry; }
    QRect endGeometry() const { return m_endGeometry; }
    QEasingCurve easingCurveOpen() const { return m_openCurve; }
    QEasingCurve easingCurveClose() const { return m_closeCurve; }
    QWidget* entryWidget() const { return m_entryWidget; }

public slots:
    // Removes an entry widget left from before, shows the overlay at the end
    // geometry and emits sigDialogOpened().
    void openDialog();
    // Hides the overlay and emits sigDialogClosed(); the entry widget stays
    // until the owner removes it.
    void closeDialog();
    void slotDialogOpened();
    void slotDialogClosed();
    // Hosts widget at (x, y) in place of the current entry widget and gives
    // it the focus.
    void addWidget(int x, int y, QWidget* widget);
    void removeWidget();
    void setEasingCurveOpen(QEasingCurve curve);
    void setEasingCurveClose(QEasingCurve curve);

signals:
    void sigDialogOpened();
    void sigDialogClosed();

private:
    bool m_open = false;
    int m_duration = 0;
    // Guarded: the entry widget may go by itself (its owner can delete it).
    QPointer<QWidget> m_entryWidget;
    QEasingCurve m_openCurve{QEasingCurve::InOutCirc};
    QEasingCurve m_closeCurve{QEasingCurve::InOutCirc};
    QRect m_startGeometry;
    QRect m_endGeometry;
};
