#pragma once
// The menus and the tool bar of the main window: the menu bar (File, View,
// Help; hidden in instrument-client mode, the View actions are the docks'
// switches), the icons the menus and the tool bar share, and the tool bar
// on the left edge with the logo and its buttons. The main window's
// createMenus and createToolBar call its builders; the actions and buttons
// trigger the window's slots.

#include <QCoreApplication>
#include <QIcon>

class MainWindow;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;

class MenusAndToolBar
{
    // Its texts are the main window's.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    struct Widgets {
        QMenuBar* menubar = nullptr;  // the base form's

        // Shared by the menus and the tool bar (made by the constructor).
        QIcon openIcon, saveIcon, settingsIcon, threeDIcon, infoIcon, cancelIcon;

        QMenu* fileMenu = nullptr;
        QMenu* viewMenu = nullptr;
        QMenu* helpMenu = nullptr;
        // File (Overlay and Save in local mode only).
        QAction* loadAct = nullptr;
        QAction* overlayAct = nullptr;
        QAction* saveAct = nullptr;
        QAction* saveAsAct = nullptr;
        QAction* exitAct = nullptr;
        // View: full screen and the seven docks' switches.
        QAction* fullScreenAct = nullptr;
        QAction* viewInstrumentAct = nullptr;
        QAction* viewDutAct = nullptr;
        QAction* viewMiniMapAct = nullptr;
        QAction* viewImagesAct = nullptr;
        QAction* viewLowMagAct = nullptr;
        QAction* viewResultsAct = nullptr;
        QAction* viewStreamAct = nullptr;
        // Help.
        QAction* aboutAct = nullptr;

        QToolBar* toolBar = nullptr;
        QLabel* logoLabel = nullptr;
        QToolButton* instrumentToolBtn = nullptr;
        QToolButton* dutToolBtn = nullptr;          // local mode
        QToolButton* microscopeToolBtn = nullptr;   // client mode
        QToolButton* settingsToolBtn = nullptr;
        QToolButton* loadToolBtn = nullptr;
        QToolButton* overlayToolBtn = nullptr;
        QToolButton* saveToolBtn = nullptr;
        QToolButton* saveAsToolBtn = nullptr;
        QToolButton* threeDToolBtn = nullptr;
        QToolButton* aboutToolBtn = nullptr;        // local mode
        QToolButton* exitToolBtn = nullptr;         // local mode
    };
    Widgets& widgets() { return m_widgets; }
    const Widgets& widgets() const { return m_widgets; }

    // The three menus on widgets().menubar (hidden in client mode), the
    // File and Help entries and full screen connected to the window.
    void buildMenus(MainWindow& window, bool clientMode, const QIcon& openIcon, const QIcon& saveIcon);
    // The tool bar on the window's left edge and its buttons, connected.
    // Buttons of the other mode are made and connected but not placed.
    void buildToolBar(MainWindow& window, bool clientMode, const QIcon& openIcon, const QIcon& saveIcon,
                      const QIcon& settingsIcon, const QIcon& icon3D, const QIcon& infoIcon,
                      const QIcon& exitIcon);

private:
    Widgets m_widgets;
};
