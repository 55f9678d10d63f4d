// Build time and memory of the 3D relief for a full camera frame, and the
// time of one redraw after a rotation. Needs an OpenGL display (run under
// xvfb-run for Mesa's software renderer). Arguments: [width height].
#include "MyGLWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

long peakKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QImage frame(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int dx = x - w / 2, dy = y - h / 2;
            const int v = (dx * dx + dy * dy) % 256;
            line[x] = qRgb(v, (v + x) & 255, (v + y) & 255);
        }
    }
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int w = argc > 2 ? std::atoi(argv[1]) : 3208;
    const int h = argc > 2 ? std::atoi(argv[2]) : 2200;

    MyGLWidget widget;
    widget.resize(800, 600);
    widget.show();
    widget.grabFramebuffer(); // creates the context
    widget.setImage(frame(w, h));

    const long before = peakKiB();
    QElapsedTimer timer;
    timer.start();
    widget.initVertexes();
    const qint64 buildMs = timer.elapsed();
    const long after = peakKiB();

    widget.grabFramebuffer(); // first replay of the list
    widget.setXRotation(-800);
    widget.setYRotation(320);
    timer.restart();
    widget.grabFramebuffer();
    const qint64 redrawMs = timer.elapsed();

    std::printf("relief %d x %d: %d strips, %lld vertices\n", w, h, widget.stripCount(),
                static_cast<long long>(widget.vertexCount()));
    std::printf("build (ten height levels + display list): %lld ms\n",
                static_cast<long long>(buildMs));
    std::printf("peak memory: %.1f MiB before the build, %.1f MiB after (+%.1f MiB)\n",
                before / 1024.0, after / 1024.0, (after - before) / 1024.0);
    std::printf("redraw after a rotation (800 x 600, read back included): %lld ms\n",
                static_cast<long long>(redrawMs));
    return 0;
}
