#pragma once
// The results panel of the main window: its tabs with the fibre table
// (client mode, "Connector"), the zone table ("Fiber") and the defect table
// ("Details"), and the defect last highlighted from the defect table. The
// main window's createResultsPanel calls build(); the window's evaluation
// fills the tables.

#include <QCoreApplication>
#include <QStringList>

class MainWindow;
class QTableWidget;
class myTabWidget;

class ResultsPanel
{
    // Its texts are the main window's.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    struct Widgets {
        myTabWidget* resultTabs = nullptr;
        QTableWidget* fiberTable = nullptr;   // client mode, tab "Connector"
        QTableWidget* zoneTable = nullptr;    // tab "Fiber"
        QTableWidget* defectTable = nullptr;  // tab "Details"
    };
    Widgets& widgets() { return m_widgets; }
    const Widgets& widgets() const { return m_widgets; }

    // The tabs and tables, from the window's table factory: the fibre table
    // first in client mode, then the zone and the defect table with these
    // headers.
    void build(MainWindow& window, bool clientMode, const QStringList& zoneHeaders,
               const QStringList& defectHeaders);

    // Every row of every table removed (headers and columns stay).
    void clearTables();

    // The defect last highlighted from the defect table (-1: none yet).
    int lastSelectedDefect() const { return m_lastSelectedDefect; }
    void setLastSelectedDefect(int index) { m_lastSelectedDefect = index; }

private:
    Widgets m_widgets;
    int m_lastSelectedDefect = -1;
};
