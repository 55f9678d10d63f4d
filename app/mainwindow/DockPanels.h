#pragma once
// The seven docks of the main window (instrument, DUT, MiniMap, low
// magnification, images, live stream, results) and the two moments in which
// showing the instrument or the DUT dock must not hide the other one: while
// full screen takes every dock away, and while one of the two checks its
// partner's switch. The main window's createDockWidgets builds the docks
// into widgets(); its dock toggles read exclusive().

#include <QList>

class DockWidget;

class DockPanels
{
public:
    struct Widgets {
        DockWidget* instrumentDock = nullptr;  // "instrumentMode"
        DockWidget* dutDock = nullptr;         // "DUTMode"
        DockWidget* miniMapDock = nullptr;     // "MiniMap"
        DockWidget* lowMagDock = nullptr;      // "LowMag"
        DockWidget* imagesDock = nullptr;      // "Images"
        DockWidget* streamDock = nullptr;      // "LiveStream"
        DockWidget* resultsDock = nullptr;     // "Results"
    };
    Widgets& widgets() { return m_widgets; }
    const Widgets& widgets() const { return m_widgets; }

    // The seven in the order of the View toggles' full-screen walk
    // (instrument, DUT, MiniMap, low magnification, stream, images,
    // results); those not built are null.
    QList<DockWidget*> inToggleOrder() const
    {
        const Widgets& d = m_widgets;
        return {d.instrumentDock, d.dutDock, d.miniMapDock, d.lowMagDock, d.streamDock, d.imagesDock, d.resultsDock};
    }

    // Whether showing the instrument or the DUT dock hides the other: not
    // while full screen is being entered, not while a partner is synced.
    bool exclusive() const { return !m_enteringFullScreen && !m_syncingPartner; }
    // Runs change with the docks not exclusive (entering full screen, or
    // checking a partner's switch).
    template <typename Change>
    void whileEnteringFullScreen(Change change)
    {
        m_enteringFullScreen = true;
        change();
        m_enteringFullScreen = false;
    }
    template <typename Change>
    void whileSyncingPartner(Change change)
    {
        m_syncingPartner = true;
        change();
        m_syncingPartner = false;
    }

private:
    Widgets m_widgets;
    bool m_enteringFullScreen = false;
    bool m_syncingPartner = false;
};
