/*
 * Renders the end face once for the requested size, keeps it as a grey base and draws each frame
 * number on a fresh RGB copy.
 */
#include "InstrumentPicture.h"

#include "SceneRenderer.h"

#include <QPainter>

namespace zh::sim::instrument {

QImage endFacePicture(int width, int height, int frameNumber)
{
    static QImage base;
    if (base.width() != width || base.height() != height) {
        Scene scene;
        scene.width = width;
        scene.height = height;
        scene.nmPerPixel = 450.0 * 1024.0 / std::max(1, width); // the whole cladding in view
        SceneFibre fibre;
        fibre.x = width / 2.0;
        fibre.y = height / 2.0;
        scene.fibres.push_back(fibre);
        const std::vector<uint8_t> pixels = render(scene);
        // The QImage constructor only wraps the vector's memory, so copy() is needed: base
        // outlives pixels.
        base = QImage(pixels.data(), width, height, width, QImage::Format_Grayscale8).copy();
    }
    QImage picture = base.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    painter.drawText(QPoint(8, 20), QString::number(frameNumber));
    return picture;
}

} // namespace zh::sim::instrument
