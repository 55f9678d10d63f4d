#pragma once
// The small live-view widget: the latest camera picture, scaled by a zoom
// factor of at least 1, with an optional crosshair; reports the position and
// colour under the mouse.

#include <QPixmap>
#include <QPointF>
#include <QRgb>
#include <QWidget>

class CameraWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CameraWidget(QWidget* parent = nullptr);

    bool crosshairVisible = false;
    double zoomFactor = 1.0;

signals:
    void sigMouseCoords(QPointF position, QRgb colour);

public slots:
    void slotSetCrosshair(bool pFlag);
    void zoomIn();
    void zoomOut();
    void setPicture(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRectF pictureRect() const;
    QPixmap picture;
};
