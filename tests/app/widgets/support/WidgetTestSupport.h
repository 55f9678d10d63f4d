#pragma once
// Pixel helpers of the widget tests: widgets are grabbed offscreen and their
// pictures compared with solid colours or with text drawn the same way.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

namespace widgettest {

inline QPixmap solidPixmap(const QColor& colour, int w = 20, int h = 20)
{
    QPixmap pixmap(w, h);
    pixmap.fill(colour);
    return pixmap;
}

// What the widget paints itself, on transparent pixels: neither a window
// background nor the background of its role is filled in first.
inline QImage grabImage(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

inline QColor pixel(const QImage& image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

// The smallest rectangle that holds every pixel differing from background.
inline QRect inkBounds(const QImage& image, const QColor& background)
{
    const QRgb bg = background.rgba();
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != bg)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Where text drawn in a rectangle with the given flags puts its ink.
inline QRect referenceTextBounds(QSize size, const QFont& font, const QRect& rect, int flags,
                                 const QString& text, const QColor& colour, const QColor& background)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, flags, text);
    painter.end();
    return inkBounds(image, background);
}

}  // namespace widgettest
