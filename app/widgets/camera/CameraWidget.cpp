/*
 * Shows a picture and translates mouse positions into picture coordinates. pictureRect alone
 * decides where the picture lies, and both painting and mouse handling use it, so the reported
 * position matches what is on screen. The slots store their value and ask for a repaint.
 */
#include "CameraWidget.h"

#include <QMouseEvent>
#include <QPainter>

CameraWidget::CameraWidget(QWidget* parent) : QWidget(parent)
{
    // A queued connection can carry QRgb in sigMouseCoords only when the type is registered under
    // this name.
    qRegisterMetaType<QRgb>("QRgb");
    // Without tracking, moves would arrive only while a mouse button is held.
    setMouseTracking(true);
}

void CameraWidget::slotSetCrosshair(bool pFlag)
{
    crosshairVisible = pFlag;
    update();
}

void CameraWidget::zoomIn()
{
    // The limit is tested before the step, so the factor can pass 10: from 1 it climbs to 9.31,
    // then to 11.64 and stays there.
    if (zoomFactor < 10)
        zoomFactor *= 1.25;
    if (zoomFactor < 1)
        zoomFactor = 1;
    update();
}

void CameraWidget::zoomOut()
{
    // 0.8 is the inverse of 1.25, so one step out undoes one step in, down to the limit of 1.
    zoomFactor *= 0.8;
    if (zoomFactor < 1)
        zoomFactor = 1;
    update();
}

void CameraWidget::setPicture(const QPixmap& p)
{
    picture = p;
    update();
}

QRectF CameraWidget::pictureRect() const
{
    if (picture.isNull())
        return QRectF();
    // Fit the picture into the widget, then enlarge it about the centre.
    QSizeF size = picture.size();
    size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
    // A picture of 800x800 in a widget of 400x300 is fitted to 300x300; zoom 2 makes it 600x600 at
    // (-100, -150), and the widget cuts off the rest.
    size *= zoomFactor;
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void CameraWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!picture.isNull())
        painter.drawPixmap(pictureRect(), picture, picture.rect());
    if (crosshairVisible) {
        painter.setPen(QPen(palette().highlight().color(), 1));
        painter.drawLine(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, height()));
        painter.drawLine(QPointF(0, height() / 2.0), QPointF(width(), height() / 2.0));
    }
}

void CameraWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QRectF r = pictureRect();
    // Nothing is reported without a picture or over the margin beside it.
    if (r.isEmpty() || !r.contains(event->localPos()))
        return;
    const QPointF p((event->localPos().x() - r.left()) * picture.width() / r.width(),
                    (event->localPos().y() - r.top()) * picture.height() / r.height());
    const QImage image = picture.toImage();
    // contains() accepts the right and bottom edges, where an 800 pixel picture gives x = 800; the
    // pixel index is held at 799. The position in the signal is not limited.
    const QPoint pixel(qBound(0, int(p.x()), image.width() - 1), qBound(0, int(p.y()), image.height() - 1));
    emit sigMouseCoords(p, image.pixel(pixel));
}
