#pragma once
// A square busy indicator of four quadrants in which a bright and a dark
// green cell chase each other (7 frames, one per interval); idle all four
// are grey, or nothing is drawn when idleVisible is off.

#include "BusyAnimation.h"

#include <QColor>
#include <QWidget>

class talBusy : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int interval READ interval WRITE setInterval)
    Q_PROPERTY(bool idleVisible READ idleVisible WRITE setIdleVisible)
    Q_PROPERTY(bool isBusy READ isBusy WRITE setIsBusy)

public:
    explicit talBusy(QWidget* parent = nullptr);

    int interval() const { return m_animation.interval(); }
    bool idleVisible() const { return m_animation.idleVisible(); }
    bool isBusy() const { return m_animation.isBusy(); }
    // The animation frame, 0 to 6.
    int frame() const { return m_animation.frame(); }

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
    QColor m_idleColour = QColor(72, 72, 72, 255);
    QColor m_darkColour = QColor(71, 178, 0, 255);
    QColor m_brightColour = QColor(50, 230, 10, 255);
};
