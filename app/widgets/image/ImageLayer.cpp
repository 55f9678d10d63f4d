/*
 * Holds the picture as a heap copy and deletes it with the draw items on destruction.
 */
#include "ImageLayer.h"

#include <QGraphicsItem>

ImageLayer::ImageLayer(const QImage& picture, const QString& layerName)
    : image(new QImage(picture)), name(layerName)
{
}

ImageLayer::~ImageLayer()
{
    clearDrawItems();
    delete image;
}

void ImageLayer::clearDrawItems()
{
    qDeleteAll(drawItems);
    drawItems.clear();
}
