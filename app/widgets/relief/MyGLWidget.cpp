/*
 * Shows an image as a 3D relief in which the lightness of a pixel is its height and its colour the
 * surface colour. After setImage(), initVertexes() computes the heights for all levels and
 * compiles the selected level into an OpenGL display list, which paintGL() replays under the
 * current zoom, pan and rotation. Mouse and slots thus change only the view values, while a new
 * height level needs the list compiled again. If the model is built before the context exists,
 * compilation waits for initializeGL().
 */
#include "MyGLWidget.h"

#include <QColor>
#include <QDebug>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_1>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <climits>
#include <new>
#include <vector>

// One value for all widgets of the class: slotSetZoom() counts its steps from the last value given
// to any of them.
int MyGLWidget::lastZoomValue = 0;

// The ten height levels: level k holds lightness x (k + 1), four values per
// cell (its pixels (j, i), (j + 1, i), (j, i + 1), (j + 1, i + 1)).
struct MyGLWidget::HeightBuffers
{
    // Cells lie between pixels, so an image of w x h pixels has (w - 1) x (h - 1) of them, and
    // none if it is one pixel wide or high.
    int cellsX = 0;
    int cellsY = 0;
    std::vector<int> level[kHeightLevels];
};

MyGLWidget::MyGLWidget(QWidget* parent)
    : QOpenGLWidget(parent, Qt::WindowFlags())
{
    // Display lists and the fixed-function pipeline need a legacy context.
    QSurfaceFormat f = format();
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setDepthBufferSize(24);
    // The format must be set before the widget is first shown, because the context is created from
    // it then.
    setFormat(f);

    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_NoSystemBackground);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    setAttribute(Qt::WA_MSWindowsUseDirect3D); // no effect outside Windows
    QT_WARNING_POP
    clearModel();
}

MyGLWidget::~MyGLWidget()
{
    // A display list can be deleted only while its context is current.
    if (glReady && context()) {
        makeCurrent();
        deleteDisplayList();
        doneCurrent();
    }
}

QSize MyGLWidget::sizeHint() const { return size(); }

QSize MyGLWidget::minimumSizeHint() const { return QSize(50, 50); }

// ---------------------------------------------------------------------------
// Angles, zoom, height factor

int MyGLWidget::normalizeAngle(int angle)
{
    // 64 bits, because -a would overflow an int for INT_MIN.
    qint64 a = angle;
    // Rounds the number of turns up, adding just enough to reach 0 or more: -1 gets one full turn,
    // and exactly -kFullTurn becomes 0.
    if (a < 0)
        a += ((-a + kFullTurn - 1) / kFullTurn) * kFullTurn;
    if (a > 360)
        a -= ((a - 360 + kFullTurn - 1) / kFullTurn) * kFullTurn;
    return int(a);
}

// Reports whether the normalized angle is new. The setters stay silent on false, which ends the
// echo when a control is connected in both directions.
bool MyGLWidget::storeAngle(int& stored, int angle)
{
    angle = normalizeAngle(angle);
    if (angle == stored)
        return false;
    stored = angle;
    return true;
}

void MyGLWidget::setXRotation(int angle)
{
    if (storeAngle(xRot, angle)) {
        emit xRotationChanged(xRot);
        update();
    }
}

void MyGLWidget::setYRotation(int angle)
{
    if (storeAngle(yRot, angle)) {
        emit yRotationChanged(yRot);
        update();
    }
}

void MyGLWidget::setZRotation(int angle)
{
    if (storeAngle(zRot, angle)) {
        emit zRotationChanged(zRot);
        update();
    }
}

// Only stores the image. initVertexes() has to follow before the list is built again, since
// buildDisplayList() takes the size from the image but the heights from the buffers, and the two
// must match.
void MyGLWidget::setImage(QImage img) { image = img; }

// Applies one zoomStep per unit of change: going from 0 to 3 with a step of 1.1 multiplies zoom by
// 1.331. Working relative to the current zoom keeps what the wheel has changed.
void MyGLWidget::slotSetZoom(int value)
{
    const int n = std::abs(value - lastZoomValue);
    for (int k = 0; k < n; ++k) {
        if (value >= lastZoomValue)
            zoom *= zoomStep;
        else
            zoom /= zoomStep;
    }
    lastZoomValue = value;
    update();
}

void MyGLWidget::setHeightAdjust(int level)
{
    // The argument counts from 1, heightLevel from 0, and values outside are clamped: 1 gives 0,
    // 10 gives 9, and 15 also gives 9.
    heightLevel = std::max(0, std::min(kHeightLevels - 1, level - 1));
    buildDisplayList();
    update();
}

// ---------------------------------------------------------------------------
// Model

const int* MyGLWidget::heights(int level) const
{
    // The level counts from 0 here. The pointer is valid only until the buffers are next rebuilt
    // or released.
    if (!heightBuffers || level < 0 || level >= kHeightLevels)
        return nullptr;
    return heightBuffers->level[level].data();
}

bool MyGLWidget::buildHeights()
{
    // Released first, so that any failure below leaves no heights of an earlier image behind.
    releaseHeights();
    if (image.isNull())
        return false;
    const int w = image.width();
    const int h = image.height();
    const qint64 cells = qint64(w - 1) * (h - 1);
    // Each level needs four ints per cell and that count must fit an int. A square image may thus
    // have 23171 pixels a side: 4 x 23170 x 23170 is 2147395600, just under INT_MAX.
    if (4 * cells > INT_MAX) {
        qWarning().noquote() << QStringLiteral("3D relief: image %1 x %2 is too large for the height buffers")
                                    .arg(w)
                                    .arg(h);
        return false;
    }
    auto buffers = std::unique_ptr<HeightBuffers>(new (std::nothrow) HeightBuffers);
    if (!buffers)
        return false;
    try {
        std::vector<int> lightness(size_t(w) * size_t(h));
        // RGB32 guarantees rows of QRgb, which the cast below relies on.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < w; ++x)
                lightness[size_t(y) * w + x] = QColor(line[x]).lightness();
        }
        // All levels are held at once: 1000 x 1000 pixels take 3992004 ints per level, about 160
        // MB for ten levels of 4-byte ints.
        for (auto& level : buffers->level)
            level.resize(size_t(4 * cells));
        buffers->cellsX = w - 1;
        buffers->cellsY = h - 1;
        for (int i = 0; i < h - 1; ++i) {
            const int* row0 = &lightness[size_t(i) * w];
            const int* row1 = row0 + w;
            for (int j = 0; j < w - 1; ++j) {
                const int v[4] = {row0[j], row0[j + 1], row1[j], row1[j + 1]};
                // Start of the cell's four values, row by row: with w = 5, cell j = 3 in row i = 2
                // starts at 4 x (4 x 2 + 3) = 44. buildDisplayList() uses the same formula, so
                // change both together.
                const size_t at = 4 * (size_t(w - 1) * i + j);
                for (int k = 0; k < kHeightLevels; ++k) {
                    int* out = &buffers->level[k][at];
                    for (int n = 0; n < 4; ++n)
                        out[n] = v[n] * (k + 1);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        qWarning().noquote() << QStringLiteral("3D relief: not enough memory for the height buffers of image %1 x %2")
                                    .arg(w)
                                    .arg(h);
        return false;
    }
    // Handed over only when complete; on an exception the local pointer frees the partial buffers.
    heightBuffers = std::move(buffers);
    return true;
}

void MyGLWidget::releaseHeights() { heightBuffers.reset(); }

// Null without a context or if the context lacks these functions, so callers must test the result.
QOpenGLFunctions_1_1* MyGLWidget::legacy()
{
    QOpenGLContext* ctx = context();
    return ctx ? ctx->versionFunctions<QOpenGLFunctions_1_1>() : nullptr;
}

// The caller must have made the context current.
void MyGLWidget::deleteDisplayList()
{
    if (displayList != 0)
        if (QOpenGLFunctions_1_1* gl = legacy())
            gl->glDeleteLists(displayList, 1);
    displayList = 0;
    compiledStrips = 0;
    compiledVertices = 0;
}

void MyGLWidget::buildDisplayList()
{
    // Does nothing until initializeGL() has set glReady; that function then calls it again.
    if (image.isNull() || !heightBuffers || !glReady)
        return;
    makeCurrent();
    QOpenGLFunctions_1_1* gl = legacy();
    if (!gl) {
        doneCurrent();
        return;
    }
    deleteDisplayList();
    displayList = gl->glGenLists(1);
    if (displayList == 0) {
        qWarning() << "3D relief: no display list available";
        doneCurrent();
        return;
    }
    const int w = image.width();
    const int h = image.height();
    const int* heightsOf = heightBuffers->level[heightLevel].data();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    auto colour = [gl](QRgb c) {
        gl->glColor3f(qRed(c) / 255.0f, qGreen(c) / 255.0f, qBlue(c) / 255.0f);
    };

    gl->glNewList(displayList, GL_COMPILE);
    if (w > 1) {
        for (int i = 0; i < h - 1; ++i) {
            // Centres the relief on the origin, about which paintGL() rotates: 5 columns run from
            // x = -2 to 2.
            const int y = i - h / 2;
            const QRgb* row0 = reinterpret_cast<const QRgb*>(rgb.constScanLine(i));
            const QRgb* row1 = reinterpret_cast<const QRgb*>(rgb.constScanLine(i + 1));
            gl->glBegin(GL_TRIANGLE_STRIP);
            for (int j = 0; j < w - 1; ++j) {
                const int x = j - w / 2;
                const int* H = heightsOf + 4 * (size_t(w - 1) * i + j);
                colour(row0[j]);
                gl->glVertex3i(x, y, H[0]);
                colour(row0[j + 1]);
                gl->glVertex3i(x + 1, y, H[1]);
                colour(row1[j]);
                gl->glVertex3i(x, y + 1, H[2]);
                colour(row1[j + 1]);
                gl->glVertex3i(x + 1, y + 1, H[3]);
            }
            gl->glEnd();
            ++compiledStrips;
            compiledVertices += 4 * qint64(w - 1);
        }
    }
    gl->glEndList();
    doneCurrent();
}

// A failed build also removes the old list, so the relief of an earlier image does not stay on
// screen.
void MyGLWidget::initVertexes()
{
    QElapsedTimer timer;
    timer.start();
    const bool built = buildHeights();
    if (built) {
        buildDisplayList();
    } else if (glReady) {
        // No heights: no relief either.
        makeCurrent();
        deleteDisplayList();
        doneCurrent();
    }
    qDebug().noquote() << QStringLiteral("done initVertexes %1 x %2, %3 strips, %4 ms")
                              .arg(image.width())
                              .arg(image.height())
                              .arg(compiledStrips)
                              .arg(timer.elapsed());
}

void MyGLWidget::clearModel()
{
    if (glReady && displayList != 0) {
        makeCurrent();
        deleteDisplayList();
        doneCurrent();
    }
    releaseHeights();
    displayList = 0;
    compiledStrips = 0;
    compiledVertices = 0;
    image = QImage();
    resetView();
}

void MyGLWidget::resetView()
{
    zoomStep = 1.1;
    zoom = 1.0;
    xRot = yRot = zRot = 0;
    panX = panY = 0;
    heightLevel = 0;
    update();
}

// ---------------------------------------------------------------------------
// OpenGL

void MyGLWidget::initializeGL()
{
    initializeOpenGLFunctions();
    glReady = legacy() != nullptr;
    if (!glReady)
        qWarning() << "3D relief: the OpenGL context offers no fixed-function pipeline";
    glClearColor(0, 0, 0, 1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // Heights built before the first show are compiled now.
    if (displayList == 0)
        buildDisplayList();
}

void MyGLWidget::resizeGL(int w, int h)
{
    qDebug().noquote() << QStringLiteral("resizeGL() %1 x %2").arg(w).arg(h);
    QOpenGLFunctions_1_1* gl = legacy();
    if (!gl)
        return;
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadIdentity();
    gl->glViewport(0, 0, w, h);
    // The view spans twice the widget size, so at zoom 1 a screen pixel covers two units. The
    // depth range reaches further towards the viewer, where the heights rise.
    gl->glOrtho(-w, w, -h, h, -2500, 1250);
    // paintGL() relies on the modelview matrix being left selected here.
    gl->glMatrixMode(GL_MODELVIEW);
}

void MyGLWidget::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    QOpenGLFunctions_1_1* gl = legacy();
    if (!gl)
        return;
    gl->glLoadIdentity();
    // OpenGL applies these calls to the vertices in reverse: rotation about z, y and x, then the
    // shift, then the scale. The negative y scale puts image row 0 at the top; it also reverses
    // the winding, on which face culling depends.
    gl->glScaled(zoom, -zoom, zoom);
    gl->glTranslatef(float(panX), float(-panY), -10.0f);
    gl->glRotatef(xRot / 16.0f, 1, 0, 0);
    gl->glRotatef(yRot / 16.0f, 0, 1, 0);
    gl->glRotatef(zRot / 16.0f, 0, 0, 1);
    if (displayList != 0)
        gl->glCallList(displayList);
}

// ---------------------------------------------------------------------------
// Mouse

void MyGLWidget::mousePressEvent(QMouseEvent* event) { lastPos = event->pos(); }

void MyGLWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int dx = event->x() - lastPos.x();
    const int dy = event->y() - lastPos.y();
    const Qt::MouseButtons buttons = event->buttons();
    if (buttons & Qt::LeftButton) {
        // Angles are in sixteenths of a degree, so 8 per pixel turns the relief by half a degree;
        // 10 pixels give 5 degrees.
        setXRotation(xRot + 8 * dy);
        setYRotation(yRot + 8 * dx);
    } else if (buttons & Qt::RightButton) {
        setXRotation(xRot + 8 * dy);
        setZRotation(zRot + 8 * dx);
    } else if (buttons & Qt::MiddleButton) {
        // Two units per pixel match the projection, so at zoom 1 the relief follows the pointer.
        panX += 2 * dx;
        panY -= 2 * dy;
    }
    lastPos = event->pos();
    update();
}

void MyGLWidget::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // Changes zoom without touching lastZoomValue, so slotSetZoom() carries on from the zoom
    // reached here.
    if (delta < 0)
        zoom /= zoomStep;
    else
        zoom *= zoomStep;
    emit sigWheelEvent(delta);
}
