#pragma once
// A main window in one mode with its docks, View actions and the panel
// controls the frame slots use. Where the window's builders have not made
// them, the fixture makes them as the builders would (titles, object names,
// checked actions, the instrument panel's three tabs) and wires the
// toggles; windows the window does not own yet are made here too and
// handed back before the window goes.

#include "ConfigWin.h"
#include "DockWidget.h"
#include "Globals.h"
#include "MainWindow.h"
#include "MotorControlWin.h"
#include "talFlatButton.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

// The docks, actions and panel controls the window's builders make; where
// the window has none yet, the fixture makes them as the builders would
// (titles, object names, checked actions) and wires the toggles.
struct Frame {
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<MotorControlWin> ownMotorWin;
    std::unique_ptr<ConfigWin> ownConfigWin;

    explicit Frame(bool clientMode)
    {
        g_instrumentClientMode = clientMode;
        w = std::make_unique<MainWindow>();
        if (!w->instrumentDock)
            buildDocks();
        if (!w->cameraTabs) {
            w->cameraTabs = new QTabWidget(w->instrumentDock);
            for (const char* title : {"Camera", "Magnification", "Analysis"})
                w->cameraTabs->addTab(new QWidget, title);
            w->instrumentDock->setWidget(w->cameraTabs);
        }
        if (!clientMode && !w->magnificationSwitch) {
            w->magnificationSwitch = new talFlatButton(w->cameraTabs->widget(1));
            w->magnificationSwitch->setCheckable(true);
        }
        if (clientMode && !w->microscopeToolBtn) {
            w->microscopeToolBtn = new QToolButton(w.get());
            w->microscopeToolBtn->setCheckable(true);
        }
        // The window starts in instrument mode: one of the instrument and
        // DUT docks at a time.
        w->toggleInstrumentWin(true);
        if (!w->configWin) {
            ownConfigWin = std::make_unique<ConfigWin>(clientMode);
            w->configWin = ownConfigWin.get();
        }
    }
    ~Frame()
    {
        if (ownMotorWin)
            w->motorControlWin = nullptr;
        if (ownConfigWin)
            w->configWin = nullptr;
        w.reset();
    }

    void buildDocks()
    {
        struct Dock {
            DockWidget*& dock;
            QAction*& action;
            const char* title;
            const char* name;
            const char* actionText;
            Qt::DockWidgetArea area;
        };
        const Dock docks[] = {
            {w->instrumentDock, w->viewInstrumentAct, "Instrument Mode", "instrumentMode", "Instrument", Qt::LeftDockWidgetArea},
            {w->dutDock, w->viewDutAct, "DUT Mode", "DUTMode", "DUT", Qt::LeftDockWidgetArea},
            {w->miniMapDock, w->viewMiniMapAct, "MiniMap", "MiniMap", "MiniMap", Qt::RightDockWidgetArea},
            {w->lowMagDock, w->viewLowMagAct, "Low Mag", "LowMag", "Low Mag", Qt::RightDockWidgetArea},
            {w->imagesDock, w->viewImagesAct, "Images", "Images", "Images", Qt::RightDockWidgetArea},
            {w->streamDock, w->viewStreamAct, "Live Stream", "LiveStream", "Live Stream", Qt::BottomDockWidgetArea},
            {w->resultsDock, w->viewResultsAct, "Results", "Results", "Results", Qt::BottomDockWidgetArea},
        };
        QMenu* view = w->menuBar()->addMenu("View");
        w->fullScreenAct = view->addAction("Full Screen");
        w->fullScreenAct->setCheckable(true);
        QObject::connect(w->fullScreenAct, SIGNAL(triggered(bool)), w.get(), SLOT(toggleFullScreen(bool)));
        for (const Dock& d : docks) {
            d.dock = new DockWidget(d.title, QColor(g_colorBackground), w->font(), false, w.get());
            d.dock->setObjectName(d.name);
            d.dock->setWidget(new QLabel(QString("%1 panel").arg(d.name)));
            w->addDockWidget(d.area, d.dock);
            d.action = view->addAction(d.actionText);
            d.action->setCheckable(true);
            d.action->setChecked(true);
        }
        w->connectDockToggles();
    }

    // The object names of the docks not hidden, in full-screen order.
    QString shownDocks() const
    {
        QStringList names;
        for (DockWidget* dock : w->dockPanels())
            if (!dock->isHidden())
                names << dock->objectName();
        return names.join(",");
    }
    QStringList checkedActions() const
    {
        QStringList texts;
        for (QAction* action : w->dockActions())
            if (action->isChecked())
                texts << action->text();
        return texts;
    }
};

