/*
 * Wraps seven ready-made content widgets in docks and places them around the main window, first
 * making all the docks and then adding them to their areas. The window is the parent of each dock
 * and so deletes it.
 */
#include "DockPanels.h"

#include "DockWidget.h"

#include <QColor>
#include <QMainWindow>

void DockPanels::build(QMainWindow& window, const QColor& titleColour, const Contents& contents)
{
    Widgets& ui = m_widgets;
    auto makeDock = [&](const QString& title, const char* name, QWidget* content) {
        auto* dock = new DockWidget(title, titleColour, window.font(), false, &window);
        // Qt's saveState() and restoreState() match docks by object name, so a layout saved under
        // an old name would not be applied to a renamed dock.
        dock->setObjectName(name);
        dock->setWidget(content);
        return dock;
    };

    // The docks, made in this order.
    ui.instrumentDock = makeDock(tr("Instrument Mode"), "instrumentMode", contents.instrument);
    ui.miniMapDock = makeDock(tr("MiniMap"), "MiniMap", contents.miniMap);
    ui.imagesDock = makeDock(tr("Images"), "Images", contents.images);
    ui.lowMagDock = makeDock(tr("Low Mag"), "LowMag", contents.lowMag);
    ui.resultsDock = makeDock(tr("Results"), "Results", contents.results);
    ui.dutDock = makeDock(tr("DUT Mode"), "DUTMode", contents.dut);
    ui.streamDock = makeDock(tr("Live Stream"), "LiveStream", contents.stream);

    // Within an area the order of adding sets the initial order: the instrument dock above DUT,
    // for example.
    window.addDockWidget(Qt::LeftDockWidgetArea, ui.instrumentDock);
    window.addDockWidget(Qt::LeftDockWidgetArea, ui.dutDock);
    window.addDockWidget(Qt::RightDockWidgetArea, ui.miniMapDock);
    window.addDockWidget(Qt::RightDockWidgetArea, ui.lowMagDock);
    window.addDockWidget(Qt::RightDockWidgetArea, ui.imagesDock);
    window.addDockWidget(Qt::BottomDockWidgetArea, ui.streamDock);
    window.addDockWidget(Qt::BottomDockWidgetArea, ui.resultsDock);
}
