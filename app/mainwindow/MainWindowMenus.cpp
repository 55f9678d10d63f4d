// The main window's menus (never shown, their actions are the switches of
// the docks), the tool bar on the left edge and the status bar with the
// frame rate, the saved folder, the version and either the instrument link
// or the clock.

#include "MainWindow.h"

#include "ConfigWin.h"
#include "Globals.h"
#include "RavlinAPI.h"

#include <QAction>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int kClockIntervalMs = 1000;
constexpr int kPathLabelMargin = 450;

QLabel* fixedWidthLabel(const QString& text, int width)
{
    auto* label = new QLabel(text);
    label->setFixedWidth(width);
    return label;
}

} // namespace

void MainWindow::createMenus(QIcon openIcon, QIcon saveIcon)
{
    const bool local = !g_instrumentClientMode;
    auto fileAction = [this](const QString& text, const QIcon& icon, bool enabled) {
        QAction* action = createAction(text, false);
        action->setParent(this);
        action->setIcon(icon);
        action->setEnabled(enabled);
        fileMenu->addAction(action);
        return action;
    };

    fileMenu = menubar->addMenu(tr("File"));
    loadAct = fileAction(tr("Load"), openIcon, true);
    connect(loadAct, &QAction::triggered, this, &MainWindow::openImage);
    if (local) {
        overlayAct = fileAction(tr("Overlay"), openIcon, false);
        connect(overlayAct, &QAction::triggered, this, &MainWindow::openOverlayFile);
        saveAct = fileAction(tr("Save"), saveIcon, false);
        connect(saveAct, &QAction::triggered, this, &MainWindow::saveImage);
    }
    saveAsAct = fileAction(tr("Save As"), saveIcon, false);
    connect(saveAsAct, &QAction::triggered, this, &MainWindow::saveAsImage);
    fileMenu->addSeparator();
    exitAct = fileAction(tr("Exit"), QIcon(), true);
    connect(exitAct, &QAction::triggered, this, &QWidget::close);

    // View: every dock's switch, checked; full screen unchecked. The dock
    // switches and full screen reach the window's dock toggles.
    viewMenu = menubar->addMenu(tr("View"));
    auto viewAction = [this](const QString& text) {
        QAction* action = createAction(text, true);
        action->setParent(this);
        viewMenu->addAction(action);
        return action;
    };
    fullScreenAct = viewAction(tr("Full Screen"));
    fullScreenAct->setChecked(false);
    fullScreenAct->setShortcut(QKeySequence::FullScreen);
    viewInstrumentAct = viewAction(tr("Instrument"));
    viewInstrumentAct->setEnabled(local);
    viewDutAct = viewAction(tr("DUT"));
    viewMiniMapAct = viewAction(tr("MiniMap"));
    viewImagesAct = viewAction(tr("Images"));
    viewLowMagAct = viewAction(tr("Low Mag"));
    viewResultsAct = viewAction(tr("Results"));
    viewStreamAct = viewAction(tr("Live Stream"));

    helpMenu = menubar->addMenu(tr("Help"));
    aboutAct = createAction(tr("About"), false);
    aboutAct->setParent(this);
    helpMenu->addAction(aboutAct);

    if (!local)
        menubar->hide();
}

void MainWindow::createToolBar(QIcon openIcon, QIcon saveIcon, QIcon settingsIcon, QIcon icon3D, QIcon infoIcon,
                               QIcon exitIcon)
{
    const bool local = !g_instrumentClientMode;
    toolBar = new QToolBar(tr("Toolbar"), this);
    toolBar->setObjectName("toolbar");
    toolBar->setMovable(false);
    addToolBar(Qt::LeftToolBarArea, toolBar);

    logoLabel = new QLabel;
    logoLabel->setFixedSize(100, 30);
    logoLabel->setPixmap(QPixmap(":/Logo").scaled(logoLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    toolBar->addWidget(logoLabel);

    // Buttons of the other mode are made and connected all the same, only
    // not placed; the DUT, About and Exit buttons exist in local mode only,
    // the Microscope button in client mode only.
    auto button = [this](const QString& text, const QIcon& icon, bool checkable, bool placed) {
        QToolButton* b = createToolButton(text, icon, checkable);
        b->setParent(this);
        if (placed)
            toolBar->addWidget(b);
        else
            b->hide();
        return b;
    };
    instrumentToolBtn = button(tr("Instrument"), QIcon(":/StartRXMode"), true, local);
    instrumentToolBtn->setEnabled(local);
    if (local)
        dutToolBtn = button(tr("DUT"), QIcon(":/StartDUTMode"), true, true);
    else
        microscopeToolBtn = button(tr("Microscope"), QIcon(":/Microscope"), true, true);
    settingsToolBtn = button(tr("Settings"), settingsIcon, true, true);

    loadToolBtn = button(tr("Load"), openIcon, false, true);
    connect(loadToolBtn, &QToolButton::clicked, this, &MainWindow::openImage);
    overlayToolBtn = button(tr("Overlay"), openIcon, false, local);
    overlayToolBtn->setEnabled(false);
    connect(overlayToolBtn, &QToolButton::clicked, this, &MainWindow::openOverlayFile);
    saveToolBtn = button(tr("Save"), saveIcon, false, local);
    saveToolBtn->setEnabled(false);
    connect(saveToolBtn, &QToolButton::clicked, this, &MainWindow::saveImage);
    saveAsToolBtn = button(tr("Save As"), saveIcon, false, true);
    saveAsToolBtn->setEnabled(false);
    connect(saveAsToolBtn, &QToolButton::clicked, this, &MainWindow::saveTestResults);
    threeDToolBtn = button(tr("3D View"), icon3D, true, local);
    connect(threeDToolBtn, &QToolButton::toggled, this, &MainWindow::show3DImage);
    if (local) {
        aboutToolBtn = button(tr("About"), infoIcon, true, true);
        exitToolBtn = button(tr("Exit"), exitIcon, false, true);
        connect(exitToolBtn, &QToolButton::clicked, this, &MainWindow::promptExit);
    }

    auto* filler = new QWidget;
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    toolBar->addWidget(filler);
}

void MainWindow::createStatusBar()
{
    fpsLabel = fixedWidthLabel(tr("FPS: 0"), 100);
    statusbar->addWidget(fpsLabel);

    const QScreen* screen = QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().width() : 0;
    pathLabel = fixedWidthLabel(QString(), qMax(0, available - kPathLabelMargin));
    statusbar->addWidget(pathLabel);

    versionLabel = fixedWidthLabel(QString("Version: %1").arg(g_softwareVersion), 100);
    statusbar->addWidget(versionLabel);

    if (g_instrumentClientMode) {
        auto* link = new QWidget;
        auto* layout = new QHBoxLayout(link);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        linkIconLabel = fixedWidthLabel(QString(), 25);
        linkIconLabel->setPixmap(QPixmap(":/Disconnected"));
        linkIconLabel->setToolTip(tr("Disconnected"));
        assetLabel = fixedWidthLabel(QString(), 200);
        layout->addWidget(linkIconLabel);
        layout->addWidget(assetLabel);
        statusbar->addWidget(link);
        statusBarHeight = statusbar->height();
        return;
    }

    clockLabel = fixedWidthLabel(QString(), 150);
    statusbar->addWidget(clockLabel);
    clockTimer = new QTimer(this);
    connect(clockTimer, &QTimer::timeout, this, &MainWindow::slotShowDateTime);
    clockTimer->start(kClockIntervalMs);
    slotShowDateTime();
}

void MainWindow::slotShowDateTime()
{
    if (g_instrumentClientMode || !clockLabel || !configWin)
        return;
    // The settings window's format, read on every tick so that a change
    // shows at the next one.
    clockLabel->setText(QDateTime::currentDateTime().toString(configWin->getDateTimeFormat()));
}

void MainWindow::slotSetDateTimeFormat(QString format)
{
    // The instrument model stamps decoded results with it; the status bar
    // clock reads the settings window itself.
    if (g_ravlinAPI)
        g_ravlinAPI->write(&RavlinAPI::dateTimeFormat, format);
}
