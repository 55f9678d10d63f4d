#pragma once
// The seven docks of the main window (instrument, DUT, MiniMap, low
// magnification, images, live stream, results) and the two moments in which
// showing the instrument or the DUT dock must not hide the other one: while
// full screen takes every dock away, and while one of the two checks its
// partner's switch. The main window's createDockWidgets builds the panels
// and calls build(); its dock toggles read exclusive().

#include <QCoreApplication>
#include <QList>

class DockWidget;
class QColor;
class QMainWindow;
class QWidget;

class DockPanels
{
    // Its texts are the main window's.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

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

    // What the docks show.
    struct Contents {
        QWidget* instrument = nullptr;
        QWidget* miniMap = nullptr;
        QWidget* images = nullptr;
        QWidget* lowMag = nullptr;
        QWidget* results = nullptr;
        QWidget* dut = nullptr;
        QWidget* stream = nullptr;
    };
    // The seven docks with their titles (in titleColour, the window's
    // font) and object names, added to the window: instrument and DUT on
    // the left, MiniMap, low magnification and images on the right, stream
    // and results at the bottom.
    void build(QMainWindow& window, const QColor& titleColour, const Contents& contents);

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
