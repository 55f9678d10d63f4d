// The main window's base form, its central area (camera page, image page
// with the view tool row, 3D page) and the widget factories that every
// builder uses.

#include "MainWindow.h"

#include "Globals.h"
#include "MyGLWidget.h"
#include "TextFit.h"
#include "snapshotScene.h"
#include "snapshotView.h"
#include "talButton.h"
#include "talCheckBox.h"
#include "talLabel.h"
#include "talSlider.h"
#include "Theme.h"

#include <QAction>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMetaObject>
#include <QPalette>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kMaxLineEditLength = 25;
constexpr int kToolRowSpacing = 2;
constexpr int kToolGroupSpacing = 15;
} // namespace

void MainWindow::setupUi(QMainWindow* window)
{
    if (window->objectName().isEmpty())
        window->setObjectName("MainWindow");
    window->setWindowModality(Qt::NonModal);
    window->resize(1440, 900);

    QPalette palette;
    const QBrush base(QColor(51, 51, 51), Qt::SolidPattern);
    const QBrush background(QColor(48, 48, 48), Qt::SolidPattern);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setBrush(group, QPalette::Base, base);
        palette.setBrush(group, QPalette::Window, background);
    }
    palette.setBrush(QPalette::Disabled, QPalette::Base, background);
    palette.setBrush(QPalette::Disabled, QPalette::Window, background);
    window->setPalette(palette);

    centralArea.widgets().centralwidget = new QWidget(window);
    centralArea.widgets().centralwidget->setObjectName("centralwidget");
    window->setCentralWidget(centralArea.widgets().centralwidget);

    menus.widgets().menubar = new QMenuBar(window);
    menus.widgets().menubar->setObjectName("menubar");
    menus.widgets().menubar->setGeometry(QRect(0, 0, 1440, 21));
    window->setMenuBar(menus.widgets().menubar);

    statusItems.widgets().statusbar = new QStatusBar(window);
    statusItems.widgets().statusbar->setObjectName("statusbar");
    window->setStatusBar(statusItems.widgets().statusbar);

    window->setWindowTitle(QCoreApplication::translate("MainWindow", "GlintraxAPEX"));
    QMetaObject::connectSlotsByName(window);
}

void MainWindow::createViews()
{
    mainView = createSnapshotView("mainSnapShotView", false);
    mainView->isActive = true;
    secondView = createSnapshotView("secondSnapShotView", false);
    secondView->hide();
    cameraView = createSnapshotView("cameraSnapShotView", false);
    cameraView->isActive = true;
    // The two dock views: the docks take them over.
    miniMapView = createSnapshotView("miniSnapShotView", true);
    lowMagView = createSnapshotView("fullSnapShotView", false);
    lowMagView->fullView = true;  // the mouse wheel does not zoom it
}

QStackedWidget* MainWindow::createCentralWidget()
{
    // Camera page: the live view above the "Snapshot" button.
    centralArea.widgets().cameraPage = new QWidget;
    auto* cameraLayout = new QVBoxLayout(centralArea.widgets().cameraPage);
    cameraLayout->setContentsMargins(0, 0, 0, 0);
    cameraLayout->setSpacing(0);
    centralArea.widgets().snapshotBtn = createPushButton(QIcon(), tr("Snapshot"), QString(), false);
    centralArea.widgets().snapshotBtn->setObjectName("snapshotBtn");
    cameraLayout->addWidget(cameraView, 1);
    cameraLayout->addWidget(centralArea.widgets().snapshotBtn);

    // Image page: main view at (0, 0), second view at (0, 1) (hidden at
    // start), the tool row below.
    centralArea.widgets().imagePage = new QWidget;
    auto* imageLayout = new QGridLayout(centralArea.widgets().imagePage);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->setSpacing(0);
    imageLayout->setRowStretch(0, 1);
    imageLayout->addWidget(mainView, 0, 0);
    imageLayout->addWidget(secondView, 0, 1);
    imageLayout->addWidget(createViewToolRow(), 2, 0, 1, 2);

    centralArea.widgets().threeDPage = create3DPage();

    centralArea.widgets().imageStack = new QStackedWidget;
    centralArea.widgets().imageStack->setObjectName("imageStack");
    centralArea.widgets().imageStack->setFrameShape(QFrame::NoFrame);
    centralArea.widgets().imageStack->addWidget(centralArea.widgets().imagePage);
    centralArea.widgets().imageStack->addWidget(centralArea.widgets().threeDPage);
    centralArea.widgets().imageStack->setCurrentIndex(0);

    centralArea.widgets().mainStack = new QStackedWidget;
    centralArea.widgets().mainStack->setObjectName("mainStack");
    centralArea.widgets().mainStack->setFrameShape(QFrame::NoFrame);
    centralArea.widgets().mainStack->addWidget(centralArea.widgets().cameraPage);
    centralArea.widgets().mainStack->addWidget(centralArea.widgets().imageStack);
    centralArea.widgets().mainStack->setCurrentIndex(0);
    return centralArea.widgets().mainStack;
}

QWidget* MainWindow::createViewToolRow()
{
    auto* row = new QWidget;
    row->setObjectName("viewToolRow");
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(kToolRowSpacing);

    auto button = [this, layout](const char* icon, const QString& text, const QString& toolTip,
                                 bool checkable, const char* name) {
        QPushButton* b = createPushButton(icon ? QIcon(icon) : QIcon(), text, toolTip, checkable);
        b->setObjectName(name);
        layout->addWidget(b);
        return b;
    };

    centralArea.widgets().zoomLabel = new QLabel(tr("Zoom"));
    layout->addWidget(centralArea.widgets().zoomLabel);
    viewTools.button(ViewTools::Fit) = button(":/FitView", QString(), tr("Fit In View"), false, "fitViewBtn");
    viewTools.button(ViewTools::Center) = button(":/Center", QString(), tr("Center"), false, "centerBtn");
    viewTools.button(ViewTools::ZoomIn) = button(":/ZoomIn", QString(), tr("Zoom In"), false, "zoomInBtn");
    viewTools.button(ViewTools::ZoomOut) = button(":/ZoomOut", QString(), tr("Zoom Out"), false, "zoomOutBtn");
    viewTools.button(ViewTools::ZoomRect) = button(":/ZoomRect", QString(), tr("Zoom Window"), true, "zoomRectBtn");
    layout->addSpacing(kToolGroupSpacing);

    centralArea.widgets().drawLabel = new QLabel(tr("Draw"));
    layout->addWidget(centralArea.widgets().drawLabel);
    viewTools.button(ViewTools::Rectangle) = button(":/Rectangle", QString(), tr("Rectangle"), true, "rectangleBtn");
    viewTools.button(ViewTools::Circle) = button(":/Circle", QString(), tr("Circle"), true, "circleBtn");
    viewTools.button(ViewTools::Line) = button(":/Line", QString(), tr("Line"), true, "lineBtn");
    viewTools.button(ViewTools::Scribble) = button(":/Scribble", QString(), tr("Scribble"), true, "scribbleBtn");
    viewTools.button(ViewTools::Text) = button(nullptr, "[T]", tr("Text"), true, "textBtn");
    viewTools.button(ViewTools::Roi) = button(nullptr, "ROI", tr("Region of Interest"), true, "roiBtn");
    viewTools.button(ViewTools::Roi)->setMinimumHeight(35);
    layout->addSpacing(kToolGroupSpacing);

    centralArea.widgets().overlayCheckBox = createCheckBox(tr("Overlay"), false);
    centralArea.widgets().overlayCheckBox->setObjectName("overlayCheckBox");
    layout->addWidget(centralArea.widgets().overlayCheckBox);
    layout->addSpacing(kToolGroupSpacing);

    if (g_instrumentClientMode) {
        centralArea.widgets().fullScreenBtn = button(":/FullScreen", QString(), "FullScreen", true, "fullScreenBtn");
        centralArea.widgets().viewSaveAsBtn = button(":/Save48", QString(), "Save As", false, "viewSaveAsBtn");
    } else {
        centralArea.widgets().splitScreenBtn = button(nullptr, "Split Screen", QString(), true, "splitScreenBtn");
    }
    layout->addStretch(1);
    return row;
}

QWidget* MainWindow::create3DPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    centralArea.widgets().glWidget = new MyGLWidget;
    centralArea.widgets().glWidget->setObjectName("glWidget");
    grid->addWidget(centralArea.widgets().glWidget, 0, 0, 1, 2);
    grid->setRowStretch(0, 1);

    struct SliderRow {
        QLabel*& label;
        talSlider*& slider;
        QString text;
        int start;
        int maximum;
        const char* name;
    };
    const SliderRow rows[] = {
        {centralArea.widgets().xRotationLabel, centralArea.widgets().xRotationSlider, tr("X-Axis"), -5400, 360, "xRotationSlider"},
        {centralArea.widgets().yRotationLabel, centralArea.widgets().yRotationSlider, tr("Y-Axis"), -5400, 360, "yRotationSlider"},
        {centralArea.widgets().zRotationLabel, centralArea.widgets().zRotationSlider, tr("Z-Axis"), -5400, 360, "zRotationSlider"},
        {centralArea.widgets().zoomSliderLabel, centralArea.widgets().zoomSlider, tr("Zoom"), -25, 25, "zoomSlider"},
        {centralArea.widgets().heightLabel, centralArea.widgets().heightSlider, tr("Height"), 1, 10, "heightSlider"},
    };
    int gridRow = 1;
    for (const SliderRow& r : rows) {
        r.label = new QLabel(r.text);
        r.slider = createSlider(r.start, r.maximum);
        r.slider->setObjectName(r.name);
        grid->addWidget(r.label, gridRow, 0);
        grid->addWidget(r.slider, gridRow, 1);
        ++gridRow;
    }
    // The relief zooms by the zoom slider's steps from where the slider
    // starts: without this its first step would count from 0, shrinking the
    // relief 24 steps at once.
    centralArea.widgets().glWidget->slotSetZoom(centralArea.widgets().zoomSlider->value());
    centralArea.widgets().glWidget->resetView();

    centralArea.widgets().resetBtn = createPushButton(QIcon(), tr("Reset"), QString(), false);
    centralArea.widgets().resetBtn->setObjectName("resetBtn");
    grid->addWidget(centralArea.widgets().resetBtn, 6, 0);
    return page;
}

QPushButton* MainWindow::createPushButton(const QIcon& icon, const QString& text, const QString& toolTip,
                                          bool checkable)
{
    auto* button = new QPushButton(icon, text);
    button->setMinimumSize(25, 25);
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    // A text button is never squeezed below its text.
    keepTextWhole(button);
    return button;
}

QToolButton* MainWindow::createToolButton(const QString& text, const QIcon& icon, bool checkable)
{
    auto* button = new QToolButton;
    button->setText(text);
    button->setIcon(icon);
    button->setFont(g_font10);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(checkable);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return button;
}

talButton* MainWindow::createImageButton(const QPixmap& image)
{
    auto* button = new talButton;
    button->setOffImage(image);
    button->setFixedSize(35, 35);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

talLabel* MainWindow::createIconLabel(const QPixmap& image)
{
    auto* label = new talLabel;
    label->setFixedSize(35, 35);
    label->setPixmap(image);
    label->setScaledContents(true);
    return label;
}

talCheckBox* MainWindow::createCheckBox(const QString& text, bool checked)
{
    auto* box = new talCheckBox;
    box->setStyleSheet(Theme::kWhiteCheckBox);
    box->setText(text);
    box->setChecked(checked);
    box->setFocusPolicy(Qt::NoFocus);
    box->setOnImage(QPixmap(":/Checked"));
    box->setOffImage(QPixmap(":/unChecked"));
    box->setDownImage(QPixmap(":/Checked"));
    return box;
}

talSlider* MainWindow::createSlider(double start, double maximum)
{
    auto* slider = new talSlider;
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(int(start), int(maximum));
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setValue(int(start));
    slider->setSliderPosition(int(start));
    return slider;
}

QDoubleSpinBox* MainWindow::createStepSpinBox(double minimum, double maximum)
{
    auto* box = new QDoubleSpinBox;
    box->setMinimumHeight(30);
    box->setDecimals(3);
    box->setRange(minimum, maximum);
    box->setSingleStep(0.001);
    box->setValue(0.1);
    return box;
}

QLineEdit* MainWindow::createLineEdit(const QString& text)
{
    auto* edit = new QLineEdit;
    edit->setMaxLength(kMaxLineEditLength);
    edit->setText(text);
    edit->setFrame(false);
    return edit;
}

QTableWidget* MainWindow::createTable(const QStringList& headers)
{
    auto* table = new QTableWidget;
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    return table;
}

snapshotView* MainWindow::createSnapshotView(const QString& objectName, bool miniView)
{
    auto* view = new snapshotView(miniView);
    view->setObjectName(objectName);
    snapshotScene* scene = view->imageScene();
    if (!miniView) {
        scene->analysisTime = 0;
        scene->update();
    }
    scene->itemCount = 0;
    scene->update();
    return view;
}

QAction* MainWindow::createAction(const QString& text, bool checkable)
{
    auto* action = new QAction(text);
    action->setCheckable(checkable);
    if (checkable)
        action->setChecked(true);
    return action;
}
