#pragma once
// One drawing layer of an open image: its picture, its name and the items
// the operator drew on it. The layer owns the picture and the items.

#include "gShape.h"

#include <QImage>
#include <QMultiMap>
#include <QString>

class QGraphicsItem;

class ImageLayer
{
public:
    ImageLayer(const QImage& picture, const QString& layerName);
    ~ImageLayer();
    ImageLayer(const ImageLayer&) = delete;
    ImageLayer& operator=(const ImageLayer&) = delete;

    // Deletes every draw item and empties the list.
    void clearDrawItems();

    QImage* image;
    QString name;
    QMultiMap<gShape, QGraphicsItem*> drawItems;
};
