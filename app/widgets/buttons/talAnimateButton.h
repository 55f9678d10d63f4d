#pragma once
// The start button of the main window: idle it is filled with the indicator
// colour and shows the idle image; busy it shows an arc that turns by 36
// degrees per frame (11 frames, one per interval) and the caption in white.

#include "BusyAnimation.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

class talAnimateButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(int interval READ interval WRITE setInterval)
    Q_PROPERTY(bool idleVisible READ idleVisible WRITE setIdleVisible)
    Q_PROPERTY(bool isBusy READ isBusy WRITE setIsBusy)

public:
    explicit talAnimateButton(QWidget* parent = nullptr);

    int interval() const { return m_animation.interval(); }
    bool idleVisible() const { return m_animation.idleVisible(); }
    bool isBusy() const { return m_animation.isBusy(); }
    // The busy animation frame, 0 to 10.
    int frame() const { return m_animation.frame(); }

    // Written directly by the owner; writing them does not repaint. The
    // font family is kept for the owner only: the caption is drawn in the
    // widget's own font, which the style sheet sets.
    QColor indicatorColor = Qt::green;
    QPixmap idleImage;
    QString fontFamily = "ubuntu";

public slots:
    // Stores and repaints; a running animation keeps its period until the
    // next start.
    void setInterval(int milliseconds);
    void setIdleVisible(bool visible);
    void setIsBusy(bool busy);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void Slot_tmrBusy_Animate();

private:
    BusyAnimation m_animation;
    QPixmap m_busyImage;
};
