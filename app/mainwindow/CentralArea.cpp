/*
 * Builds the widgets in the middle of the main window as two nested stacks: the outer one switches
 * between the camera page and the inner stack, the inner one between the image page and the 3D
 * page. build() makes the pages first, calling buildViewToolRow() and build3DPage() for the larger
 * parts, and then puts them into the stacks. Pointers go into m_widgets, except those of the view
 * tools, which go into the window's viewTools. The window's camera, main and second views must
 * exist before build() runs, since they are placed into the layouts here.
 */
#include "CentralArea.h"

#include "MainWindow.h"
#include "MyGLWidget.h"
#include "snapshotView.h"
#include "talCheckBox.h"
#include "talSlider.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kToolRowSpacing = 2;
constexpr int kToolGroupSpacing = 15;
} // namespace

// The returned stack has no parent yet, so the caller has to place it in the window. The pages are
// also made without parents; adding them to a stack gives them one, and the layouts do the same
// for the widgets put into them.
QStackedWidget* CentralArea::build(MainWindow& w, bool clientMode)
{
    Widgets& ui = m_widgets;
    // Camera page: the live view above the "Snapshot" button.
    ui.cameraPage = new QWidget;
    auto* cameraLayout = new QVBoxLayout(ui.cameraPage);
    cameraLayout->setContentsMargins(0, 0, 0, 0);
    cameraLayout->setSpacing(0);
    ui.snapshotBtn = w.createPushButton(QIcon(), tr("Snapshot"), QString(), false);
    ui.snapshotBtn->setObjectName("snapshotBtn");
    // Stretch 1 gives the view all the spare height, while the button below keeps its own.
    cameraLayout->addWidget(w.cameraView, 1);
    cameraLayout->addWidget(ui.snapshotBtn);

    // Image page: main view at (0, 0), second view at (0, 1) (hidden at
    // start), the tool row below.
    ui.imagePage = new QWidget;
    auto* imageLayout = new QGridLayout(ui.imagePage);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->setSpacing(0);
    imageLayout->setRowStretch(0, 1);
    imageLayout->addWidget(w.mainView, 0, 0);
    imageLayout->addWidget(w.secondView, 0, 1);
    // The tool row spans both columns, so it keeps the full width whether or not the second view
    // is shown. Row 1 holds nothing and, with zero spacing, takes no height.
    imageLayout->addWidget(buildViewToolRow(w, clientMode), 2, 0, 1, 2);

    ui.threeDPage = build3DPage(w);

    ui.imageStack = new QStackedWidget;
    ui.imageStack->setObjectName("imageStack");
    ui.imageStack->setFrameShape(QFrame::NoFrame);
    // The order of adding fixes the page indices: 0 is the image page, 1 the 3D page. Code that
    // switches pages by number depends on it.
    ui.imageStack->addWidget(ui.imagePage);
    ui.imageStack->addWidget(ui.threeDPage);
    ui.imageStack->setCurrentIndex(0);

    ui.mainStack = new QStackedWidget;
    ui.mainStack->setObjectName("mainStack");
    ui.mainStack->setFrameShape(QFrame::NoFrame);
    // Index 0 is the camera page, index 1 the whole inner stack, so showing the 3D page takes
    // index 1 in both stacks.
    ui.mainStack->addWidget(ui.cameraPage);
    ui.mainStack->addWidget(ui.imageStack);
    ui.mainStack->setCurrentIndex(0);
    return ui.mainStack;
}

QWidget* CentralArea::buildViewToolRow(MainWindow& w, bool clientMode)
{
    Widgets& ui = m_widgets;
    auto* row = new QWidget;
    row->setObjectName("viewToolRow");
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(kToolRowSpacing);

    // Makes a button through the window's factory and appends it to the row at once, so the order
    // of the calls is the order on screen. A null icon gives a button with text alone, as for
    // "[T]" and "ROI". The object name is how style sheets and findChild() can address the button.
    auto button = [&w, layout](const char* icon, const QString& text, const QString& toolTip,
                                 bool checkable, const char* name) {
        QPushButton* b = w.createPushButton(icon ? QIcon(icon) : QIcon(), text, toolTip, checkable);
        b->setObjectName(name);
        layout->addWidget(b);
        return b;
    };

    ui.zoomLabel = new QLabel(tr("Zoom"));
    layout->addWidget(ui.zoomLabel);
    // Each result is stored in the window's own slot for that tool. The fourth argument makes a
    // button checkable: fitting, centring and stepping the zoom are single actions, while the zoom
    // window and the drawing tools can stay pressed.
    w.viewTools.button(ViewTools::Fit) = button(":/FitView", QString(), tr("Fit In View"), false, "fitViewBtn");
    w.viewTools.button(ViewTools::Center) = button(":/Center", QString(), tr("Center"), false, "centerBtn");
    w.viewTools.button(ViewTools::ZoomIn) = button(":/ZoomIn", QString(), tr("Zoom In"), false, "zoomInBtn");
    w.viewTools.button(ViewTools::ZoomOut) = button(":/ZoomOut", QString(), tr("Zoom Out"), false, "zoomOutBtn");
    w.viewTools.button(ViewTools::ZoomRect) = button(":/ZoomRect", QString(), tr("Zoom Window"), true, "zoomRectBtn");
    layout->addSpacing(kToolGroupSpacing);

    ui.drawLabel = new QLabel(tr("Draw"));
    layout->addWidget(ui.drawLabel);
    w.viewTools.button(ViewTools::Rectangle) = button(":/Rectangle", QString(), tr("Rectangle"), true, "rectangleBtn");
    w.viewTools.button(ViewTools::Circle) = button(":/Circle", QString(), tr("Circle"), true, "circleBtn");
    w.viewTools.button(ViewTools::Line) = button(":/Line", QString(), tr("Line"), true, "lineBtn");
    w.viewTools.button(ViewTools::Scribble) = button(":/Scribble", QString(), tr("Scribble"), true, "scribbleBtn");
    w.viewTools.button(ViewTools::Text) = button(nullptr, "[T]", tr("Text"), true, "textBtn");
    w.viewTools.button(ViewTools::Roi) = button(nullptr, "ROI", tr("Region of Interest"), true, "roiBtn");
    // Reads the button back from its slot, so this must follow the assignment above.
    w.viewTools.button(ViewTools::Roi)->setMinimumHeight(35);
    layout->addSpacing(kToolGroupSpacing);

    ui.overlayCheckBox = w.createCheckBox(tr("Overlay"), false);
    ui.overlayCheckBox->setObjectName("overlayCheckBox");
    layout->addWidget(ui.overlayCheckBox);
    layout->addSpacing(kToolGroupSpacing);

    // The buttons of the other mode are not made and their pointers stay null: code using
    // fullScreenBtn, viewSaveAsBtn or splitScreenBtn has to check the mode or the pointer.
    if (clientMode) {
        ui.fullScreenBtn = button(":/FullScreen", QString(), "FullScreen", true, "fullScreenBtn");
        ui.viewSaveAsBtn = button(":/Save48", QString(), "Save As", false, "viewSaveAsBtn");
    } else {
        ui.splitScreenBtn = button(nullptr, "Split Screen", QString(), true, "splitScreenBtn");
    }
    // The stretch at the end takes up the spare width and keeps the buttons together at the start
    // of the row.
    layout->addStretch(1);
    return row;
}

QWidget* CentralArea::build3DPage(MainWindow& w)
{
    Widgets& ui = m_widgets;
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    ui.glWidget = new MyGLWidget;
    ui.glWidget->setObjectName("glWidget");
    grid->addWidget(ui.glWidget, 0, 0, 1, 2);
    grid->setRowStretch(0, 1);

    // label and slider are references to the pointers in m_widgets, so assigning to them in the
    // loop below fills the members themselves. The table must therefore name a different pair in
    // each row.
    struct SliderRow {
        QLabel*& label;
        talSlider*& slider;
        QString text;
        int start;
        int maximum;
        const char* name;
    };
    const SliderRow rows[] = {
        {ui.xRotationLabel, ui.xRotationSlider, tr("X-Axis"), -5400, 360, "xRotationSlider"},
        {ui.yRotationLabel, ui.yRotationSlider, tr("Y-Axis"), -5400, 360, "yRotationSlider"},
        {ui.zRotationLabel, ui.zRotationSlider, tr("Z-Axis"), -5400, 360, "zRotationSlider"},
        {ui.zoomSliderLabel, ui.zoomSlider, tr("Zoom"), -25, 25, "zoomSlider"},
        {ui.heightLabel, ui.heightSlider, tr("Height"), 1, 10, "heightSlider"},
    };
    // Row 0 belongs to the relief view, so the five sliders take rows 1 to 5.
    int gridRow = 1;
    for (const SliderRow& r : rows) {
        r.label = new QLabel(r.text);
        r.slider = w.createSlider(r.start, r.maximum);
        r.slider->setObjectName(r.name);
        grid->addWidget(r.label, gridRow, 0);
        grid->addWidget(r.slider, gridRow, 1);
        ++gridRow;
    }
    // The relief zooms by the zoom slider's steps from where the slider
    // starts: without this its first step would count from 0, shrinking the
    // relief 24 steps at once.
    ui.glWidget->slotSetZoom(ui.zoomSlider->value());
    ui.glWidget->resetView();

    ui.resetBtn = w.createPushButton(QIcon(), tr("Reset"), QString(), false);
    ui.resetBtn->setObjectName("resetBtn");
    // Row 6 is the first one free after the five sliders. The number is fixed, so a sixth slider
    // in the table would land on the button's row unless this moves too.
    grid->addWidget(ui.resetBtn, 6, 0);
    return page;
}
