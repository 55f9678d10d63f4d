#pragma once
// The central area of the main window: the base form's placeholder, the
// outer stack (camera page, inner stack), the inner stack (image page with
// the view tool row, 3D page), the camera page's "Snapshot" button, the tool
// row's labels, "Overlay" box and mode buttons (the view tools' own buttons
// are ViewTools'), and the 3D page with its relief view, five sliders and
// their labels and "Reset". The main window's setupUi makes the
// placeholder; its createCentralWidget calls build().

#include <QCoreApplication>

class MainWindow;
class MyGLWidget;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;
class talCheckBox;
class talSlider;

class CentralArea
{
    // Its texts are the main window's.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    struct Widgets {
        QWidget* centralwidget = nullptr;   // the base form's placeholder
        QStackedWidget* mainStack = nullptr;   // camera page, inner stack
        QStackedWidget* imageStack = nullptr;  // image page, 3D page
        QWidget* cameraPage = nullptr;
        QWidget* imagePage = nullptr;
        QWidget* threeDPage = nullptr;
        QPushButton* snapshotBtn = nullptr;
        QLabel* zoomLabel = nullptr;
        QLabel* drawLabel = nullptr;
        talCheckBox* overlayCheckBox = nullptr;
        QPushButton* fullScreenBtn = nullptr;   // client mode
        QPushButton* viewSaveAsBtn = nullptr;   // client mode
        QPushButton* splitScreenBtn = nullptr;  // local mode
        MyGLWidget* glWidget = nullptr;
        talSlider* xRotationSlider = nullptr;
        talSlider* yRotationSlider = nullptr;
        talSlider* zRotationSlider = nullptr;
        talSlider* zoomSlider = nullptr;
        talSlider* heightSlider = nullptr;
        QLabel* xRotationLabel = nullptr;
        QLabel* yRotationLabel = nullptr;
        QLabel* zRotationLabel = nullptr;
        QLabel* zoomSliderLabel = nullptr;
        QLabel* heightLabel = nullptr;
        QPushButton* resetBtn = nullptr;
    };
    Widgets& widgets() { return m_widgets; }
    const Widgets& widgets() const { return m_widgets; }

    // The pages and both stacks, from the window's views (camera, main and
    // second) and its factories; the tool row's buttons go into the
    // window's view tools. Returns the outer stack (camera page shown).
    QStackedWidget* build(MainWindow& window, bool clientMode);

private:
    // The row under the image views: zoom, drawing, "Overlay" and the mode's
    // buttons (full screen and Save As in client mode, split screen local).
    QWidget* buildViewToolRow(MainWindow& window, bool clientMode);
    // The relief view, its five sliders with labels and "Reset".
    QWidget* build3DPage(MainWindow& window);

    Widgets m_widgets;
};
