// The main window's base form, its central area (built by CentralArea:
// camera page, image page with the view tool row, 3D page) and the widget
// factories that every builder uses.

#include "MainWindow.h"

#include "Globals.h"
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
// Applies to every field that createLineEdit makes.
constexpr int kMaxLineEditLength = 25;
} // namespace

// Builds the bare frame and stores its central widget, menu bar and status bar in the holders of
// centralArea, menus and statusItems, where later code finds them. The window is their parent and
// deletes them.
void MainWindow::setupUi(QMainWindow* window)
{
    if (window->objectName().isEmpty())
        window->setObjectName("MainWindow");
    window->setWindowModality(Qt::NonModal);
    window->resize(1440, 900);

    QPalette palette;
    const QBrush base(QColor(51, 51, 51), Qt::SolidPattern);
    const QBrush background(QColor(48, 48, 48), Qt::SolidPattern);
    // Enabled widgets get a field colour (51) slightly lighter than the window (48). The disabled
    // group below uses 48 for both, so a disabled field blends into its surroundings.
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
    // Matches slots to child objects by object name, so it has to follow the naming above. Widgets
    // added after this call are not connected by it.
    QMetaObject::connectSlotsByName(window);
}

// The views are created without a parent; whoever places them in a layout or dock takes over their
// ownership.
void MainWindow::createViews()
{
    mainView = createSnapshotView("mainSnapShotView", false);
    mainView->isActive = true;
    secondView = createSnapshotView("secondSnapShotView", false);
    // An explicit hide lasts when the view is put into a layout; without it the view would appear
    // together with its parent.
    secondView->hide();
    cameraView = createSnapshotView("cameraSnapShotView", false);
    cameraView->isActive = true;
    // The two dock views: the docks take them over.
    miniMapView = createSnapshotView("miniSnapShotView", true);
    lowMagView = createSnapshotView("fullSnapShotView", false);
    lowMagView->fullView = true;  // the mouse wheel does not zoom it
}

QStackedWidget* MainWindow::createCentralWidget() { return centralArea.build(*this, g_instrumentClientMode); }

// Like the other factories here, returns a widget without a parent, which the caller must place or
// delete.
QPushButton* MainWindow::createPushButton(const QIcon& icon, const QString& text, const QString& toolTip,
                                          bool checkable)
{
    auto* button = new QPushButton(icon, text);
    button->setMinimumSize(25, 25);
    button->setCheckable(checkable);
    // A click then leaves the keyboard focus where it was, for example in a text field being
    // edited.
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
    // Buttons in a row share the spare width but keep their own height.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return button;
}

// Has the same fixed size as createIconLabel, so that both line up in one row.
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
    // Stretches the picture to the full square without keeping its proportions: one of 70 by 35
    // pixels is squeezed to half its width.
    label->setScaledContents(true);
    return label;
}

talCheckBox* MainWindow::createCheckBox(const QString& text, bool checked)
{
    auto* box = new talCheckBox;
    box->setStyleSheet(Theme::kWhiteCheckBox);
    box->setText(text);
    // Set before the caller can connect to the box, so the initial state triggers none of the
    // caller's slots.
    box->setChecked(checked);
    box->setFocusPolicy(Qt::NoFocus);
    box->setOnImage(QPixmap(":/Checked"));
    box->setOffImage(QPixmap(":/unChecked"));
    box->setDownImage(QPixmap(":/Checked"));
    return box;
}

// The start value is also the minimum, so the slider begins at its lowest position.
talSlider* MainWindow::createSlider(double start, double maximum)
{
    auto* slider = new talSlider;
    slider->setOrientation(Qt::Horizontal);
    // The casts drop the fraction: 12.7 becomes 12. The range must come before the value, because
    // a slider clamps its value; under Qt's default maximum of 99, a start of 150 would end up as
    // 99.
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
    // Must come before the range and the value, which are rounded to the current decimals; with
    // the default of two, a minimum of 0.001 would turn into 0.
    box->setDecimals(3);
    box->setRange(minimum, maximum);
    box->setSingleStep(0.001);
    // Clamped to the range: a box from 0.5 to 2 starts at 0.5.
    box->setValue(0.1);
    return box;
}

QLineEdit* MainWindow::createLineEdit(const QString& text)
{
    auto* edit = new QLineEdit;
    // Also cuts the initial text: of 30 characters, the first 25 remain.
    edit->setMaxLength(kMaxLineEditLength);
    edit->setText(text);
    edit->setFrame(false);
    return edit;
}

QTableWidget* MainWindow::createTable(const QStringList& headers)
{
    auto* table = new QTableWidget;
    // The columns must exist first, since the labels are given only to existing columns.
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    QHeaderView* header = table->horizontalHeader();
    // Column widths follow the contents, so the user cannot drag them; the last column fills the
    // remaining width.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    return table;
}

// Resets the counters of the scene that the view brings along. The analysis time is reset for full
// views only, the item count for mini views too.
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

// A checkable action starts switched on, so a caller that wants it off must uncheck it. The action
// has no parent, and adding it to a menu does not pass on ownership.
QAction* MainWindow::createAction(const QString& text, bool checkable)
{
    auto* action = new QAction(text);
    action->setCheckable(checkable);
    if (checkable)
        action->setChecked(true);
    return action;
}
