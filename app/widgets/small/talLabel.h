#pragma once
// A label that reports presses of the left mouse button; it selects no text
// and follows no links.

#include <QLabel>

class talLabel : public QLabel
{
    Q_OBJECT

public:
    explicit talLabel(QWidget* parent = nullptr);

signals:
    void sigLabelClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
