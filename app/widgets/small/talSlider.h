#pragma once
// A slider that jumps to the clicked point of its groove and reports its
// value when a drag ends (the drag that a jump starts included).

#include <QSlider>

class talSlider : public QSlider
{
    Q_OBJECT

public:
    explicit talSlider(QWidget* parent = nullptr);

signals:
    void clicked(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
