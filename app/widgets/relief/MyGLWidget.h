#pragma once
// An image shown as a coloured relief: every pixel is a vertex whose height
// is the pixel's HSL lightness times a factor of 1 to 10, in the pixel's own
// colour. The relief is compiled once into a display list of triangle
// strips (legacy fixed-function OpenGL, orthographic projection); turning,
// moving and zooming only replay it. Needs a compatibility-profile context.

#include <QImage>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPoint>

#include <memory>

class QOpenGLFunctions_1_1;

class MyGLWidget : public QOpenGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT
public:
    static constexpr int kHeightLevels = 10;
    // Whole turns of the rotation angles, in sixteenths of a degree.
    static constexpr int kFullTurn = 360 * 16;

    explicit MyGLWidget(QWidget* parent = nullptr);
    ~MyGLWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void initVertexes();
    void clearModel();
    void resetView();

    // An angle in sixteenths of a degree brought into -5399..360.
    static int normalizeAngle(int angle);

    int xRotation() const { return xRot; }
    int yRotation() const { return yRot; }
    int zRotation() const { return zRot; }
    double zoomFactor() const { return zoom; }
    double zoomStepFactor() const { return zoomStep; }
    double panXValue() const { return panX; }
    double panYValue() const { return panY; }
    int heightLevelIndex() const { return heightLevel; }
    const QImage& currentImage() const { return image; }
    bool hasHeights() const { return heightBuffers != nullptr; }
    // The heights of one level (4 per cell of the image), null without
    // heights.
    const int* heights(int level) const;
    unsigned int displayListName() const { return displayList; }
    // Triangle strips and vertices compiled into the current display list.
    int stripCount() const { return compiledStrips; }
    qint64 vertexCount() const { return compiledVertices; }
    static int lastZoomSliderValue() { return lastZoomValue; }

signals:
    void xRotationChanged(int angle);
    void yRotationChanged(int angle);
    void zRotationChanged(int angle);
    void sigWheelEvent(int delta);

public slots:
    void setXRotation(int angle);
    void setYRotation(int angle);
    void setZRotation(int angle);
    void setImage(QImage img);
    void slotSetZoom(int value);
    void setHeightAdjust(int level);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    struct HeightBuffers;

    // Builds all ten height levels in one pass; false (and no heights)
    // when the image is too large for them.
    bool buildHeights();
    void releaseHeights();
    // Recompiles the display list from the stored heights of the current
    // level, when a context exists.
    void buildDisplayList();
    void deleteDisplayList();
    // Sets an angle the way the setters do; true when it changed.
    bool storeAngle(int& stored, int angle);
    QOpenGLFunctions_1_1* legacy();

    int xRot = 0;
    int yRot = 0;
    int zRot = 0;
    double zoomStep = 1.1;
    double zoom = 1.0;
    double panX = 0;
    double panY = 0;
    int heightLevel = 0;
    std::unique_ptr<HeightBuffers> heightBuffers;
    QPoint lastPos;
    QImage image;
    unsigned int displayList = 0;
    static int lastZoomValue;

    int compiledStrips = 0;
    qint64 compiledVertices = 0;
    bool glReady = false;
};
