/*
 * Builds the main window's menus and its left tool bar in two separate passes, storing each
 * created menu, action and button in the shared Widgets record. The menu bar must already be in
 * that record before the menus are built, because it is used without a check. In both passes the
 * mode decides what is created, enabled or placed, so some pointers stay null in one mode. Most
 * entries are wired straight to slots of the window.
 */
#include "MenusAndToolBar.h"

#include "MainWindow.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

void MenusAndToolBar::buildMenus(MainWindow& w, bool clientMode, const QIcon& openIcon, const QIcon& saveIcon)
{
    Widgets& ui = m_widgets;
    const bool local = !clientMode;
    // Adds the action at the end of the File menu, so the order of the calls is the order of the
    // entries. The window is made the parent because a menu does not take ownership of an action
    // added to it.
    auto fileAction = [&w, &ui](const QString& text, const QIcon& icon, bool enabled) {
        QAction* action = w.createAction(text, false);
        action->setParent(&w);
        action->setIcon(icon);
        action->setEnabled(enabled);
        ui.fileMenu->addAction(action);
        return action;
    };

    ui.fileMenu = ui.menubar->addMenu(tr("File"));
    ui.loadAct = fileAction(tr("Load"), openIcon, true);
    QObject::connect(ui.loadAct, &QAction::triggered, &w, &MainWindow::openImage);
    // In client mode overlayAct and saveAct keep their null default, so code that uses them has to
    // test them first.
    if (local) {
        ui.overlayAct = fileAction(tr("Overlay"), openIcon, false);
        QObject::connect(ui.overlayAct, &QAction::triggered, &w, &MainWindow::openOverlayFile);
        ui.saveAct = fileAction(tr("Save"), saveIcon, false);
        QObject::connect(ui.saveAct, &QAction::triggered, &w, &MainWindow::saveImage);
    }
    ui.saveAsAct = fileAction(tr("Save As"), saveIcon, false);
    QObject::connect(ui.saveAsAct, &QAction::triggered, &w, &MainWindow::saveAsImage);
    ui.fileMenu->addSeparator();
    ui.exitAct = fileAction(tr("Exit"), QIcon(), true);
    QObject::connect(ui.exitAct, &QAction::triggered, &w, &QWidget::close);

    // View: every dock's switch, checked; full screen unchecked. The dock
    // switches and full screen reach the window's dock toggles.
    ui.viewMenu = ui.menubar->addMenu(tr("View"));
    auto viewAction = [&w, &ui](const QString& text) {
        QAction* action = w.createAction(text, true);
        action->setParent(&w);
        ui.viewMenu->addAction(action);
        return action;
    };
    ui.fullScreenAct = viewAction(tr("Full Screen"));
    ui.fullScreenAct->setChecked(false);
    ui.fullScreenAct->setShortcut(QKeySequence::FullScreen);
    ui.viewInstrumentAct = viewAction(tr("Instrument"));
    ui.viewInstrumentAct->setEnabled(local);
    ui.viewDutAct = viewAction(tr("DUT"));
    ui.viewMiniMapAct = viewAction(tr("MiniMap"));
    ui.viewImagesAct = viewAction(tr("Images"));
    ui.viewLowMagAct = viewAction(tr("Low Mag"));
    ui.viewResultsAct = viewAction(tr("Results"));
    ui.viewStreamAct = viewAction(tr("Live Stream"));

    ui.helpMenu = ui.menubar->addMenu(tr("Help"));
    // Built by hand because fileAction would put it into the File menu.
    ui.aboutAct = w.createAction(tr("About"), false);
    ui.aboutAct->setParent(&w);
    ui.helpMenu->addAction(ui.aboutAct);

    if (!local)
        ui.menubar->hide();
}

void MenusAndToolBar::buildToolBar(MainWindow& w, bool clientMode, const QIcon& openIcon, const QIcon& saveIcon,
                                   const QIcon& settingsIcon, const QIcon& icon3D, const QIcon& infoIcon,
                                   const QIcon& exitIcon)
{
    Widgets& ui = m_widgets;
    const bool local = !clientMode;
    ui.toolBar = new QToolBar(tr("Toolbar"), &w);
    // QMainWindow finds tool bars by object name when it saves and restores its state; changing
    // the name loses a saved position.
    ui.toolBar->setObjectName("toolbar");
    ui.toolBar->setMovable(false);
    w.addToolBar(Qt::LeftToolBarArea, ui.toolBar);

    ui.logoLabel = new QLabel;
    ui.logoLabel->setFixedSize(100, 30);
    // The label's size is read back here, so it must be fixed first. Keeping the aspect ratio fits
    // the logo inside 100 x 30: a 400 x 60 picture becomes 100 x 15.
    ui.logoLabel->setPixmap(
        QPixmap(":/Logo").scaled(ui.logoLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ui.toolBar->addWidget(ui.logoLabel);

    // Buttons of the other mode are made and connected all the same, only
    // not placed; the DUT, About and Exit buttons exist in local mode only,
    // the Microscope button in client mode only.
    auto button = [&w, &ui](const QString& text, const QIcon& icon, bool checkable, bool placed) {
        QToolButton* b = w.createToolButton(text, icon, checkable);
        b->setParent(&w);
        if (placed)
            ui.toolBar->addWidget(b);
        else
            b->hide();
        // A button that is not placed is still a child of the window. Without the explicit hide it
        // would appear on top of the window's contents when the window is shown.
        return b;
    };
    ui.instrumentToolBtn = button(tr("Instrument"), QIcon(":/StartRXMode"), true, local);
    ui.instrumentToolBtn->setEnabled(local);
    if (local)
        ui.dutToolBtn = button(tr("DUT"), QIcon(":/StartDUTMode"), true, true);
    else
        ui.microscopeToolBtn = button(tr("Microscope"), QIcon(":/Microscope"), true, true);
    ui.settingsToolBtn = button(tr("Settings"), settingsIcon, true, true);

    ui.loadToolBtn = button(tr("Load"), openIcon, false, true);
    QObject::connect(ui.loadToolBtn, &QToolButton::clicked, &w, &MainWindow::openImage);
    ui.overlayToolBtn = button(tr("Overlay"), openIcon, false, local);
    ui.overlayToolBtn->setEnabled(false);
    QObject::connect(ui.overlayToolBtn, &QToolButton::clicked, &w, &MainWindow::openOverlayFile);
    ui.saveToolBtn = button(tr("Save"), saveIcon, false, local);
    ui.saveToolBtn->setEnabled(false);
    QObject::connect(ui.saveToolBtn, &QToolButton::clicked, &w, &MainWindow::saveImage);
    ui.saveAsToolBtn = button(tr("Save As"), saveIcon, false, true);
    ui.saveAsToolBtn->setEnabled(false);
    QObject::connect(ui.saveAsToolBtn, &QToolButton::clicked, &w, &MainWindow::saveTestResults);
    ui.threeDToolBtn = button(tr("3D View"), icon3D, true, local);
    // toggled passes the new checked state and also fires when code changes it, unlike clicked,
    // which needs a click.
    QObject::connect(ui.threeDToolBtn, &QToolButton::toggled, &w, &MainWindow::show3DImage);
    if (local) {
        ui.aboutToolBtn = button(tr("About"), infoIcon, true, true);
        ui.exitToolBtn = button(tr("Exit"), exitIcon, false, true);
        QObject::connect(ui.exitToolBtn, &QToolButton::clicked, &w, &MainWindow::promptExit);
    }

    // The empty widget takes up the spare length, which keeps the buttons together at the top. It
    // must be added last.
    auto* filler = new QWidget;
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui.toolBar->addWidget(filler);
}
